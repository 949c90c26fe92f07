/*
 * Turns one finger's touches, and wheel scrolls, at the root view into control events, slider
 * tracking, scroll-view drags and flings, pan and swipe recognisers, row-action drags, the edge
 * swipe back, live touches and taps. touchBegan hit-tests, records the chain from the hit view up
 * to the root, and picks a control or a live view; touchMoved hands the drag to startDrag once the
 * finger passes kSlop, and the first view in the chain that takes it sets mode_. touchEnded
 * finishes according to that mode. Scroll drags settle into eased animations that share one frame
 * timer. A wheel holds its scroll view in a live drag until it rests.
 */
#include "platform/ui/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace ui {

using gfx::Point;

namespace {

constexpr double kFrame = 1.0 / 60;
// The length of a settle animation when paging, or when the release speed is at most 1.
constexpr double kPagingDuration = 0.3;
// How long the wheel must stay still before its scroll view settles.
constexpr double kWheelSettleDelay = 0.15;

double dist(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

base::RunLoop& loop() {
  return base::RunLoop::main();
}

// Past an edge the content follows the finger at half speed.
double rubber(double v, double lo, double hi) {
  if (v < lo) return lo - (lo - v) / 2;
  if (v > hi) return hi + (v - hi) / 2;
  return v;
}

// A navigation controller only when the root is a Window: either its top view controller or the
// one that controller sits in.
NavigationController* topNavigation(View& root) {
  auto* window = dynamic_cast<Window*>(&root);
  ViewController* top = window ? window->topViewController() : nullptr;
  if (!top) return nullptr;
  if (auto* nav = dynamic_cast<NavigationController*>(top)) return nav;
  return top->navigationController();
}

}  // namespace

// A settle of one scroll view's offset that starts at loop time `start`. The view is held weakly
// so that step drops the animation once the view is gone.
struct TouchDispatcher::Animation {
  std::weak_ptr<ScrollView> view;
  Point from, to;
  double start = 0, duration = 0;
};

// The timers' callbacks capture this, so they must not outlive the dispatcher.
TouchDispatcher::~TouchDispatcher() {
  if (frameTimer_) frameTimer_->invalidate();
  if (wheelTimer_) wheelTimer_->invalidate();
  if (liveTimer_) liveTimer_->invalidate();
}

// liveBegan_ guards the live view so that it hears touchBegan at most once, at last_ in its own
// coordinates. Callers that want the landing point set last_ to start_ first.
void TouchDispatcher::beginLive() {
  if (liveTimer_) liveTimer_->invalidate();
  liveTimer_.reset();
  auto v = live_.lock();
  auto r = root();
  auto* resp = dynamic_cast<Responder*>(v.get());
  if (!resp || !r || liveBegan_) return;
  liveBegan_ = true;
  resp->touchBegan(v->convertPointFromView(last_, r.get()));
}

// live_ and liveBegan_ are cleared in every case. Only a touch that began receives an end or a
// cancel, so a live view never hears an end without a begin.
void TouchDispatcher::endLive(bool cancelled, Point p) {
  if (liveTimer_) liveTimer_->invalidate();
  liveTimer_.reset();
  auto v = live_.lock();
  live_.reset();
  const bool began = liveBegan_;
  liveBegan_ = false;
  auto r = root();
  auto* resp = dynamic_cast<Responder*>(v.get());
  if (!began || !resp || !r) return;
  if (cancelled) {
    resp->touchCancelled();
  } else {
    resp->touchEnded(v->convertPointFromView(p, r.get()));
  }
}

// Works only with at least two view controllers and interactive pop enabled. The result is the
// navigation controller's own.
bool TouchDispatcher::swipeBack(View& root) {
  auto* nav = topNavigation(root);
  if (!nav || nav->viewControllers().size() < 2 || !nav->interactivePopEnabled) return false;
  return nav->swipeBack();
}

// Both points go into the superview's coordinates, so the view's own scrolling does not skew the
// delta. The inverse transform's linear part then turns the delta into the view's axes: under a
// scale of 2, a drag of 20 becomes 10.
Point TouchDispatcher::localDelta(const ScrollView& sv, Point from, Point to) const {
  auto r = root();
  const View* parent = sv.superview();
  Point a = from, b = to;
  if (parent && r) {
    a = parent->convertPointFromView(from, r.get());
    b = parent->convertPointFromView(to, r.get());
  }
  Point d{b.x - a.x, b.y - a.y};
  const auto t = sv.transform();
  if (t.isIdentity()) return d;
  const auto inv = t.inverted();
  return {inv.a * d.x + inv.c * d.y, inv.b * d.x + inv.d * d.y};
}

void TouchDispatcher::touchBegan(Point p) {
  auto r = root();
  if (!r) return;
  // A new touch while one is still tracked cancels the old one first.
  if (mode_ != Mode::None) touchCancelled();
  start_ = last_ = p;
  touchStartTime_ = loop().now();
  samples_.clear();
  chain_.clear();
  control_.reset();
  scrolling_.reset();
  pan_.reset();
  stoppedAnimation_ = false;
  controlInside_ = false;
  if (liveTimer_) liveTimer_->invalidate();
  liveTimer_.reset();
  live_.reset();
  liveBegan_ = false;
  View* hit = r->hitTest(p);
  hit_ = hit ? hit->weak_from_this() : std::weak_ptr<View>();
  mode_ = Mode::Tap;
  // The walk stops at the root even when the root has a superview.
  for (View* v = hit; v; v = v == r.get() ? nullptr : v->superview()) chain_.push_back(v->weak_from_this());

  // A finger on a moving scroll view stops it, and that touch is no tap.
  for (auto& w : chain_) {
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(w.lock())) {
      if (sv->isDecelerating() || sv.get() == wheelView_.lock().get()) {
        stopAnimation(sv.get());
        stoppedAnimation_ = true;
      }
    }
  }
  // With stoppedAnimation_ set, touchMoved and touchEnded ignore the rest of this touch.
  if (stoppedAnimation_) return;

