#include "platform/text/TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/text/GlyphCache.h"
#include "platform/text/TextMeasure.h"

namespace text {

namespace {

using detail::GlyphCache;
using detail::GlyphInfo;
using detail::ShapedChar;

constexpr double kEpsilon = 1e-6;

// Break iterators are costly to make; each thread keeps one of each kind.
icu::BreakIterator* iterator(bool lineRules) {
  thread_local std::unique_ptr<icu::BreakIterator> chars, lines;
  auto& slot = lineRules ? lines : chars;
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    slot.reset(lineRules ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                         : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) slot.reset();
  }
  return slot.get();
}

// Marks every boundary (byte offset) that the iterator finds in `utf8`; `marks` has size + 1 entries.
void markBoundaries(std::string_view utf8, bool lineRules, std::vector<uint8_t>& marks) {
  marks.assign(utf8.size() + 1, 0);
  marks[0] = marks[utf8.size()] = 1;
  icu::BreakIterator* it = iterator(lineRules);
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  utext_openUTF8(&ut, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (!it || U_FAILURE(status)) {
    // Without ICU every character stands alone.
    std::fill(marks.begin(), marks.end(), 1);
    utext_close(&ut);
    return;
  }
  it->setText(&ut, status);
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
    if (b >= 0 && static_cast<size_t>(b) <= utf8.size()) marks[static_cast<size_t>(b)] = 1;
  }
  // Drop the iterator's hold on the text before the text goes.
  UText empty = UTEXT_INITIALIZER;
  utext_openUTF8(&empty, "", 0, &status);
  it->setText(&empty, status);
  utext_close(&empty);
  utext_close(&ut);
}

// Whether every code point of `utf8` is a grapheme cluster of its own (as for ASCII and Chinese text
// without combining marks, emoji sequences or CR LF), so that ICU's rules need not run. Invalid
// UTF-8 goes to ICU, which decides how many bytes one replacement character covers.
bool everyCodePointAlone(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    if (s[i] < 0x80) {
      if (s[i] == '\r') return false;
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || !detail::standsAlone(static_cast<char32_t>(c))) return false;
  }
  return true;
}

// Cluster boundaries (byte marks) of `utf8`: every code point start when each stands alone.
void markClusters(std::string_view utf8, std::vector<uint8_t>& marks) {
  if (everyCodePointAlone(utf8)) {
    marks.assign(utf8.size() + 1, 1);
  } else {
    markBoundaries(utf8, false, marks);
  }
}

// A piece of text that moves as one: a grapheme cluster (or its part within one run) or a box.
struct Unit {
  uint32_t start8, end8, start16, end16;
  uint32_t firstChar, charCount;  // in the shaped characters
  uint32_t run;
  double advance;
  bool space, hard, box, clusterStart, breakBefore;
};

struct Span {
  size_t first, end;  // units [first, end)
};

// Splits units into lines (see the header for the rules), at most `maxLines` of them. `fits(lineIndex,
// first, end)` is asked for every line and says whether it may be added; the first line always is.
// `breakBefore(k)` says whether a line may start at unit k; it is asked only where a line overflows,
// going back from there, so that break opportunities past the last overflow are never needed.
// Lines from number `exactLines` on are only counted: one that overflows ends where it overflows,
// without looking for an opportunity (the number of lines comes out the same while each of them
// still has a line after it that might be kept).
template <class BreakBefore, class Fits>
void breakLines(const std::vector<Unit>& units, double maxWidth, size_t maxLines, BreakBefore breakBefore,
                Fits fits, std::vector<Span>& lines, size_t exactLines = SIZE_MAX) {
  lines.clear();
  bool wrap = maxWidth > 0 && std::isfinite(maxWidth);
  size_t n = units.size(), i = 0;
  while (i < n && lines.size() < maxLines) {
    size_t j = i;
    double x = 0;
    while (j < n) {
      const Unit& u = units[j];
      if (u.hard) {
        ++j;
        break;
      }
      if (u.space) {
        x += u.advance;
        ++j;
        continue;
      }
      if (wrap && j > i && x + u.advance > maxWidth + kEpsilon) {
        if (lines.size() >= exactLines) break;
        // The last opportunity on the line, up to and before this unit.
        size_t lastBreak = j;
        while (lastBreak > i && !breakBefore(lastBreak)) --lastBreak;
        if (lastBreak > i) {
          j = lastBreak;
        } else {
          // No opportunity on this line: break between clusters.
          while (j > i && !units[j].clusterStart) --j;
          if (j == i) {
            ++j;
            while (j < n && !units[j].clusterStart) ++j;
          }
        }
        break;
      }
      x += u.advance;
      ++j;
    }
    if (!fits(lines.size(), i, j) && !lines.empty()) break;
    lines.push_back({i, j});
    i = j;
  }
}

// Width of a line without its trailing spaces and hard break.
double lineWidth(const std::vector<Unit>& units, Span s) {
  double w = 0, end = 0;
  for (size_t k = s.first; k < s.end; ++k) {
    w += units[k].advance;
    if (!units[k].space && !units[k].hard) end = w;
  }
  return end;
}

// Turns shaped characters into units, given cluster boundaries (byte marks relative to `base8`) and,
// for line rules, break opportunities.
void makeUnits(const std::vector<ShapedChar>& chars, size_t firstChar, size_t endChar, uint32_t run,
               double pointSize, double kern, const std::vector<uint8_t>& clusters,
               const std::vector<uint8_t>* lineBreaks, std::vector<Unit>& units) {
  size_t c = firstChar;
  while (c < endChar) {
    size_t d = c + 1;
    while (d < endChar && !clusters[chars[d].offset8]) ++d;
    Unit u{};
    u.start8 = chars[c].offset8;
    u.start16 = chars[c].offset16;
    const ShapedChar& last = chars[d - 1];
    u.end8 = d < endChar ? chars[d].offset8 : 0;  // fixed by the caller for the last unit
    u.end16 = last.offset16 + (last.codePoint > 0xFFFF ? 2 : 1);
    u.firstChar = static_cast<uint32_t>(c);
    u.charCount = static_cast<uint32_t>(d - c);
    u.run = run;
    double adv = 0;
    for (size_t k = c; k < d; ++k) adv += chars[k].info.advanceEm;
    u.hard = chars[c].info.hard;
    u.space = chars[c].info.space;
    u.advance = u.hard ? 0 : adv * pointSize + kern;
    u.clusterStart = clusters[u.start8] != 0;
    u.breakBefore = u.clusterStart && (lineBreaks ? (*lineBreaks)[u.start8] != 0 : true);
    u.box = false;
    units.push_back(u);
    c = d;
  }
}

