// The description parser: markup, emoji codes, addresses, e-mail and phone numbers become spans;
// odd and huge texts parse without crashing and keep what is not markup.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Utf16.h"
#include "src/richtext/CTTextRun.h"
#include "tests/src/richtext/odd_texts.h"

namespace {

using text::AttributedString;
using text::Range;
using velmor::CTTextRun;
using velmor::CTTextStyleModel;

struct Span {
  std::string identity;
  Range range;
  std::string value;
  bool operator==(const Span&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Span& s) {
  return os << "{" << s.identity << " @" << s.range.location << "+" << s.range.length << " value=" << s.value
            << "}";
}

// Consecutive runs with one identity make one span.
std::vector<Span> spans(const AttributedString& s) {
  std::vector<Span> out;
  for (const auto& run : s.runs()) {
    const auto id = run.attributes->customValue(CTTextRun::kKeyAttribute);
    if (!id) continue;
    if (!out.empty() && out.back().identity == *id && out.back().range.end() == run.range.location) {
      out.back().range.length += run.range.length;
      continue;
    }
    const auto value = run.attributes->customValue(CTTextRun::kKeyValue);
    out.push_back({std::string(*id), run.range, std::string(value.value_or(""))});
  }
  return out;
}

class ParserTest : public ::testing::Test {
 protected:
  ParserTest() {
    parser.emojis = std::make_shared<CTTextRun::EmojiTable>(CTTextRun::EmojiTable{{"[smile]", "smile"},
                                                                                  {"[微笑]", "smile"},
                                                                                  {"[linkv]", "video"},
                                                                                  {"[linka]", "hyperlink"},
                                                                                  {"[linkp]", "photo"},
                                                                                  {"[lol]", "lol"},
                                                                                  {"[empty]", ""}});
    style->faceSize = {22, 22};
    style->tagImgSize = {14, 14};
    style->urlColor = gfx::Color::rgb(1, 0, 0);
    style->atColor = gfx::Color::rgb(2, 0, 0);
    style->phoneColor = gfx::Color::rgb(3, 0, 0);
    style->urlUnderLine = style->emailUnderLine = style->phoneUnderLine = true;
    parser.setStyleModel(style);
  }
  AttributedString parse(const std::string& utf8) {
    AttributedString s(utf8, text::Attributes{});
    parser.runsWithAttString(s);
    return s;
  }
  std::shared_ptr<CTTextStyleModel> style = std::make_shared<CTTextStyleModel>();
  CTTextRun parser;
};

struct Case {
  const char* given;
  const char* shown;
  std::vector<Span> spans;
};

TEST_F(ParserTest, MarkupBecomesSpans) {
  const Case cases[] = {
      {"Hi <at>Tom</at> see #{Cat:9}",
       "Hi @Tom see #Cat#",
       {{"@Tom{NSRange: {3, 4}}", {3, 4}, "Tom"}, {"#Cat:9{NSRange: {12, 5}}", {12, 5}, "Cat:9"}}},
      {"a<subject>Run</subject>b${key:x}c@{Ann:5}d[smile]e",
       "a#Run#bkeyc@Annd e",
       {{"#Run{NSRange: {1, 5}}", {1, 5}, "Run"},
        {"$key:x{NSRange: {7, 3}}", {7, 3}, "key:x"},
        {"@Ann:5{NSRange: {11, 4}}", {11, 4}, "Ann:5"},
        {"F:smile(16,7)", {16, 1}, "smile"}}},
      // The tag's marker becomes the icon placeholder; the label keeps the tag span.
      {"<tag type='video' value='88'>Fun</tag> clip",
       " Fun clip",
       {{"F:video(0,7)", {0, 1}, "video"}, {"T88{NSRange: {0, 10}}", {1, 3}, "88"}}},
      // The phone span is set before the key markup shrinks; it moves, its text keeps the old range.
      {"x <key>K</key> 1234567",
       "x K 1234567",
       {{"$K{NSRange: {2, 1}}", {2, 1}, "K"}, {"P1234567{NSRange: {15, 7}}", {4, 7}, "1234567"}}},
      {"call 13812345678 now, see http://a.cn",
       "call 13812345678 now, see http://a.cn",
       {{"P13812345678{NSRange: {5, 11}}", {5, 11}, "13812345678"},
        {"Uhttp://a.cn{NSRange: {26, 11}}", {26, 11}, "http://a.cn"}}},
      {"<a href='http://v.cn/p?id=1'>看这里</a>!",
       " 看这里!",
       {{"F:hyperlink(0,7)", {0, 1}, "hyperlink"},
        {"Hhttp://v.cn/p?id=1{NSRange: {0, 10}}", {1, 3}, "http://v.cn/p?id=1"}}},
      // Digits inside an e-mail address or a link are not a phone number; a run of 12 gives 8.
      {"id 12345678@qq.com www.x.com/12345678 221234567890",
       "id 12345678@qq.com www.x.com/12345678 221234567890",
       {{"E12345678@qq.com{NSRange: {3, 15}}", {3, 15}, "12345678@qq.com"},
        {"Uwww.x.com/12345678{NSRange: {19, 18}}", {19, 18}, "www.x.com/12345678"},
        {"P22123456{NSRange: {38, 8}}", {38, 8}, "22123456"}}},
      // At markup right after an address path: the link pass takes it all, the at pass still rewrites it.
      {"http://a.cn/<at>Tom</at>",
       "http://a.cn/@Tom",
       {{"Uhttp://a.cn/<at>Tom</at>{NSRange: {0, 24}}", {0, 12}, "http://a.cn/<at>Tom</at>"},
        {"@Tom{NSRange: {12, 4}}", {12, 4}, "Tom"}}},
      {"好[微笑][微笑][不知道][empty][lol]",
       "好  [不知道][empty] ",
       {{"F:smile(1,4)", {1, 1}, "smile"},
        {"F:smile(2,4)", {2, 1}, "smile"},
        {"F:lol(15,5)", {15, 1}, "lol"}}},
      // A value holding "{" stays whole in the value; ${a:b:c} shows a.
      {"#{a{b} ${a:b:c}z #{}",
       "#a{b# az ##",
       {{"#a{b{NSRange: {0, 5}}", {0, 5}, "a{b"},
        {"$a:b:c{NSRange: {6, 1}}", {6, 1}, "a:b:c"},
        {"#{NSRange: {9, 2}}", {9, 2}, ""}}},
      {"<at></at>话题<subject>周末</subject>",
       "@话题#周末#",
       {{"@{NSRange: {0, 1}}", {0, 1}, ""}, {"#周末{NSRange: {3, 4}}", {3, 4}, "周末"}}},
      // Left as text: capitals, an unknown type, a label holding '>, a line break inside markup.
      {"<AT>x</AT> <KEY>k</KEY> <tag type='Image' value='1'>a</tag> <tag type='link' value='1'>'>b</tag> "
       "<at>a\nb</at>",
       "<AT>x</AT> <KEY>k</KEY> <tag type='Image' value='1'>a</tag> <tag type='link' value='1'>'>b</tag> "
       "<at>a\nb</at>",
       {}},
      // Marks that meet or touch a later rewrite are in place before it, as passes one after another
      // leave them; the e-mail span keeps the range it was found at.
      {"<at>me@velmor.cn</at>",
       "@me@velmor.cn",
       {{"@me@velmor.cn{NSRange: {0, 13}}", {0, 13}, "me@velmor.cn"}}},
      {"13812345678<key>x</key>",
       "13812345678x",
       {{"P13812345678{NSRange: {0, 11}}", {0, 11}, "13812345678"}, {"$x{NSRange: {11, 1}}", {11, 1}, "x"}}},
      {"www.velmor.cn<subject>a</subject>me@a.cn",
       "www.velmor.cn#a#me@a.cn",
       {{"Uwww.velmor.cn{NSRange: {0, 13}}", {0, 13}, "www.velmor.cn"},
        {"#a{NSRange: {13, 3}}", {13, 3}, "a"},
        {"Eme@a.cn{NSRange: {33, 7}}", {16, 7}, "me@a.cn"}}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    AttributedString s = parse(c.given);
    EXPECT_EQ(base::toUtf8(s.string()), c.shown);
    EXPECT_EQ(spans(s), c.spans);
  }
}

TEST_F(ParserTest, SpansGetTheirColoursUnderlinesAndPlaceholders) {
  AttributedString s = parse("<at>A</at> http://a.cn [smile][lol]<tag type='link' value='v'>L</tag>");
  // @ at 0, address at 3, smile at 15, lol at 16, link icon at 17, L at 18
  ASSERT_EQ(base::toUtf8(s.string()), "@A http://a.cn    L");
  EXPECT_EQ(s.attributesAt(0).foregroundColor, style->atColor);
  EXPECT_FALSE(s.attributesAt(0).underline);
  EXPECT_EQ(s.attributesAt(3).foregroundColor, style->urlColor);
  EXPECT_TRUE(s.attributesAt(3).underline);
  EXPECT_EQ(s.attributesAt(2).foregroundColor, gfx::Color::black());

  ASSERT_TRUE(s.attributesAt(15).placeholder);
  EXPECT_EQ(s.attributesAt(15).placeholder->width, 22);
  EXPECT_GT(s.attributesAt(15).placeholder->ascent, 0);
  EXPECT_LT(s.attributesAt(15).placeholder->descent, 0);
  // The second character alone decides: [lol] gets the icon width, as the link markers do.
  EXPECT_EQ(s.attributesAt(16).placeholder->width, 14);
  EXPECT_EQ(s.attributesAt(17).placeholder->width, 14);
  EXPECT_EQ(s.attributesAt(17).foregroundColor, style->urlColor);  // inherited, not added
  EXPECT_FALSE(s.attributesAt(18).placeholder);
}

TEST_F(ParserTest, PhonePassAvoidsOnlyRangesItShares) {
  AttributedString s(u"1234567 7654321 1111111", text::Attributes{});
  std::vector<Range> recorded{{3, 2}, {15, 1}};  // inside the first; touching the second's end
  CTTextRun::runsPhoneWithAttString(s, recorded, *style);
  auto got = spans(s);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].identity, "P7654321{NSRange: {8, 7}}");
  EXPECT_EQ(got[1].identity, "P1111111{NSRange: {16, 7}}");
  EXPECT_EQ(recorded.size(), 2u);  // phone spans are not recorded

