#pragma once
// PNG decoding and encoding (libpng), and decoding of whatever picture bytes arrive (PNG or JPEG).

#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Image.h"

namespace gfx {

// The picture in `bytes` as straight-alpha RGBA at the given point scale; nullptr when the bytes are
// not a readable PNG, or it is larger than 16384 pixels on a side or 4096 x 3072 pixels in all.
ImageRef decodePng(std::string_view bytes, double scale = 1.0);
// The pixel size of a PNG that decodePng would take, read without inflating its pixels: its header,
// the same limits, and every chunk whole with a right checksum up to IEND. std::nullopt when any of
// that fails. Cheap (a checksum over the bytes), for pictures whose pixels can wait.
struct PixelSize {
  int width = 0, height = 0;
};
std::optional<PixelSize> checkPng(std::string_view bytes);
// The image's pixels as PNG bytes (RGBA, 8 bits); std::nullopt for an image without pixels or whose
// pixel buffer is shorter than its size says.
std::optional<std::string> encodePng(const Image& image);

bool looksLikePng(std::string_view bytes);
bool looksLikeJpeg(std::string_view bytes);
// The most pixels any view of the app shows a picture at: the largest screen (414 x 736 points) at
// scale 2. JPEG pictures are decoded scaled down to what still covers it.
inline constexpr struct { int width, height; } kLargestViewPixels{828, 1472};

// Whether the picture's header declares far more pixels than its data can hold: deflate expands a
// byte to about 1032 at most, and a JPEG spends at least a bit on each 8 x 8 block. Such a picture (a
// few bytes claiming 8000 x 8000) is refused before anything is allocated. False for what is neither
// PNG nor JPEG or has no readable header.
bool declaresMoreThanItHolds(std::string_view bytes);

// PNG or JPEG, told apart by their first bytes; nullptr for anything else or unreadable bytes, and
// for pictures that declare far more pixels than their bytes can hold (a small file must not cost
// hundreds of megabytes) or whose data ends early.
ImageRef decodeImage(std::string_view bytes, double scale = 1.0);

// The picture as a screen shows it at most coverWidth x coverHeight pixels large: display pixels (see
// Image), decoded and scaled down to the least that still covers that size as the picture stands,
// keeping its size in points; never scaled up. With 0 x 0, only the largest view bounds it (as
// decodeImage). nullptr as for decodeImage.
ImageRef decodeForDisplay(std::string_view bytes, int coverWidth = 0, int coverHeight = 0,
                          double scale = 1.0);

// Reads and decodes a file; nullptr when it is missing or unreadable.
ImageRef loadImageFile(const std::string& path, double scale = 1.0);
// Writes the image as PNG (atomically); false on failure.
bool writePngFile(const Image& image, const std::string& path);

}  // namespace gfx
