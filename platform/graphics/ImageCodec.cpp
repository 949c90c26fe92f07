#include "platform/graphics/ImageCodec.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/graphics/Jpeg.h"

namespace gfx {

namespace {

constexpr png_uint_32 kMaxSide = 16384;
// PNG has no decoding scaled down as JPEG has: every pixel it declares is allocated, twice on the way to
// the screen. No cover or avatar needs more than a few times the largest view (828 x 1472 pixels), so
// pictures past 4096 x 3072 are refused rather than decoded (a deflate stream of a few hundred
// kilobytes can declare 8000 x 8000).
constexpr unsigned long long kMaxPixels = 4096ull * 3072;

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

std::optional<PixelSize> checkPng(std::string_view bytes) {
  if (!looksLikePng(bytes) || declaresMoreThanItHolds(bytes)) return std::nullopt;
  // Chunks: length, type, data, CRC over type and data; IHDR first, IEND last.
  size_t at = 8;
  bool first = true, ended = false;
  while (!ended) {
    if (bytes.size() - at < 12) return std::nullopt;
    const unsigned long long length = big32(bytes, at);
    if (length > bytes.size() - at - 12) return std::nullopt;
    const std::string_view typeAndData = bytes.substr(at + 4, 4 + length);
    if (first && typeAndData.substr(0, 4) != "IHDR") return std::nullopt;
    const auto crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typeAndData.data()),
                             static_cast<uInt>(typeAndData.size()));
    if (crc != big32(bytes, at + 8 + length)) return std::nullopt;
    ended = typeAndData.substr(0, 4) == "IEND";
    first = false;
    at += 12 + length;
  }
  // The header's fields as libpng reads them (bit depths, colour types), and the size limits.
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return std::nullopt;
  png_image_free(&img);
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
      static_cast<unsigned long long>(img.width) * img.height > kMaxPixels)
    return std::nullopt;
  return PixelSize{static_cast<int>(img.width), static_cast<int>(img.height)};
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

namespace {

// RGBA as display pixels.
std::vector<uint32_t> premultiplied(const Image& image) {
  const std::vector<uint8_t>& in = image.rgba();
  std::vector<uint32_t> out(in.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t* p = &in[i * 4];
    const uint32_t a = p[3];
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    out[i] = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
  }
  return out;
}

// Display pixels scaled down to tw x th, filtered as a canvas filters a picture it shrinks; empty when
// cairo refuses.
std::vector<uint32_t> scaledDown(const std::vector<uint32_t>& src, int w, int h, int tw, int th) {
  std::vector<uint32_t> out(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
  auto* from = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(src.data()));
  cairo_surface_t* in = cairo_image_surface_create_for_data(from, CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.data()),
                                                             CAIRO_FORMAT_ARGB32, tw, th, tw * 4);
  const bool ok =
      cairo_surface_status(in) == CAIRO_STATUS_SUCCESS && cairo_surface_status(dst) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_t* cr = cairo_create(dst);
    cairo_scale(cr, static_cast<double>(tw) / w, static_cast<double>(th) / h);
    cairo_set_source_surface(cr, in, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst);
  }
  cairo_surface_destroy(in);
  cairo_surface_destroy(dst);
  if (!ok) out.clear();
  return out;
}

}  // namespace

ImageRef decodeForDisplay(std::string_view bytes, int coverWidth, int coverHeight, double scale) {
  if (!(scale > 0)) scale = 1;
  if (coverWidth <= 0 || coverHeight <= 0) coverWidth = coverHeight = 0;
  ImageRef image;
  if (looksLikePng(bytes)) {
    auto rgba = decodePng(bytes, scale);
    if (!rgba) return nullptr;
    image = Image::withDisplayPixels(rgba->pixelWidth(), rgba->pixelHeight(), premultiplied(*rgba), scale);
  } else if (looksLikeJpeg(bytes) && !declaresMoreThanItHolds(bytes)) {
    image = decodeJpegForDisplay(bytes, scale, coverWidth, coverHeight, kLargestViewPixels.width,
                                 kLargestViewPixels.height);
  }
  if (!image || coverWidth == 0) return image;
  // The rest of the way to the size shown, once, rather than on every frame it is drawn.
  const int w = image->pixelWidth(), h = image->pixelHeight();
  const double k = std::max(static_cast<double>(coverWidth) / w, static_cast<double>(coverHeight) / h);
  if (!(k < 1)) return image;
  const int tw = std::clamp(static_cast<int>(std::ceil(w * k - 1e-6)), 1, w);
  const int th = std::clamp(static_cast<int>(std::ceil(h * k - 1e-6)), 1, h);
  if (tw == w && th == h) return image;
  auto pixels = scaledDown(image->displayPixels(), w, h, tw, th);
  if (pixels.empty()) return image;
  // The same size in points: the scale grows as the pixels shrink.
  const double pointScale = image->scale() * tw / w;
  auto small = Image::withDisplayPixels(tw, th, std::move(pixels), pointScale);
  return small;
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