  // Tags first, then links and e-mail addresses, in the parsed text (the tag's marker is one blank).
  parse("see http://a.cn or me@b.cn <tag type='image' value='3'>x</tag>");
  EXPECT_EQ(parser.regularResult, (std::vector<Range>{{27, 2}, {4, 11}, {19, 7}}));
  parse("");
  EXPECT_TRUE(parser.regularResult.empty());
}

TEST_F(ParserTest, MissingTableLeavesCodesAsText) {
  parser.emojis = nullptr;
  EXPECT_EQ(base::toUtf8(parse("a[smile]").string()), "a[smile]");
}

// Odd descriptions from the server: unbalanced or broken markup, invalid UTF-8, codes cut at the end,
// very long texts.
TEST(ParserOddText, OddMarkupParsesWithoutCrashAndKeepsPlainText) {
  CTTextRun parser;
  parser.emojis = std::make_shared<CTTextRun::EmojiTable>(CTTextRun::EmojiTable{{"[smile]", "smile"}});
  parser.setStyleModel(CTTextStyleModel::rowStyle());
  for (const richtexttest::Odd& c : richtexttest::oddTexts()) {
    SCOPED_TRACE(c.given);
    text::AttributedString s(c.given, text::Attributes{});
    parser.runsWithAttString(s);
    for (const auto& r : parser.regularResult) EXPECT_LE(r.location + r.length, s.string().size());
    if (!c.shown.empty()) {
      EXPECT_EQ(base::toUtf8(s.string()), c.shown);
    }
  }
}

// Unclosed markup and long digit runs: parsing stays linear in the text, and these keep their text.
TEST(ParserOddText, HugeTextsParse) {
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
    EXPECT_EQ(s.string().size(), base::toUtf16(given).size());  // nothing here is markup
  }
}