// Units of a run whose characters each stand alone: one per character, as makeUnits would make them
// with a cluster boundary before every character, ends included.
void makeCharUnits(const std::vector<ShapedChar>& chars, size_t firstChar, size_t endChar, uint32_t run,
                   double pointSize, double kern, uint32_t end8, const std::vector<uint8_t>* lineBreaks,
                   std::vector<Unit>& units) {
  units.reserve(units.size() + (endChar - firstChar));
  for (size_t c = firstChar; c < endChar; ++c) {
    const ShapedChar& ch = chars[c];
    Unit u;
    u.start8 = ch.offset8;
    u.end8 = c + 1 < endChar ? chars[c + 1].offset8 : end8;
    u.start16 = ch.offset16;
    u.end16 = ch.offset16 + (ch.codePoint > 0xFFFF ? 2 : 1);
    u.firstChar = static_cast<uint32_t>(c);
    u.charCount = 1;
    u.run = run;
    u.hard = ch.info.hard;
    u.space = ch.info.space;
    u.advance = u.hard ? 0 : ch.info.advanceEm * pointSize + kern;
    u.box = false;
    u.clusterStart = true;
    u.breakBefore = lineBreaks ? (*lineBreaks)[ch.offset8] != 0 : true;
    units.push_back(u);
  }
}

void fixEnds(std::vector<Unit>& units, size_t from, uint32_t end8) {
  for (size_t k = from; k + 1 < units.size(); ++k) units[k].end8 = units[k + 1].start8;
  if (from < units.size()) units.back().end8 = end8;
}

// Working buffers of one plain text, kept per thread: lists measure many short texts in a row.
struct Plain {
  std::vector<ShapedChar> chars;
  std::vector<Unit> units;
  std::vector<uint8_t> clusters;
  std::vector<Span> lines;

  // Line-break opportunities, found by ICU only as far as a line overflows: a text that fits, or
  // whose lines beyond a height limit are never laid out, is not read by the line rules.
  std::string_view text;  // while a call lays it out
  bool lineRules = false;
  bool opened = false;
  bool iterating = false;
  size_t scanned = 0;  // every opportunity up to here is marked
  std::vector<uint8_t> lineBreaks;
  UText ut = UTEXT_INITIALIZER;

  bool breakBefore(size_t k) {
    const Unit& u = units[k];
    if (!u.clusterStart) return false;
    return !lineRules || lineBreakAt(u.start8);
  }

  bool lineBreakAt(size_t offset) {
    if (!opened) open();
    icu::BreakIterator* it = iterator(true);
    while (iterating && scanned < offset) {
      const int32_t b = it->next();
      if (b == icu::BreakIterator::DONE) {
        scanned = text.size();
        break;
      }
      if (b >= 0 && static_cast<size_t>(b) <= text.size()) lineBreaks[static_cast<size_t>(b)] = 1;
      scanned = static_cast<size_t>(b);
    }
    return lineBreaks[offset] != 0;
  }

  void open() {
    opened = true;
    lineBreaks.assign(text.size() + 1, 0);
    lineBreaks[0] = lineBreaks[text.size()] = 1;
    scanned = 0;
    icu::BreakIterator* it = iterator(true);
    UErrorCode status = U_ZERO_ERROR;
    ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (!it || U_FAILURE(status)) {
      // Without ICU every character stands alone.
      std::fill(lineBreaks.begin(), lineBreaks.end(), 1);
      scanned = text.size();
      return;
    }
    it->setText(&ut, status);
    it->first();
    iterating = true;
  }

  // Ends a call: the iterator lets go of the text before the text goes.
  void close() {
    if (!opened) return;
    if (iterating) {
      UErrorCode status = U_ZERO_ERROR;
      UText empty = UTEXT_INITIALIZER;
      utext_openUTF8(&empty, "", 0, &status);
      iterator(true)->setText(&empty, status);
      utext_close(&empty);
    }
    utext_close(&ut);
    opened = iterating = false;
  }
};

// The scratch of one call, closed when the call ends.
class PlainCall {
 public:
  PlainCall() : p_(scratch()) {}
  ~PlainCall() { p_.close(); }
  PlainCall(const PlainCall&) = delete;
  PlainCall& operator=(const PlainCall&) = delete;
  Plain& operator*() { return p_; }

 private:
  static Plain& scratch() {
    thread_local Plain p;
    return p;
  }
  Plain& p_;
};

void prepare(std::string_view utf8, const Font& font, double kern, WrapMode mode, Plain& p) {
  p.chars.clear();
  p.units.clear();
  p.chars.reserve(utf8.size());
  p.text = utf8;
  p.lineRules = mode == WrapMode::LineBreak;
  const bool alone = GlyphCache::shared().shape(utf8, font.bold, p.chars);
  const double size = font.pointSize > 0 ? font.pointSize : 0;
  const auto end8 = static_cast<uint32_t>(utf8.size());
  // Break opportunities are asked of p.breakBefore as lines overflow, not kept in the units.
  if (alone) {
    makeCharUnits(p.chars, 0, p.chars.size(), 0, size, kern, end8, nullptr, p.units);
    return;
  }
  markClusters(utf8, p.clusters);
  p.units.reserve(p.chars.size());
  makeUnits(p.chars, 0, p.chars.size(), 0, size, kern, p.clusters, nullptr, p.units);
  fixEnds(p.units, 0, end8);
}

bool limited(double v) {
  return v > 0 && std::isfinite(v);
}

const std::vector<Span>& plainLines(Plain& p, gfx::Size maxSize, double lh, double spacing) {
  // Lines of one height: how many fit is known before any is laid out (the first always does, and
  // there are never more lines than units).
  const double maxHeight = maxSize.height;
  size_t maxLines = p.units.size();
  if (limited(maxHeight)) {
    auto fits = [&](size_t count) { return (count + 1) * lh + count * spacing <= maxHeight + kEpsilon; };
    maxLines = 1;
    while (maxLines < p.units.size() && fits(maxLines)) ++maxLines;
  }
  breakLines(
      p.units, maxSize.width, maxLines, [&](size_t k) { return p.breakBefore(k); },
      [](size_t, size_t, size_t) { return true; }, p.lines);
  return p.lines;
}

// How many lines the plain text takes within `maxSize` (as plainLines breaks it). Where a line breaks
// only moves the lines after it, so break opportunities are looked for only on lines that have two
// more after them that may be kept: a text of at most two lines needs none.
size_t plainLineCount(Plain& p, gfx::Size maxSize, double lh, double spacing) {
  size_t maxLines = p.units.size();
  if (limited(maxSize.height)) {
    auto fits = [&](size_t count) { return (count + 1) * lh + count * spacing <= maxSize.height + kEpsilon; };
    maxLines = 1;
    while (maxLines < p.units.size() && fits(maxLines)) ++maxLines;
  }
  breakLines(
      p.units, maxSize.width, maxLines, [&](size_t k) { return p.breakBefore(k); },
      [](size_t, size_t, size_t) { return true; }, p.lines, maxLines >= 2 ? maxLines - 2 : 0);
  return p.lines.size();
}

