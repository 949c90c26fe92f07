// Costly content before a span never hides it, a bare address or an e-mail address is never cut inside
// a word, and the recorded ranges stand in the parsed text.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Utf16.h"
#include "src/richtext/CTTextRun.h"

namespace {

using text::AttributedString;
using text::Range;
using velmor::CTTextRun;
using velmor::CTTextStyleModel;

struct Found {
  std::string identity;
  std::string text;  // the characters the span covers
};

class ReviewLinearTest : public ::testing::Test {
 protected:
  ReviewLinearTest() {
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

TEST_F(ReviewLinearTest, SpansAfterCostlyContentAreFound) {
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
TEST_F(ReviewLinearTest, FormsAreFoundWhereverTheyFallInTheText) {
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

TEST_F(ReviewLinearTest, ABareAddressTakesTheWholeHostAndPath) {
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

TEST_F(ReviewLinearTest, AnEmailAddressTakesItsWholeDomain) {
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

TEST_F(ReviewLinearTest, RecordedRangesStandInTheParsedText) {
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

}  // namespace
