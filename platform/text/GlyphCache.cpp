/*
 * Opens up to four FreeType faces once and answers layout's per-character questions from them.
 * Each face is looked for at an environment path, then in fixed folders, then by file name under
 * the font roots. The constructor also turns the regular and bold faces' vertical metrics into em
 * units. resolveGlyph picks a face for each code point in a fixed order and measures its advance
 * in ems. lookup and slowLookup cache the results under one mutex, and slowLookup also fills
 * lock-free pages of the first plane that info reads. The free functions at the end read the
 * process-wide cache and scale its em metrics by point size.
 */
#include "platform/text/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "platform/base/Log.h"

namespace text {

namespace {

namespace fs = std::filesystem;

// Paths to try for one face, best first: the environment's choice, then the usual places.
std::vector<std::string> candidates(const char* envVar, std::initializer_list<const char*> dirs,
                                    const char* name) {
  std::vector<std::string> out;
  // An unset or empty variable adds nothing, so the fixed folders are the only candidates.
  if (const char* v = std::getenv(envVar); v && *v) out.emplace_back(v);
  for (const char* d : dirs) out.push_back(std::string(d) + "/" + name);
  return out;
}

// Failing those, the font folders searched for the file name.
std::vector<std::string> search(const std::string& name) {
  std::vector<std::string> out;
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable root from throwing; iteration stops at
    // the first error.
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Only the exact file name matches, and every match is kept in the order the walk finds it.
      if (it->path().filename() == name) out.push_back(it->path().string());
    }
  }
  return out;
}