gfx::Size plainSize(const Plain& p, const std::vector<Span>& lines, double lh, double spacing) {
  if (lines.empty()) return {0, 0};
  double w = 0;
  for (auto& s : lines) w = std::max(w, lineWidth(p.units, s));
  double n = static_cast<double>(lines.size());
  return {w, n * lh + (n - 1) * spacing};
}

void addGlyphs(const std::vector<ShapedChar>& chars, const Unit& u, double x, double pointSize,
               std::vector<Glyph>& out) {
  for (uint32_t k = u.firstChar; k < u.firstChar + u.charCount; ++k) {
    const auto& ch = chars[k];
    double adv = ch.info.advanceEm * pointSize;
    if (!ch.info.zeroWidth) out.push_back({ch.info.glyph, ch.info.face, x, adv, ch.offset8});
    x += adv;
  }
}

// The vertical extent of a run, or of a line: its tallest font or box.
struct Metrics {
  double ascent, descent, leading;
};

}  // namespace

std::vector<Glyph> detail::lineGlyphs(std::string_view utf8, const Font& font, double kern) {
  std::vector<Glyph> out;
  if (utf8.empty()) return out;
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, kern, WrapMode::Grapheme, p);
  double x = 0, size = font.pointSize > 0 ? font.pointSize : 0;
  for (auto& u : p.units) {
    addGlyphs(p.chars, u, x, size, out);
    x += u.advance;
  }
  return out;
}

double measureWidth(std::string_view utf8, const Font& font, double kern) {
  if (utf8.empty()) return 0;
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, kern, WrapMode::Grapheme, p);
  double w = 0;
  for (auto& u : p.units) w += u.advance;
  return w;
}

gfx::Size boundingRect(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing,
                       WrapMode mode) {
  if (utf8.empty()) return {0, 0};
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, 0, mode, p);
  double lh = lineHeight(font);
  const auto& lines = plainLines(p, maxSize, lh, lineSpacing);
  return plainSize(p, lines, lh, lineSpacing);
}

namespace {

// The advances of the plain characters of the first plane (a cluster of their own, neither white space
// nor a hard break) in one font, size and spacing, as a unit takes them (advanceEm * size + kern),
// by page of 256 and filled in from the glyph cache as characters are met; NaN where not (yet) known
// or not plain. Each thread keeps the last few: a list lays out its descriptions in one style.
class AdvanceTable {
 public:
  bool is(bool bold, double size, double kern) const {
    return bold_ == bold && std::memcmp(&size_, &size, sizeof size) == 0 &&
           std::memcmp(&kern_, &kern, sizeof kern) == 0;
  }
  void reset(bool bold, double size, double kern) {
    bold_ = bold;
    size_ = size;
    kern_ = kern;
    for (auto& page : pages_) page.reset();
  }
  // The page of `c` (below 0x10000), or nullptr (always for a surrogate).
  const double* page(char32_t c) const { return pages_[c >> 8].get(); }
  void learn(char32_t c, double advance) {
    if (c - 0xD800 < 0x800) return;  // surrogates are never characters: their pages stay empty
    auto& page = pages_[c >> 8];
    if (!page) {
      page = std::make_unique_for_overwrite<double[]>(256);
      std::fill_n(page.get(), 256, std::numeric_limits<double>::quiet_NaN());
    }
    page[c & 0xFF] = advance;
  }

  static AdvanceTable& of(bool bold, double size, double kern) {
    thread_local AdvanceTable tables[4];
    thread_local unsigned next = 0;
    for (AdvanceTable& t : tables) {
      if (t.used_ && t.is(bold, size, kern)) return t;
    }
    AdvanceTable& t = tables[next++ % 4];
    t.reset(bold, size, kern);
    t.used_ = true;
    return t;
  }

 private:
  bool used_ = false, bold_ = false;
  double size_ = 0, kern_ = 0;
  std::unique_ptr<double[]> pages_[256];
};

// plainLineCount for a text read as it goes, no further than where the last line that may be kept
// begins, without the scratch: each character is a unit of its own (see makeCharUnits). Nothing when
// the text needs the full way: a character that is not a cluster of its own, invalid bytes, or a line
// that must end at a line-break opportunity (one of those that plainLineCount lays out exactly).
std::optional<size_t> streamedLineCount(std::string_view utf8, gfx::Size maxSize, const Font& font, double lh,
                                        double spacing, WrapMode mode) {
  // As many lines as plainLineCount allows (there are never more lines than bytes).
  size_t maxLines = utf8.size();
  if (limited(maxSize.height)) {
    auto fits = [&](size_t count) { return (count + 1) * lh + count * spacing <= maxSize.height + kEpsilon; };
    maxLines = 1;
    while (maxLines < utf8.size() && fits(maxLines)) ++maxLines;
  }
  // Lines before this one end at an opportunity when they overflow; from it on, where they overflow.
  const size_t exactLines = mode == WrapMode::LineBreak ? (maxLines >= 2 ? maxLines - 2 : 0) : 0;
  const bool wrap = maxSize.width > 0 && std::isfinite(maxSize.width);
  const double limit = maxSize.width + kEpsilon;
  const double size = font.pointSize > 0 ? font.pointSize : 0;
  GlyphCache& cache = GlyphCache::shared();
  // Plain characters (most of them) answer from the table, as g.advanceEm * size + 0 is the same.
  AdvanceTable& table = AdvanceTable::of(font.bold, size, 0.0);
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  size_t lines = 0;   // begun so far
  bool open = false;  // the last one begun takes more characters
  bool empty = true;  // it has none yet
  double x = 0;
  // What a plain character may not go past without ending its line (none without wrapping).
  const double fastLimit = wrap ? limit : std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < length;) {
    if (open && !empty) {
      // Plain characters (ASCII or three bytes, known to the table) that fit the line they go on, as
      // most do: they only move the pen. Any other character goes the full way below.
      while (i < length) {
        uint32_t c = s[i];
        int32_t next = i + 1;
        if (c >= 0x80) {
          if ((c & 0xF0) != 0xE0 || i + 2 >= length) break;
          uint16_t tail;  // the two bytes after the first, both continuation bytes (10xxxxxx)
          std::memcpy(&tail, s + i + 1, 2);
          if ((tail & 0xC0C0u) != 0x8080u) break;
          c = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
          if (c < 0x800) break;  // overlong
          next = i + 3;
        }
        const double* page = table.page(c);  // none for a surrogate
        if (!page) break;
        const double advance = page[c & 0xFF];
        if (!(x + advance <= fastLimit)) break;  // overflows, or not known (NaN)
        x += advance;
        i = next;
      }
      if (i >= length) break;
    }
    UChar32 c = s[i];
    if (c < 0x80) {
      ++i;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < length && ((s[i + 1] ^ 0x80u) | (s[i + 2] ^ 0x80u)) < 0x40u &&
               (c = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)) >= 0x800 &&
               (c < 0xD800 || c > 0xDFFF)) {
      // Three bytes, well formed (most text past ASCII): as U8_NEXT reads them.
      i += 3;
    } else {
      c = s[i];
      U8_NEXT(s, i, length, c);
      if (c < 0) return std::nullopt;
    }
    bool space = false, hard = false;
    const double* page = c < 0x10000 ? table.page(static_cast<char32_t>(c)) : nullptr;
    double advance = page ? page[c & 0xFF] : std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(advance)) {
      const GlyphInfo g = cache.info(static_cast<char32_t>(c), font.bold);
      if (!g.alone) return std::nullopt;
      space = g.space;
      hard = g.hard;
      advance = g.advanceEm * size;
      if (c < 0x10000 && !space && !hard) table.learn(static_cast<char32_t>(c), advance + 0.0);
    }
    // Once the last line that may be kept has begun, the count is known: what follows only goes on
    // it or past it (a character that joins the one before, or bytes that are not UTF-8, change no
    // line before its own).
    if (!open) {
      if (++lines == maxLines) return lines;
      open = true;
      empty = true;
      x = 0;
    }
    if (hard) {
      open = false;
      continue;
    }
    if (!space && wrap && !empty && x + advance > limit) {
      if (lines - 1 < exactLines) return std::nullopt;
      if (++lines == maxLines) return lines;
      x = 0;
    }
    x += advance;
    empty = false;
  }
  return lines;
}

}  // namespace

