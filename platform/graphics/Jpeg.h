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
// The picture in `bytes` as RGBA at scale 1; nullptr when the bytes are not a readable JPEG.
ImageRef decodeJpeg(std::string_view bytes);

}  // namespace gfx
