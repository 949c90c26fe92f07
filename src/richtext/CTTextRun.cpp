#include "src/richtext/CTTextRun.h"

#include <array>
#include <memory>
#include <optional>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/base/Utf16.h"
#include "platform/text/Fonts.h"
#include "src/richtext/CTTextEmojiUtil.h"

namespace velmor {

namespace {

using text::AttributedString;
using text::Range;

enum Pass { kTag, kURL, kEmail, kPhone, kOther, kPassCount };

// The address part of a link, bare or inside link markup.
#define VELMOR_ADDRESS                                                                                        \
  R"((((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|)" \
  R"((www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)))"

const char* const kPatterns[kPassCount] = {
    R"(<tag type='[a-zA-Z0-9_]*' value='((?!<\/tag>).)*'>((?!<\/tag>).)*</tag>)",
    "<a href='" VELMOR_ADDRESS R"('>((?!<\/a>).)*<\/a>|)" VELMOR_ADDRESS,
    R"([A-Z0-9a-z\._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4})",
    R"(\d{3}-\d{8}|\d{3}-\d{7}|\d{4}-\d{8}|\d{4}-\d{7}|1+[358]+\d{9}|\d{8}|\d{7})",
    R"(<key>((?!<\/key>).)*<\/key>|<subject>((?!<\/subject>).)*<\/subject>|<at>((?!<\/at>).)*<\/at>|)"
    R"([\$#@]\{((?!\}).)*\}|\[[a-zA-Z0-9_\u3400-\u9FFF]+\])",
};

#undef VELMOR_ADDRESS

// Compiled once per process; a pattern that does not compile stays null and its pass does nothing.
const icu::RegexPattern* pattern(Pass p) {
  static const auto compiled = [] {
    std::array<std::unique_ptr<icu::RegexPattern>, kPassCount> out;
    for (int i = 0; i < kPassCount; ++i) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError pe;
      std::unique_ptr<icu::RegexPattern> rp(icu::RegexPattern::compile(
          icu::UnicodeString::fromUTF8(kPatterns[i]), UREGEX_CASE_INSENSITIVE, pe, status));
      if (U_SUCCESS(status)) out[static_cast<size_t>(i)] = std::move(rp);
    }
    return out;
  }();
  return compiled[static_cast<size_t>(p)].get();
}

bool containsAsciiCaseless(std::u16string_view s, std::u16string_view lowerNeedle) {
  if (s.size() < lowerNeedle.size()) return false;
  for (size_t i = 0; i + lowerNeedle.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < lowerNeedle.size()) {
      char16_t c = s[i + k];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != lowerNeedle[k]) break;
      ++k;
    }
    if (k == lowerNeedle.size()) return true;
  }
  return false;
}

// Whether a pass's pattern can match at all: most descriptions hold little markup, and matching is
// the dearest part of parsing. Each test is a necessary condition of its pattern, so skipping a pass
// when it fails changes nothing.
bool mayMatch(Pass p, std::u16string_view s) {
  switch (p) {
    case kTag:
      return s.find(u'<') != std::u16string_view::npos;
    case kURL:  // "://" of the http and ftp forms; "www" has no case variants beyond ASCII
      return s.find(u"://") != std::u16string_view::npos || containsAsciiCaseless(s, u"www");
    case kEmail:
      return s.find(u'@') != std::u16string_view::npos;
    case kPhone: {  // every alternative holds seven digits in a row
      size_t run = 0;
      for (char16_t c : s) {
        bool digit = (c >= u'0' && c <= u'9') || (c >= 0x80 && u_isdigit(c));
        run = digit ? run + 1 : 0;
        if (run >= 7) return true;
      }
      return false;
    }
    case kOther:
      return s.find_first_of(u"<{[") != std::u16string_view::npos;
    default:
      return true;
  }
}

// Steps of the regex engine one search may take (each is on the order of a millisecond); ordinary
// descriptions need a tiny fraction of one.
constexpr int32_t kMatchStepLimit = 10;

