#pragma once
// Internal to the text library: the FreeType faces and the per-character glyph cache that layout and
// the cairo context share. Advances are kept in em units, so one cache entry serves every point size.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/Fonts.h"

namespace text {
struct Glyph;
}

namespace text::detail {

struct GlyphInfo {
  uint32_t glyph = 0;  // glyph index in `face`; 0 with zeroWidth for characters that draw nothing
  FaceId face = FaceId::Regular;
  bool zeroWidth = false;  // controls and default-ignorable characters
  double advanceEm = 0;
};

// One shaped character: its glyph and its place in the text.
struct ShapedChar {
  char32_t codePoint;
  uint32_t offset8;   // byte offset in the UTF-8 text
  uint32_t offset16;  // UTF-16 offset
  GlyphInfo info;
};

class GlyphCache {
 public:
  static GlyphCache& shared();

  // Decodes `utf8` (invalid bytes read as U+FFFD, as ICU reads them) and resolves every character.
  // Offsets are relative to the start of `utf8` plus the given bases.
  void shape(std::string_view utf8, bool bold, std::vector<ShapedChar>& out, uint32_t base8 = 0,
             uint32_t base16 = 0);
  GlyphInfo lookup(char32_t cp, bool bold);

  // Vertical metrics of the primary face in em units.
  struct EmMetrics {
    double ascender, descender, leading, underlinePosition, underlineThickness;
  };
  EmMetrics metrics(bool bold);
  // The file behind a face ("" when it has none).
  std::string path(FaceId id, int* index = nullptr) const;

  struct Face;

 private:
  GlyphCache();
  GlyphInfo resolve(char32_t cp, bool bold);                         // with mutex_ held
  GlyphInfo cachedOrResolved(uint32_t key, char32_t cp, bool bold);  // with mutex_ held

  // 256 characters of the first plane and which of them are filled in.
  struct Page {
    GlyphInfo info[256];
    uint64_t known[4] = {0, 0, 0, 0};
  };

  std::mutex mutex_;
  std::unordered_map<uint32_t, GlyphInfo> cache_;
  std::unique_ptr<Page> pages_[2][256];  // regular and bold, by the character's high byte
  Face* faces_[kFaceCount] = {nullptr, nullptr, nullptr, nullptr};
  EmMetrics metrics_[2];
};

// The glyphs of `utf8` set on one line, as measureWidth measures it (x from the line's start).
std::vector<Glyph> lineGlyphs(std::string_view utf8, const Font& font, double kern);

// Code points that end a line (LF, VT, FF, CR, NEL, LS, PS).
inline bool isHardBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace text::detail
