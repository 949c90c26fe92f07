/*
 * Tests text measurement and layout against fixed numbers and against each other: line heights per
 * font size, widths, wrap modes, height limits, glyph and range bookkeeping, bad input, label
 * sizes, and mixed runs of text and boxes. Several tests lay out the same text along two paths and
 * require identical lines, fragments and glyph positions, so a change to either path must keep the
 * two in step. The run builder, fed UTF-16 pieces, is compared field by field with layoutRuns fed
 * the same pieces as UTF-8. The last test measures and draws on four threads at once and compares
 * the results with a measure made on the main thread.
 */
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/CairoContext.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Control.h"

namespace {

using text::Font;
using text::WrapMode;

// A zero height bound means no height limit; tests below also pass width 0 for text that only
// breaks at hard line breaks.
constexpr double kUnlimited = 0;

// Lays the text out with line spacing 0 and cuts each line's bytes out of the source by its utf8
// range, so a line keeps its trailing spaces and newline exactly as the layout assigned them.
std::vector<std::string> lineTexts(const std::string& s, double width, WrapMode mode) {
  std::vector<std::string> out;
  for (auto& l : text::layoutLines(s, {width, kUnlimited}, Font::systemFont(15), 0, mode).lines)
    out.push_back(s.substr(l.utf8.start, l.utf8.length()));
  return out;
}

// floored is the floor of the bounding height for that many lines at that size; there is no line
// spacing, so two lines are twice one line.
TEST(TextMetrics, FlooredLineHeightsPerSize) {
  struct Case {
    double size;
    int lines;
    double floored;
  };
  // One 15-point line is about 17.5 points, one 13-point line about 15.1.
  for (auto c : {Case{15, 1, 17}, Case{13, 1, 15}, Case{15, 2, 34}, Case{13, 2, 30}, Case{17, 1, 19}}) {
    std::string s = c.lines == 1 ? "Hello" : "Hello\nWorld";
    auto size = text::boundingRect(s, {300, 10000}, Font::systemFont(c.size));
    EXPECT_EQ(std::floor(size.height), c.floored) << c.size << " pt, " << c.lines << " lines";
  }
  // 15 × 2384 / 2048 is about 17.46, which agrees with the 17 floored above and the 34 for two
  // lines.
  EXPECT_NEAR(text::lineHeight(Font::systemFont(15)), 15 * 2384.0 / 2048, 0.01);
}

// Empty text gives zero from all three entry points, not one empty line of line height.
TEST(TextMetrics, EmptyTextHasNoSize) {
  auto size = text::boundingRect("", {100, 100}, Font::systemFont(15));
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_TRUE(text::layoutLines("", {100, 100}, Font::systemFont(15)).lines.empty());
  EXPECT_EQ(text::measureWidth("", Font::systemFont(15)), 0);
}

// Each of the two Han characters is one glyph, so glyph 2 is the "a"; the fallback face is chosen
// per glyph.
TEST(TextMetrics, CjkFallbackGivesAdvancesWithoutChangingLineHeight) {
  Font f = Font::systemFont(13);
  double w = text::measureWidth("中文かな", f);
  EXPECT_GT(w, 4 * 10.0);  // full-width glyphs, not missing-glyph boxes or nothing
  auto layout = text::layoutLines("中文ab", {0, 0}, f);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].glyphs[0].face, text::FaceId::Cjk);
  EXPECT_EQ(layout.lines[0].glyphs[2].face, text::FaceId::Regular);
  // The fallback face does not add to the line: one line is exactly lineHeight of the requested
  // font.
  EXPECT_DOUBLE_EQ(layout.size.height, text::lineHeight(f));
  EXPECT_DOUBLE_EQ(text::boundingRect("中文", {0, 0}, f).height, text::boundingRect("ab", {0, 0}, f).height);
}

// Spacing is added only between lines: with 4, two lines are 2·lh + 4 and one line stays lh.
TEST(TextMetrics, BoldIsWiderAndLineSpacingGoesBetweenLines) {
  EXPECT_GT(text::measureWidth("Hello", Font::boldSystemFont(15)),
            text::measureWidth("Hello", Font::systemFont(15)));
  Font f = Font::systemFont(15);
  double lh = text::lineHeight(f);
  EXPECT_DOUBLE_EQ(text::boundingRect("a\nb", {100, 0}, f, 4).height, 2 * lh + 4);
  EXPECT_DOUBLE_EQ(text::boundingRect("a", {100, 0}, f, 4).height, lh);
}