// Every non-overlapping match over the whole text, left to right.
std::vector<Range> findAll(Pass p, const std::u16string& s) {
  std::vector<Range> out;
  const icu::RegexPattern* rp = pattern(p);
  if (!rp || s.empty() || !mayMatch(p, s)) return out;
  // A matcher per thread and pattern: creating one per parse costs more than the matching itself.
  thread_local std::array<std::unique_ptr<icu::RegexMatcher>, kPassCount> matchers;
  auto& m = matchers[static_cast<size_t>(p)];
  UErrorCode status = U_ZERO_ERROR;
  if (!m) {
    m.reset(rp->matcher(status));
    // Some patterns backtrack over the whole rest of the text when markup is never closed; a bound
    // on the engine's work keeps a hostile description from freezing the screen (the pass then keeps
    // the spans found so far and the rest shows as plain text).
    if (U_SUCCESS(status)) m->setTimeLimit(kMatchStepLimit, status);
    if (U_FAILURE(status)) {
      m.reset();
      return out;
    }
  }
  icu::UnicodeString input(false, s.data(), static_cast<int32_t>(s.size()));
  m->reset(input);
  while (m->find(status) && U_SUCCESS(status)) {
    int32_t start = m->start(status), end = m->end(status);
    if (U_FAILURE(status)) break;
    out.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start)});
  }
  m->reset(icu::UnicodeString());  // drop the alias of `s`
  return out;
}

bool startsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// As splitting a text at every occurrence of `sep`, empty pieces kept.
std::vector<std::u16string_view> split(std::u16string_view s, std::u16string_view sep) {
  std::vector<std::u16string_view> out;
  size_t from = 0;
  for (size_t at = s.find(sep); at != std::u16string_view::npos; at = s.find(sep, from)) {
    out.push_back(s.substr(from, at - from));
    from = at + sep.size();
  }
  out.push_back(s.substr(from));
  return out;
}

std::u16string_view dropEnds(std::u16string_view s, size_t front, size_t back) {
  if (s.size() < front + back) return {};
  return s.substr(front, s.size() - front - back);
}

std::string identity(char letter, const std::string& value, Range r) {
  std::string out(1, letter);
  out += value;
  out += "{NSRange: {" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}}";
  return out;
}

void markSpan(AttributedString& s, Range r, gfx::Color color, bool underline, char letter,
              const std::string& value) {
  std::string id = identity(letter, value, r);
  s.editAttributes(r, [&](text::Attributes& a) {
    a.foregroundColor = color;
    if (underline) a.underline = true;
    a.custom[CTTextRun::kKeyAttribute] = id;
    a.custom[CTTextRun::kKeyValue] = value;
  });
}

// The rewriting passes: each match is found in the text as it was before the pass; `rewrite` gets it
// at its current place and returns the text that replaced it (its length), or nothing when skipped.
template <class Rewrite>
void rewriteMatches(AttributedString& s, Pass p, Rewrite rewrite) {
  std::vector<Range> found = findAll(p, s.string());
  ptrdiff_t removed = 0;
  for (const Range& f : found) {
    Range current{static_cast<size_t>(static_cast<ptrdiff_t>(f.location) - removed), f.length};
    std::u16string text = s.substring(current);
    std::optional<size_t> newLength = rewrite(current, std::u16string_view(text));
    if (newLength) removed += static_cast<ptrdiff_t>(f.length) - static_cast<ptrdiff_t>(*newLength);
  }
}

}  // namespace

CTTextRun::CTTextRun() : emojis(CTTextEmojiUtil::shareInstance().emojis()) {}

double CTTextRun::runDelegateAscent(const CTTextStyleModel& s) {
  return s.font.pointSize * 0.8;
}
double CTTextRun::runDelegateDescent(const CTTextStyleModel& s) {
  return -s.font.pointSize * 0.2;
}

void CTTextRun::runsWithAttString(AttributedString& attString) {
  regularResult.clear();
  static const CTTextStyleModel kDefaultStyle;
  const CTTextStyleModel& style = styleModel ? *styleModel : kDefaultStyle;
  runsTagWithAttString(attString, regularResult, style);
  runsURLWithAttString(attString, regularResult, style);
  runsEmailWithAttString(attString, regularResult, style);
  runsPhoneWithAttString(attString, regularResult, style);
  static const EmojiTable kNoEmojis;
  runsOtherWithAttString(attString, regularResult, style, emojis ? *emojis : kNoEmojis);
}

void CTTextRun::runsTagWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                     const CTTextStyleModel& styleModel) {
  rewriteMatches(attString, kTag, [&](Range at, std::u16string_view text) -> std::optional<size_t> {
    auto parts = split(text, u"'>");
    if (parts.size() != 2) return std::nullopt;
    auto head = split(parts[0], u"'");
    if (head.size() < 4) return std::nullopt;
    std::u16string_view type = head[1];
    std::u16string marker;
    if (type == u"image") {
      marker = u"[linkp]";
    } else if (type == u"video") {
      marker = u"[linkv]";
    } else if (type == u"link") {
      marker = u"[linka]";
    } else {
      return std::nullopt;
    }
    std::u16string replacement = marker + std::u16string(dropEnds(parts[1], 0, 6));
    attString.replaceCharacters(at, replacement);
    Range span{at.location, replacement.size()};
    markSpan(attString, span, styleModel.urlColor, false, 'T', base::toUtf8(head[3]));
    regularResults.push_back(span);
    return replacement.size();
  });
}