  // Walks outward to the nearest enabled control. It stops at the first scroll view that is not
  // itself an enabled control.
  for (auto& w : chain_) {
    auto v = w.lock();
    auto* c = dynamic_cast<Control*>(v.get());
    // A scroll view keeps the touches in it from a control it lies in (a list on a dimming button).
    if ((!c || !c->isEnabled()) && dynamic_cast<ScrollView*>(v.get())) break;
    if (!c || !c->isEnabled()) continue;
    control_ = v;
    // A slider tracks from the first contact: it jumps to the value under the finger.
    if (auto* slider = dynamic_cast<Slider*>(c)) {
      mode_ = Mode::Slider;
      slider->beginTracking();
      slider->trackTo(slider->valueForLocation(slider->convertPointFromView(p, r.get())));
      return;
    }
    c->setHighlighted(true);
    c->setNeedsDisplay();
    // controlInside_ lets touchMoved send TouchDragEnter or TouchDragExit only when the finger
    // crosses the control's edge.
    controlInside_ = true;
    c->sendActions(ControlEvent::TouchDown);
    return;
  }

  // No control: the nearest view that follows the finger live, unless a scroll view may yet take
  // the drag (then it begins after a rest, as a phone delays touches inside scroll views).
  bool scrollable = false;
  // live_ is the nearest responder that follows live touches. Only scroll views at or beyond it,
  // the live view included, make scrollable true.
  for (auto& w : chain_) {
    auto v = w.lock();
    if (!live_.lock()) {
      auto* resp = dynamic_cast<Responder*>(v.get());
      if (resp && resp->followsLiveTouches()) live_ = v;
    }
    if (live_.lock()) {
      auto* sv = dynamic_cast<ScrollView*>(v.get());
      if (sv && sv->scrollEnabled && (sv->canScrollHorizontally() || sv->canScrollVertically()))
        scrollable = true;
    }
  }
  if (!live_.lock()) return;
  if (!scrollable) {
    beginLive();
    return;
  }
  // If a drag has taken the touch by the time the delay ends, mode_ is no longer Tap and the live
  // touch never begins.
  liveTimer_ = loop().after(kLiveDelay, [this] {
    liveTimer_.reset();
    if (mode_ == Mode::Tap) beginLive();
  });
}

