#pragma once
// A button whose image and title sit in rectangles fixed at creation, whatever its size.

#include "platform/ui/Control.h"

namespace velmor {

class CDPButton : public ui::Button {
 public:
  CDPButton(const gfx::Rect& frame, const gfx::Rect& imageRect, const gfx::Rect& titleRect);

  const gfx::Rect& imageRect() const { return imageRect_; }
  const gfx::Rect& titleRect() const { return titleRect_; }
  // Where the image and the title are laid out; the content rectangle given is ignored.
  gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;
  gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;

 private:
  gfx::Rect imageRect_;
  gfx::Rect titleRect_;
};

}  // namespace velmor