double boundingHeight(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing,
                      WrapMode mode) {
  if (utf8.empty()) return 0;
  const double lh = lineHeight(font);
  const auto height = [&](size_t count) {
    if (count == 0) return 0.0;
    const double n = static_cast<double>(count);
    return n * lh + (n - 1) * lineSpacing;
  };
  if (const auto count = streamedLineCount(utf8, maxSize, font, lh, lineSpacing, mode)) return height(*count);
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, 0, mode, p);
  return height(plainLineCount(p, maxSize, lh, lineSpacing));
}

TextLayout layoutLines(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing,
                       WrapMode mode) {
  TextLayout out;
  if (utf8.empty()) return out;
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, 0, mode, p);
  FontMetrics m = fontMetrics(font);
  double lh = m.lineHeight, size = font.pointSize > 0 ? font.pointSize : 0;
  const auto& spans = plainLines(p, maxSize, lh, lineSpacing);
  out.size = plainSize(p, spans, lh, lineSpacing);
  double top = 0;
  for (auto& s : spans) {
    Line line;
    const Unit& a = p.units[s.first];
    const Unit& b = p.units[s.end - 1];
    line.utf8 = {a.start8, b.end8};
    line.utf16 = {a.start16, b.end16};
    line.width = lineWidth(p.units, s);
    line.top = top;
    line.baseline = top + m.ascender;
    line.height = lh;
    double x = 0;
    for (size_t k = s.first; k < s.end; ++k) {
      addGlyphs(p.chars, p.units[k], x, size, line.glyphs);
      x += p.units[k].advance;
    }
    out.lines.push_back(std::move(line));
    top += lh + lineSpacing;
  }
  return out;
}

gfx::Size sizeForLabel(std::string_view utf8, const Font& font, int numberOfLines, gfx::Size bounds,
                       WrapMode mode, double lineSpacing) {
  if (utf8.empty()) return {0, 0};
  PlainCall call;
  Plain& p = *call;
  prepare(utf8, font, 0, mode, p);
  double lh = lineHeight(font);
  double maxWidth = numberOfLines == 1 ? 0 : bounds.width;
  const size_t maxLines = numberOfLines <= 0 ? p.units.size() : static_cast<size_t>(numberOfLines);
  breakLines(
      p.units, maxWidth, maxLines, [&](size_t k) { return p.breakBefore(k); },
      [](size_t, size_t, size_t) { return true; }, p.lines);
  gfx::Size s = plainSize(p, p.lines, lh, lineSpacing);
  auto up = [](double v) { return std::ceil(v - kEpsilon); };
  return {up(s.width), up(s.height)};
}

