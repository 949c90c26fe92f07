#include "platform/graphics/ImageCodec.h"

#include "platform/graphics/BudgetedDecode.h"

#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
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

// The size a picture of w x h pixels is shown at, at most: the least that still covers cover pixels
// as it stands, or without a cover, the largest view in either orientation; never larger than itself.
std::pair<int, int> shownSize(int w, int h, int coverWidth, int coverHeight) {
  double k = 1;
  if (coverWidth > 0) {
    k = std::max(static_cast<double>(coverWidth) / w, static_cast<double>(coverHeight) / h);
  } else {
    const double shortSide = std::min(w, h), longSide = std::max(w, h);
    k = std::max(kLargestViewPixels.width / shortSide, kLargestViewPixels.height / longSide);
  }
  if (!(k < 1)) return {w, h};
  return {std::clamp(static_cast<int>(std::ceil(w * k - 1e-6)), 1, w),
          std::clamp(static_cast<int>(std::ceil(h * k - 1e-6)), 1, h)};
}

// A PNG read row by row into display pixels, averaged over blocks of `factor` x `factor` pixels as the
// rows arrive, so that a picture shown far smaller than it is never has all its pixels in memory at once
// (an interlaced one, whose rows come in several passes, has). The C++ objects sit here, in the caller
// of the function that sets libpng's jump point.
struct PngJob {
  std::string_view bytes;
  size_t at = 0;
  base::MemoryBudget* budget = nullptr;
  int coverWidth = 0, coverHeight = 0;
  int width = 0, height = 0;        // the picture's
  int outWidth = 0, outHeight = 0;  // of `out`
  int shownWidth = 0, shownHeight = 0;
  std::vector<uint8_t> row;     // one row, or the whole picture when interlaced
  std::vector<png_bytep> rows;  // into `row`, when interlaced
  std::vector<uint64_t> sums;   // a row of blocks, four channels each
  std::vector<uint32_t> out;
  base::MemoryBudget::Hold hold;
};

void onPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void readPngBytes(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (length > job->bytes.size() - job->at) png_error(png, "the data ends early");
  std::memcpy(data, job->bytes.data() + job->at, length);
  job->at += length;
}

// Adds one row of straight RGBA to the block sums, premultiplied; emits the row of blocks when it is
// complete (its last row, or the picture's).
void addPngRow(PngJob& job, const uint8_t* rgba, int y, int factor) {
  const int w = job.width;
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = rgba + static_cast<size_t>(x) * 4;
    const uint32_t a = p[3];
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    uint64_t* s = &job.sums[static_cast<size_t>(x / factor) * 4];
    s[0] += a;
    s[1] += pm(p[0]);
    s[2] += pm(p[1]);
    s[3] += pm(p[2]);
  }
  if ((y + 1) % factor != 0 && y + 1 != job.height) return;
  const uint32_t down = static_cast<uint32_t>(y % factor + 1);
  uint32_t* out = &job.out[static_cast<size_t>(y / factor) * static_cast<size_t>(job.outWidth)];
  for (int bx = 0; bx < job.outWidth; ++bx) {
    const uint32_t across = static_cast<uint32_t>(std::min(factor, w - bx * factor));
    const uint64_t n = uint64_t{across} * down;
    uint64_t* s = &job.sums[static_cast<size_t>(bx) * 4];
    auto avg = [n](uint64_t v) { return static_cast<uint32_t>((v + n / 2) / n); };
    out[bx] = (avg(s[0]) << 24) | (avg(s[1]) << 16) | (avg(s[2]) << 8) | avg(s[3]);
    s[0] = s[1] = s[2] = s[3] = 0;
  }
}

