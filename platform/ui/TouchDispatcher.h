#pragma once
// The one touch dispatcher: turns one finger (the desktop's mouse, or a test's EventGenerator) into
// touches on a view tree, in the root's coordinates. The shell only turns its mouse, wheel and keys
// into calls on it, so the window and the tests hit-test and track touches the same way:
//
// - A press finds the deepest visible, interactive view (through transforms). A control under it is
//   highlighted and gets TouchDown; lifting inside sends TouchUpInside (a text input then takes the
//   keyboard), outside TouchUpOutside.
// - A view that follows a finger live (Responder::followsLiveTouches) gets touchBegan when the finger
//   lands, touchMoved while nothing scrolls, and touchEnded or touchCancelled (when a scroll view
//   takes the drag), instead of a tap. Inside a scroll view that could take the drag, the touch
//   begins once the finger has rested kLiveDelay seconds, or at once when it lifts before.
// - Controls report TouchDragExit and TouchDragEnter as a held finger leaves and re-enters them.
// - A tap without a control goes to the nearest table or collection (its row or item tap, in the
//   platform's touch order), else to the views under it (touch-following views, tap recognisers).
// - Moving past a small slop turns the touch into a drag: of the nearest pan recogniser or scroll view
//   on the drag's axis (a control under it is cancelled). Scroll views follow the finger with a rubber
//   band past their edges, then decelerate from the finger's speed (a page at most when paging) on
//   the main run loop's timers, reporting the scroll delegate calls as they go.
// - A sideways drag on a table row that has actions (leftwards, or either way on the open row) moves
//   the row with the finger; on release it stays open or closes by how far it went.
// - A drag from the left edge to the right, or swipeBack() (Escape), pops the top navigation stack.
// - A picker keeps a drag that starts on it: its wheel follows the finger.
// - The wheel turns a picker's wheel under the pointer, else scrolls
//   the scroll view under the pointer and settles (on a page when paging). Turned on at the end of a
//   list with a load-more footer, it pulls the footer out as a drag does, and the footer loads when
//   the wheel rests there.

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

class Control;
class PanGestureRecognizer;

class TouchDispatcher {
 public:
  // Touches go to `root` (normally the key window); it is not owned.
  explicit TouchDispatcher(std::weak_ptr<View> root) : root_(std::move(root)) {}
  ~TouchDispatcher();
  void setRoot(std::weak_ptr<View> root) { root_ = std::move(root); }

  void touchBegan(gfx::Point p);
  void touchMoved(gfx::Point p);
  void touchEnded(gfx::Point p);
  void touchCancelled();
  // Wheel movement in points (positive dy shows content further down).
  void scroll(gfx::Point at, double dx, double dy);
  // Pops the top navigation stack when it holds a pushed screen.
  static bool swipeBack(View& root);

  // A scroll view is still moving on its own (deceleration or wheel settling).
  bool isAnimating() const { return !animations_.empty() || wheelTimer_ != nullptr; }

  static constexpr double kSlop = 8;
  static constexpr double kEdgeWidth = 20;
  static constexpr double kLiveDelay = 0.15;

 private:
  enum class Mode { None, Tap, Scroll, Pan, EdgeSwipe, Slider, RowDrag };
  // Where the dragged thing was (a scroll view's offset, a pan's location) at a time.
  struct Sample {
    double t;
    gfx::Point at;
  };
  struct Animation;

  std::shared_ptr<View> root() const { return root_.lock(); }
  void startDrag(gfx::Point p);
  void cancelControl();
  gfx::Point localDelta(const ScrollView& sv, gfx::Point from, gfx::Point to) const;
  void settle(const std::shared_ptr<ScrollView>& sv, gfx::Point velocity);
  void addSample(gfx::Point at);
  gfx::Point recentVelocity() const;
  void animate(const std::shared_ptr<ScrollView>& sv, gfx::Point to, double duration);
  void stopAnimation(const ScrollView* sv);
  void step();
  void beginLive();
  void endLive(bool cancelled, gfx::Point p);

  std::weak_ptr<View> root_;
  Mode mode_ = Mode::None;
  gfx::Point start_, last_;
  double touchStartTime_ = 0;
  std::weak_ptr<View> hit_;
  std::weak_ptr<View> control_;
  std::vector<std::weak_ptr<View>> chain_;  // hit view up to the root
  std::weak_ptr<ScrollView> scrolling_;
  gfx::Point scrollStartOffset_;
  gfx::Point pageStart_;
  std::vector<Sample> samples_;
  std::weak_ptr<View> panView_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<View> rowTable_;   // the table whose row follows the finger
  bool stoppedAnimation_ = false;  // the press caught a moving scroll view: no tap
  bool controlInside_ = false;     // the finger on the control it pressed

  std::weak_ptr<View> live_;  // the view following this touch live
  bool liveBegan_ = false;
  base::TimerRef liveTimer_;

  std::vector<std::shared_ptr<Animation>> animations_;
  base::TimerRef frameTimer_;
  std::weak_ptr<ScrollView> wheelView_;
  base::TimerRef wheelTimer_;
};

}  // namespace ui
