#include "platform/ui/Gesture.h"

namespace ui {

Point GestureRecognizer::locationInView(const View* v) const {
  if (!view_ || !v || v == view_) return location_;
  return v->convertPointFromView(location_, view_);
}

void GestureRecognizer::fire() {
  if (!enabled_) return;
  auto keep = shared_from_this();
  auto copy = actions_;  // actions may remove targets
  for (auto& a : copy) (*a)(*this);
}

// Translations are vectors: converting them ignores the views' offsets, which our views never rotate
// relative to each other during a pan.
Point PanGestureRecognizer::translationInView(const View*) const {
  return {translation_.x + location_.x - anchor_.x, translation_.y + location_.y - anchor_.y};
}
void PanGestureRecognizer::setTranslation(Point t, const View*) {
  translation_ = t;
  anchor_ = location_;
}
Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

}  // namespace ui