// Each width is the measured width plus 0.1, so the expected first line fits with a little slack
// and one more character does not.
TEST(TextLayout, WrapModes) {
  Font f = Font::systemFont(15);
  double helloW = text::measureWidth("hello w", f) + 0.1;
  double twoHan = text::measureWidth("你好", f) + 0.1;
  struct Case {
    std::string text;
    double width;
    WrapMode mode;
    std::vector<std::string> lines;
  };
  // With LineBreak the break falls after the space, which stays on the first line; with Grapheme
  // it falls after the last cluster that fits, mid-word.
  const Case cases[] = {
      {"hello world", helloW, WrapMode::LineBreak, {"hello ", "world"}},
      {"hello world", helloW, WrapMode::Grapheme, {"hello w", "orld"}},
      {"你好世界", twoHan, WrapMode::LineBreak, {"你好", "世界"}},
      {"你好世界", twoHan, WrapMode::Grapheme, {"你好", "世界"}},
      // A word longer than the line breaks between characters.
      {"abcdefgh", text::measureWidth("abc", f) + 0.1, WrapMode::LineBreak, {"abc", "def", "gh"}},
      // Hard breaks; one at the end adds no line.
      {"a\nb", 0, WrapMode::LineBreak, {"a\n", "b"}},
      {"a\r\nb\n", 0, WrapMode::Grapheme, {"a\r\n", "b\n"}},
      {"\n\n", 0, WrapMode::LineBreak, {"\n", "\n"}},
      // A cluster is never cut, even when it alone is wider than the line.
      {"e\xCC\x81"
       "e\xCC\x81",
       1,
       WrapMode::Grapheme,
       {"e\xCC\x81", "e\xCC\x81"}},
      // Spaces at the end of a line hang instead of wrapping.
      {"ab    cd", text::measureWidth("ab", f) + 0.1, WrapMode::LineBreak, {"ab    ", "cd"}},
  };
  // The mode is printed with each failure, since the same text appears in both modes.
  for (const auto& c : cases) {
    EXPECT_EQ(lineTexts(c.text, c.width, c.mode), c.lines)
        << c.text << " / " << (c.mode == WrapMode::LineBreak ? "line-break" : "grapheme");
  }
}