void CTTextRun::runsURLWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                     const CTTextStyleModel& styleModel) {
  rewriteMatches(attString, kURL, [&](Range at, std::u16string_view text) -> std::optional<size_t> {
    if (startsWith(text, u"<a")) {
      auto parts = split(text, u"'>");
      if (parts.size() != 2) return std::nullopt;
      auto head = split(parts[0], u"'");
      if (head.size() < 2) return std::nullopt;
      std::u16string replacement = u"[linka]" + std::u16string(dropEnds(parts[1], 0, 4));
      attString.replaceCharacters(at, replacement);
      Range span{at.location, replacement.size()};
      markSpan(attString, span, styleModel.urlColor, false, 'H', base::toUtf8(head[1]));
      regularResults.push_back(span);
      return replacement.size();
    }
    markSpan(attString, at, styleModel.urlColor, styleModel.urlUnderLine, 'U', base::toUtf8(text));
    regularResults.push_back(at);
    return text.size();
  });
}

void CTTextRun::runsEmailWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  for (const Range& r : findAll(kEmail, attString.string())) {
    markSpan(attString, r, styleModel.emailColor, styleModel.emailUnderLine, 'E',
             base::toUtf8(attString.substring(r)));
    regularResults.push_back(r);
  }
}

void CTTextRun::runsPhoneWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  for (const Range& r : findAll(kPhone, attString.string())) {
    bool taken = false;
    for (const Range& used : regularResults) taken = taken || used.overlaps(r);
    if (taken) continue;
    markSpan(attString, r, styleModel.phoneColor, styleModel.phoneUnderLine, 'P',
             base::toUtf8(attString.substring(r)));
  }
}

void CTTextRun::runsOtherWithAttString(AttributedString& attString, std::vector<Range>& /*regularResults*/,
                                       const CTTextStyleModel& styleModel, const EmojiTable& emojis) {
  rewriteMatches(attString, kOther, [&](Range at, std::u16string_view text) -> std::optional<size_t> {
    std::u16string replacement;
    std::u16string_view inner;
    gfx::Color color;
    char letter = 0;
    if (startsWith(text, u"<at>")) {
      inner = dropEnds(text, 4, 5);
      replacement = u"@" + std::u16string(inner);
      color = styleModel.atColor;
      letter = '@';
    } else if (startsWith(text, u"<subject>")) {
      inner = dropEnds(text, 9, 10);
      replacement = u"#" + std::u16string(inner) + u"#";
      color = styleModel.subjectColor;
      letter = '#';
    } else if (startsWith(text, u"<key>")) {
      inner = dropEnds(text, 5, 6);
      replacement = std::u16string(inner);
      color = styleModel.keyColor;
      letter = '$';
    } else if (!text.empty() && (text[0] == u'#' || text[0] == u'$' || text[0] == u'@')) {
      inner = dropEnds(text, 2, 1);
      std::u16string_view shown = inner.substr(0, inner.find(u':'));
      letter = static_cast<char>(text[0]);
      if (letter == '#') {
        replacement = u"#" + std::u16string(shown) + u"#";
        color = styleModel.subjectColor;
      } else if (letter == '$') {
        replacement = std::u16string(shown);
        color = styleModel.keyColor;
      } else {
        replacement = u"@" + std::u16string(shown);
        color = styleModel.atColor;
      }
    } else if (!text.empty() && text[0] == u'[') {
      auto it = emojis.find(base::toUtf8(text));
      if (it == emojis.end() || it->second.empty()) return std::nullopt;
      bool icon = text.size() > 1 && text[1] == u'l';
      text::Placeholder box{icon ? tagRunWidth(styleModel) : emojiRunWidth(styleModel),
                            runDelegateAscent(styleModel), runDelegateDescent(styleModel)};
      std::string id =
          "F:" + it->second + "(" + std::to_string(at.location) + "," + std::to_string(at.length) + ")";
      attString.replaceCharacters(at, u" ");
      attString.editAttributes({at.location, 1}, [&](text::Attributes& a) {
        a.placeholder = box;
        a.custom[kKeyAttribute] = id;
        a.custom[kKeyValue] = it->second;
      });
      return 1;
    } else {
      return std::nullopt;  // markup in capitals: found by the pattern, not by the prefix tests
    }
    attString.replaceCharacters(at, replacement);
    markSpan(attString, {at.location, replacement.size()}, color, false, letter, base::toUtf8(inner));
    return replacement.size();
  });
}

}  // namespace velmor
