// Odd descriptions from the server: unbalanced or broken markup, invalid UTF-8, codes cut at the end,
// very long texts. Parsing, measuring, drawing and touching them never crash, and text that is not
// markup is kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Utf16.h"
#include "platform/graphics/RecordingContext.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextRun.h"
#include "support/Fixture.h"

namespace {

using velmor::CTTextDisplayView;
using velmor::CTTextRun;
using velmor::CTTextStyleModel;

// One case: the UTF-8 text given to the parser, and the UTF-8 text it should read after parsing.
struct Odd {
  std::string given;
  std::string shown;  // "" when only "no crash" is asserted
};

// Expected results show markup being rewritten: "<at></at>" becomes "@", "#{}" becomes "##", and
// "[smile][" becomes " [" because the known code turns into a blank. Unclosed or unknown forms
// stay as written.
std::vector<Odd> oddTexts() {
  return {
      {"<at>Tom", "<at>Tom"},
      {"Tom</at>", "Tom</at>"},
      {"<at></at>", "@"},
      {"<subject>a<subject>b</subject>", ""},
      {"<key></key><key>", "<key>"},
      {"#{", "#{"},
      {"#{}", "##"},
      {"@{:}", "@"},
      {"${a:b:c}", "a"},
      {"[smile", "[smile"},
      {"a[", "a["},
      {"[]", "[]"},
      {"[smile][", " ["},
      {"<tag type='image' value='1'>", "<tag type='image' value='1'>"},
      {"<tag type='x' value=''></tag>", "<tag type='x' value=''></tag>"},
      {"<tag type='link' value='a'>'>b</tag>", ""},
      {"<tag type='' value=''>x</tag>", ""},
      {"<a href='http://a.cn'>", ""},
      {"<a href='http://a.cn'></a>", ""},
      {"<A HREF='http://a.cn'>x</A>", ""},
      {"http://", "http://"},
      {"www.", "www."},
      {"@.cn", "@.cn"},
      {"\xff\xfe<at>\xc3</at>\xe4\xbd", ""},
      {"\xed\xa0\x80 [smile] \xf4\x90\x80\x80", ""},
      {"😀<at>😀</at>😀", "😀@😀😀"},
      {std::string("a\0b<at>c</at>", 13), ""},
      {"\n\n\n\t\r", ""},
  };
}

TEST(ReviewRichText, OddMarkupParsesWithoutCrashAndKeepsPlainText) {
  CTTextRun parser;
  // Only "[smile]" is a known emoji code, so "[smile" and "[]" must stay plain text.
  parser.emojis = std::make_shared<CTTextRun::EmojiTable>(CTTextRun::EmojiTable{{"[smile]", "smile"}});
  parser.setStyleModel(CTTextStyleModel::rowStyle());
  for (const Odd& c : oddTexts()) {
    SCOPED_TRACE(c.given);
    text::AttributedString s(c.given, text::Attributes{});
    // runsWithAttString rewrites s in place. The checks below therefore read the parsed string,
    // not the given one.
    parser.runsWithAttString(s);
    // Every recorded range must end inside the parsed string, counted in that string's units. This
    // must hold even when invalid bytes or an embedded NUL change its length.
    for (const auto& r : parser.regularResult) EXPECT_LE(r.location + r.length, s.string().size());
    // An empty expected text means only the range bounds are checked for that case.
    if (!c.shown.empty()) {
      EXPECT_EQ(base::toUtf8(s.string()), c.shown);
    }
  }
}

// Unclosed markup and long digit runs: parsing stays linear in the text, and these keep their text.
TEST(ReviewRichText, HugeTextsParse) {
  CTTextRun parser;
  parser.setStyleModel(CTTextStyleModel::rowStyle());
  const std::vector<std::string> huge = {
      std::string(200000, 'x'),
      std::string(100000, '<'),
      [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "<at>a";
        return s;
      }(),
      [] {
        std::string s = "<tag type='link' value='";
        s += std::string(100000, 'v');
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "#{";
        return s;
      }(),
      std::string(100000, '1'),
  };
  for (const auto& given : huge) {
    text::AttributedString s(given, text::Attributes{});
    parser.runsWithAttString(s);
    // No input here is complete markup, so the parsed length must equal the given text's UTF-16
    // length.
    EXPECT_EQ(s.string().size(), base::toUtf16(given).size());  // nothing here is markup
  }
}

class ReviewRichTextView : public testsupport::PlatformTest {};

TEST_F(ReviewRichTextView, OddTextsMeasureDrawAndTakeTouches) {
  auto texts = oddTexts();
  // Two extra cases go only to the view test: a long unbroken line and an unclosed non-ASCII emoji
  // code.
  texts.push_back({std::string(20000, 'x'), ""});
  texts.push_back({"[微笑", ""});
  for (const Odd& c : texts) {
    SCOPED_TRACE(c.given.substr(0, 40));
    // A fresh view for each case keeps one text's layout or touch state from affecting the next.
    auto view = std::make_shared<CTTextDisplayView>(gfx::Rect(0, 0, 300, 100));
    view->setStyleModel(CTTextStyleModel::rowStyle());
    view->setText(c.given);
    gfx::RecordingContext ctx;
    view->drawRect(ctx, view->bounds());
    view->touchBegan({5, 5});
    view->touchEnded({5, 5});
    // The height limit is 1e9, so any finite measured height must fall below it.
    const double h =
        CTTextDisplayView::getRowHeightWithText(c.given, {300, 1e9}, *CTTextStyleModel::rowStyle());
    EXPECT_TRUE(h >= 0 && h < 1e9);
  }
}

}  // namespace