// Text whose characters are each a cluster of their own is laid out without the grapheme rules; one
// character that needs them (a combining mark, after a hard break) sends the same lines through the
// rules. Both must agree on every line, in both wrap modes and as plain text or runs.
TEST(TextLayout, TextThatNeedsNoGraphemeRulesLaysOutAsTheRulesWould) {
  Font f = Font::systemFont(15);
  // Appended text that forces the general path; the leading newline puts its cluster on a line of
  // its own after all the compared lines.
  const std::string kRules = "\ne\xCC\x81";
  const std::vector<std::string> texts = {
      "hello world  again\tand again, one more time",
      "你好，世界！今天（很好）「是的」。。。一二三四五六七八九十",
      "caf\xC3\xA9 na\xC3\xAFve \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3 \xE2\x80\xA6 \xE3\x80\x80 x",
      "\xF0\x9F\x98\x84\xF0\x9F\x91\x8D a\xF0\x9F\x98\x84"
      "b \xE2\x9D\xA4 \xF0\xA0\x80\x80\xE4\xB8\xAD",
      "a\nb\xC2\x85"
      "c\xE2\x80\xA8"
      "d\x0B"
      "e  \n\n f",
  };
  // The rules layout has at least one extra line for the appended cluster, so only the first count
  // lines are compared; an ASSERT failure here returns from the lambda only, and the loops go on.
  auto sameLines = [](const auto& fast, const auto& rules, size_t count) {
    ASSERT_GE(rules.size(), count);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(fast[i].utf8, rules[i].utf8) << "line " << i;
      EXPECT_EQ(fast[i].utf16, rules[i].utf16) << "line " << i;
      EXPECT_DOUBLE_EQ(fast[i].width, rules[i].width) << "line " << i;
    }
  };
  for (const std::string& t : texts) {
    for (WrapMode mode : {WrapMode::LineBreak, WrapMode::Grapheme}) {
      // 0 means no wrapping; 40 and 97.5 force many breaks, including breaks inside words.
      for (double width : {0.0, 40.0, 97.5, 180.0}) {
        SCOPED_TRACE(t + " / width " + std::to_string(width) +
                     (mode == WrapMode::Grapheme ? " / grapheme" : ""));
        // The fast text ends in "\n" so both layouts have a hard break at the same place after t;
        // spacing is 2 in both.
        auto fast = text::layoutLines(t + "\n", {width, 0}, f, 2, mode);
        auto rules = text::layoutLines(t + kRules, {width, 0}, f, 2, mode);
        sameLines(fast.lines, rules.lines, fast.lines.size());
        // Beyond ranges and widths, every glyph's x on each compared line must be the same in both
        // layouts.
        for (size_t i = 0; i < fast.lines.size(); ++i) {
          ASSERT_EQ(fast.lines[i].glyphs.size(), rules.lines[i].glyphs.size());
          for (size_t g = 0; g < fast.lines[i].glyphs.size(); ++g)
            EXPECT_DOUBLE_EQ(fast.lines[i].glyphs[g].x, rules.lines[i].glyphs[g].x);
        }
        // As runs: the text cut in three, with a box and kerning.
        const size_t cut = t.find(' ') == std::string::npos ? 0 : t.find(' ');
        std::vector<text::LayoutRun> runs = {text::LayoutRun::textRun(t.substr(0, cut), f, 0.5),
                                             text::LayoutRun::boxRun({12, 10, -3}, f),
                                             text::LayoutRun::textRun(t.substr(cut) + "\n", f, 0.5)};
        auto fastRuns = text::layoutRuns(runs, {width, 0}, 1, mode);
        // kRules without its newline is added as a fourth run, because the third run already ends
        // in "\n".
        runs.push_back(text::LayoutRun::textRun(kRules.substr(1), f));
        auto rulesRuns = text::layoutRuns(runs, {width, 0}, 1, mode);
        sameLines(fastRuns.lines, rulesRuns.lines, fastRuns.lines.size());
        // A height limit keeps the first lines as they were.
        if (fast.lines.size() > 2) {
          const double lh = text::lineHeight(f);
          auto two = text::boundingRect(t, {width, 2 * lh + 2}, f, 2, mode);
          EXPECT_DOUBLE_EQ(two.height, 2 * lh + 2);
          EXPECT_DOUBLE_EQ(two.width, std::max(fast.lines[0].width, fast.lines[1].width));
        }
      }
    }
  }
}

// A 13-point line is about 15.1: a limit of 44 holds two lines (30.2) but not three (45.3), and a
// limit of 5 is below one line yet still keeps the first.
TEST(TextLayout, HeightLimitKeepsWholeLinesButAlwaysTheFirst) {
  Font f = Font::systemFont(13);
  double lh = text::lineHeight(f);
  std::string threeLines = "一\n二\n三";
  EXPECT_DOUBLE_EQ(text::boundingRect(threeLines, {200, 44}, f).height, 2 * lh);
  EXPECT_DOUBLE_EQ(text::boundingRect(threeLines, {200, 10000}, f).height, 3 * lh);
  EXPECT_DOUBLE_EQ(text::boundingRect(threeLines, {200, 5}, f).height, lh);
}

