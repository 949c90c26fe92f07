#pragma once
// JPEG encoding and decoding (libjpeg-turbo). Quality runs from 0 to 1, as a phone's JPEG
// representation takes it: 0.1 is what uploads use.

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Image.h"

namespace gfx {

// The image's pixels as JPEG bytes (alpha dropped); std::nullopt for an image without pixels.
std::optional<std::string> encodeJpeg(const Image& image, double quality);
// The picture in `bytes` as RGBA at point scale `scale`; nullptr when the bytes are not a readable
// JPEG, end early, or declare far more pixels than their size can hold. With minimum sides given,
// a larger picture is decoded scaled down (by eighths, in the DCT) to the least that still covers
// minShortSide x minLongSide pixels in either orientation, keeping its size in points.
ImageRef decodeJpeg(std::string_view bytes, double scale = 1.0, int minShortSide = 0, int minLongSide = 0);
// As decodeJpeg, into display pixels (see Image), scaled down by eighths to the least that still
// covers coverWidth x coverHeight pixels as the picture stands (with 0 x 0, the bound of minimum sides
// as decodeJpeg takes them).
ImageRef decodeJpegForDisplay(std::string_view bytes, double scale, int coverWidth, int coverHeight,
                              int minShortSide = 0, int minLongSide = 0);

}  // namespace gfx
