#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace ui {

void ProgressView::setProgress(double p, bool /*animated*/) {
  if (std::isnan(p)) return;
  progress_ = std::clamp(p, 0.0, 1.0);
  setNeedsDisplay();
}

}  // namespace ui