// control_ is cleared before TouchCancel is sent, so a repeat call does nothing.
void TouchDispatcher::cancelControl() {
  auto v = control_.lock();
  control_.reset();
  if (auto* c = dynamic_cast<Control*>(v.get())) {
    c->setHighlighted(false);
    c->sendActions(ControlEvent::TouchCancel);
  }
}

// Called once per touch, from touchMoved in Tap mode. A swipe from the left edge is tried first.
// After that, each view in the chain is offered the drag in turn, from the hit view outward: a
// picker, then a table row, then a pan recogniser, then a scroll view. The first one that takes it
// wins.
void TouchDispatcher::startDrag(Point p) {
  auto r = root();
  if (!r) return;
  const double dx = p.x - start_.x, dy = p.y - start_.y;
  const bool horizontal = std::fabs(dx) > std::fabs(dy);

  // The drag must start within kEdgeWidth of the left edge and move mostly rightward.
  if (start_.x < kEdgeWidth && horizontal && dx > 0) {
    auto* nav = topNavigation(*r);
    if (nav && nav->viewControllers().size() > 1 && nav->interactivePopEnabled) {
      cancelControl();
      mode_ = Mode::EdgeSwipe;
      return;
    }
  }
  for (auto& w : chain_) {
    auto v = w.lock();
    if (!v) continue;
    // A picker's wheel turns with a drag that starts on it: it follows the finger until it lifts.
    if (dynamic_cast<PickerView*>(v.get()) && v == live_.lock()) {
      hit_.reset();  // no tap at the end
      if (!liveBegan_) {
        const Point moved = last_;
        last_ = start_;
        beginLive();
        last_ = moved;
      }
      return;
    }
    // A sideways drag on a row with actions moves the row (leftwards, or either way once it is open).
    if (auto table = std::dynamic_pointer_cast<TableView>(v)) {
      const Point d = localDelta(*table, start_, p);
      const Point at = table->convertPointFromView(start_, r.get());
      const auto row = table->indexPathForRowAtPoint(at);
      // A row drag needs a mostly horizontal move in the table's axes and a row under the landing
      // point. The move must go leftward or start on the open row, and beginRowDrag must agree.
      if (std::fabs(d.x) > std::fabs(d.y) && row && (d.x < 0 || table->rowWithOpenActions() == row) &&
          table->beginRowDrag(at)) {
        cancelControl();
        mode_ = Mode::RowDrag;
        rowTable_ = table;
        table->dragRow(d.x);
        return;
      }
    }
    for (auto& g : v->gestureRecognizers()) {
      auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(g);
      if (!pan || !pan->isEnabled()) continue;
      cancelControl();
      mode_ = Mode::Pan;
      pan_ = pan;
      panView_ = v;
      // The translation counts from where the finger landed, so the slop's movement is not lost.
      const Point from = v->convertPointFromView(start_, r.get()), at = v->convertPointFromView(p, r.get());
      pan->setLocation(from);
      pan->setTranslation({0, 0});
      pan->setLocation(at);
      // Seeding the samples with the landing time and point makes the first velocity span the
      // slop.
      samples_.push_back({touchStartTime_, from});
      addSample(at);
      pan->setVelocity(recentVelocity());
      pan->fire(GestureState::Began);
      return;
    }
    auto sv = std::dynamic_pointer_cast<ScrollView>(v);
    if (!sv || !sv->scrollEnabled) continue;
    const Point d = localDelta(*sv, start_, p);
    const bool alongX = std::fabs(d.x) > std::fabs(d.y);
    // A scroll view that cannot move on the drag's axis lets an outer one take it.
    if (alongX ? !sv->canScrollHorizontally() : !sv->canScrollVertically()) continue;
    cancelControl();
    // The control is cancelled even when beginLiveDrag refuses, and the walk then goes on outward.
    if (!sv->beginLiveDrag()) continue;
    mode_ = Mode::Scroll;
    scrolling_ = sv;
    // pageStart_ keeps the offset where the drag began, which bounds a paging settle to one page
    // either way.
    scrollStartOffset_ = pageStart_ = sv->contentOffset();
    addSample(sv->contentOffset());
    return;
  }
  // A drag nothing takes: the control (if any) tracks inside/outside.
  mode_ = Mode::Tap;
  // With hit_ gone, touchMoved stops calling startDrag, and touchEnded treats the lift as a
  // possible swipe.
  hit_.reset();  // no tap at the end
}

