/*
 * Clamps and stores a bar's progress, then draws the track across the whole bounds and the tint
 * over its left part, progress times the width.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/DrawContext.h"

namespace ui {

void ProgressView::setProgress(double p, bool /*animated*/) {
  // A NaN leaves the stored progress as it was.
  if (std::isnan(p)) return;
  progress_ = std::clamp(p, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressView::drawRect(gfx::DrawContext& c, const Rect&) {
  const Rect b = bounds();
  c.fillRect(b, trackTintColor);
  c.fillRect(Rect(b.x(), b.y(), b.width() * std::clamp(progress(), 0.0, 1.0), b.height()), progressTintColor);
}

}  // namespace ui
