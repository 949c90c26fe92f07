#pragma once
// Measuring and laying out text in lines.
//
// Lines are stacked from the top (line-fragment origin): each line is one font line height (ascender -
// descender + leading of the primary font, never of the fallback) and `lineSpacing` lies between two
// lines. Heights are not rounded: callers that want whole points floor them.
//
// Two wrap modes: by line-break opportunity (ICU's line rules; Chinese breaks between characters, a
// word longer than the line is broken between characters) and by grapheme cluster (the rich text).
// Both end a line at a hard break (LF, CR, CR LF, VT, FF, NEL, LS, PS); a break at the very end adds
// no empty line. Spaces at the end of a line hang past the width and don't count in its width. Every
// line holds at least one cluster, so even a width smaller than one character makes progress.
//
// A width that is not positive (or infinite) means no wrapping; a height that is not positive (or
// infinite) means no limit. With a limit, only lines that fit whole are kept, but the first line always.
//
// Texts are UTF-8; invalid bytes read as U+FFFD. Offsets are given both in bytes and in UTF-16 units.
// Advances come from the fonts (no kerning) and are cached per character, so measuring is cheap.
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/text/Font.h"
#include "platform/text/Fonts.h"

namespace text {

enum class WrapMode { LineBreak, Grapheme };

struct TextRange {
  size_t start = 0, end = 0;  // [start, end)
  size_t length() const { return end - start; }
  bool operator==(const TextRange&) const = default;
};

// One glyph as placed on its line.
struct Glyph {
  uint32_t glyph = 0;  // index in the face's font file (see text::fontFile)
  FaceId face = FaceId::Regular;
  double x = 0;  // from the start of the line
  double advance = 0;
  uint32_t offset8 = 0;  // where its character starts in the text, in bytes
};

// Width of `utf8` set on one line (hard breaks measure nothing). `kern` is added after every cluster.
double measureWidth(std::string_view utf8, const Font& font, double kern = 0);

// Size of the text laid out within `maxSize` (see above); (0, 0) for an empty text. The width is the
// widest line's.
gfx::Size boundingRect(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing = 0,
                       WrapMode mode = WrapMode::LineBreak);

struct Line {
  TextRange utf8;  // the line's characters, with its trailing spaces and hard break
  TextRange utf16;
  double width = 0;  // without trailing spaces
  double top = 0;    // from the top of the text
  double baseline = 0;
  double height = 0;
  std::vector<Glyph> glyphs;  // characters that draw nothing have none
};

struct TextLayout {
  std::vector<Line> lines;
  gfx::Size size;  // as boundingRect gives it
};

TextLayout layoutLines(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing = 0,
                       WrapMode mode = WrapMode::LineBreak);

// The size a label needs: one line unless `numberOfLines` is 0 (any number) or above 1; `bounds` as
// sizeThatFits gets it (a width of 0 means no limit). Rounded up to whole points, as labels report.
gfx::Size sizeForLabel(std::string_view utf8, const Font& font, int numberOfLines, gfx::Size bounds,
                       WrapMode mode = WrapMode::LineBreak, double lineSpacing = 0);

// ---- Runs: text in several fonts with fixed-size boxes between (rich text with inline images) ----

struct Box {
  double width = 0;
  double ascent = 0;
  double descent = 0;  // negative below the baseline, as font descenders are
};

// A run of text in one font, or a box standing in place of its text (the text is counted in the
// offsets but not drawn; a box never breaks and is never taken for a space).
struct LayoutRun {
  std::string text;
  Font font;
  double kern = 0;
  std::optional<Box> box;
  static LayoutRun textRun(std::string t, Font f, double kern = 0) { return {std::move(t), f, kern, {}}; }
  static LayoutRun boxRun(Box b, Font f, std::string standsFor = " ") {
    return {std::move(standsFor), f, 0, b};
  }
};

// A piece of one run on one line.
struct Fragment {
  size_t run = 0;
  size_t line = 0;
  TextRange utf8;  // in the whole text (the runs' texts one after another)
  TextRange utf16;
  double x = 0;      // from the start of the line
  double width = 0;  // typographic width, trailing spaces included
  bool isBox = false;
  std::vector<Glyph> glyphs;  // x from the start of the line
};

struct RunLine {
  TextRange utf8, utf16;
  double width = 0;  // without trailing spaces
  double top = 0;
  double baseline = 0;
  double ascent = 0;   // the line's tallest font or box above the baseline
  double descent = 0;  // and below it (negative)
  double height = 0;   // ascent - descent + the fonts' largest leading
  size_t firstFragment = 0, fragmentCount = 0;
};

struct RunLayout {
  std::vector<RunLine> lines;
  std::vector<Fragment> fragments;  // line by line, left to right
  gfx::Size size;
};

// A run layout in brief, for callers that keep only where each fragment's text goes (what
// RunBuilder::layout gives without glyphs, breaking by grapheme): lines as RunLine has them, from the
// top, and fragments by run, in the UTF-16 of the text (as the runs were given).
struct BriefLine {
  double top = 0, height = 0;
  uint32_t firstFragment = 0, fragmentCount = 0;
};
struct BriefFragment {
  uint32_t run = 0;
  uint32_t start16 = 0, length16 = 0;
  double x = 0, width = 0;  // x from the start of the line; the width with trailing spaces
};
struct BriefLayout {
  std::vector<BriefLine> lines;
  std::vector<BriefFragment> fragments;  // line by line, left to right
  gfx::Size size;
};

// Lays the runs out within `maxSize` as layoutLines does, `lineSpacing` between lines; each line is as
// tall as its tallest font or box. The rich text wraps by grapheme cluster. Without `withGlyphs` the
// fragments get no glyphs (for callers that draw their text by its characters). With `maxLines`, no
// more lines than that are laid out (0: as many as the text and the height take).
RunLayout layoutRuns(const std::vector<LayoutRun>& runs, gfx::Size maxSize, double lineSpacing = 0,
                     WrapMode mode = WrapMode::Grapheme, bool withGlyphs = true, size_t maxLines = 0);

// The runs of layoutRuns given one at a time in UTF-16, for text that comes in UTF-16: they are kept as
// given, then turned into UTF-8 (an unpaired surrogate reads as U+FFFD) and looked up in the fonts in
// one pass over the whole text when its layout or its UTF-8 is first asked for. layout() gives what
// layoutRuns gives for the same runs in UTF-8; utf8() is their text, one after another. Keep one per
// thread and clear() it between texts: its buffers are reused.
class RunBuilder {
 public:
  RunBuilder();
  ~RunBuilder();
  RunBuilder(const RunBuilder&) = delete;
  RunBuilder& operator=(const RunBuilder&) = delete;

  void clear();
  void addText(std::u16string_view text, const Font& font, double kern = 0);
  // A box standing in place of `standsFor`.
  void addBox(std::u16string_view standsFor, const Font& font, const Box& box);

  const std::string& utf8() const;
  RunLayout layout(gfx::Size maxSize, double lineSpacing = 0, WrapMode mode = WrapMode::Grapheme,
                   bool withGlyphs = true) const;
  // The same into `out`, whose buffers are reused; `maxLines` as layoutRuns takes it.
  void layout(RunLayout& out, gfx::Size maxSize, double lineSpacing, WrapMode mode, bool withGlyphs,
              size_t maxLines = 0) const;
  // The same in brief (by grapheme, without glyphs), into `out`, whose buffers are reused. Makes no
  // UTF-8 unless the text needs the general way.
  void layout(BriefLayout& out, gfx::Size maxSize, double lineSpacing, size_t maxLines = 0) const;
  // The runs' text as given, one after another.
  std::u16string_view utf16() const;

  struct State;

 private:
  void add(std::u16string_view text, const Font& font, double kern, const Box* box);
  // Makes utf8_ and the units of the runs added since it last ran.
  void shape() const;

  mutable std::string utf8_;
  std::unique_ptr<State> s_;
};

}  // namespace text
