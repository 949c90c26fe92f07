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
// Before each touch the window is laid out, as it is before it is drawn, so a touch lands where a
// person sees the view.
//
// Rows, items, wheels and panels are reached the same way: a row off screen is first brought into
// view by dragging its list (a slow drag held still before the finger lifts, so nothing flings), then
// touched where no control of its own lies; a picker's wheel is turned by a drag on its column; an
// alert's or a sheet's button is found by its title among the views a person can reach.
//
// The clock: drags move one step per `stepSeconds` on the main run loop's clock (a manual clock in
// tests, so velocities come out as a person's would); taps take no time; a scroll that brings a row
// into view takes the time of its drags and of the list coming to rest.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/View.h"

namespace ui {

class CollectionView;
class PickerView;
class ScrollView;
class TableView;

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
  // A drag that starts at the centre of the part of `on` a person can reach (as tap would touch it)
  // and moves by `by`: a pan recogniser's or a slider's drag.
  TouchResult drag(View& on, Point by, int steps = 10, double stepSeconds = 1.0 / 60);
  // A drag from the left edge of the window to the right: pops the top navigation stack. Fails when
  // there was nothing to go back to.
  TouchResult swipeBack();

  // A finger put down on `on` at `local` (its own coordinates) and held: fails, touching nothing,
  // when the hit test there reaches another view. move() and lift() go on with the same finger (in
  // the root's coordinates), so a test can hold a key while the clock runs, or slide off it.
  TouchResult press(View& on, Point local);
  TouchResult move(Point to);
  TouchResult lift();
  // Where `local` in `v` lies in the root's coordinates.
  Point pointIn(const View& v, Point local);

  // Rows and items chosen by touch: brought into view by dragging their list when they are off
  // screen (or under the keyboard), then touched where no control of theirs lies.
  TouchResult tapRow(TableView& table, const IndexPath& ip);
  TouchResult tapItem(CollectionView& collection, const IndexPath& ip);
  // A leftward drag across a row: shows its actions (or whatever the row does with such a drag).
  TouchResult swipeRow(TableView& table, const IndexPath& ip);
  // Drags the scroll view until `rect` (in its content coordinates) lies in the part of it a person
  // can see; fails when it cannot be brought there.
  TouchResult scrollToShow(ScrollView& scroll, Rect rect);
  // A picker's wheel turned to `row` by a drag on its column, as a finger turns it.
  TouchResult turnWheel(PickerView& picker, int component, int row);
  // The one button (or label) titled `title` that a person can reach now, touched: an alert's or a
  // sheet's button, a panel's. Fails when none can be reached, or when several can.
  TouchResult tapTitled(std::string_view title);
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
  // The point in `target`'s visible part (root coordinates) nearest `prefer` where the hit test
  // reaches it (or a view in it) with no control, text input or tap recogniser of its own on the way.
  bool plainPoint(View& target, Point prefer, Point* at);
  TouchResult tapCell(ScrollView& list, const std::function<View*()>& cellNow, Rect contentRect,
                      const std::string& meant);
  // The part of `v` a person can see, cut by the keyboard (root coordinates).
  Rect uncoveredRect(const View& v);
  std::weak_ptr<View> fixedRoot_;
  bool fingerDown_ = false;
  Point finger_;
  bool keyWindow_;
  TouchDispatcher dispatcher_;
};

}  // namespace ui