namespace {

// Working buffers of the run layout, kept per thread: lists lay out many short texts in a row.
struct RunScratch {
  struct Shaped {
    size_t firstChar, endChar;
    uint32_t start8, end8, start16, end16;
  };
  std::string all;
  std::vector<uint8_t> clusters, lineBreaks;
  std::vector<ShapedChar> chars;
  std::vector<Unit> units;
  std::vector<Shaped> shaped;  // per run
  std::vector<Metrics> runMetrics, lineMetrics;
  std::vector<Span> spans;
};

RunScratch& runScratch() {
  thread_local RunScratch scratch;
  return scratch;
}

bool textless(const LayoutRun& r) {
  return r.text.empty();
}
const std::optional<Box>& boxOf(const LayoutRun& r) {
  return r.box;
}

// Lines and fragments of the units of `runs` (in run order), as layoutRuns places them. `chars` is
// read only for glyphs.
// Line metrics: the tallest font or box on the line; once per run, the same font's taken again.
template <class Runs>
void measureRuns(const Runs& runs, std::vector<Metrics>& runMetrics) {
  runMetrics.clear();
  runMetrics.reserve(runs.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto& run = runs[r];
    if (const auto& box = boxOf(run)) {
      runMetrics.push_back({box->ascent, box->descent, 0});
    } else if (r > 0 && runs[r - 1].font == run.font && !boxOf(runs[r - 1])) {
      runMetrics.push_back(runMetrics.back());
    } else {
      FontMetrics m = fontMetrics(run.font);
      runMetrics.push_back({m.ascender, m.descender, m.leading});
    }
  }
}

// Units come in run order, so a line holds every run between its first and last unit's that has
// units (an empty run has none); each is taken once.
template <class Runs, class Units>
Metrics spanMetrics(const Runs& runs, const std::vector<Metrics>& runMetrics, const Units* units,
                    size_t first, size_t end) {
  const uint32_t from = units[first].run, to = units[end - 1].run;
  Metrics m = runMetrics[from];
  for (uint32_t r = from + 1; r <= to; ++r) {
    if (textless(runs[r])) continue;
    const Metrics& o = runMetrics[r];
    m.ascent = std::max(m.ascent, o.ascent);
    m.descent = std::min(m.descent, o.descent);
    m.leading = std::max(m.leading, o.leading);
  }
  return m;
}

template <class Runs>
void placeUnits(const Runs& runs, const std::vector<Unit>& units, const std::vector<ShapedChar>& chars,
                gfx::Size maxSize, double lineSpacing, bool withGlyphs, size_t maxLines, RunScratch& scratch,
                RunLayout& out) {
  std::vector<Metrics>& runMetrics = scratch.runMetrics;
  measureRuns(runs, runMetrics);

  double bottom = 0;
  double maxHeight = maxSize.height;
  std::vector<Span>& spans = scratch.spans;
  std::vector<Metrics>& lineMetrics = scratch.lineMetrics;  // of the lines kept
  lineMetrics.clear();
  breakLines(
      units, maxSize.width, maxLines > 0 ? maxLines : units.size(),
      [&](size_t k) { return units[k].breakBefore; },
      [&](size_t count, size_t first, size_t end) {
        Metrics m = spanMetrics(runs, runMetrics, units.data(), first, end);
        double next = bottom + (count ? lineSpacing : 0) + (m.ascent - m.descent + m.leading);
        if (count && limited(maxHeight) && next > maxHeight + kEpsilon) return false;
        bottom = next;
        lineMetrics.push_back(m);
        return true;
      },
      spans);
  double top = 0;
  double width = 0;
  out.lines.reserve(spans.size());
  out.fragments.reserve(runs.size() + spans.size());  // a run is cut at most once per line break
  for (size_t li = 0; li < spans.size(); ++li) {
    Span s = spans[li];
    const Metrics& m = lineMetrics[li];
    RunLine line;
    line.utf8 = {units[s.first].start8, units[s.end - 1].end8};
    line.utf16 = {units[s.first].start16, units[s.end - 1].end16};
    line.top = top;
    line.ascent = m.ascent;
    line.descent = m.descent;
    line.height = m.ascent - m.descent + m.leading;
    line.baseline = top + m.ascent;
    line.firstFragment = out.fragments.size();
    // The line's width is where its last unit that is neither a space nor a hard break ends, summed
    // as lineWidth sums it.
    double x = 0, lineEnd = 0;
    for (size_t k = s.first; k < s.end;) {
      Fragment& f = out.fragments.emplace_back();
      f.run = units[k].run;
      f.line = li;
      f.x = x;
      f.isBox = units[k].box;
      f.utf8.start = units[k].start8;
      f.utf16.start = units[k].start16;
      size_t e = k;
      if (withGlyphs) {
        const double size = runs[f.run].font.pointSize > 0 ? runs[f.run].font.pointSize : 0;
        for (; e < s.end && units[e].run == f.run; ++e) {
          if (!units[e].box) addGlyphs(chars, units[e], x, size, f.glyphs);
          x += units[e].advance;
          if (!units[e].space && !units[e].hard) lineEnd = x;
        }
      } else {
        for (; e < s.end && units[e].run == f.run; ++e) {
          x += units[e].advance;
          if (!units[e].space && !units[e].hard) lineEnd = x;
        }
      }
      f.utf8.end = units[e - 1].end8;
      f.utf16.end = units[e - 1].end16;
      f.width = x - f.x;
      k = e;
    }
    line.fragmentCount = out.fragments.size() - line.firstFragment;
    line.width = lineEnd;
    width = std::max(width, line.width);
    top += line.height + lineSpacing;
    out.lines.push_back(line);
  }
  out.size = {width, top - lineSpacing};
}

}  // namespace

RunLayout layoutRuns(const std::vector<LayoutRun>& runs, gfx::Size maxSize, double lineSpacing, WrapMode mode,
                     bool withGlyphs, size_t maxLines) {
  RunLayout out;
  using Shaped = RunScratch::Shaped;
  RunScratch& scratch = runScratch();
  std::vector<ShapedChar>& chars = scratch.chars;
  std::vector<Unit>& units = scratch.units;
  std::vector<Shaped>& shaped = scratch.shaped;
  chars.clear();
  units.clear();
  shaped.clear();

  // Every run's characters first: whether each stands alone decides if the grapheme rules must run.
  size_t bytes = 0;
  for (const LayoutRun& run : runs) bytes += run.text.size();
  if (bytes == 0) return out;
  chars.reserve(bytes);
  bool alone = true;
  uint32_t base8 = 0, base16 = 0;
  for (const LayoutRun& run : runs) {
    Shaped sh{chars.size(), chars.size(), base8, base8, base16, base16};
    if (!run.text.empty()) {
      alone = GlyphCache::shared().shape(run.text, run.font.bold, chars, base8, base16) && alone;
      const ShapedChar& last = chars.back();
      sh.endChar = chars.size();
      sh.end8 = base8 + static_cast<uint32_t>(run.text.size());
      sh.end16 = last.offset16 + (last.codePoint > 0xFFFF ? 2 : 1);
    }
    shaped.push_back(sh);
    base8 = sh.end8;
    base16 = sh.end16;
  }

  // Boundaries over the whole text (a cluster or a break may depend on the run before).
  std::string& all = scratch.all;
  std::vector<uint8_t>& clusters = scratch.clusters;
  std::vector<uint8_t>& lineBreaks = scratch.lineBreaks;
  if (!alone || mode == WrapMode::LineBreak) {
    all.clear();
    for (auto& r : runs) all += r.text;
    if (!alone) markClusters(all, clusters);
    if (mode == WrapMode::LineBreak) markBoundaries(all, true, lineBreaks);
  }
  const std::vector<uint8_t>* breaks = mode == WrapMode::LineBreak ? &lineBreaks : nullptr;

  units.reserve(chars.size());
  for (size_t r = 0; r < runs.size(); ++r) {
    const LayoutRun& run = runs[r];
    const Shaped& sh = shaped[r];
    if (run.text.empty()) continue;
    if (run.box) {
      Unit u{};
      u.start8 = sh.start8;
      u.end8 = sh.end8;
      u.start16 = sh.start16;
      u.end16 = sh.end16;
      u.firstChar = static_cast<uint32_t>(sh.firstChar);
      u.charCount = 0;
      u.run = static_cast<uint32_t>(r);
      u.advance = std::max(0.0, run.box->width);
      u.box = u.clusterStart = u.breakBefore = true;
      units.push_back(u);
      continue;
    }
    const size_t firstUnit = units.size();
    const double size = run.font.pointSize > 0 ? run.font.pointSize : 0;
    if (alone) {
      makeCharUnits(chars, sh.firstChar, sh.endChar, static_cast<uint32_t>(r), size, run.kern, sh.end8,
                    breaks, units);
    } else {
      // A run boundary inside a cluster still starts a unit, just not a place to break.
      uint8_t saved = clusters[sh.start8];
      clusters[sh.start8] = 1;
      makeUnits(chars, sh.firstChar, sh.endChar, static_cast<uint32_t>(r), size, run.kern, clusters, breaks,
                units);
      clusters[sh.start8] = saved;
      units[firstUnit].clusterStart = saved != 0;
      units[firstUnit].breakBefore = units[firstUnit].breakBefore && saved != 0;
      fixEnds(units, firstUnit, sh.end8);
    }
    if (firstUnit > 0 && units[firstUnit - 1].box)
      units[firstUnit].breakBefore = units[firstUnit].clusterStart;
  }
  if (units.empty()) return out;
  placeUnits(runs, units, chars, maxSize, lineSpacing, withGlyphs, maxLines, scratch, out);
  return out;
}

