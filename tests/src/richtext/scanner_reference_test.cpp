// The markup scanner finds what a regular-expression engine finds with the markup's five patterns, on
// texts drawn at random from the pieces descriptions are made of. The only change to the patterns: a
// domain ending of letters is taken whole (never cut inside a word), as the scanner takes it.
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/base/Utf16.h"
#include "src/richtext/MarkupScanner.h"

namespace {

using text::Range;

// The patterns as the parser's passes use them; the link pattern is given after its "%@" are formatted
// with "%". `{2,}(?![a-zA-Z])` stands where the patterns say `{2,4}`.
const std::u16string kTagPattern =
    uR"(<tag type='[a-zA-Z0-9_]*' value='((?!<\/tag>).)*'>((?!<\/tag>).)*</tag>)";
const std::u16string kAddress =
    uR"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,}(?![a-zA-Z]))(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|)"
    uR"((www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,}(?![a-zA-Z]))(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))";
const std::u16string kLinkPattern =
    u"<a href='(" + kAddress + uR"()'>((?!<\/a>).)*<\/a>|()" + kAddress + u")";
const std::u16string kEmailPattern = uR"([A-Z0-9a-z\._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,}(?![A-Za-z]))";
const std::u16string kPhonePattern =
    uR"(\d{3}-\d{8}|\d{3}-\d{7}|\d{4}-\d{8}|\d{4}-\d{7}|1+[358]+\d{9}|\d{8}|\d{7})";
const std::u16string kOtherPattern =
    uR"(<key>((?!<\/key>).)*<\/key>|<subject>((?!<\/subject>).)*<\/subject>|<at>((?!<\/at>).)*<\/at>|)"
    uR"([\$#@]\{((?!\}).)*\}|\[[a-zA-Z0-9_\u3400-\u9FFF]+\])";

class Reference {
 public:
  explicit Reference(const std::u16string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    matcher_ = std::make_unique<icu::RegexMatcher>(
        icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())), UREGEX_CASE_INSENSITIVE,
        status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    if (U_FAILURE(status)) matcher_.reset();
  }
  std::vector<Range> findAll(const std::u16string& s) {
    std::vector<Range> out;
    if (!matcher_) return out;
    text_.setTo(false, s.data(), static_cast<int32_t>(s.size()));
    matcher_->reset(text_);
    UErrorCode status = U_ZERO_ERROR;
    while (U_SUCCESS(status) && matcher_->find(status)) {
      const auto start = static_cast<size_t>(matcher_->start(status));
      out.push_back({start, static_cast<size_t>(matcher_->end(status)) - start});
    }
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return out;
  }

 private:
  icu::UnicodeString text_;
  std::unique_ptr<icu::RegexMatcher> matcher_;
};

// Descriptions drawn from a small grammar: words, digits of several scripts, the punctuation that
// addresses and numbers are made of, and addresses, e-mail addresses, phone numbers and markup, whole
// or broken, meeting each other and whatever follows them without a blank.
class RandomText {
 public:
  explicit RandomText(uint32_t seed) : rng_(seed) {}

  std::u16string next() {
    std::u16string s;
    for (size_t k = pick(8) + 1; k > 0; --k) item(s, 2);
    return s;
  }

 private:
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  const std::u16string& any(const std::vector<std::u16string>& from) { return from[pick(from.size())]; }

  void piece(std::u16string& s) {
    static const std::vector<std::u16string> kPieces = {
        u"详见",   u"活动", u"点击进入", u"年",     u" ",          u" ",      u"\n",   u"\u2028",
        u"😀",      u"-",    u".",        u"..",     u"@",          u"#",      u"$",    u"{",
        u"}",      u"[",    u"]",        u":",      u"/",          u"'",      u">",    u"<",
        u"'>",     u"_",    u"%",        u"+",      u"~",          u"www",    u"htt",  u"velmor",
        u"com2x",  u"a",    u"x",        u".x",     u"1",          u"13",     u"1135", u"2024",
        u"１２３", u"١٢٣٤", u"</at>",    u"</key>", u"</subject>", u"</tag>", u"</a>", u"\u3400",
    };
    s += any(kPieces);
  }
  void digits(std::u16string& s, size_t n) {
    for (size_t k = 0; k < n; ++k) s += static_cast<char16_t>(u'0' + pick(10));
  }
  void host(std::u16string& s) {
    static const std::vector<std::u16string> kLabels = {u"velmor", u"m",      u"qq", u"mail", u"b-c",
                                                        u"x1",     u"COM",    u"a",  u"cn",   u"com",
                                                        u"comics", u"museum", u"1"};
    for (size_t k = pick(3) + 1; k > 0; --k) s += any(kLabels) + u".";
    s += any(kLabels);
  }
  // What may stand right after an address or a number.
  void tail(std::u16string& s) {
    static const std::vector<std::u16string> kTails = {
        u"",  u"",   u"-活动", u"-1", u"2024年", u"13812345678",
        u".", u".x", u"x",     u"'>", u"/",      u"/p?id=1&x=<at>"};
    s += any(kTails);
  }

