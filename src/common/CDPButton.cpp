/*
 * Overrides the button's layout hooks so the image and the title always land in the rectangles
 * given at construction, in the button's own coordinates.
 */
#include "src/common/CDPButton.h"

namespace velmor {

CDPButton::CDPButton(const gfx::Rect& frame, const gfx::Rect& imageRect, const gfx::Rect& titleRect)
    : ui::Button(frame), imageRect_(imageRect), titleRect_(titleRect) {}

gfx::Rect CDPButton::imageRectForContentRect(const gfx::Rect&) const {
  return imageRect_;
}
gfx::Rect CDPButton::titleRectForContentRect(const gfx::Rect&) const {
  return titleRect_;
}

}  // namespace velmor