std::vector<std::string> regularCandidates() {
  return candidates("VELMOR_FONT", {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"},
                    "DejaVuSans.ttf");
}
std::vector<std::string> boldCandidates() {
  return candidates("VELMOR_FONT_BOLD", {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"},
                    "DejaVuSans-Bold.ttf");
}
std::vector<std::string> cjkCandidates() {
  return candidates("VELMOR_FONT_CJK", {"/usr/share/fonts/truetype/wqy", "/usr/share/fonts/wenquanyi"},
                    "wqy-microhei.ttc");
}
std::vector<std::string> emojiCandidates() {
  return candidates("VELMOR_FONT_EMOJI", {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/noto"},
                    "NotoColorEmoji.ttf");
}

// Stand-in metrics (those of DejaVu Sans) when no font file could be read.
constexpr double kStandInAscender = 1901.0 / 2048, kStandInDescender = -483.0 / 2048;
constexpr double kStandInUnderlinePos = -130.0 / 2048, kStandInUnderlineThick = 90.0 / 2048;

double standInAdvance(char32_t cp) {
  int w = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
  // Wide and fullwidth characters take a full em and all others 0.6 em; for example U+4E2D gives
  // 1.0 and 'a' gives 0.6.
  return (w == U_EA_WIDE || w == U_EA_FULLWIDTH) ? 1.0 : 0.6;
}

}  // namespace

namespace detail {

struct GlyphCache::Face {
  FT_Face face = nullptr;
  std::string path;
  int index = 0;
  // A value of 0 marks a bitmap-only face (see openFirst), and advanceOf tests for it.
  double unitsPerEm = 2048;
};

namespace {

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      base::logError("text: FreeType could not start; using stand-in metrics");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Colour emoji faces hold bitmap strikes only: no outline units. Their advances come from the
// largest strike, in ems of its pixel size.
bool openBitmapFace(FT_Face f) {
  // Picks the strike with the largest y_ppem; for example, with strikes of 20 and 109 ppem the
  // second is selected.
  if (FT_IS_SCALABLE(f) || f->num_fixed_sizes <= 0) return false;
  int best = 0;
  for (int i = 1; i < f->num_fixed_sizes; ++i) {
    if (f->available_sizes[i].y_ppem > f->available_sizes[best].y_ppem) best = i;
  }
  // x_ppem must be positive because advanceOf divides by it.
  return FT_Select_Size(f, best) == 0 && f->size->metrics.x_ppem > 0;
}

GlyphCache::Face* openFirst(std::vector<std::string> paths, const char* envVar, const char* what,
                            bool bitmapOk = false) {
  FT_Library lib = library();
  if (!lib || paths.empty()) return nullptr;
  const char* env = std::getenv(envVar);
  bool searched = false;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string p = paths[i];
    FT_Face f = nullptr;
    // Face index 0 is always opened. A face without outline units fails here and is tried as a
    // bitmap face below.
    if (FT_New_Face(lib, p.c_str(), 0, &f) == 0 && f->units_per_EM > 0) {
      return new GlyphCache::Face{f, p, 0, static_cast<double>(f->units_per_EM)};
    }
    if (f && bitmapOk && openBitmapFace(f)) return new GlyphCache::Face{f, p, 0, 0};
    if (f) FT_Done_Face(f);
    // Only the path that came from the environment variable is reported when it cannot be read.
    if (env && p == env)
      base::logWarning(std::string("text: cannot read the font file in ") + envVar + ": " + p);
    // After the last fixed candidate fails, the font roots are searched once for that candidate's
    // file name. The matches are appended, and the loop goes on over them because paths.size()
    // grows.
    if (i + 1 == paths.size() && !searched) {
      searched = true;
      auto more = search(fs::path(paths.back()).filename().string());
      paths.insert(paths.end(), more.begin(), more.end());
    }
  }
  base::logWarning(std::string("text: no ") + what + " font file found; using stand-in metrics");
  return nullptr;
}

}  // namespace

GlyphCache& GlyphCache::shared() {
  // Never destroyed: other threads may still measure while the process exits.
  static GlyphCache* cache = new GlyphCache();
  return *cache;
}

GlyphCache::GlyphCache() {
  faces_[0] = openFirst(regularCandidates(), "VELMOR_FONT", "regular");
  faces_[1] = openFirst(boldCandidates(), "VELMOR_FONT_BOLD", "bold");
  faces_[2] = openFirst(cjkCandidates(), "VELMOR_FONT_CJK", "CJK fallback");
  faces_[3] = openFirst(emojiCandidates(), "VELMOR_FONT_EMOJI", "colour emoji", true);
  for (int b = 0; b < 2; ++b) {
    Face* f = faces_[b] ? faces_[b] : faces_[0];
    if (!f) {
      metrics_[b] = {kStandInAscender, kStandInDescender, 0, kStandInUnderlinePos, kStandInUnderlineThick};
      continue;
    }
    FT_Face ft = f->face;
    double em = f->unitsPerEm;
    double asc = ft->ascender / em, desc = ft->descender / em;
    // The leading is the face's line height minus the ascender-to-descender span, clamped at 0.
    // For example, with 1000 units, an ascender of 800, a descender of -200 and a height of 1100,
    // the leading is 0.1 em.
    double leading = ft->height / em - (asc - desc);
    if (leading < 0) leading = 0;
    double upos = ft->underline_position / em, uthick = ft->underline_thickness / em;
    if (uthick <= 0) uthick = kStandInUnderlineThick;
    metrics_[b] = {asc, desc, leading, upos, uthick};
  }
}

GlyphCache::EmMetrics GlyphCache::metrics(bool bold) {
  return metrics_[bold ? 1 : 0];
}

bool isSpace(char32_t c) {
  // ASCII and the CJK ideographs answer without a property look-up.
  if (c < 0x80) return c == ' ' || c == '\t' || (c >= 0x1C && c <= 0x1F);
  if (c >= 0x3400 && c <= 0x9FFF) return false;
  // U+00A0 is added explicitly, while hard breaks are excluded so that they end lines instead of
  // hanging.
  return !isHardBreak(c) && (u_isWhitespace(static_cast<UChar32>(c)) || c == 0xA0);
}

bool standsAlone(char32_t c) {
  // Every ASCII character except CR stands alone, since CR may join a following LF.
  if (c < 0x80) return c != '\r';
  if (c < 0x300 || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF5E))
    return true;  // no combining marks or joiners in these blocks
  const int gcb = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
  // Only the Other, Control and LF break classes can never join a neighbour.
  return gcb == U_GCB_OTHER || gcb == U_GCB_CONTROL || gcb == U_GCB_LF;
}

GlyphInfo GlyphCache::resolve(char32_t cp, bool bold) {
  GlyphInfo g = resolveGlyph(cp, bold);
  g.alone = standsAlone(cp);
  g.space = isSpace(cp);
  g.hard = isHardBreak(cp);
  return g;
}

GlyphInfo GlyphCache::resolveGlyph(char32_t cp, bool bold) {
  GlyphInfo g;
  // A tab is measured and drawn as a space.
  if (cp == '\t') cp = ' ';
  // Hard breaks, C0 and C1 controls, DEL and default-ignorable characters draw nothing: glyph 0
  // with no advance.
  if (isHardBreak(cp) || cp < 0x20 || (cp >= 0x7F && cp < 0xA0) ||
      u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
    g.zeroWidth = true;
    return g;
  }
  Face* primary = faces_[bold ? 1 : 0] ? faces_[bold ? 1 : 0] : faces_[0];
  // Bold text falls back to the regular face when no bold face is open, and then reports
  // FaceId::Regular.
  FaceId primaryId = (bold && faces_[1]) ? FaceId::Bold : FaceId::Regular;
  auto advanceOf = [](Face* f, uint32_t glyph) {
    if (f->unitsPerEm <= 0) {
      // A bitmap face: the glyph's advance at its strike, without decoding the picture.
      if (FT_Load_Glyph(f->face, glyph, FT_LOAD_COLOR | FT_LOAD_BITMAP_METRICS_ONLY) != 0) return 0.0;
      // Bitmap advances are in 26.6 pixels at the selected strike; for example, an advance.x of
      // 8704 at 136 ppem gives 136 px, which is 1 em.
      return f->face->glyph->advance.x / 64.0 / f->face->size->metrics.x_ppem;
    }
    FT_Fixed adv = 0;
    // Outline faces give unscaled font units, so dividing by unitsPerEm yields ems; a failed call
    // yields 0.
    if (FT_Get_Advance(f->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0.0;
    return adv / f->unitsPerEm;
  };
  auto found = [](uint32_t glyph, FaceId face, double advanceEm) {
    GlyphInfo info;
    info.glyph = glyph;
    info.face = face;
    info.advanceEm = advanceEm;
    return info;
  };
  Face* emoji = faces_[3];
  // Characters that show as emoji by default take the colour face before any other.
  if (emoji && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EMOJI_PRESENTATION)) {
    if (uint32_t gi = FT_Get_Char_Index(emoji->face, cp); gi != 0) {
      return found(gi, FaceId::Emoji, advanceOf(emoji, gi));
    }
  }
  if (primary) {
    if (uint32_t gi = FT_Get_Char_Index(primary->face, cp); gi != 0) {
      return found(gi, primaryId, advanceOf(primary, gi));
    }
  }
  if (Face* cjk = faces_[2]) {
    if (uint32_t gi = FT_Get_Char_Index(cjk->face, cp); gi != 0) {
      return found(gi, FaceId::Cjk, advanceOf(cjk, gi));
    }
  }
  if (emoji) {
    if (uint32_t gi = FT_Get_Char_Index(emoji->face, cp); gi != 0) {
      return found(gi, FaceId::Emoji, advanceOf(emoji, gi));
    }
  }
  // No face has the character, so the primary face's glyph 0 is drawn with that glyph's advance.
  if (primary) return found(0, primaryId, advanceOf(primary, 0));  // the missing-glyph box
  // With no face at all, the width estimate from standInAdvance is used.
  return found(0, FaceId::Regular, standInAdvance(cp));
}

GlyphInfo GlyphCache::lookup(char32_t cp, bool bold) {
  std::lock_guard lock(mutex_);
  // Bit 31 marks bold; code points stay below 0x110000, so the two styles never share a key.
  uint32_t key = static_cast<uint32_t>(cp) | (bold ? 0x80000000u : 0);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  GlyphInfo g = resolve(cp, bold);
  cache_.emplace(key, g);
  return g;
}

GlyphInfo GlyphCache::cachedOrResolved(uint32_t key, char32_t cp, bool bold) {
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  GlyphInfo g = resolve(cp, bold);
  cache_.emplace(key, g);
  return g;
}

GlyphInfo GlyphCache::slowLookup(char32_t cp, bool bold) {
  std::lock_guard lock(mutex_);
  const uint32_t key = static_cast<uint32_t>(cp) | (bold ? 0x80000000u : 0);
  // Characters beyond the first plane are kept only in the map.
  if (cp >= 0x10000) return cachedOrResolved(key, cp, bold);
  // The page is indexed by the character's high byte, separately for regular and bold.
  std::atomic<Page*>& slot = pages_[bold ? 1 : 0][cp >> 8];
  Page* page = slot.load(std::memory_order_relaxed);
  if (!page) {
    page = new Page();
    // The page is published with release so that a reader in info, which loads it with acquire,
    // sees it fully constructed.
    slot.store(page, std::memory_order_release);
  }
  const unsigned low = cp & 0xFF;
  const uint64_t bit = uint64_t{1} << (low & 63);
  // A relaxed load is enough here because every writer of the bits holds the mutex.
  if (page->known[low >> 6].load(std::memory_order_relaxed) & bit) return page->info[low];
  GlyphInfo g = cachedOrResolved(key, cp, bold);
  page->info[low] = g;
  // The entry is written before its bit is set with release, so a lock-free reader that sees the
  // bit also sees the entry.
  page->known[low >> 6].fetch_or(bit, std::memory_order_release);
  return g;
}

bool GlyphCache::shape(std::string_view utf8, bool bold, std::vector<ShapedChar>& out, uint32_t base8,
                       uint32_t base16) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  uint32_t u16 = base16;
  bool alone = true;
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // An invalid sequence reads as U+FFFD and makes the result false, so the grapheme rules will
    // run.
    if (c < 0) {
      c = 0xFFFD;
      alone = false;
    }
    const char32_t cp = static_cast<char32_t>(c);
    const GlyphInfo g = info(cp, bold);
    alone = alone && g.alone;
    out.push_back({cp, base8 + static_cast<uint32_t>(start), u16, g});
    // offset16 counts two units for a character beyond the first plane; for example, "a😀b" gets
    // offsets 0, 1 and 3.
    u16 += cp > 0xFFFF ? 2 : 1;
  }
  return alone;
}