// The height-only measure skips looking for break opportunities where they cannot change the line
// count; whatever the width, the limit and the text, it must give boundingRect's height.
TEST(TextLayout, HeightOnlyMeasureMatchesBoundingRect) {
  // Texts covering long words, unbroken CJK, mixed scripts with a URL, blank and trailing lines,
  // whitespace only, a single character, growing runs of spaces and invalid bytes.
  const std::vector<std::string> texts = {
      "hello wonderful world of long words and short ones",
      "周末和朋友们一起去爬山，空气特别好，山顶的风景让人心情舒畅",
      "教程在这里 http://www.velmor.cn/video/123 快来看",
      "one\ntwo\n\nfour   \n",
      "e\xCC\x81"
      "e\xCC\x81 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xE4\xB8\xAD\r\n\xFF\xC3z supercalifragilistic",
      "   ",
      "x",
      "\n\nx\n",
      "a b  c   d    e     f      g       h        i         j",
      "[微笑]今天去海边拍了日落，太美了 #{旅行:12} <at>小鱼儿</at> 13812345678 hi@example.com 第3天",
      "vlog 跑步打卡，一起坚持！！\n\n下雨天适合在家看电影\t推荐一部老片子",
      // Three-byte forms that are not characters: overlong, a surrogate, cut short.
      "\xE0\x80\x80 中\xED\xA0\x80文 \xE4\xB8",
  };
  // Regular and bold at one size, so the shortcut is checked against two sets of advances.
  for (const Font& f : {Font::systemFont(13), Font::boldSystemFont(13)}) {
    const double lh = text::lineHeight(f);
    for (const auto& t : texts) {
      // A feed card's description: 161.5 wide, at most 44 high (two lines).
      for (double width : {1.0, 23.0, 61.5, 97.0, 149.5, 161.5, 2000.0}) {
        // Edge worked: 3·lh + 7 fits three lines at spacing 0 but only two at spacing 4, which
        // would need 3·lh + 8; 6·lh + 20 fits six lines at spacing 4 exactly.
        for (double height : {0.0, lh, 2 * lh, 44.0, 3 * lh + 7, 6 * lh + 20}) {
          for (double spacing : {0.0, 4.0}) {
            for (WrapMode mode : {WrapMode::LineBreak, WrapMode::Grapheme}) {
              // Compared with EXPECT_DOUBLE_EQ, so the height-only path has to reach the same line
              // count and the same sum.
              EXPECT_DOUBLE_EQ(text::boundingHeight(t, {width, height}, f, spacing, mode),
                               text::boundingRect(t, {width, height}, f, spacing, mode).height)
                  << t << " in " << width << " x " << height << " spacing " << spacing;
            }
          }
        }
      }
    }
  }
}

TEST(TextLayout, LinesReportRangesWidthsAndGlyphs) {
  Font f = Font::systemFont(15);
  // UTF-8 lengths are 1, 4, 1, 1 and 3 bytes; UTF-16 lengths are 1, 2, 1, 1 and 1 units.
  std::string s = "a\xF0\x9F\x98\x80 b中";  // a, an emoji (two UTF-16 units), space, b, 中
  auto layout = text::layoutLines(s, {0, 0}, f);
  ASSERT_EQ(layout.lines.size(), 1u);
  const auto& line = layout.lines[0];
  EXPECT_EQ(line.utf8, (text::TextRange{0, s.size()}));
  // Worked: 1 + 2 + 1 + 1 + 1 = 6 UTF-16 units for the line.
  EXPECT_EQ(line.utf16, (text::TextRange{0, 6}));
  EXPECT_DOUBLE_EQ(line.width, text::measureWidth(s, f));
  EXPECT_DOUBLE_EQ(line.baseline, text::fontMetrics(f).ascender);
  ASSERT_EQ(line.glyphs.size(), 5u);
  // Offsets are byte offsets: the emoji starts at 1 and, being 4 bytes, puts the space at 5.
  EXPECT_EQ(line.glyphs[1].offset8, 1u);
  EXPECT_EQ(line.glyphs[2].offset8, 5u);
  // Glyphs sit back to back: each x is the previous x plus its advance, with no gaps.
  for (size_t i = 1; i < line.glyphs.size(); ++i)
    EXPECT_DOUBLE_EQ(line.glyphs[i].x, line.glyphs[i - 1].x + line.glyphs[i - 1].advance);
}