// ---- RunBuilder ----

namespace {

// A run as the builder keeps it: its text is [start8, end8) of the builder's UTF-8.
struct BuiltRun {
  Font font;
  double kern = 0;
  std::optional<Box> box;
  uint32_t start8 = 0, end8 = 0;
  uint32_t start16 = 0, end16 = 0;
};

}  // namespace

struct RunBuilder::State {
  std::vector<BuiltRun> runs;  // start16/end16 set as they are added; start8/end8 by shape()
  std::u16string text;         // every run's text, one after another
  bool shaped = true;          // utf8_, the runs' UTF-8 offsets and `alone` are those of `text`
  bool alone = true;           // every character stands alone (a box's too)
};

RunBuilder::RunBuilder() : s_(std::make_unique<State>()) {}
RunBuilder::~RunBuilder() = default;

void RunBuilder::clear() {
  utf8_.clear();
  s_->runs.clear();
  s_->text.clear();
  s_->shaped = true;
  s_->alone = true;
}

void RunBuilder::addText(std::u16string_view text, const Font& font, double kern) {
  add(text, font, kern, nullptr);
}

void RunBuilder::addBox(std::u16string_view standsFor, const Font& font, const Box& box) {
  add(standsFor, font, 0, &box);
}

// The runs are only taken down here; they are read once, when the text or its layout is asked for.
void RunBuilder::add(std::u16string_view text, const Font& font, double kern, const Box* box) {
  State& st = *s_;
  BuiltRun& run = st.runs.emplace_back();
  run.font = font;
  run.kern = kern;
  if (box) run.box = *box;
  run.start16 = static_cast<uint32_t>(st.text.size());
  st.text.append(text);
  run.end16 = static_cast<uint32_t>(st.text.size());
  st.shaped = false;
}

const std::string& RunBuilder::utf8() const {
  shape();
  return utf8_;
}

std::u16string_view RunBuilder::utf16() const {
  return s_->text;
}

namespace {

// Writes the UTF-8 of `c` at `o`; returns where it ends.
inline char* putUtf8(char* o, char32_t c) {
  if (c < 0x80) {
    *o = static_cast<char>(c);
    return o + 1;
  }
  if (c < 0x800) {
    o[0] = static_cast<char>(0xC0 | (c >> 6));
    o[1] = static_cast<char>(0x80 | (c & 0x3F));
    return o + 2;
  }
  if (c < 0x10000) {
    o[0] = static_cast<char>(0xE0 | (c >> 12));
    o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o[2] = static_cast<char>(0x80 | (c & 0x3F));
    return o + 3;
  }
  o[0] = static_cast<char>(0xF0 | (c >> 18));
  o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  o[3] = static_cast<char>(0x80 | (c & 0x3F));
  return o + 4;
}

// The code point at `p` (an unpaired surrogate reads as U+FFFD); `p` moves past it.
inline char32_t nextCodePoint(const char16_t*& p, const char16_t* end) {
  char32_t c = *p++;
  if (c - 0xD800 < 0x800) {
    if (c > 0xDBFF || p == end || *p < 0xDC00 || *p > 0xDFFF) return 0xFFFD;
    return 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
  }
  return c;
}

}  // namespace

namespace {

// Lines and fragments of the builder's text, made as its characters are read. A unit is one character
// of a text run or a whole box run, and ends where the next one starts (the last, where the text
// ends); while every character stands alone and the text breaks by grapheme, any unit may start a
// line: a line ends after a hard break or before the first unit that would overflow. So one pass
// places them, as placeUnits places the same text's units: the same lines, fragments and sums.
template <class Layout>  // RunLayout or BriefLayout
class Placer {
 public:
  Placer(const std::vector<BuiltRun>& runs, gfx::Size maxSize, double lineSpacing, size_t maxLines,
         Layout& out)
      : runs_(runs),
        out_(out),
        // Without wrapping nothing overflows.
        limit_(maxSize.width > 0 && std::isfinite(maxSize.width) ? maxSize.width + kEpsilon
                                                                 : std::numeric_limits<double>::infinity()),
        maxHeight_(maxSize.height),
        heightLimited_(limited(maxSize.height)),
        lineSpacing_(lineSpacing),
        maxLines_(maxLines) {}

  // The pen of the line being laid out, kept by the caller in its loop over plain characters (of one
  // run, neither a space, a hard break nor a box): such a unit only moves the pen when x + advance
  // is not above `fastLimit`; any other goes through unit(), with the pen given back.
  struct Pen {
    double x, lineEnd, fastLimit;
  };
  Pen pen() const { return {x_, lineEnd_, fastLimit_}; }
  void setPen(const Pen& p) {
    x_ = p.x;
    lineEnd_ = p.lineEnd;
  }

  // A run's first unit changes the fragment: it goes through unit().
  void beginRun() {
    if (!done_) fastLimit_ = -std::numeric_limits<double>::infinity();
  }

  [[gnu::always_inline]] void unit(double advance, bool space, bool hard, bool box, uint32_t run,
                                   uint32_t start8, uint32_t start16) {
    if (done_) return;
    if (!open_) {
      open_ = true;
      startLine(run, box, start8, start16);
    } else if (afterHard_ || (x_ + advance > limit_ && !space && !hard)) {
      closeLine(start8, start16);
      if (done_) return;
      startLine(run, box, start8, start16);
    } else if (run != run_) {
      closeFragment(start8, start16);
      run_ = run;
      fragmentStart8_ = start8;
      fragmentStart16_ = start16;
      fragmentX_ = x_;
      fragmentBox_ = box;
      const Metrics& o = metricsOf(run);
      m_.ascent = std::max(m_.ascent, o.ascent);
      m_.descent = std::min(m_.descent, o.descent);
      m_.leading = std::max(m_.leading, o.leading);
    }
    x_ += advance;
    afterHard_ = hard;
    if (!hard && !space) lineEnd_ = x_;
    fastLimit_ = afterHard_ ? -std::numeric_limits<double>::infinity() : limit_;
  }

