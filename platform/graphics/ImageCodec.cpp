#include "platform/graphics/ImageCodec.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/graphics/Jpeg.h"

namespace gfx {

namespace {

constexpr png_uint_32 kMaxSide = 16384;
// As for JPEG: larger pictures are refused rather than allocated (a small file can claim a huge one).
constexpr unsigned long long kMaxPixels = 64ull * 1024 * 1024;

bool validPixels(const Image& image) {
  if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return false;
  auto needed = static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight()) * 4;
  return image.rgba().size() >= needed;
}

}  // namespace

namespace {

constexpr unsigned long long kMaxInflation = 1032;
constexpr unsigned long long kMaxJpegPixelsPerByte = 1024;  // twice a bit per 8 x 8 block

unsigned long long byteAt(std::string_view b, size_t i) {
  return static_cast<unsigned char>(b[i]);
}
unsigned long long big16(std::string_view b, size_t i) {
  return (byteAt(b, i) << 8) | byteAt(b, i + 1);
}
unsigned long long big32(std::string_view b, size_t i) {
  return (big16(b, i) << 16) | big16(b, i + 2);
}

// The rows a PNG's header declares, filter bytes included, against what its bytes can inflate to.
bool pngDeclaresTooMuch(std::string_view bytes) {
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return false;
  const unsigned long long width = big32(bytes, 16), height = big32(bytes, 20);
  const unsigned long long depth = byteAt(bytes, 24), colour = byteAt(bytes, 25);
  const unsigned long long channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  const unsigned long long rowBytes = 1 + (width * channels * depth + 7) / 8;
  return height > (kMaxInflation * bytes.size() + 1024) / rowBytes;
}

// The frame header's size against the least a JPEG of that many pixels needs.
bool jpegDeclaresTooMuch(std::string_view bytes) {
  size_t i = 2;
  while (i + 4 <= bytes.size()) {
    if (byteAt(bytes, i) != 0xFF) return false;
    const unsigned long long marker = byteAt(bytes, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const unsigned long long length = big16(bytes, i + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > bytes.size()) return false;
      const unsigned long long height = big16(bytes, i + 5), width = big16(bytes, i + 7);
      return width * height > kMaxJpegPixelsPerByte * bytes.size();
    }
    if (marker == 0xDA || length < 2) return false;  // scan data before any frame: not ours to judge
    i += 2 + length;
  }
  return false;
}

}  // namespace

bool declaresMoreThanItHolds(std::string_view bytes) {
  if (looksLikePng(bytes)) return pngDeclaresTooMuch(bytes);
  if (looksLikeJpeg(bytes)) return jpegDeclaresTooMuch(bytes);
  return false;
}

bool looksLikePng(std::string_view bytes) {
  static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), sig, 8) == 0;
}

bool looksLikeJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

ImageRef decodePng(std::string_view bytes, double scale) {
  if (!looksLikePng(bytes) || declaresMoreThanItHolds(bytes)) return nullptr;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return nullptr;
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
      static_cast<unsigned long long>(img.width) * img.height > kMaxPixels) {
    png_image_free(&img);
    return nullptr;
  }
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  return std::make_shared<Image>(static_cast<int>(img.width), static_cast<int>(img.height), std::move(pixels),
                                 scale > 0 ? scale : 1.0);
}

std::optional<std::string> encodePng(const Image& image) {
  if (!validPixels(image)) return std::nullopt;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(image.pixelWidth());
  img.height = static_cast<png_uint_32>(image.pixelHeight());
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(img, size, 0, image.rgba().data(), 0, nullptr)) return std::nullopt;
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.rgba().data(), 0, nullptr))
    return std::nullopt;
  out.resize(size);
  return out;
}

ImageRef decodeImage(std::string_view bytes, double scale) {
  if (looksLikePng(bytes)) return decodePng(bytes, scale);
  if (declaresMoreThanItHolds(bytes)) return nullptr;
  if (looksLikeJpeg(bytes))
    return decodeJpeg(bytes, scale, kLargestViewPixels.width, kLargestViewPixels.height);
  return nullptr;
}

ImageRef loadImageFile(const std::string& path, double scale) {
  auto bytes = base::readFile(path);
  if (!bytes) return nullptr;
  return decodeImage(*bytes, scale);
}

bool writePngFile(const Image& image, const std::string& path) {
  auto bytes = encodePng(image);
  return bytes && base::writeFileAtomically(path, *bytes);
}

}  // namespace gfx