// Invalid bytes are still laid out and measured instead of failing.
TEST(TextLayout, BadInputGivesAnAnswer) {
  Font f = Font::systemFont(15);
  std::string invalid = "a\xFF\xC3z";
  EXPECT_GT(text::measureWidth(invalid, f), 0);
  // Width 1 puts each unit on its own line, and the four lines show that each of the two bad bytes
  // is laid out as a unit of its own between "a" and "z".
  EXPECT_EQ(text::layoutLines(invalid, {1, 0}, f).lines.size(), 4u);
  // A zero or negative size gives an empty size rather than an error.
  EXPECT_EQ(text::boundingRect("abc", {100, 100}, Font::systemFont(0)).height, 0);
  EXPECT_EQ(text::boundingRect("abc", {100, 100}, Font::systemFont(-3)).width, 0);
  // The embedded NUL adds no width: the three bytes measure the same as "ab".
  EXPECT_EQ(text::measureWidth(std::string("a\0b", 3), f), text::measureWidth("ab", f));
}

TEST(TextLayout, LabelSizes) {
  Font f = Font::systemFont(17);
  double lh = text::lineHeight(f);
  std::string s = "ooo ooo ooo";
  double full = text::measureWidth(s, f);
  // One line ignores the width; more lines wrap within it; numbers are rounded up.
  EXPECT_EQ(text::sizeForLabel(s, f, 1, {50, 0}).width, std::ceil(full));
  EXPECT_EQ(text::sizeForLabel(s, f, 1, {50, 0}).height, std::ceil(lh));
  // This width holds one "ooo " word, so with no line limit the text takes three lines, and a
  // limit of 2 cuts it to two.
  double narrow = text::measureWidth("ooo ", f);
  EXPECT_EQ(text::sizeForLabel(s, f, 0, {narrow, 0}).height, std::ceil(3 * lh));
  EXPECT_EQ(text::sizeForLabel(s, f, 2, {narrow, 0}).height, std::ceil(2 * lh));
  // Width 0 means no wrapping, so the width is the full text again.
  EXPECT_EQ(text::sizeForLabel(s, f, 0, {0, 0}).width, std::ceil(full));
  EXPECT_EQ(text::sizeForLabel("", f, 0, {100, 0}).height, 0);
}

// The box is 22 wide with the font's own ascender and descender, so it does not change the line
// height.
TEST(RunLayout, BoxesTakeTheirWidthAndWrapAsOneCluster) {
  Font f = Font::systemFont(13);
  auto m = text::fontMetrics(f);
  text::Box face{22, m.ascender, m.descender};
  // Checked below: ab exceeds cd + 0.5, so the narrow width used later cannot hold "abc" and the
  // box together.
  double ab = text::measureWidth("abc", f);
  double cd = text::measureWidth("cd", Font::boldSystemFont(13));
  ASSERT_GT(ab, cd + 0.5);
  std::vector<text::LayoutRun> runs = {
      text::LayoutRun::textRun("abc", f),
      text::LayoutRun::boxRun(face, f),
      text::LayoutRun::textRun("cd", Font::boldSystemFont(13)),
  };
  auto one = text::layoutRuns(runs, {0, 0}, 4);
  ASSERT_EQ(one.lines.size(), 1u);
  ASSERT_EQ(one.fragments.size(), 3u);
  EXPECT_TRUE(one.fragments[1].isBox);
  EXPECT_DOUBLE_EQ(one.fragments[1].x, ab);
  EXPECT_DOUBLE_EQ(one.fragments[1].width, 22);
  // The box takes one UTF-16 unit, right after the three of "abc".
  EXPECT_EQ(one.fragments[1].utf16, (text::TextRange{3, 4}));
  EXPECT_DOUBLE_EQ(one.fragments[2].x, ab + 22);
  EXPECT_DOUBLE_EQ(one.size.height, m.lineHeight);

  // Too narrow for the box after "abc": it moves to the next line whole, though its text is a blank.
  auto two = text::layoutRuns(runs, {22 + cd + 0.5, 0}, 4);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.lines[0].utf8, (text::TextRange{0, 3}));
  EXPECT_EQ(two.fragments[1].line, 1u);
  EXPECT_DOUBLE_EQ(two.fragments[1].x, 0);
  EXPECT_DOUBLE_EQ(two.lines[1].top, m.lineHeight + 4);
  EXPECT_DOUBLE_EQ(two.size.height, 2 * m.lineHeight + 4);
}