// Costly content before a span never hides it, a bare address or an e-mail address is never cut inside
// a word, and the recorded ranges stand in the parsed text.
struct Found {
  std::string identity;
  std::string text;  // the characters the span covers
};

class SpanSearchTest : public ::testing::Test {
 protected:
  SpanSearchTest() {
    parser.emojis = std::make_shared<CTTextRun::EmojiTable>(
        CTTextRun::EmojiTable{{"[微笑]", "smile"}, {"[linkp]", "photo"}, {"[linka]", "hyperlink"}});
    parser.setStyleModel(std::make_shared<CTTextStyleModel>());
  }
  // The spans of a parsed text, runs of one identity joined.
  std::vector<Found> parse(const std::string& utf8) {
    s = AttributedString(utf8, text::Attributes{});
    parser.runsWithAttString(s);
    std::vector<Found> out;
    for (const auto& run : s.runs()) {
      const auto id = run.attributes->customValue(CTTextRun::kKeyAttribute);
      if (!id) continue;
      std::string covered = base::toUtf8(s.substring(run.range));
      if (!out.empty() && out.back().identity == *id) {
        out.back().text += covered;
      } else {
        out.push_back({std::string(*id), covered});
      }
    }
    return out;
  }
  bool has(const std::vector<Found>& spans, char letter, const std::string& covered) {
    for (const auto& f : spans) {
      if (f.identity[0] == letter && f.text == covered) return true;
    }
    return false;
  }
  AttributedString s;
  CTTextRun parser;
};

