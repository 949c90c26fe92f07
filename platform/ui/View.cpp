/*
 * Implements the view tree's geometry, hierarchy, coordinate conversion, hit-testing, layout and
 * animations. Geometry is stored as center, bounds and transform, and the frame is derived from
 * them. Inside an animate() block, a static transaction pointer is set while `changes` runs. Every
 * animatable setter then calls willAnimate, which records the view's drawn values once per block.
 * When the block ends, each recorded view gets a presentation animation from those values to its
 * new model values and joins a process-wide list, which anyPresentationAnimation prunes.
 * Completions run from a main run loop timer after the delay and duration.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

#include "platform/base/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// Raised by the default constructor, which the frame constructor delegates to, and lowered by the
// destructor, so it counts every view alive.
std::atomic<long> gLiveViews{0};
}  // namespace

View::View() { ++gLiveViews; }

View::View(const Rect& frame) : View() { setFrame(frame); }

long View::liveCount() { return gLiveViews.load(); }

View::~View() {
  --gLiveViews;
  // Children and recognizers may still be held elsewhere, so their back pointers are cleared
  // rather than left dangling.
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->view_ = nullptr;
}

// With a transform, the frame is the bounding box of the turned corners. For example, 100x50
// turned 90° around center (200,100) has corners at (±25,±50), giving (175,50,50,100).
Rect View::frame() const {
  const double w = bounds_.size.width, h = bounds_.size.height;
  if (transform_.isIdentity()) return Rect(center_.x - w / 2, center_.y - h / 2, w, h);
  // The bounding box of the transformed bounds, around the center.
  Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (auto& c : corners) {
    Point p = transform_.apply(c);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return Rect(center_.x + x0, center_.y + y0, x1 - x0, y1 - y0);
}

// Without a transform, frame (10,20,100,40) sets size 100x40 and center (60,40). The bounds origin
// is kept, and layout is flagged only when the size changes.
void View::setFrame(const Rect& f) {
  if (transaction_) willAnimate();
  if (!transform_.isIdentity()) {
    // As on a phone, a frame with a transform only moves the center.
    center_ = {f.midX(), f.midY()};
    return;
  }
  if (bounds_.size != f.size) needsLayout_ = true;
  bounds_.size = f.size;
  center_ = {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
}

void View::setBounds(const Rect& b) {
  if (transaction_) willAnimate();
  if (bounds_.size != b.size) needsLayout_ = true;
  bounds_ = b;
}

void View::addSubview(std::shared_ptr<View> v) { insertSubview(std::move(v), subviews_.size()); }

// Null and self are ignored. `keep` holds the view while it moves between vectors.
void View::insertSubview(std::shared_ptr<View> v, size_t index) {
  if (!v || v.get() == this) return;
  auto keep = v;
  if (v->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), v);
    size_t old = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Erasing the old slot shifts later ones down. For example, moving a in [a,b,c] to index 2
    // gives old=0 and then index 1, so the result is [b,a,c], with a landing just before what was
    // at index 2.
    if (index > old) --index;
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), v);
    return;
  }
  bool hadWindow = v->window() != nullptr;
  // Leaving the old parent runs its hooks, including a window notification when it had a window.
  if (v->superview_) v->removeFromSuperview();
  v->willMoveToSuperview(this);
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), v);
  v->superview_ = this;
  v->didMoveToSuperview();
  // The window hook runs only when being in a window changed. A move between two windowed trees
  // has already notified through the removal.
  if (hadWindow != (window() != nullptr)) v->notifyMovedToWindow();
}

void View::insertSubviewBelow(std::shared_ptr<View> v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  // An absent sibling yields index size(), so the view is appended.
  insertSubview(std::move(v), static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  size_t idx = it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1;
  insertSubview(std::move(v), idx);
}

ViewController* View::enclosingViewController() const {
  for (const View* v = this; v; v = v->superview()) {
    if (v->viewController()) return v->viewController();
  }
  return nullptr;
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  bool hadWindow = window() != nullptr;
  // Erasing from the parent's vector may drop the last reference to this view.
  auto self = shared_from_this();  // stay alive until we are done
  willMoveToSuperview(nullptr);
  auto& sv = parent->subviews_;
  sv.erase(std::remove_if(sv.begin(), sv.end(), [&](auto& s) { return s.get() == this; }), sv.end());
  superview_ = nullptr;
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
}

void View::removeAllSubviews() {
  // Each removal edits subviews_, so the loop walks a copy.
  auto copy = subviews_;
  for (auto& s : copy) s->removeFromSuperview();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // A didMoveToWindow hook may change the tree, so the recursion walks a copy.
  auto copy = subviews_;
  for (auto& s : copy) s->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View* v) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == v; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* v) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == v; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

bool View::isDescendantOf(const View* v) const {
  for (const View* p = this; p; p = p->superview_) {
    if (p == v) return true;
  }
  return false;
}

View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& s : subviews_) {
    if (View* f = s->viewWithTag(tag)) return f;
  }
  return nullptr;
}

View* View::rootView() {
  View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

// Only the root of the tree can answer as a window, so a detached subtree has none.
Window* View::window() { return rootView()->asWindow(); }

bool View::isVisibleOnScreen() {
  for (View* v = this; v; v = v->superview_) {
    // Uses the same 0.01 alpha cut-off as hitTest.
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  }
  return window() != nullptr;
}

// Example: with center (60,40), size 100x40 and bounds origin (0,0), superview point (10,20)
// becomes d (-50,-20) and then local (0,0).
Point View::convertFromSuperview(Point p) const {
  // superview point -> offset from center -> undo transform -> local (bounds origin at top-left)
  Point d{p.x - center_.x, p.y - center_.y};
  if (!transform_.isIdentity()) d = transform_.inverted().apply(d);
  return {d.x + bounds_.size.width / 2 + bounds_.origin.x, d.y + bounds_.size.height / 2 + bounds_.origin.y};
}

Point View::convertToSuperview(Point p) const {
  Point d{p.x - bounds_.origin.x - bounds_.size.width / 2, p.y - bounds_.origin.y - bounds_.size.height / 2};
  if (!transform_.isIdentity()) d = transform_.apply(d);
  return {d.x + center_.x, d.y + center_.y};
}

// The root's own coordinates are the common space: the loop stops at the root without applying its
// conversion. Both views must share a root for the result to mean anything.
Point View::convertPointToView(Point p, const View* other) const {
  // Up to the root, then down to `other`.
  Point q = p;
  for (const View* v = this; v->superview_; v = v->superview_) q = v->convertToSuperview(q);
  if (!other) return q;
  return other->convertPointFromView(q, nullptr);
}

Point View::convertPointFromView(Point p, const View* other) const {
  Point rootPoint = other ? other->convertPointToView(p, nullptr) : p;
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rootPoint = (*it)->convertFromSuperview(rootPoint);
  return rootPoint;
}

Rect View::convertRectToView(const Rect& r, const View* other) const {
  Point a = convertPointToView(r.origin, other);
  Point b = convertPointToView({r.maxX(), r.maxY()}, other);
  // Absolute values keep the size non-negative when a flip swaps the two corners.
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

// Subviews are tried last-added first, so front-most views win. A point outside this view's bounds
// skips all its subviews, even ones drawn beyond them.
View* View::hitTest(Point p) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01) return nullptr;
  if (!pointInside(p)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    Point local = (*it)->convertFromSuperview(p);
    if (View* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // The flag is cleared before layoutSubviews, so a setNeedsLayout made during layout stays set
    // for a later pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // The subviews as they are now, each held until the end, whatever their layouts add or remove: the
  // usual few on the stack, more in a copy.
  const size_t n = subviews_.size();
  if (n == 0) return;
  constexpr size_t kOnStack = 16;
  if (n > kOnStack) {
    auto copy = subviews_;
    for (auto& s : copy) s->layoutIfNeeded();
    return;
  }
  struct Held {
    alignas(std::shared_ptr<View>) std::byte room[kOnStack * sizeof(std::shared_ptr<View>)];
    size_t count = 0;
    std::shared_ptr<View>* at(size_t i) {
      return std::launder(reinterpret_cast<std::shared_ptr<View>*>(room)) + i;
    }
    ~Held() {
      for (size_t i = 0; i < count; ++i) std::destroy_at(at(i));
    }
  } held;
  // The count rises only after each construction, so the destructor destroys exactly the pointers
  // that were built.
  for (; held.count < n; ++held.count) std::construct_at(held.at(held.count), subviews_[held.count]);
  for (size_t i = 0; i < n; ++i) (*held.at(i))->layoutIfNeeded();
}

void View::sizeToFit() {
  // Asks for the fitting size with an effectively unbounded limit and keeps the current frame
  // origin.
  Size s = sizeThatFits({1e6, 1e6});
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
  // A recognizer on another view moves here. One already on this view is left as is.
  if (g->view_ && g->view_ != this) g->view_->removeGestureRecognizer(g.get());
  if (std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
  g->view_ = this;
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == g; });
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

// The views an animation block touches, with the values each showed before it.
class AnimationTransaction {
 public:
  struct Entry {
    std::weak_ptr<View> view;
    Presentation from;
  };
  std::vector<Entry> entries;
  double now = 0;
};

namespace {

// One bit per Presentation field, in field order, stored in PresentationAnimation::keys.
enum Key : unsigned { kCenter = 1, kBounds = 2, kTransform = 4, kAlpha = 8, kBackground = 16 };

std::vector<std::weak_ptr<View>>& animatedViews() {
  static std::vector<std::weak_ptr<View>> views;
  return views;
}

// Cubic curves. The in-out default switches halves at f=0.5, where both pieces give 4*0.125 = 0.5,
// so the curve is continuous.
double eased(AnimationCurve curve, double f) {
  switch (curve) {
    case AnimationCurve::Linear:
      return f;
    case AnimationCurve::EaseIn:
      return f * f * f;
    case AnimationCurve::EaseOut:
      return 1 - (1 - f) * (1 - f) * (1 - f);
    default:
      return f < 0.5 ? 4 * f * f * f : 1 - 4 * (1 - f) * (1 - f) * (1 - f);
  }
}

double lerp(double a, double b, double k) {
  return a + (b - a) * k;
}

// Transforms blend as scale, turn and shift, so a turn turns instead of shrinking through a point.
AffineTransform blend(const AffineTransform& f, const AffineTransform& t, double k) {
  struct Parts {
    double sx, sy, angle;
  };
  auto parts = [](const AffineTransform& m) {
    const double sx = std::hypot(m.a, m.b);
    // The y scale is the determinant divided by the x scale. A zero first column counts as all
    // zero.
    if (sx == 0) return Parts{0, 0, 0};
    return Parts{sx, (m.a * m.d - m.b * m.c) / sx, std::atan2(m.b, m.a)};
  };
  const Parts pf = parts(f), pt = parts(t);
  const double sx = lerp(pf.sx, pt.sx, k), sy = lerp(pf.sy, pt.sy, k), angle = lerp(pf.angle, pt.angle, k);
  const double cs = std::cos(angle), sn = std::sin(angle);
  return {sx * cs, sx * sn, -sy * sn, sy * cs, lerp(f.tx, t.tx, k), lerp(f.ty, t.ty, k)};
}

}  // namespace

// Setters call this before assigning, so the values recorded are the ones before the change. Only
// the first call per view in a block records.
void View::willAnimate() {
  auto* t = transaction_;
  if (!t) return;
  for (auto& e : t->entries) {
    if (auto v = e.view.lock(); v.get() == this) return;
  }
  auto self = weak_from_this();
  if (self.expired()) return;  // not owned by a shared reference: nothing can draw it later
  // Taking presentation(now) means a view caught mid-animation starts from what it showed, not
  // from its model.
  t->entries.push_back({self, presentation(t->now)});
}

// Every animation runs towards the current model values. Later animations overwrite earlier ones
// on shared keys, and ended ones are skipped.
Presentation View::presentation(double now) const {
  Presentation p = model();
  if (presentationAnimations_.empty()) return p;
  const Presentation to = p;
  // The latest animation of each value decides it.
  for (const auto& a : presentationAnimations_) {
    if (now >= a.begin + a.duration) continue;
    // An animation still in its delay shows its `from` values, because k is 0.
    const double k = now <= a.begin ? 0.0 : eased(a.curve, (now - a.begin) / a.duration);
    if (a.keys & kCenter)
      p.center = {lerp(a.from.center.x, to.center.x, k), lerp(a.from.center.y, to.center.y, k)};
    if (a.keys & kBounds) {
      p.bounds = Rect(lerp(a.from.bounds.x(), to.bounds.x(), k), lerp(a.from.bounds.y(), to.bounds.y(), k),
                      lerp(a.from.bounds.width(), to.bounds.width(), k),
                      lerp(a.from.bounds.height(), to.bounds.height(), k));
    }
    if (a.keys & kTransform) p.transform = blend(a.from.transform, to.transform, k);
    if (a.keys & kAlpha) p.alpha = lerp(a.from.alpha, to.alpha, k);
    if (a.keys & kBackground) {
      const auto& f = a.from.backgroundColor;
      const auto& t = to.backgroundColor;
      // A clear colour keeps the other's hue, so a fade does not pass through black.
      const Color fc = f.isClear() ? t.withAlpha(0) : f;
      const Color tc = t.isClear() ? f.withAlpha(0) : t;
      p.backgroundColor = {lerp(fc.r, tc.r, k), lerp(fc.g, tc.g, k), lerp(fc.b, tc.b, k),
                           lerp(fc.a, tc.a, k)};
    }
  }
  return p;
}

void View::addPresentationAnimation(const Presentation& from, double duration, double delay,
                                    AnimationCurve curve) {
  // This test also rejects NaN.
  if (!(duration > 0)) return;
  const Presentation to = model();
  unsigned keys = 0;
  if (from.center != to.center) keys |= kCenter;
  if (from.bounds != to.bounds) keys |= kBounds;
  if (!(from.transform == to.transform)) keys |= kTransform;
  if (from.alpha != to.alpha) keys |= kAlpha;
  if (!(from.backgroundColor == to.backgroundColor)) keys |= kBackground;
  if (!keys) return;
  const double now = base::RunLoop::main().now();
  // Ended animations go; the list stays as short as the animations in flight.
  std::erase_if(presentationAnimations_,
                [&](const PresentationAnimation& a) { return now >= a.begin + a.duration; });
  presentationAnimations_.push_back({from, keys, now + std::max(0.0, delay), duration, curve});
  // Only views owned by a shared pointer join the process-wide list that anyPresentationAnimation
  // reads.
  if (!weak_from_this().expired()) animatedViews().push_back(weak_from_this());
}

// Drops destroyed views and ended animations, then views left with none.
bool View::anyPresentationAnimation(double now) {
  auto& views = animatedViews();
  std::erase_if(views, [&](const std::weak_ptr<View>& w) {
    auto v = w.lock();
    if (!v) return true;
    std::erase_if(v->presentationAnimations_,
                  [&](const PresentationAnimation& a) { return now >= a.begin + a.duration; });
    return v->presentationAnimations_.empty();
  });
  return !views.empty();
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
                   std::vector<std::shared_ptr<View>> animating) {
  animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion), std::move(animating));
}

void View::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                   std::function<void(bool)> completion, std::vector<std::shared_ptr<View>> animating) {
  if (!std::isfinite(delay) || delay < 0) delay = 0;
  if (changes) {
    AnimationTransaction t;
    t.now = base::RunLoop::main().now();
    AnimationTransaction* outer = transaction_;
    // With zero duration, no transaction is set, so the setters apply without recording. The outer
    // pointer is restored afterwards, so a nested block records into its own transaction only.
    transaction_ = duration > 0 ? &t : nullptr;
    changes();
    transaction_ = outer;
    for (auto& e : t.entries) {
      if (auto v = e.view.lock()) v->addPresentationAnimation(e.from, duration, delay, curve);
    }
  }
  for (auto& v : animating) ++v->runningAnimations_;
  // With neither duration nor delay, the completion runs synchronously with finished = true.
  if (duration <= 0 && delay <= 0) {
    for (auto& v : animating) --v->runningAnimations_;
    if (completion) completion(true);
    return;
  }
  // Weak references mean views destroyed before the timer fires are skipped rather than touched.
  std::vector<std::weak_ptr<View>> weak(animating.begin(), animating.end());
  base::RunLoop::main().after(std::max(0.0, duration) + delay, [weak, completion = std::move(completion)] {
    for (auto& w : weak) {
      if (auto v = w.lock()) --v->runningAnimations_;
    }
    if (completion) completion(true);
  });
}

}  // namespace ui
