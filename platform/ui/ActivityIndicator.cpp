/*
 * Implements the indicator's state and drawing. The constructors leave it stopped, hidden and
 * ignoring touches. Starting shows it; stopping hides it only while hidesWhenStopped_ is set. Both
 * ask for a redraw, and drawRect paints the spinner in `color`.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/ui/Drawing.h"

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
  // While animating, the flag only decides what the next stopAnimating does.
  if (!animating_) setHidden(h);
}

void ActivityIndicator::drawRect(gfx::DrawContext& c, const Rect&) {
  Color col = color;
  // The gray style's default spokes are gray.
  if (style_ == ActivityIndicatorStyle::Gray && col == Color::whiteColor()) col = Color::white(0.45);
  drawSpinner(c, bounds(), col);
}

}  // namespace ui
