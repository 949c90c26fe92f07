#include "jpeg.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace devserver {
namespace {

struct JpegFault {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegFault*>(cinfo->err)->jump, 1);
}

// Warnings (corrupt or truncated data) count as faults too: a cover must decode cleanly.
void onJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0) onJpegError(cinfo);
}

// Decodes every scanline; false on any fault. Only the caller's objects are touched after setjmp, so the
// jump back leaves nothing behind.
bool decodes(jpeg_decompress_struct& cinfo, JpegFault& fault, const std::string& bytes,
             std::vector<JSAMPLE>& row) {
  if (setjmp(fault.jump)) return false;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  const auto most = static_cast<JDIMENSION>(kMaxImageSide);
  if (cinfo.image_width > most || cinfo.image_height > most) return false;
  // Every coefficient is still entropy-decoded at an eighth of the size, so faults are found quickly.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  jpeg_start_decompress(&cinfo);
  if (static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components) >
      row.size())
    return false;
  JSAMPLE* rows[1] = {row.data()};
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
  jpeg_finish_decompress(&cinfo);
  return cinfo.image_width > 0 && cinfo.image_height > 0;
}

}  // namespace

std::optional<std::pair<int, int>> decodedJpegSize(const std::string& bytes) {
  const auto declared = jpegSize(bytes);
  if (!declared || declared->first > kMaxImageSide || declared->second > kMaxImageSide) return std::nullopt;
  jpeg_decompress_struct cinfo{};
  JpegFault fault{};
  cinfo.err = jpeg_std_error(&fault.mgr);
  fault.mgr.error_exit = onJpegError;
  fault.mgr.emit_message = onJpegMessage;
  jpeg_create_decompress(&cinfo);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(kMaxImageSide) * 4);
  const bool ok = decodes(cinfo, fault, bytes, row);
  const std::pair<int, int> size{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return size;
}

std::optional<std::pair<int, int>> jpegSize(const std::string& b) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() < 4 || at(0) != 0xFF || at(1) != 0xD8 || at(2) != 0xFF) return std::nullopt;
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (at(i) != 0xFF) return std::nullopt;
    const unsigned char marker = at(i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    const std::size_t len = (static_cast<std::size_t>(at(i + 2)) << 8) | at(i + 3);
    if (len < 2) return std::nullopt;
    // Start-of-frame markers carry the size; C4, C8 and CC are other tables.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (i + 9 > b.size()) return std::nullopt;
      const int h = (at(i + 5) << 8) | at(i + 6);
      const int w = (at(i + 7) << 8) | at(i + 8);
      if (w <= 0 || h <= 0) return std::nullopt;
      return std::make_pair(w, h);
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image or scan before any frame
    i += 2 + len;
  }
  return std::nullopt;
}

bool looksLikeMp4(const std::string& b) {
  return b.size() >= 12 && b.compare(4, 4, "ftyp") == 0;
}

bool safeFileName(const std::string& name) {
  if (name.size() > 255 || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

}  // namespace devserver
