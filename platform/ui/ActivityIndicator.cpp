#include "platform/ui/ActivityIndicator.h"

namespace ui {

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style) : style_(style) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

ActivityIndicator::ActivityIndicator(const Rect& frame, ActivityIndicatorStyle style)
    : ActivityIndicator(style) {
  setFrame(frame);
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void ActivityIndicator::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  if (!animating_) setHidden(h);
}

}  // namespace ui