  // The text ends at (end8, end16).
  void finish(uint32_t end8, uint32_t end16) {
    if (!open_) return;  // no units: no lines, and a size of zero
    if (!done_) closeLine(end8, end16);
    out_.size = {width_, top_ - lineSpacing_};
  }

 private:
  const Metrics& metricsOf(uint32_t run) {
    const BuiltRun& r = runs_[run];
    if (r.box) {
      boxMetrics_ = {r.box->ascent, r.box->descent, 0};
      return boxMetrics_;
    }
    if (!haveFont_ || !(r.font == font_)) {
      const FontMetrics f = fontMetrics(r.font);
      fontMetrics_ = {f.ascender, f.descender, f.leading};
      font_ = r.font;
      haveFont_ = true;
    }
    return fontMetrics_;
  }

  [[gnu::always_inline]] void startLine(uint32_t run, bool box, uint32_t start8, uint32_t start16) {
    lineStart8_ = fragmentStart8_ = start8;
    lineStart16_ = fragmentStart16_ = start16;
    x_ = lineEnd_ = fragmentX_ = 0;
    run_ = run;
    fragmentBox_ = box;
    firstFragment_ = out_.fragments.size();
    m_ = metricsOf(run);
  }

  void closeFragment(uint32_t end8, uint32_t end16) {
    if constexpr (std::is_same_v<Layout, BriefLayout>) {
      out_.fragments.push_back(
          {run_, fragmentStart16_, end16 - fragmentStart16_, fragmentX_, x_ - fragmentX_});
    } else {
      Fragment& f = out_.fragments.emplace_back();
      f.run = run_;
      f.line = out_.lines.size();
      f.x = fragmentX_;
      f.isBox = fragmentBox_;
      f.utf8 = {fragmentStart8_, end8};
      f.utf16 = {fragmentStart16_, end16};
      f.width = x_ - fragmentX_;
    }
  }

  [[gnu::always_inline]] void closeLine(uint32_t end8, uint32_t end16) {
    closeFragment(end8, end16);
    const size_t lineIndex = out_.lines.size();
    const double height = m_.ascent - m_.descent + m_.leading;
    const double next = bottom_ + (lineIndex == 0 ? 0 : lineSpacing_) + height;
    if (lineIndex > 0 && heightLimited_ && next > maxHeight_ + kEpsilon) {
      out_.fragments.resize(firstFragment_);
      stop();
      return;
    }
    bottom_ = next;
    if constexpr (std::is_same_v<Layout, BriefLayout>) {
      out_.lines.push_back({top_, height, static_cast<uint32_t>(firstFragment_),
                            static_cast<uint32_t>(out_.fragments.size() - firstFragment_)});
    } else {
      RunLine& line = out_.lines.emplace_back();
      line.utf8 = {lineStart8_, end8};
      line.utf16 = {lineStart16_, end16};
      line.width = lineEnd_;
      line.top = top_;
      line.ascent = m_.ascent;
      line.descent = m_.descent;
      line.height = height;
      line.baseline = top_ + m_.ascent;
      line.firstFragment = firstFragment_;
      line.fragmentCount = out_.fragments.size() - firstFragment_;
    }
    width_ = std::max(width_, lineEnd_);
    top_ += height + lineSpacing_;
    if (maxLines_ != 0 && out_.lines.size() >= maxLines_) stop();
  }

  // No more lines are laid out: the units left only move the pen, or go through unit(), which
  // ignores them.
  void stop() {
    done_ = true;
    fastLimit_ = std::numeric_limits<double>::infinity();
  }

  const std::vector<BuiltRun>& runs_;
  Layout& out_;
  const double limit_, maxHeight_;
  const bool heightLimited_;
  const double lineSpacing_;
  const size_t maxLines_;

