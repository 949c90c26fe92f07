#pragma once
// Touches and typing as a person makes them, for tests and the monkey: every touch goes through the
// window's hit testing and the one TouchDispatcher the desktop window uses, so a test taps what a
// person can tap and nothing else.
//
// tap(view) touches the centre of the part of the view a person can see and reach: its bounds cut by
// every ancestor's bounds (hit testing never looks outside them), by the window and by the keyboard
// when one is up. It fails, touching nothing, when the view cannot be touched (hidden, transparent,
// disabled, of no size, outside the window, under the keyboard, in a subtree that takes no touches),
// and when the hit test at that point reaches another view than it (or one inside it); the message
// names the view that was hit, its class and frame, and the view that was meant.
//
// The clock: drags move one step per `stepSeconds` on the main run loop's clock (a manual clock in
// tests, so velocities come out as a person's would); taps take no time.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace ui {

// What became of a gesture: done, or why not (then `message` says what stood in the way).
struct TouchResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
  static TouchResult success(std::string m = {}) { return {true, std::move(m)}; }
  static TouchResult failure(std::string m) { return {false, std::move(m)}; }
};

class EventGenerator {
 public:
  // Touches go to `root`, or, when none is given, to the key window at the time of each touch.
  explicit EventGenerator(std::weak_ptr<View> root = {});
  virtual ~EventGenerator() = default;

  TouchResult tap(View& target);
  TouchResult tap(const std::shared_ptr<View>& target);
  // A tap at a point in the root's coordinates, on whatever lies there.
  TouchResult tapAt(Point p);
  // A finger pressed at `from`, moved in `steps` steps of `stepSeconds` each, lifted at `to`.
  TouchResult drag(Point from, Point to, int steps = 10, double stepSeconds = 1.0 / 60);
  // A drag from the left edge of the window to the right: pops the top navigation stack. Fails when
  // there was nothing to go back to.
  TouchResult swipeBack();
  // Typing into the first responder, as the desktop keyboard does: text is inserted, "\n" presses
  // return, "\b" deletes backward. Fails when no text input has the keyboard.
  TouchResult typeText(std::string_view text);

  // Where tap(target) would touch (in the root's coordinates) or why it cannot; touches nothing.
  TouchResult reach(View& target, Point* at = nullptr);
  // The part of `v` that hit testing can reach, in the root's coordinates: its bounds cut by its
  // ancestors' and the root's (empty when nothing of it is left, or when it is not in the root).
  Rect visibleRect(const View& v);

  TouchDispatcher& dispatcher() { return dispatcher_; }
  std::shared_ptr<View> root() const;

  // "Button \"发送\" #tag (x,y w×h) in PlayerViewController": enough to find a view in a message.
  static std::string describe(const View* v);
  static std::string className(const View* v);

 private:
  void sync();
  std::weak_ptr<View> fixedRoot_;
  bool keyWindow_;
  TouchDispatcher dispatcher_;
};

}  // namespace ui
