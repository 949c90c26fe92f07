#include "platform/ui/View.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

namespace ui {

View::View(const Rect& frame) { setFrame(frame); }

View::~View() {
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& g : gestures_) g->view_ = nullptr;
}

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

void View::setFrame(const Rect& f) {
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
  if (bounds_.size != b.size) needsLayout_ = true;
  bounds_ = b;
}

void View::addSubview(std::shared_ptr<View> v) { insertSubview(std::move(v), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> v, size_t index) {
  if (!v || v.get() == this) return;
  auto keep = v;
  if (v->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), v);
    size_t old = static_cast<size_t>(it - subviews_.begin());
    subviews_.erase(it);
    if (index > old) --index;
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), v);
    return;
  }
  bool hadWindow = v->window() != nullptr;
  if (v->superview_) v->removeFromSuperview();
  v->willMoveToSuperview(this);
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), v);
  v->superview_ = this;
  v->didMoveToSuperview();
  if (hadWindow != (window() != nullptr)) v->notifyMovedToWindow();
}

void View::insertSubviewBelow(std::shared_ptr<View> v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  insertSubview(std::move(v), static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> v, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  size_t idx = it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1;
  insertSubview(std::move(v), idx);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  bool hadWindow = window() != nullptr;
  auto self = shared_from_this();  // stay alive until we are done
  willMoveToSuperview(nullptr);
  auto& sv = parent->subviews_;
  sv.erase(std::remove_if(sv.begin(), sv.end(), [&](auto& s) { return s.get() == this; }), sv.end());
  superview_ = nullptr;
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
}

void View::removeAllSubviews() {
  auto copy = subviews_;
  for (auto& s : copy) s->removeFromSuperview();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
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

Window* View::window() { return dynamic_cast<Window*>(rootView()); }

bool View::isVisibleOnScreen() {
  for (View* v = this; v; v = v->superview_) {
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  }
  return window() != nullptr;
}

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
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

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
    needsLayout_ = false;
    layoutSubviews();
  }
  auto copy = subviews_;
  for (auto& s : copy) s->layoutIfNeeded();
}

void View::sizeToFit() {
  Size s = sizeThatFits({1e6, 1e6});
  Rect f = frame();
  setFrame(Rect(f.origin, s));
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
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

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
                   std::vector<std::shared_ptr<View>> animating) {
  if (changes) changes();
  for (auto& v : animating) ++v->runningAnimations_;
  if (duration <= 0) {
    for (auto& v : animating) --v->runningAnimations_;
    if (completion) completion(true);
    return;
  }
  std::vector<std::weak_ptr<View>> weak(animating.begin(), animating.end());
  base::RunLoop::main().after(duration, [weak, completion = std::move(completion)] {
    for (auto& w : weak) {
      if (auto v = w.lock()) --v->runningAnimations_;
    }
    if (completion) completion(true);
  });
}

}  // namespace ui