TEST_F(SpanSearchTest, SpansAfterCostlyContentAreFound) {
  std::string encoded;
  for (int i = 0; i < 180; ++i) encoded += "%E4";
  auto spans = parse("看 http://velmor.example/s?q=" + encoded + " 联系 hello@velmor.cn");
  EXPECT_TRUE(has(spans, 'E', "hello@velmor.cn"));
  EXPECT_TRUE(has(spans, 'U', "http://velmor.example/s?q=" + encoded));

  std::string unclosed;
  for (int i = 0; i < 100; ++i) unclosed += "<subject>话题";
  spans = parse(unclosed + " <at>小明</at> [微笑]");
  EXPECT_TRUE(has(spans, '@', "@小明"));
  EXPECT_TRUE(has(spans, 'F', " "));
  const std::string shown = base::toUtf8(s.string());
  EXPECT_EQ(shown.substr(shown.size() - 9), "@小明  ");

  // Many unclosed forms of every kind (each on a line of its own, which markup never spans), and
  // long digit and host runs, before each kind of span.
  std::string mixed;
  for (int i = 0; i < 300; ++i)
    mixed += "<tag type='link' value='v'><a href='http://a.cn'>${#{@{[x<key><at>\n";
  mixed += std::string(3000, '1') + " " + std::string(3000, 'w') + " ";
  spans = parse(mixed + "<key>K</key> 13812345678 www.velmor.cn me@velmor.cn #{话题:1}");
  EXPECT_TRUE(has(spans, '$', "K"));
  EXPECT_TRUE(has(spans, 'P', "13812345678"));
  EXPECT_TRUE(has(spans, 'U', "www.velmor.cn"));
  EXPECT_TRUE(has(spans, 'E', "me@velmor.cn"));
  EXPECT_TRUE(has(spans, '#', "#话题#"));
}

