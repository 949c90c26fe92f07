#pragma once
// PNG decoding and encoding (libpng), and decoding of whatever picture bytes arrive (PNG or JPEG).

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Image.h"

namespace gfx {

// The picture in `bytes` as straight-alpha RGBA at the given point scale; nullptr when the bytes are
// not a readable PNG (or are larger than 16384 pixels on a side).
ImageRef decodePng(std::string_view bytes, double scale = 1.0);
// The image's pixels as PNG bytes (RGBA, 8 bits); std::nullopt for an image without pixels or whose
// pixel buffer is shorter than its size says.
std::optional<std::string> encodePng(const Image& image);

bool looksLikePng(std::string_view bytes);
bool looksLikeJpeg(std::string_view bytes);
// PNG or JPEG, told apart by their first bytes; nullptr for anything else or unreadable bytes.
ImageRef decodeImage(std::string_view bytes, double scale = 1.0);

// Reads and decodes a file; nullptr when it is missing or unreadable.
ImageRef loadImageFile(const std::string& path, double scale = 1.0);
// Writes the image as PNG (atomically); false on failure.
bool writePngFile(const Image& image, const std::string& path);

}  // namespace gfx