  bool open_ = false, done_ = false, afterHard_ = false;
  double fastLimit_ = -std::numeric_limits<double>::infinity();
  // The line being laid out and its fragment.
  double x_ = 0, lineEnd_ = 0;
  uint32_t lineStart8_ = 0, lineStart16_ = 0;
  size_t firstFragment_ = 0;
  Metrics m_{};
  uint32_t run_ = 0, fragmentStart8_ = 0, fragmentStart16_ = 0;
  double fragmentX_ = 0;
  bool fragmentBox_ = false;
  // The lines so far.
  double top_ = 0, bottom_ = 0, width_ = 0;
  // The last text font's metrics, and the last box's.
  bool haveFont_ = false;
  Font font_;
  Metrics fontMetrics_{}, boxMetrics_{};
};

// Turns the builder's text into UTF-8 (the runs' UTF-8 offsets set) and, with a placer, lays it out
// in the same pass while every character stands alone: each character is looked up once, a plain one
// of the first plane in its run's advance table. Returns whether every character stands alone (a
// box's included); when one does not, what the placer made is of no use. Without kUtf8 the text is
// only laid out (no UTF-8 made, the UTF-8 offsets given to the placer are 0), and reading stops at
// the first character that does not stand alone.
template <bool kPlace, class P = Placer<RunLayout>, bool kUtf8 = true>
bool convert(RunBuilder::State& st, std::string& utf8, P* placer) {
  GlyphCache& cache = GlyphCache::shared();
  const size_t n16 = st.text.size();
  if constexpr (kUtf8) utf8.resize(3 * n16 + 1);  // at most three bytes a unit, and one to spare
  char* const first8 = kUtf8 ? utf8.data() : nullptr;
  char* o = first8;
  const auto at = [&](const void* q) {
    return kUtf8 ? static_cast<uint32_t>(static_cast<const char*>(q) - first8) : 0;
  };
  bool alone = true;
  const char16_t* const text = st.text.data();
  AdvanceTable* table = nullptr;
  for (size_t r = 0; r < st.runs.size(); ++r) {
    BuiltRun& run = st.runs[r];
    if constexpr (kUtf8) run.start8 = at(o);
    const char16_t* p = text + run.start16;
    const char16_t* const end = text + run.end16;
    const bool bold = run.font.bold;
    const auto runIndex = static_cast<uint32_t>(r);
    if (run.box) {
      // A box stands for its text as one unit: the characters only count.
      if (p == end) {
        if constexpr (kUtf8) run.end8 = run.start8;
        continue;
      }
      if constexpr (kPlace) {
        if (alone)
          placer->unit(std::max(0.0, run.box->width), false, false, true, runIndex, at(o), run.start16);
      }
      while (p != end) {
        const char32_t c = nextCodePoint(p, end);
        alone = alone && cache.info(c, bold).alone;
        if constexpr (kUtf8) {
          o = putUtf8(o, c);
        } else if (!alone) {
          return false;
        }
      }
      if constexpr (kUtf8) run.end8 = at(o);
      continue;
    }
    const double size = run.font.pointSize > 0 ? run.font.pointSize : 0;
    const double kern = run.kern;
    if (alone && p != end) {
      if (!table || !table->is(bold, size, kern)) table = &AdvanceTable::of(bold, size, kern);
      const AdvanceTable& plain = *table;
      auto* w = reinterpret_cast<unsigned char*>(o);
      const auto at16 = [&] { return static_cast<uint32_t>(p - text); };
      if constexpr (kPlace) placer->beginRun();
      for (;;) {
        // Plain characters of the first plane, as most are: from the table, written straight out.
        [[maybe_unused]] typename P::Pen pen{};
        const char16_t* const from = p;
        const auto count = static_cast<size_t>(end - p);
        size_t k = 0;
        if constexpr (kPlace) pen = placer->pen();
        for (; k < count; ++k) {
          // A surrogate has no page.
          const char32_t c = from[k];
          const double* page = plain.page(c);
          if (!page) break;
          const double advance = page[c & 0xFF];
          if constexpr (kPlace) {
            if (pen.x + advance <= pen.fastLimit) {
              pen.x += advance;
            } else {
              if (std::isnan(advance)) break;  // not known: the other way
              // It may end the line or its fragment. Every character the loop took is plain: the
              // line's text ends after the last.
              if (k != 0) pen.lineEnd = pen.x;
              placer->setPen(pen);
              placer->unit(advance, false, false, false, runIndex, at(w),
                           static_cast<uint32_t>(from + k - text));
              pen = placer->pen();
            }
          } else {
            if (std::isnan(advance)) break;
          }
          if constexpr (kUtf8) {
            // Three bytes first: most characters of a description are Chinese.
            if (c >= 0x800) {
              if constexpr (std::endian::native == std::endian::little) {
                // The three bytes in one store of four (the room has a byte to spare past the end).
                const uint32_t bytes = 0x8080E0u | (c >> 12) | ((c << 2) & 0x3F00u) | ((c & 0x3Fu) << 16);
                std::memcpy(w, &bytes, 4);
              } else {
                w[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
                w[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                w[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
              }
              w += 3;
            } else if (c < 0x80) {
              *w++ = static_cast<unsigned char>(c);
            } else {
              w[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
              w[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
              w += 2;
            }
          }
        }
        p = from + k;
        if constexpr (kPlace) {
          if (k != 0) pen.lineEnd = pen.x;
          placer->setPen(pen);
        }
        if (p == end) break;
        // Any other: looked up in the glyph cache, and learnt when plain.
        const uint32_t start8 = at(w), start16 = at16();
        const char32_t c = nextCodePoint(p, end);
        const GlyphInfo g = cache.info(c, bold);
        const double advance = g.hard ? 0 : g.advanceEm * size + kern;
        if constexpr (kUtf8) w = reinterpret_cast<unsigned char*>(putUtf8(reinterpret_cast<char*>(w), c));
        if (!g.alone) {
          if constexpr (!kUtf8) return false;
          alone = false;
          break;
        }
        if constexpr (kPlace) placer->unit(advance, g.space, g.hard, false, runIndex, start8, start16);
        if (c < 0x10000 && !g.space && !g.hard) table->learn(c, advance);
      }
      o = reinterpret_cast<char*>(w);
    }
    if constexpr (kUtf8) {
      // Once a character joins others, the grapheme rules run on the UTF-8: the rest is only converted.
      while (p != end) o = putUtf8(o, nextCodePoint(p, end));
      run.end8 = at(o);
    }
  }
  const uint32_t n8 = at(o);
  if constexpr (kUtf8) utf8.resize(n8);
  if constexpr (kPlace) {
    if (alone) placer->finish(n8, static_cast<uint32_t>(n16));
  }
  return alone;
}

}  // namespace

void RunBuilder::shape() const {
  State& st = *s_;
  if (st.shaped) return;
  st.alone = convert<false, Placer<RunLayout>>(st, utf8_, nullptr);
  st.shaped = true;
}

RunLayout RunBuilder::layout(gfx::Size maxSize, double lineSpacing, WrapMode mode, bool withGlyphs) const {
  RunLayout out;
  layout(out, maxSize, lineSpacing, mode, withGlyphs);
  return out;
}

void RunBuilder::layout(RunLayout& out, gfx::Size maxSize, double lineSpacing, WrapMode mode, bool withGlyphs,
                        size_t maxLines) const {
  State& st = *s_;
  out.lines.clear();
  out.fragments.clear();
  out.size = {};
  if (mode == WrapMode::Grapheme && !withGlyphs && (!st.shaped || st.alone)) {
    // Laid out as it is read (again, if it was read before: the same UTF-8 comes out).
    Placer<RunLayout> placer(st.runs, maxSize, lineSpacing, maxLines, out);
    st.alone = convert<true>(st, utf8_, &placer);
    st.shaped = true;
    if (st.alone) return;
    out.lines.clear();
    out.fragments.clear();
    out.size = {};
  }
  shape();
  // Clusters, line rules or glyphs: the general way, from the UTF-8.
  thread_local std::vector<LayoutRun> runs;
  runs.resize(st.runs.size());
  for (size_t r = 0; r < st.runs.size(); ++r) {
    const BuiltRun& b = st.runs[r];
    runs[r].text.assign(utf8_, b.start8, b.end8 - b.start8);
    runs[r].font = b.font;
    runs[r].kern = b.kern;
    runs[r].box = b.box;
  }
  out = layoutRuns(runs, maxSize, lineSpacing, mode, withGlyphs, maxLines);
}

void RunBuilder::layout(BriefLayout& out, gfx::Size maxSize, double lineSpacing, size_t maxLines) const {
  State& st = *s_;
  out.lines.clear();
  out.fragments.clear();
  out.size = {};
  if (!st.shaped || st.alone) {
    // Laid out without the UTF-8, which utf8() makes when asked.
    Placer<BriefLayout> placer(st.runs, maxSize, lineSpacing, maxLines, out);
    if (convert<true, Placer<BriefLayout>, false>(st, utf8_, &placer)) return;
    out.lines.clear();
    out.fragments.clear();
  }
  // Clusters: the general way, told in brief.
  thread_local RunLayout full;
  layout(full, maxSize, lineSpacing, WrapMode::Grapheme, false, maxLines);
  for (const RunLine& l : full.lines) {
    out.lines.push_back(
        {l.top, l.height, static_cast<uint32_t>(l.firstFragment), static_cast<uint32_t>(l.fragmentCount)});
  }
  for (const Fragment& f : full.fragments) {
    out.fragments.push_back({static_cast<uint32_t>(f.run), static_cast<uint32_t>(f.utf16.start),
                             static_cast<uint32_t>(f.utf16.length()), f.x, f.width});
  }
  out.size = full.size;
}

}  // namespace text