void TouchDispatcher::touchMoved(Point p) {
  auto r = root();
  if (!r || mode_ == Mode::None) return;
  last_ = p;
  if (stoppedAnimation_) return;
  if (mode_ == Mode::Slider) {
    if (auto* s = dynamic_cast<Slider*>(control_.lock().get()))
      s->trackTo(s->valueForLocation(s->convertPointFromView(p, r.get())));
    return;
  }
  // startDrag runs only while hit_ is alive, so a drag that nothing took is not offered again.
  if (mode_ == Mode::Tap && !hit_.expired() && dist(p, start_) > kSlop) startDrag(p);
  if (mode_ != Mode::Tap && live_.lock() && !liveBegan_) {
    // The drag went to a scroll view before the touch began: it never does.
    if (liveTimer_) liveTimer_->invalidate();
    liveTimer_.reset();
    live_.reset();
  }
  switch (mode_) {
    case Mode::Scroll: {
      auto sv = scrolling_.lock();
      if (!sv) return;
      const Point d = localDelta(*sv, start_, p);
      // The offset moves against the finger: a finger 30 points lower lowers the offset by 30.
      Point target{scrollStartOffset_.x - d.x, scrollStartOffset_.y - d.y};
      const Point lo = sv->minimumContentOffset(), hi = sv->maximumContentOffset();
      target = {rubber(target.x, lo.x, hi.x), rubber(target.y, lo.y, hi.y)};
      sv->liveDragTo(target);
      addSample(sv->contentOffset());
      // The scroll has been reported: a live touch ends as cancelled by it.
      if (liveBegan_) endLive(true, p);
      break;
    }
    case Mode::RowDrag:
      if (auto t = std::dynamic_pointer_cast<TableView>(rowTable_.lock()))
        t->dragRow(localDelta(*t, start_, p).x);
      break;
    case Mode::Pan: {
      auto v = panView_.lock();
      if (!v || !pan_) return;
      // The recogniser adds the movement to the translation its targets last set.
      const Point at = v->convertPointFromView(p, r.get());
      pan_->setLocation(at);
      addSample(at);
      pan_->setVelocity(recentVelocity());
      pan_->fire(GestureState::Changed);
      break;
    }
    case Mode::Tap:
      // control_ is only ever set to a Control, so the cast holds. The highlight follows
      // pointInside on every move.
      if (auto v = control_.lock()) {
        auto* c = static_cast<Control*>(v.get());
        const bool inside = v->pointInside(v->convertPointFromView(p, r.get()));
        c->setHighlighted(inside);
        if (inside != controlInside_) {
          controlInside_ = inside;
          c->sendActions(inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit);
        }
      } else if (liveBegan_) {
        if (auto v = live_.lock()) {
          if (auto* resp = dynamic_cast<Responder*>(v.get()))
            resp->touchMoved(v->convertPointFromView(p, r.get()));
        }
      }
      break;
    default:
      break;
  }
}