std::string GlyphCache::path(FaceId id, int* index) const {
  // faces_ is indexed by the FaceId's value: 0 regular, 1 bold, 2 CJK, 3 emoji.
  const Face* f = faces_[static_cast<int>(id)];
  if (index) *index = f ? f->index : 0;
  return f ? f->path : std::string();
}

}  // namespace detail

}  // namespace text

namespace text {

const FontFiles& fontFiles() {
  static const FontFiles files = [] {
    auto& c = detail::GlyphCache::shared();
    FontFiles f;
    f.regular = c.path(FaceId::Regular);
    f.bold = c.path(FaceId::Bold);
    // openFirst always stores index 0, so cjkFaceIndex comes out 0.
    f.cjk = c.path(FaceId::Cjk, &f.cjkFaceIndex);
    f.emoji = c.path(FaceId::Emoji);
    return f;
  }();
  return files;
}

std::string fontFile(FaceId face, int* faceIndex) {
  return detail::GlyphCache::shared().path(face, faceIndex);
}

FontMetrics fontMetrics(const Font& font) {
  auto em = detail::GlyphCache::shared().metrics(font.bold);
  // A point size of zero or below scales every metric to 0.
  double s = font.pointSize > 0 ? font.pointSize : 0;
  FontMetrics m;
  m.ascender = em.ascender * s;
  m.descender = em.descender * s;
  m.leading = em.leading * s;
  m.lineHeight = m.ascender - m.descender + m.leading;
  m.underlinePosition = em.underlinePosition * s;
  m.underlineThickness = em.underlineThickness * s;
  return m;
}

double lineHeight(const Font& font) {
  return fontMetrics(font).lineHeight;
}

}  // namespace text