bool runPngDecode(PngJob* job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, job, readPngBytes);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || static_cast<unsigned long long>(w) * h > kMaxPixels)
    png_error(png, "too large");
  // Straight RGBA, 8 bits, in sRGB as the simplified reader gives it.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // As the simplified reader takes them: the file's gamma, else sRGB, or linear for 16 bits.
  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma) && gamma > 0) {
    png_set_gamma(png, PNG_DEFAULT_sRGB, gamma);
  } else if (depth == 16 && !png_get_valid(png, info, PNG_INFO_sRGB)) {
    png_set_gamma(png, PNG_DEFAULT_sRGB, 1.0);
  }
  const bool interlaced = png_set_interlace_handling(png) > 1;
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected format");

  job->width = static_cast<int>(w);
  job->height = static_cast<int>(h);
  std::tie(job->shownWidth, job->shownHeight) =
      shownSize(job->width, job->height, job->coverWidth, job->coverHeight);
  const int factor = std::max(1, std::min(job->width / job->shownWidth, job->height / job->shownHeight));
  job->outWidth = (job->width + factor - 1) / factor;
  job->outHeight = (job->height + factor - 1) / factor;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  const size_t outPixels = static_cast<size_t>(job->outWidth) * static_cast<size_t>(job->outHeight);
  const bool copy = job->outWidth != job->shownWidth || job->outHeight != job->shownHeight;
  if (job->budget) {
    // The rows (all of them when interlaced), the sums, the blocks, a copy at the size shown, and
    // libpng's own: its inflate window and two rows.
    const unsigned long long need =
        (interlaced ? rowBytes * h + sizeof(png_bytep) * h : rowBytes) +
        static_cast<size_t>(job->outWidth) * 32 + outPixels * 4 +
        (copy ? static_cast<size_t>(job->shownWidth) * static_cast<size_t>(job->shownHeight) * 4 : 0) +
        rowBytes * 2 + (64u << 10);
    if (need > job->budget->limit() || !job->budget->take(static_cast<size_t>(need)))
      png_error(png, "budget");
    job->hold = base::MemoryBudget::Hold(job->budget, static_cast<size_t>(need));
  }
  job->sums.assign(static_cast<size_t>(job->outWidth) * 4, 0);
  job->out.assign(outPixels, 0);
  if (interlaced) {
    job->row.assign(rowBytes * h, 0);
    job->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) job->rows[y] = job->row.data() + rowBytes * y;
    png_read_image(png, job->rows.data());
    for (int y = 0; y < job->height; ++y) addPngRow(*job, job->rows[static_cast<size_t>(y)], y, factor);
  } else {
    job->row.assign(rowBytes, 0);
    for (int y = 0; y < job->height; ++y) {
      png_read_row(png, job->row.data(), nullptr);
      addPngRow(*job, job->row.data(), y, factor);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Display pixels of a PNG at the size it is shown at (see decodeForDisplay).
ImageRef decodePngForDisplay(std::string_view bytes, int coverWidth, int coverHeight, double scale,
                             base::MemoryBudget* budget) {
  if (!looksLikePng(bytes) || declaresMoreThanItHolds(bytes)) return nullptr;
  PngJob job;
  job.bytes = bytes;
  job.budget = budget;
  job.coverWidth = coverWidth;
  job.coverHeight = coverHeight;
  if (!runPngDecode(&job)) return nullptr;
  job.row = {};
  job.rows = {};
  job.sums = {};
  const int w = job.width, tw = job.shownWidth, th = job.shownHeight;
  if (job.outWidth != tw || job.outHeight != th) {
    auto pixels = scaledDown(job.out, job.outWidth, job.outHeight, tw, th);
    if (!pixels.empty()) {
      job.out = {};
      return Image::withDisplayPixels(tw, th, std::move(pixels), scale * tw / w);
    }
  }
  return Image::withDisplayPixels(job.outWidth, job.outHeight, std::move(job.out), scale * job.outWidth / w);
}

}  // namespace

ImageRef decodeForDisplay(std::string_view bytes, int coverWidth, int coverHeight, double scale) {
  return decodeForDisplay(bytes, coverWidth, coverHeight, scale, nullptr);
}

ImageRef decodeForDisplay(std::string_view bytes, int coverWidth, int coverHeight, double scale,
                          base::MemoryBudget* budget) {
  if (!(scale > 0)) scale = 1;
  if (coverWidth <= 0 || coverHeight <= 0) coverWidth = coverHeight = 0;
  if (looksLikePng(bytes)) return decodePngForDisplay(bytes, coverWidth, coverHeight, scale, budget);
  ImageRef image;
  // Held until the copy below is made.
  base::MemoryBudget::Hold held;
  if (looksLikeJpeg(bytes) && !declaresMoreThanItHolds(bytes)) {
    image = decodeJpegForDisplay(bytes, scale, coverWidth, coverHeight, kLargestViewPixels.width,
                                 kLargestViewPixels.height, budget, coverWidth > 0 ? &held : nullptr);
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