// The text is looked at many units at a time: a form is found wherever it falls among them, and
// markup split by a line separator is not.
TEST_F(SpanSearchTest, FormsAreFoundWhereverTheyFallInTheText) {
  struct Case {
    const char* form;
    char identity;
    const char* covered;
  } cases[] = {
      {"<at>小明</at>", '@', "@小明"},       {"<key>K</key>", '$', "K"},
      {"#{话题:1}", '#', "#话题#"},          {"13812345678", 'P', "13812345678"},
      {"0571-8888999", 'P', "0571-8888999"}, {"www.velmor.cn", 'U', "www.velmor.cn"},
      {"me@velmor.cn", 'E', "me@velmor.cn"},
  };
  for (const Case& c : cases) {
    for (int pad = 0; pad <= 40; ++pad) {
      std::string before;
      for (int i = 0; i < pad; ++i) before += "好";
      SCOPED_TRACE(std::string(c.form) + " after " + std::to_string(pad));
      EXPECT_TRUE(has(parse(before + " " + c.form + " 尾"), c.identity, c.covered));
    }
  }
  const std::pair<const char*, char> split[] = {{"<at>小\u2028明</at>", '@'}, {"<key>K\u2029</key>", '$'}};
  for (const auto& [text, identity] : split) {
    for (const auto& f : parse(std::string("好 ") + text)) EXPECT_NE(f.identity[0], identity) << text;
  }
}

TEST_F(SpanSearchTest, ABareAddressTakesTheWholeHostAndPath) {
  struct Case {
    const char* given;
    const char* link;  // "" for none
  } cases[] = {
      {"www.velmor.example/u/587", "www.velmor.example/u/587"},
      {"看www.velmor.example的视频", "www.velmor.example"},
      {"http://velmor.example:8080/p?id=1&x=2 next", "http://velmor.example:8080/p?id=1&x=2"},
      {"see https://a.velmor.cn.", "https://a.velmor.cn"},
      {"http://a.cn.x", "http://a.cn"},  // a one-letter label is not a domain ending
      // The address ends with its domain ending, whatever follows it that is not a letter.
      {"www.velmor.com2x", "www.velmor.com"},
      {"https://m.velmor.com-活动", "https://m.velmor.com"},
      {"www.velmor.com-点击进入", "www.velmor.com"},
      {"详见http://velmor.cn2024年活动", "http://velmor.cn"},
      {"http://a.velmor.example.1/x", "http://a.velmor.example"},
      {"www.velmor.comics", "www.velmor.comics"},  // never cut inside a word
      {"http://velmor", ""},
      {"HTTP://VELMOR.CN/A", "HTTP://VELMOR.CN/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    auto spans = parse(c.given);
    std::vector<std::string> links;
    for (const auto& f : spans) {
      if (f.identity[0] == 'U') links.push_back(f.text);
    }
    if (*c.link) {
      EXPECT_EQ(links, std::vector<std::string>{c.link});
    } else {
      EXPECT_TRUE(links.empty());
    }
  }
  // Link markup with a long domain ending works as the bare form does.
  auto spans = parse("<a href='https://velmor.example/v/9'>看</a>");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].identity, "Hhttps://velmor.example/v/9{NSRange: {0, 8}}");
}

