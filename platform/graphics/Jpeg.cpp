#include "platform/graphics/Jpeg.h"

#include "platform/graphics/BudgetedDecode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace gfx {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back instead.
// The functions that call setjmp keep every C++ object in their caller, so the jump skips no
// destructor and leaves no local in doubt.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not printed

// Data that ends early makes libjpeg warn and go on with grey blocks to the last row, at full cost:
// the first such warning ends the decode instead.
void onEmit(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
    onError(cinfo);
  }
}

// Larger pictures than this are refused rather than allocated.
constexpr unsigned long long kMaxJpegPixels = 64ull * 1024 * 1024;
// Every 8 x 8 block of a JPEG costs at least a bit, so no honest picture declares more pixels per
// byte of data than this (twice the least); one that does is refused before anything is allocated.
constexpr unsigned long long kMaxPixelsPerByte = 1024;

struct EncodeJob {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const Image* image = nullptr;
  int quality = 75;
};

bool runEncode(EncodeJob* job) {
  job->cinfo.err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = onError;
  job->err.base.output_message = onMessage;
  if (setjmp(job->err.jump)) {
    jpeg_destroy_compress(&job->cinfo);
    return false;
  }
  jpeg_create_compress(&job->cinfo);
  jpeg_mem_dest(&job->cinfo, &job->out, &job->outSize);
  const Image& img = *job->image;
  job->cinfo.image_width = static_cast<JDIMENSION>(img.pixelWidth());
  job->cinfo.image_height = static_cast<JDIMENSION>(img.pixelHeight());
  job->cinfo.input_components = 4;
  job->cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&job->cinfo);
  jpeg_set_quality(&job->cinfo, job->quality, TRUE);
  jpeg_start_compress(&job->cinfo, TRUE);
  const size_t stride = static_cast<size_t>(img.pixelWidth()) * 4;
  while (job->cinfo.next_scanline < job->cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(img.rgba().data() + job->cinfo.next_scanline * stride);
    jpeg_write_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_compress(&job->cinfo);
  jpeg_destroy_compress(&job->cinfo);
  return true;
}

struct DecodeJob {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  std::string_view bytes;
  std::vector<uint8_t>* pixels = nullptr;
  std::vector<uint32_t>* words = nullptr;  // display pixels instead of RGBA
  int minShort = 0, minLong = 0;           // 0: full size
  int coverW = 0, coverH = 0;              // as the picture stands; 0: minShort x minLong decides
  int width = 0, height = 0;
  int fullWidth = 0;
  base::MemoryBudget* budget = nullptr;  // taken from before the pixels are allocated
  bool copyAfter = false;
  base::MemoryBudget::Hold hold;
};

// What libjpeg holds besides the pixels it gives: for a picture of several scans (progressive), the
// coefficients of the whole picture, 64 of 2 bytes for each 8 x 8 block of each component, as its
// coefficient controller allocates them (rows of blocks rounded up to the sampling factor); and rows of
// working buffers for a few blocks' height across the picture.
unsigned long long decoderBytes(const jpeg_decompress_struct& c) {
  unsigned long long bytes = 256ull << 10;
  bytes += static_cast<unsigned long long>(c.image_width) * 64;
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&c))) return bytes;
  int maxH = 1, maxV = 1;
  for (int i = 0; i < c.num_components; ++i) {
    maxH = std::max(maxH, c.comp_info[i].h_samp_factor);
    maxV = std::max(maxV, c.comp_info[i].v_samp_factor);
  }
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    const unsigned long long h = std::max(comp.h_samp_factor, 1), v = std::max(comp.v_samp_factor, 1);
    auto blocks = [](unsigned long long pixels, unsigned long long samp, unsigned long long max) {
      return (pixels * samp + 8 * max - 1) / (8 * max);
    };
    const unsigned long long across = (blocks(c.image_width, h, maxH) + h - 1) / h * h;
    const unsigned long long down = (blocks(c.image_height, v, maxV) + v - 1) / v * v;
    bytes += across * down * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

// The eighths (1 to 8) to decode at so that the picture still covers minShort x minLong pixels in
// either orientation.
unsigned eighthsFor(unsigned w, unsigned h, int minShort, int minLong) {
  if (minShort <= 0 || minLong <= 0) return 8;
  if (w == 0 || h == 0) return 8;
  const double shortSide = std::min(w, h), longSide = std::max(w, h);
  const double needed = std::max(minShort / shortSide, minLong / longSide);
  if (needed >= 1) return 8;
  return std::clamp(static_cast<unsigned>(std::ceil(needed * 8)), 1u, 8u);
}

