#include "jpeg.h"

namespace devserver {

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
