#pragma once
// Gesture recognisers as objects with state that tests (and the desktop shell) drive directly:
// set the state, location, translation and velocity, then fire().

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  virtual ~GestureRecognizer() = default;

  size_t addTarget(Action a) {
    actions_.push_back(std::make_shared<Action>(std::move(a)));
    return actions_.size() - 1;
  }
  void removeAllTargets() { actions_.clear(); }
  size_t targetCount() const { return actions_.size(); }

  View* view() const { return view_; }
  GestureState state() const { return state_; }
  void setState(GestureState s) { state_ = s; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
  int numberOfTouches() const { return touches_; }
  void setNumberOfTouches(int n) { touches_ = n; }

  // Location in `v`'s coordinates (nullptr: the recogniser's view).
  Point locationInView(const View* v) const;
  void setLocation(Point inOwnView) { location_ = inOwnView; }

  // Runs every target action once (when enabled).
  void fire();
  // Convenience: set the state (and location) and fire.
  void fire(GestureState s) {
    state_ = s;
    fire();
  }

 protected:
  friend class View;
  View* view_ = nullptr;
  GestureState state_ = GestureState::Possible;
  Point location_;
  int touches_ = 1;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::vector<std::shared_ptr<Action>> actions_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  int numberOfTapsRequired = 1;
  // A tap is recognised in one step.
  void tap(Point at) {
    location_ = at;
    fire(GestureState::Ended);
  }
};

enum class SwipeDirection { Right = 1, Left = 2, Up = 4, Down = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  SwipeDirection direction = SwipeDirection::Right;
  void swipe() { fire(GestureState::Ended); }
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  // Translation and velocity in `v`'s coordinates (the recogniser's view when nullptr). The
  // translation is the one last set plus how far the touch has moved since: a target that sets it
  // back to zero sees only the movement after that on its next call.
  Point translationInView(const View* v = nullptr) const;
  void setTranslation(Point t, const View* v = nullptr);
  Point velocityInView(const View* v = nullptr) const;
  void setVelocity(Point v) { velocity_ = v; }
  int maximumNumberOfTouches = 0x7fffffff;

 private:
  Point translation_;  // as set, at the location `anchor_`
  Point anchor_;
  Point velocity_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration = 0.5;
};

}  // namespace ui