TEST_F(SpanSearchTest, AnEmailAddressTakesItsWholeDomain) {
  struct Case {
    const char* given;
    const char* address;  // "" for none
  } cases[] = {
      {"a@b.example", "a@b.example"},
      {"写信 me@mail.velmor.museum 谢谢", "me@mail.velmor.museum"},
      {"me@velmor.cn请联系", "me@velmor.cn"},
      {"me@velmor.cn.", "me@velmor.cn"},
      {"me@velmor.cn.x", "me@velmor.cn"},  // a one-letter label is not a domain ending
      {"me@velmor.com2x", "me@velmor.com"},
      {"me@mail.velmor.com-1", "me@mail.velmor.com"},
      {"velmor@qq.com13812345678", "velmor@qq.com"},
      {"me@velmor", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::vector<std::string> addresses;
    for (const auto& f : parse(c.given)) {
      if (f.identity[0] == 'E') addresses.push_back(f.text);
    }
    if (*c.address) {
      EXPECT_EQ(addresses, std::vector<std::string>{c.address});
    } else {
      EXPECT_TRUE(addresses.empty());
    }
  }
  // A number right after the address is a number of its own.
  EXPECT_TRUE(has(parse("velmor@qq.com13812345678"), 'P', "13812345678"));
}

TEST_F(SpanSearchTest, RecordedRangesStandInTheParsedText) {
  struct Case {
    const char* given;
    std::vector<Range> ranges;
  } cases[] = {
      // The tag's marker becomes one placeholder: its range shrinks with it.
      {"<tag type='image' value='3'>图片</tag> 看", {{0, 3}}},
      // The at markup in front shrinks, and so does the link's marker: every range moves with them.
      {"<at>小明</at> http://a.cn <a href='http://b.cn'>b</a> me@c.cn", {{4, 11}, {16, 2}, {19, 7}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    parse(c.given);
    EXPECT_EQ(parser.regularResult, c.ranges);
    for (const Range& r : parser.regularResult) EXPECT_LE(r.end(), s.length());
  }
}

// The runs the view reads come the short way where the passes leave a text in one piece with only
// marks and the last pass's rewrites; the general way applies every edit first. Both give the same
// runs: the same text, attributes and span keys, run for run, for markup alone, side by side, touching,
// overlapping and inside other markup, odd texts and empty replacements.
struct ParsedRunCopy {
  std::u16string text;
  gfx::Color color;
  bool underline = false;
  std::optional<text::Placeholder> placeholder;
  bool span = false;
  std::string identity, value;
  bool operator==(const ParsedRunCopy&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ParsedRunCopy& r) {
  return os << "{\"" << base::toUtf8(r.text) << "\" " << (r.underline ? "u " : "") << (r.placeholder ? "box " : "")
            << r.identity << "}";
}

std::vector<ParsedRunCopy> parsedRuns(const std::string& utf8, const CTTextStyleModel& style,
                                      const CTTextRun::EmojiTable* emojis, bool shortcuts) {
  std::vector<ParsedRunCopy> out;
  CTTextRun::parseRunsOf(
      utf8, style, emojis,
      [&](const CTTextRun::ParsedRun& r) {
        out.push_back({std::u16string(r.text), r.color, r.underline, r.placeholder, r.span, std::string(r.identity),
                       std::string(r.value)});
      },
      shortcuts);
  return out;
}

TEST_F(ParserTest, ParsedRunsAreTheSameTheShortWayAndTheGeneralWay) {
  const std::vector<std::string> pieces = {
      "<at>Tom</at>", "[smile]", "[none]", "[empty]", "#{a:1}", "${:1}", "<key></key>", "@{b:2}",
      "http://a.cn", "www.b.cn/p?q=1", "me@a.cn", "13812345678", "1234567", "010-12345678",
      "<tag type='video' value='1'>x</tag>", "<a href='http://a.cn'>y</a>", "<subject>s</subject>", "好",
      " ", "\n", "[linkv]", "1",
  };
  std::vector<std::string> texts;
  for (const auto& odd : richtexttest::oddTexts()) texts.push_back(odd.given);
  for (const auto& a : pieces) {
    texts.push_back(a);
    for (const auto& b : pieces) {
      texts.push_back(a + b);
      for (const auto& c : pieces) texts.push_back(a + b + c);
    }
  }
  texts.push_back("id 12345678@qq.com www.x.com/12345678 221234567890 <at>me@velmor.cn</at>");
  texts.push_back("http://a.cn/<at>Tom</at>[微笑] 13812345678<key>x</key>");
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    ASSERT_EQ(parsedRuns(t, *style, parser.emojis.get(), true), parsedRuns(t, *style, parser.emojis.get(), false));
  }
  // Without a table no code is replaced, and a tag's marker stays: a mark may then run from the tag's
  // label into the text after it, over two pieces.
  for (const std::string& t : {std::string("a[smile]b #{c:1}"), std::string("[smile]"),
                               std::string("<tag type='video' value='1'>12345</tag>678 <at>a</at>"),
                               std::string("x<tag type='link' value='1'>http://a</tag>.cn/p #{b:2}")}) {
    SCOPED_TRACE(t);
    ASSERT_EQ(parsedRuns(t, *style, nullptr, true), parsedRuns(t, *style, nullptr, false));
  }
}

}  // namespace