void TouchDispatcher::touchEnded(Point p) {
  auto r = root();
  const Mode mode = mode_;
  // mode_ is cleared before any callback runs, so code reacting to the end sees no touch in
  // progress.
  mode_ = Mode::None;
  if (!r || mode == Mode::None || stoppedAnimation_) return;
  last_ = p;
  if (mode == Mode::Tap && live_.lock()) {
    // A finger lifted before its rest: the touch begins and ends now, where it landed and lifted.
    if (!liveBegan_) {
      last_ = start_;
      beginLive();
    }
    endLive(false, p);
    return;
  }
  // In every other mode, a live touch that began is cancelled. endLive does nothing if it never
  // began.
  if (live_.lock()) endLive(true, p);
  switch (mode) {
    case Mode::Slider:
      if (auto v = control_.lock()) {
        auto* s = static_cast<Slider*>(v.get());
        s->endTracking(v->pointInside(v->convertPointFromView(p, r.get())));
      }
      break;
    case Mode::Scroll: {
      auto sv = scrolling_.lock();
      if (!sv) break;
      settle(sv, recentVelocity());
      break;
    }
    case Mode::Pan:
      if (pan_) {
        if (auto v = panView_.lock()) {
          const Point at = v->convertPointFromView(p, r.get());
          pan_->setLocation(at);
          addSample(at);
        }
        // The speed at the lift: a finger that rested before lifting has none.
        pan_->setVelocity(recentVelocity());
        pan_->fire(GestureState::Ended);
      }
      pan_.reset();
      break;
    case Mode::RowDrag:
      if (auto t = std::dynamic_pointer_cast<TableView>(rowTable_.lock())) {
        t->dragRow(localDelta(*t, start_, p).x);
        t->endRowDrag();
      }
      rowTable_.reset();
      break;
    case Mode::EdgeSwipe:
      // The swipe back needs a net move of more than 50 points to the right.
      if (p.x - start_.x > 50) swipeBack(*r);
      break;
    case Mode::Tap: {
      if (auto v = control_.lock()) {
        auto* c = static_cast<Control*>(v.get());
        const bool inside = v->pointInside(v->convertPointFromView(p, r.get()));
        c->setHighlighted(false);
        c->setNeedsDisplay();
        control_.reset();
        c->sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
        // A control that can take first responder, such as a text field, takes it on a lift
        // inside.
        if (auto* resp = dynamic_cast<Responder*>(c); inside && resp && resp->canBecomeFirstResponder())
          resp->becomeFirstResponder();
        break;
      }
      // An expired hit_ means either a drag that nothing took or a hit view that has been
      // destroyed.
      if (hit_.expired()) {
        // A drag that nothing scrolled: a swipe for a recogniser that wants one.
        const double dx = p.x - start_.x, dy = p.y - start_.y;
        // The move needs at least 30 points on its larger axis. For example, dx 40 and dy -10 give
        // Right.
        if (std::max(std::fabs(dx), std::fabs(dy)) < 30) break;
        SwipeDirection dir = std::fabs(dx) > std::fabs(dy)
                                 ? (dx > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                                 : (dy > 0 ? SwipeDirection::Down : SwipeDirection::Up);
        for (auto& w : chain_) {
          auto v = w.lock();
          if (!v) continue;
          for (auto& g : v->gestureRecognizers()) {
            auto* s = dynamic_cast<SwipeGestureRecognizer*>(g.get());
            // The recogniser's direction is tested as a bit mask, so one recogniser may accept
            // several directions.
            if (s && s->isEnabled() && (static_cast<int>(s->direction) & static_cast<int>(dir))) {
              // The shared pointer is held so the recogniser stays alive while its swipe handlers
              // run.
              auto hold = g;
              s->setLocation(v->convertPointFromView(p, r.get()));
              s->swipe();
              return;
            }
          }
        }
        break;
      }
      // A tap: the nearest table or collection hands it to its row (touch order of the platform).
      for (auto& w : chain_) {
        auto v = w.lock();
        if (auto* t = dynamic_cast<TableView*>(v.get())) {
          // The row is found at the landing point, start_, rather than at the lift.
          t->tapRowAtPoint(t->convertPointFromView(start_, r.get()));
          return;
        }
        if (auto* c = dynamic_cast<CollectionView*>(v.get())) {
          c->tapItemAtPoint(c->convertPointFromView(start_, r.get()));
          return;
        }
      }
      deliverTap(*r, start_);
      break;
    }
    default:
      break;
  }
}

void TouchDispatcher::touchCancelled() {
  const Mode mode = mode_;
  mode_ = Mode::None;
  // A live touch is cancelled whatever the mode. Scroll drags settle in place, and any other mode
  // without its own branch cancels its control.
  endLive(true, last_);
  if (mode == Mode::Slider) {
    if (auto* s = dynamic_cast<Slider*>(control_.lock().get())) s->endTracking(false);
  } else if (mode == Mode::Scroll) {
    if (auto sv = scrolling_.lock()) settle(sv, {0, 0});
  } else if (mode == Mode::Pan && pan_) {
    pan_->fire(GestureState::Cancelled);
    pan_.reset();
  } else if (mode == Mode::RowDrag) {
    if (auto t = std::dynamic_pointer_cast<TableView>(rowTable_.lock())) t->endRowDrag();
    rowTable_.reset();
  } else {
    cancelControl();
  }
}

void TouchDispatcher::addSample(Point at) {
  samples_.push_back({loop().now(), at});
  // Only the newest eight samples are kept.
  if (samples_.size() > 8) samples_.erase(samples_.begin());
}

// The finger's speed over its last tenth of a second, in the samples' units per second.
Point TouchDispatcher::recentVelocity() const {
  const double now = loop().now();
  // The earliest sample from the last 0.1 s is used. For example, samples at 1.00 s (y 0) and 1.05
  // s (y 30), with now at 1.06 s, give 600 per second. With fewer than two samples, or only one
  // recent one, the velocity is zero. dt is floored at 1 ms.
  auto first = std::find_if(samples_.begin(), samples_.end(), [&](const Sample& s) { return now - s.t <= 0.1; });
  if (first == samples_.end() || samples_.size() < 2) return {0, 0};
  const Sample& a = *first;
  const Sample& b = samples_.back();
  if (&a == &b) return {0, 0};
  const double dt = std::max(b.t - a.t, 1e-3);
  return {(b.at.x - a.at.x) / dt, (b.at.y - a.at.y) / dt};
}

void TouchDispatcher::settle(const std::shared_ptr<ScrollView>& sv, Point velocity) {
  const Point cur = sv->contentOffset();
  // Without paging, the view is sent toward where 0.4 s of the current velocity would carry it.
  Point projected{cur.x + velocity.x * 0.4, cur.y + velocity.y * 0.4};
  const gfx::Size page = sv->bounds().size;
  if (sv->pagingEnabled) {
    // One page at most from where the drag began, in the direction of a quick flick.
    auto axis = [](double c, double v, double startPos, double size) {
      if (size <= 0) return c;
      const double startPage = std::round(startPos / size);
      double target = std::round(c / size);
      // For example, with a page size of 320, a start page of 0 and a current offset of 150: a
      // velocity of 400 gives floor(0.47) + 1 = page 1, at 320, while a velocity of 0 rounds to
      // page 0.
      if (v > 300) target = std::floor(c / size) + 1;
      if (v < -300) target = std::ceil(c / size) - 1;
      target = std::clamp(target, startPage - 1, startPage + 1);
      return target * size;
    };
    projected = {axis(cur.x, velocity.x, pageStart_.x, page.width),
                 axis(cur.y, velocity.y, pageStart_.y, page.height)};
  }
  // endLiveDrag decides the resting offset. When it gives none, no animation follows.
  auto rest = sv->endLiveDrag(projected);
  if (!rest) return;
  const double d = dist(*rest, cur);
  const double speed = std::hypot(velocity.x, velocity.y);
  double duration = kPagingDuration;
  // For example, a distance of 300 at a speed of 1500 gives 0.5 s. The result is clamped between
  // 0.25 and 1.2 s.
  if (!sv->pagingEnabled && speed > 1) duration = std::clamp(2.5 * d / speed, 0.25, 1.2);
  animate(sv, *rest, duration);
}

// Any earlier animation of the same view is replaced. All views share a single frame timer,
// started on demand.
void TouchDispatcher::animate(const std::shared_ptr<ScrollView>& sv, Point to, double duration) {
  stopAnimation(sv.get());
  auto a = std::make_shared<Animation>();
  a->view = sv;
  a->from = sv->contentOffset();
  a->to = to;
  a->start = loop().now();
  a->duration = duration;
  animations_.push_back(a);
  if (!frameTimer_) frameTimer_ = loop().schedule(kFrame, true, [this](base::Timer&) { step(); });
}

// A view the wheel is dragging ends its live drag where it stands. Animations of this view, and of
// views already destroyed, are removed, and each removed view that still exists ends its
// deceleration.
void TouchDispatcher::stopAnimation(const ScrollView* sv) {
  if (auto w = wheelView_.lock(); w && w.get() == sv) {
    if (wheelTimer_) wheelTimer_->invalidate();
    wheelTimer_.reset();
    wheelView_.reset();
    w->endLiveDrag(w->contentOffset());
    w->endLiveDeceleration();
  }
  for (auto it = animations_.begin(); it != animations_.end();) {
    auto v = (*it)->view.lock();
    if (!v || v.get() == sv) {
      it = animations_.erase(it);
      if (v) v->endLiveDeceleration();
    } else {
      ++it;
    }
  }
}

void TouchDispatcher::step() {
  const double now = loop().now();
  // The loop runs over a copy because finished animations are erased from animations_ during the
  // loop.
  auto copy = animations_;
  for (auto& a : copy) {
    auto sv = a->view.lock();
    const double f = a->duration > 0 ? std::clamp((now - a->start) / a->duration, 0.0, 1.0) : 1.0;
    // A cubic ease-out: halfway through the time, f is 0.5 and e is 0.875. A zero duration jumps
    // straight to the end.
    const double e = 1 - std::pow(1 - f, 3);  // ease out
    if (sv)
      sv->liveDecelerateTo({a->from.x + (a->to.x - a->from.x) * e, a->from.y + (a->to.y - a->from.y) * e});
    if (!sv || f >= 1) {
      animations_.erase(std::remove(animations_.begin(), animations_.end(), a), animations_.end());
      if (sv) sv->endLiveDeceleration();
    }
  }
  // The timer stops once no animation is left, and animate restarts it.
  if (animations_.empty() && frameTimer_) {
    frameTimer_->invalidate();
    frameTimer_.reset();
  }
}

void TouchDispatcher::scroll(Point at, double dx, double dy) {
  auto r = root();
  if (!r || (dx == 0 && dy == 0)) return;
  View* hit = r->hitTest(at);
  std::shared_ptr<ScrollView> target;
  Point delta;
  for (View* v = hit; v; v = v == r.get() ? nullptr : v->superview()) {
    // A picker under the wheel takes the turn first. When it turns, nothing scrolls.
    if (auto* picker = dynamic_cast<PickerView*>(v)) {
      auto keep = v->shared_from_this();
      if (picker->turnWheel(v->convertPointFromView(at, r.get()), dy)) return;
    }
    auto* sv = dynamic_cast<ScrollView*>(v);
    if (!sv || !sv->scrollEnabled) continue;
    // The wheel's movement in the scroll view's own axes (a turned pager turns it too).
    Point d = localDelta(*sv, {0, 0}, {dx, dy});
    const bool alongX = std::fabs(d.x) > std::fabs(d.y);
    if (alongX ? !sv->canScrollHorizontally() : !sv->canScrollVertically()) continue;
    target = std::static_pointer_cast<ScrollView>(sv->shared_from_this());
    delta = d;
    break;
  }
  if (!target) return;
  auto current = wheelView_.lock();
  // Moving the wheel over a different scroll view first settles the one it was dragging.
  if (current != target) {
    if (current) {
      if (wheelTimer_) wheelTimer_->invalidate();
      wheelTimer_.reset();
      wheelView_.reset();
      settle(current, {0, 0});
    }
    stopAnimation(target.get());
    if (!target->beginLiveDrag()) return;
    wheelView_ = target;
    pageStart_ = target->contentOffset();
  }
  const Point lo = target->minimumContentOffset(), hi = target->maximumContentOffset();
  const Point c = target->contentOffset();
  // max keeps the clamp range valid when the content is shorter than the view and hi lies below
  // lo.
  double endY = std::max(lo.y, hi.y);
  // Turning on at the end pulls the load-more footer out as a finger does, as far as letting go
  // there loads the next page; once the wheel rests the list springs back.
  if (auto footer = target->refreshFooter();
      footer && delta.y > 0 && target->bounces && !footer->isHidden() && !footer->isRefreshing())
    endY += footer->threshold();
  // A wheel moves the offset only within the content's range. The footer allowance is the one
  // exception.
  target->liveDragTo(
      {std::clamp(c.x + delta.x, lo.x, std::max(lo.x, hi.x)), std::clamp(c.y + delta.y, lo.y, endY)});
  if (wheelTimer_) wheelTimer_->invalidate();
  // Each wheel event restarts the timer. Only after kWheelSettleDelay without events does the view
  // settle, with no velocity.
  wheelTimer_ = loop().after(kWheelSettleDelay, [this] {
    wheelTimer_.reset();
    auto sv = wheelView_.lock();
    wheelView_.reset();
    if (sv) settle(sv, {0, 0});
  });
}

}  // namespace ui
