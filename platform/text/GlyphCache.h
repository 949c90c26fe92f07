#pragma once
// Internal to the text library: the FreeType faces and the per-character glyph cache that layout and
// the cairo context share. Advances are kept in em units, so one cache entry serves every point size.

#include <atomic>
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
  // What layout asks of every character, kept with its glyph so that it is looked up once:
  bool alone = false;  // a grapheme cluster of its own whatever surrounds it (see standsAlone)
  bool space = false;  // white space that hangs at a line's end (see isSpace)
  bool hard = false;   // ends a line (see isHardBreak)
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
  // Offsets are relative to the start of `utf8` plus the given bases. True when the bytes were valid
  // and every character stands alone, so that no grapheme rules need to run.
  bool shape(std::string_view utf8, bool bold, std::vector<ShapedChar>& out, uint32_t base8 = 0,
             uint32_t base16 = 0);
  GlyphInfo lookup(char32_t cp, bool bold);
  // What shape finds for one character: from the first plane's pages without the lock when known.
  GlyphInfo info(char32_t cp, bool bold) {
    const Page* page = cp < 0x10000 ? pages_[bold ? 1 : 0][cp >> 8].load(std::memory_order_acquire) : nullptr;
    const unsigned low = cp & 0xFF;
    if (page && (page->known[low >> 6].load(std::memory_order_acquire) & (uint64_t{1} << (low & 63))))
      return page->info[low];
    return slowLookup(cp, bold);
  }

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
  GlyphInfo resolveGlyph(char32_t cp, bool bold);                    // with mutex_ held
  GlyphInfo cachedOrResolved(uint32_t key, char32_t cp, bool bold);  // with mutex_ held
  GlyphInfo slowLookup(char32_t cp, bool bold);                      // takes mutex_

  // 256 characters of the first plane and which of them are filled in. An entry is written once,
  // under the mutex, before its bit is set; readers that see the bit read it without the lock.
  struct Page {
    GlyphInfo info[256];
    std::atomic<uint64_t> known[4] = {0, 0, 0, 0};
  };

  std::mutex mutex_;
  std::unordered_map<uint32_t, GlyphInfo> cache_;
  std::atomic<Page*> pages_[2][256] = {};  // regular and bold, by the character's high byte; never freed
  Face* faces_[kFaceCount] = {nullptr, nullptr, nullptr, nullptr};
  EmMetrics metrics_[2];
};

// The glyphs of `utf8` set on one line, as measureWidth measures it (x from the line's start).
std::vector<Glyph> lineGlyphs(std::string_view utf8, const Font& font, double kern);

// Code points that end a line (LF, VT, FF, CR, NEL, LS, PS).
inline bool isHardBreak(char32_t c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// White space that hangs past a line's end (not a hard break).
bool isSpace(char32_t c);

// Whether a code point is a grapheme cluster of its own wherever it stands: no combining mark,
// joiner, variation selector, regional indicator, Hangul jamo, prepended mark or CR. A pictograph
// counts: what would join it to others is not alone itself.
bool standsAlone(char32_t c);

}  // namespace text::detail
