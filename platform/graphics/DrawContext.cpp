/*
 * Places an image inside a rectangle according to its content mode, centring it where the mode
 * calls for that.
 */
#include "platform/graphics/DrawContext.h"

#include <algorithm>

namespace gfx {

Rect imageRect(Size imageSize, const Rect& bounds, ContentMode mode) {
  double iw = imageSize.width, ih = imageSize.height;
  double bw = bounds.width(), bh = bounds.height();
  // An image with no area just gets the whole bounds.
  if (iw <= 0 || ih <= 0) return bounds;
  auto centred = [&](double w, double h) {
    return Rect(bounds.x() + (bw - w) / 2, bounds.y() + (bh - h) / 2, w, h);
  };
  switch (mode) {
    case ContentMode::ScaleToFill:
      return bounds;
    case ContentMode::ScaleAspectFit: {
      // Fit takes the smaller ratio and fill the larger. A 100x50 image in 200x200 fits at scale
      // 2, giving 200x100 at y+50, and fills at scale 4, giving 400x200 at x-100.
      double s = std::min(bw / iw, bh / ih);
      return centred(iw * s, ih * s);
    }
    case ContentMode::ScaleAspectFill: {
      double s = std::max(bw / iw, bh / ih);
      return centred(iw * s, ih * s);
    }
    case ContentMode::Center:
      return centred(iw, ih);
    case ContentMode::Top:
      return Rect(bounds.x() + (bw - iw) / 2, bounds.y(), iw, ih);
    case ContentMode::Left:
      return Rect(bounds.x(), bounds.y() + (bh - ih) / 2, iw, ih);
  }
  return bounds;
}

}  // namespace gfx