// The box is 30 above the baseline and 5 below it, taller than the 13-point font.
TEST(RunLayout, TallBoxRaisesItsLineAndEmptyRunsAreSkipped) {
  Font f = Font::systemFont(13);
  auto m = text::fontMetrics(f);
  std::vector<text::LayoutRun> runs = {text::LayoutRun::textRun("", f), text::LayoutRun::textRun("x", f),
                                       text::LayoutRun::boxRun({10, 30, -5}, f)};
  auto layout = text::layoutRuns(runs, {0, 0});
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(layout.lines[0].ascent, 30);
  EXPECT_DOUBLE_EQ(layout.lines[0].descent, -5);
  // Line height is ascent minus descent plus the font's leading: 30 − (−5) = 35, plus leading.
  EXPECT_DOUBLE_EQ(layout.lines[0].height, 35 + m.leading);
  // The empty first run makes no fragment, so the first fragment belongs to run 1.
  EXPECT_EQ(layout.fragments[0].run, 1u);
  EXPECT_TRUE(text::layoutRuns({}, {100, 0}).lines.empty());
}

// Runs given in UTF-16 lay out exactly as the same runs in UTF-8: every line, fragment and glyph.
TEST(RunLayout, BuilderFromUtf16MatchesUtf8Runs) {
  const Font f = Font::systemFont(15), bold = Font::boldSystemFont(17);
  struct Piece {
    std::u16string text;
    Font font;
    double kern;
    std::optional<text::Box> box;
  };
  // face is the text given for box pieces; the other two each hold one surrogate without its
  // partner.
  const std::u16string face = u"\uFFFC", hiOnly = u"x\xD83D", loOnly = u"\xDE00y";
  // The last case has no pieces at all, so the builder and layoutRuns must agree on an empty
  // layout too.
  const std::vector<std::vector<Piece>> cases = {
      {{u"今天去海边拍了日落，太美了", f, 0.5, {}},
       {face, f, 0, text::Box{20, 14, -4}},
       {u" abc 12", f, 0.5, {}}},
      // Pictographs outside the first plane, spaces hanging at line ends, hard breaks (CR LF across runs).
      {{u"a\U0001F600 b中   文", f, 0, {}}, {u"\r", f, 0, {}}, {u"\nnext\u2028line  ", bold, 1, {}}},
      // Unpaired surrogates read as U+FFFD; empty runs and boxes with no text have no units.
      {{hiOnly, f, 0, {}}, {u"", f, 0, {}}, {loOnly, f, 0, {}}, {u"", f, 0, text::Box{9, 9, -9}}},
      // Combining marks and joined emoji: clusters across runs.
      {{u"e\u0301t\u00E9", f, 0, {}}, {u"\u0301x", bold, 0, {}}, {u"\U0001F469\u200D\U0001F4BB!", f, 0, {}}},
      // A tall box alone on a line, boxes back to back.
      {{u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", f, 0.3, {}},
       {face, f, 0, text::Box{60, 40, -8}},
       {face, f, 0, text::Box{2, 1, -1}},
       {u"y", f, 0, {}}},
      // One text in several fonts and spacings: each run takes its own advances.
      {{u"ab 中。", f, 0, {}}, {u"ab 中。", f, 0.7, {}}, {u"ab 中。", bold, 0, {}}, {u"ab 中。", f, 0, {}}},
      // A character that joins others only after some lines: in a later run, and standing behind a box.
      {{u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", f, 0, {}}, {u"ab", bold, 0, {}}, {u"c\u0301", f, 0, {}}},
      {{u"今天去海边拍了日落，太美了", f, 0, {}}, {u"\u0301", f, 0, text::Box{20, 14, -4}}, {u"z", f, 0, {}}},
      {},
  };
  // Converts UTF-16 to UTF-8 the standard way, so the UTF-8 runs carry the same text the builder
  // receives as UTF-16.
  auto toUtf8 = [](const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      char32_t c = s[i];
      // A high surrogate followed by a low one is joined into one code point.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        // Worked: 0xD800 then 0xDC00 gives 0x10000 + (0 << 10) + 0 = 0x10000.
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        // A surrogate without its partner becomes U+FFFD, the same reading the builder is expected
        // to give it.
        c = 0xFFFD;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0x10000) {
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
      } else {
        // Four bytes for code points from 0x10000 upward: 0x10000 becomes F0 90 80 80.
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
    return out;
  };
  // Clears first, so one builder can be refilled for every case and every iteration.
  auto fill = [](text::RunBuilder& builder, const std::vector<Piece>& pieces) {
    builder.clear();
    for (const Piece& p : pieces) {
      if (p.box) {
        builder.addBox(p.text, p.font, *p.box);
      } else {
        builder.addText(p.text, p.font, p.kern);
      }
    }
  };
  // One builder is asked for its text first and lays it out again and again; the others are laid out
  // before their text is asked for.
  text::RunBuilder builder, fresh;
  for (size_t c = 0; c < cases.size(); ++c) {
    std::vector<text::LayoutRun> runs;
    std::string all;
    for (const Piece& p : cases[c]) {
      const std::string utf8 = toUtf8(p.text);
      all += utf8;
      // Box runs carry their piece's UTF-8 text too, so byte and unit ranges line up on both
      // sides.
      runs.push_back(p.box ? text::LayoutRun::boxRun(*p.box, p.font, utf8)
                           : text::LayoutRun::textRun(utf8, p.font, p.kern));
    }
    fill(builder, cases[c]);
    EXPECT_EQ(builder.utf8(), all);
    for (WrapMode mode : {WrapMode::Grapheme, WrapMode::LineBreak}) {
      for (bool glyphs : {false, true}) {
        // Widths 0, 37 and 90, the last also with a height limit of 40.
        for (gfx::Size size : {gfx::Size{0, 0}, gfx::Size{37, 0}, gfx::Size{90, 0}, gfx::Size{90, 40}}) {
          for (size_t maxLines : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "case " << c << ", width " << size.width << ", height " << size.height
                         << ", at most " << maxLines << " lines"
                         << (mode == WrapMode::Grapheme ? ", grapheme" : "") << (glyphs ? ", glyphs" : ""));
            // The expected layout, with line spacing 3, from the UTF-8 runs through layoutRuns.
            const auto want = text::layoutRuns(runs, size, 3, mode, glyphs, maxLines);
            // fresh is refilled on every pass, so it is laid out before its text is ever asked
            // for.
            fill(fresh, cases[c]);
            // builder is laid out again on every pass from one fill, so anything kept from an
            // earlier layout must not change the result.
            for (const text::RunBuilder* laidOut : {&fresh, &builder}) {
              text::RunLayout got;
              laidOut->layout(got, size, 3, mode, glyphs, maxLines);
              ASSERT_EQ(got.lines.size(), want.lines.size());
              ASSERT_EQ(got.fragments.size(), want.fragments.size());
              // Exact equality on doubles: the two paths must give identical numbers, not merely
              // close ones.
              EXPECT_EQ(got.size.width, want.size.width);
              EXPECT_EQ(got.size.height, want.size.height);
              for (size_t i = 0; i < want.lines.size(); ++i) {
                const auto &g = got.lines[i], &w = want.lines[i];
                EXPECT_EQ(g.utf8, w.utf8);
                EXPECT_EQ(g.utf16, w.utf16);
                EXPECT_EQ(std::tie(g.width, g.top, g.baseline, g.ascent, g.descent, g.height),
                          std::tie(w.width, w.top, w.baseline, w.ascent, w.descent, w.height));
                EXPECT_EQ(std::tie(g.firstFragment, g.fragmentCount),
                          std::tie(w.firstFragment, w.fragmentCount));
              }
              for (size_t i = 0; i < want.fragments.size(); ++i) {
                const auto &g = got.fragments[i], &w = want.fragments[i];
                EXPECT_EQ(std::tie(g.run, g.line, g.utf8, g.utf16, g.x, g.width, g.isBox),
                          std::tie(w.run, w.line, w.utf8, w.utf16, w.x, w.width, w.isBox));
                ASSERT_EQ(g.glyphs.size(), w.glyphs.size());
                for (size_t k = 0; k < w.glyphs.size(); ++k) {
                  EXPECT_EQ(
                      std::tie(g.glyphs[k].glyph, g.glyphs[k].face, g.glyphs[k].x, g.glyphs[k].offset8),
                      std::tie(w.glyphs[k].glyph, w.glyphs[k].face, w.glyphs[k].x, w.glyphs[k].offset8));
                }
              }
            }
            // Asking fresh for its text after the layout must still give the whole text.
            EXPECT_EQ(fresh.utf8(), all);
            // The brief layout takes no wrap mode or glyph flag, so it is compared only with the
            // grapheme, no-glyph result.
            if (mode != WrapMode::Grapheme || glyphs) continue;
            // In brief: the same lines and fragments, from a builder laid out first and from one
            // laid out before; the text is made only when asked for.
            fill(fresh, cases[c]);
            for (const text::RunBuilder* laidOut : {&fresh, &builder}) {
              text::BriefLayout brief;
              laidOut->layout(brief, size, 3, maxLines);
              ASSERT_EQ(brief.lines.size(), want.lines.size());
              ASSERT_EQ(brief.fragments.size(), want.fragments.size());
              EXPECT_EQ(brief.size, want.size);
              for (size_t i = 0; i < want.lines.size(); ++i) {
                const text::BriefLine& g = brief.lines[i];
                const text::RunLine& w = want.lines[i];
                EXPECT_EQ(std::tie(g.top, g.height, g.firstFragment, g.fragmentCount),
                          std::tie(w.top, w.height, w.firstFragment, w.fragmentCount));
              }
              for (size_t i = 0; i < want.fragments.size(); ++i) {
                const text::BriefFragment& g = brief.fragments[i];
                const text::Fragment& w = want.fragments[i];
                // Brief fragments store run, start and length as 32-bit values, so the expected
                // values are narrowed to match.
                EXPECT_EQ(std::make_tuple(g.run, g.start16, g.length16, g.x, g.width),
                          std::make_tuple(static_cast<uint32_t>(w.run), static_cast<uint32_t>(w.utf16.start),
                                          static_cast<uint32_t>(w.utf16.length()), w.x, w.width));
              }
            }
            // The brief layout must not leave the builder's text differing from the pieces it was
            // filled with.
            EXPECT_EQ(fresh.utf8(), all);
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

TEST(TextLayout, LabelSizesToItsText) {
  ui::Label label;
  label.setFont(text::Font::systemFont(15));
  label.setText("你好 world");
  gfx::Size fit = label.sizeThatFits({0, 0});
  EXPECT_EQ(fit.width, std::ceil(text::measureWidth("你好 world", label.font())));
  // Worked: one 15-point line is about 17.46, which rounds up to 18.
  EXPECT_EQ(fit.height, 18);  // one 15-point line, rounded up
}

// The emoji images are drawn off the main thread: measuring and drawing must be safe from any thread.
TEST(TextLayout, MeasuresAndDrawsFromSeveralThreads) {
  std::vector<std::string> texts;
  // Four start points, each giving 40 characters spaced 7 apart.
  for (char32_t base : {U'\u4E00', U'\u5000', U'\u6000', U'\u7000'}) {
    std::string s;
    for (int i = 0; i < 40; ++i) {
      char32_t c = base + static_cast<char32_t>(i * 7);
      // All these code points are between 0x800 and 0xFFFF, so three bytes each are enough; 0x4E00
      // becomes E4 B8 80.
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    texts.push_back(s);
  }
  std::vector<gfx::Size> sizes(texts.size());
  std::vector<std::thread> threads;
  // Each thread writes only its own slot of sizes and draws into its own context; the slots are
  // read only after every join.
  for (size_t t = 0; t < texts.size(); ++t) {
    threads.emplace_back([&, t] {
      sizes[t] = text::boundingRect(texts[t], {100, 0}, Font::systemFont(13));
      gfx::CairoContext ctx(50, 20, 1);
      ctx.drawText(texts[t], Font::systemFont(13), gfx::Color::black(), {0, 15});
    });
  }
  for (auto& th : threads) th.join();
  // The results from the threads must equal a fresh measure made on the main thread.
  for (size_t t = 0; t < texts.size(); ++t)
    EXPECT_EQ(sizes[t], text::boundingRect(texts[t], {100, 0}, Font::systemFont(13))) << t;
}

}  // namespace