  void item(std::u16string& s, int depth) {
    static const std::vector<std::u16string> kSchemes = {u"http://", u"https://", u"ftp://", u"HTTP://",
                                                         u"www.",    u"WWW.",     u"wwww.",  u"www好"};
    static const std::vector<std::u16string> kTypes = {u"video", u"image", u"link", u"Image", u"", u"x_1"};
    switch (pick(depth > 0 ? 12 : 6)) {
      case 0:
      case 1:
        piece(s);
        break;
      case 2:  // an address
        s += any(kSchemes);
        host(s);
        if (pick(4) == 0) s += u":" + std::u16string(pick(2) ? u"8080" : u"١٢");
        tail(s);
        break;
      case 3:  // an e-mail address
        static const std::vector<std::u16string> kNames = {u"me", u"a.b", u"x_%+-", u""};
        s += any(kNames);
        s += u"@";
        host(s);
        tail(s);
        break;
      case 4:  // a phone number, or digits that may or may not make one
        static const std::vector<std::u16string> kHeads = {u"",   u"1",     u"11",   u"13",    u"15",
                                                           u"18", u"0571-", u"010-", u"12345-"};
        s += any(kHeads);
        digits(s, pick(13));
        tail(s);
        break;
      case 5:  // an emoji code or a brace form
        static const std::vector<std::u16string> kCodes = {u"[微笑]", u"[smile]", u"[linkv]", u"[a_1",
                                                           u"[]",     u"${",      u"#{",      u"@{"};
        s += any(kCodes);
        break;
      case 6:
      case 7:  // markup around more items
      {
        static const std::vector<std::pair<std::u16string, std::u16string>> kForms = {
            {u"<at>", u"</at>"},    {u"<AT>", u"</at>"}, {u"<key>", u"</key>"}, {u"<subject>", u"</subject>"},
            {u"${", u"}"},          {u"#{", u"}"},       {u"@{", u"}"},         {u"<a href='", u"'>"},
            {u"<tag type='", u"'>"}};
        const auto& [open, close] = kForms[pick(kForms.size())];
        s += open;
        if (open == u"<tag type='") s += any(kTypes) + u"' value='";
        for (size_t k = pick(3); k > 0; --k) item(s, depth - 1);
        s += close;
        if (open == u"<a href='") s += u"看</a>";
        if (open == u"<tag type='") s += u"标签</tag>";
        break;
      }
      default:  // a link or a tag, whole
        if (pick(2)) {
          s += u"<a href='";
          s += any(kSchemes);
          host(s);
          if (pick(2)) s += u"/p?q=1";
          s += u"'>";
          item(s, depth - 1);
          s += pick(4) ? u"</a>" : u"</A>";
        } else {
          s += u"<tag type='" + any(kTypes) + u"' value='";
          item(s, depth - 1);
          s += u"'>";
          item(s, depth - 1);
          s += u"</tag>";
        }
        break;
    }
  }

  std::mt19937 rng_;
};

std::string show(const std::vector<Range>& ranges) {
  std::string out;
  for (const Range& r : ranges)
    out += "{" + std::to_string(r.location) + "," + std::to_string(r.length) + "}";
  return out;
}

TEST(MarkupScanner, FindsWhatThePatternsFindInRandomTexts) {
  struct Finder {
    const char* name;
    void (*find)(std::u16string_view, std::vector<Range>&);
    Reference reference;
  };
  Finder finders[] = {
      {"tags", velmor::markup::findTags, Reference(kTagPattern)},
      {"links", velmor::markup::findLinks, Reference(kLinkPattern)},
      {"e-mail", velmor::markup::findEmails, Reference(kEmailPattern)},
      {"phones", velmor::markup::findPhones, Reference(kPhonePattern)},
      {"others", velmor::markup::findOthers, Reference(kOtherPattern)},
  };
  RandomText texts(20240611);
  int failures = 0;
  std::vector<Range> found;
  for (int i = 0; i < 2000 && failures < 10; ++i) {
    const std::u16string s = texts.next();
    for (Finder& f : finders) {
      found.clear();
      f.find(s, found);
      const std::vector<Range> expected = f.reference.findAll(s);
      if (found == expected) continue;
      ++failures;
      ADD_FAILURE() << f.name << " in \"" << base::toUtf8(s) << "\": found " << show(found)
                    << ", the pattern " << show(expected);
    }
  }
}

}  // namespace