bool runDecode(DecodeJob* job) {
  job->cinfo.err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = onError;
  job->err.base.output_message = onMessage;
  job->err.base.emit_message = onEmit;
  if (setjmp(job->err.jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  jpeg_mem_src(&job->cinfo, reinterpret_cast<const unsigned char*>(job->bytes.data()),
               static_cast<unsigned long>(job->bytes.size()));
  if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  const unsigned long long pixels =
      static_cast<unsigned long long>(job->cinfo.image_width) * job->cinfo.image_height;
  if (pixels == 0 || pixels > kMaxJpegPixels || pixels > kMaxPixelsPerByte * job->bytes.size()) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // Scaled down in the DCT to what the largest view shows: far less memory and time.
  if (job->coverW > 0 && job->coverH > 0) {
    const double needed = std::max(static_cast<double>(job->coverW) / job->cinfo.image_width,
                                   static_cast<double>(job->coverH) / job->cinfo.image_height);
    job->cinfo.scale_num =
        needed >= 1 ? 8u : std::clamp(static_cast<unsigned>(std::ceil(needed * 8)), 1u, 8u);
  } else {
    job->cinfo.scale_num =
        eighthsFor(job->cinfo.image_width, job->cinfo.image_height, job->minShort, job->minLong);
  }
  job->cinfo.scale_denom = 8;
  job->fullWidth = static_cast<int>(job->cinfo.image_width);
  // Display pixels are ARGB words in native order; a JPEG is opaque, so straight is premultiplied.
  job->cinfo.out_color_space =
      !job->words ? JCS_EXT_RGBA : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
  if (job->budget) {
    jpeg_calc_output_dimensions(&job->cinfo);
    const unsigned long long pixels = static_cast<unsigned long long>(job->cinfo.output_width) *
                                      job->cinfo.output_height * 4 * (job->copyAfter ? 2 : 1);
    const unsigned long long need = pixels + decoderBytes(job->cinfo);
    // A picture whose decode alone would pass the whole budget is refused as a bomb is.
    if (need > job->budget->limit() || !job->budget->take(static_cast<size_t>(need))) {
      jpeg_destroy_decompress(&job->cinfo);
      return false;
    }
    job->hold = base::MemoryBudget::Hold(job->budget, static_cast<size_t>(need));
  }
  jpeg_start_decompress(&job->cinfo);
  job->width = static_cast<int>(job->cinfo.output_width);
  job->height = static_cast<int>(job->cinfo.output_height);
  const size_t stride = static_cast<size_t>(job->width) * 4;
  unsigned char* base = nullptr;
  if (job->words) {
    job->words->assign(static_cast<size_t>(job->width) * static_cast<size_t>(job->height), 0);
    base = reinterpret_cast<unsigned char*>(job->words->data());
  } else {
    job->pixels->assign(stride * static_cast<size_t>(job->height), 0);
    base = job->pixels->data();
  }
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = base + job->cinfo.output_scanline * stride;
    jpeg_read_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&job->cinfo);
  jpeg_destroy_decompress(&job->cinfo);
  return true;
}

}  // namespace

std::optional<std::string> encodeJpeg(const Image& image, double quality) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  if (w <= 0 || h <= 0) return std::nullopt;
  if (image.rgba().size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return std::nullopt;
  if (!(quality >= 0)) quality = 0;  // also NaN
  if (quality > 1) quality = 1;
  EncodeJob job{};
  job.image = &image;
  job.quality = quality * 100 < 1 ? 1 : static_cast<int>(quality * 100 + 0.5);
  const bool ok = runEncode(&job);
  std::optional<std::string> out;
  if (ok && job.out) out.emplace(reinterpret_cast<const char*>(job.out), job.outSize);
  std::free(job.out);
  return out;
}

ImageRef decodeJpeg(std::string_view bytes, double scale, int minShortSide, int minLongSide) {
  if (bytes.empty()) return nullptr;
  if (!(scale > 0)) scale = 1;
  std::vector<uint8_t> pixels;
  DecodeJob job{};
  job.bytes = bytes;
  job.pixels = &pixels;
  job.minShort = minShortSide;
  job.minLong = minLongSide;
  if (!runDecode(&job)) return nullptr;
  // A picture decoded at a fraction of its pixels keeps its size in points.
  const double pointScale = job.fullWidth > 0 ? scale * job.width / job.fullWidth : scale;
  return std::make_shared<Image>(job.width, job.height, std::move(pixels), pointScale);
}

ImageRef decodeJpegForDisplay(std::string_view bytes, double scale, int coverWidth, int coverHeight,
                              int minShortSide, int minLongSide) {
  return decodeJpegForDisplay(bytes, scale, coverWidth, coverHeight, minShortSide, minLongSide, nullptr,
                              nullptr);
}

ImageRef decodeJpegForDisplay(std::string_view bytes, double scale, int coverWidth, int coverHeight,
                              int minShortSide, int minLongSide, base::MemoryBudget* budget,
                              base::MemoryBudget::Hold* held) {
  if (bytes.empty()) return nullptr;
  if (!(scale > 0)) scale = 1;
  std::vector<uint32_t> words;
  DecodeJob job{};
  job.bytes = bytes;
  job.words = &words;
  job.minShort = minShortSide;
  job.minLong = minLongSide;
  job.coverW = coverWidth;
  job.coverH = coverHeight;
  job.budget = budget;
  job.copyAfter = held != nullptr;
  if (!runDecode(&job)) return nullptr;
  if (held) *held = std::move(job.hold);
  const double pointScale = job.fullWidth > 0 ? scale * job.width / job.fullWidth : scale;
  return Image::withDisplayPixels(job.width, job.height, std::move(words), pointScale);
}

}  // namespace gfx
