#include "src/richtext/CTTextRun.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include <unicode/uchar.h>

#include "platform/base/Utf16.h"
#include "platform/text/Fonts.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/MarkupScanner.h"

namespace velmor {

namespace {

using text::AttributedString;
using text::Range;

enum Pass { kTag, kURL, kEmail, kPhone, kOther };

// Whether a pass's markup can be there at all: most descriptions hold little markup, and each test is
// a necessary condition of its pass, so skipping the pass when it fails changes nothing.
bool mayMatch(Pass p, std::u16string_view s) {
  switch (p) {
    case kTag:
      return s.find(u'<') != std::u16string_view::npos;
    case kURL:
      return s.find_first_of(u"/wW") != std::u16string_view::npos;
    case kEmail:
      return s.find(u'@') != std::u16string_view::npos;
    case kPhone: {  // every form holds seven digits in a row
      size_t run = 0;
      for (char16_t c : s) {
        bool digit = (c >= u'0' && c <= u'9') || (c >= 0x660 && (c < 0xD800 || c > 0xDFFF) && u_isdigit(c));
        run = digit ? run + 1 : 0;
        if (run >= 7) return true;
      }
      return false;
    }
    case kOther:
      return s.find_first_of(u"<{[") != std::u16string_view::npos;
  }
  return true;
}

// Every match of a pass over the whole text, left to right.
const std::vector<Range>& findAll(Pass p, std::u16string_view s) {
  thread_local std::vector<Range> out;
  out.clear();
  if (s.empty() || !mayMatch(p, s)) return out;
  switch (p) {
    case kTag:
      markup::findTags(s, out);
      break;
    case kURL:
      markup::findLinks(s, out);
      break;
    case kEmail:
      markup::findEmails(s, out);
      break;
    case kPhone:
      markup::findPhones(s, out);
      break;
    case kOther:
      markup::findOthers(s, out);
      break;
  }
  return out;
}

void appendNumber(std::string& out, size_t n) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

std::string identity(char letter, const std::string& value, Range r) {
  std::string out;
  out.reserve(value.size() + 32);
  out += letter;
  out += value;
  out += "{NSRange: {";
  appendNumber(out, r.location);
  out += ", ";
  appendNumber(out, r.length);
  out += "}}";
  return out;
}

using Edit = AttributedString::Edit;

// The two keys of a span, in order of key ("keyAttribute" before "keyValue").
std::shared_ptr<const text::CustomKeys::Entries> spanKeys(std::string id, std::string value) {
  auto entries = std::make_shared<text::CustomKeys::Entries>();
  entries->reserve(2);
  entries->emplace_back(CTTextRun::kKeyAttribute, std::move(id));
  entries->emplace_back(CTTextRun::kKeyValue, std::move(value));
  return entries;
}

// A span over `r` (where it stands once the pass is done) with its colour, underline and identity.
void setSpan(Edit& e, Range r, gfx::Color color, bool underline, char letter, std::string value) {
  e.foregroundColor = color;
  e.underline = underline;
  std::string id = identity(letter, value, r);
  e.custom = spanKeys(std::move(id), std::move(value));
}

// What a rewriting pass did, in the text as it was before it: for moving recorded ranges after it.
struct Shift {
  size_t location, oldLength, newLength;
};
using ShiftLog = std::vector<Shift>;

// Moves ranges (in order of location) through the shifts of a later pass: a range's ends that lie
// inside a rewritten stretch go to that stretch's new start or end.
void moveThrough(std::vector<Range>::iterator first, std::vector<Range>::iterator last, const ShiftLog& log) {
  if (log.empty()) return;
  auto mapper = [&log](bool isEnd) {
    return [&log, isEnd, i = size_t{0}, delta = ptrdiff_t{0}](size_t pos) mutable {
      while (i < log.size() && log[i].location + log[i].oldLength <= pos) {
        delta += static_cast<ptrdiff_t>(log[i].newLength) - static_cast<ptrdiff_t>(log[i].oldLength);
        ++i;
      }
      if (i < log.size() && log[i].location < pos) {  // inside a rewritten stretch
        size_t newStart = static_cast<size_t>(static_cast<ptrdiff_t>(log[i].location) + delta);
        return isEnd ? newStart + log[i].newLength : newStart;
      }
      return static_cast<size_t>(static_cast<ptrdiff_t>(pos) + delta);
    };
  };
  auto mapStart = mapper(false);
  auto mapEnd = mapper(true);
  for (auto it = first; it != last; ++it) {
    size_t a = mapStart(it->location);
    size_t b = mapEnd(it->end());
    *it = {a, b > a ? b - a : 0};
  }
}

// The rewriting passes: each match is found in the text as it was before the pass; `rewrite` gets it
// at its current place (its found place less what earlier rewrites of the pass removed) and fills in
// the edit, or returns false to leave it. The edits go into the text at once.
template <class Rewrite>
void rewriteMatches(AttributedString& s, Pass p, ShiftLog* log, Rewrite rewrite) {
  const std::vector<Range>& found = findAll(p, s.string());
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  edits.clear();
  ptrdiff_t removed = 0;
  const std::u16string& text = s.string();
  for (const Range& f : found) {
    Range current{static_cast<size_t>(static_cast<ptrdiff_t>(f.location) - removed), f.length};
    Edit e;
    e.range = f;
    if (!rewrite(current, std::u16string_view(text).substr(f.location, f.length), e)) continue;
    const size_t newLength = e.replace ? e.replacement.size() : f.length;
    removed += static_cast<ptrdiff_t>(f.length) - static_cast<ptrdiff_t>(newLength);
    if (log && e.replace) log->push_back({f.location, f.length, newLength});
    edits.push_back(std::move(e));
  }
  s.applyEdits(edits);
  edits.clear();
}

// The marking passes: the text stays; each match gets the edit `mark` fills in, or none.
template <class Mark>
void markMatches(AttributedString& s, Pass p, Mark mark) {
  const std::vector<Range>& found = findAll(p, s.string());
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  edits.clear();
  const std::u16string& text = s.string();
  for (const Range& f : found) {
    Edit e;
    e.range = f;
    if (mark(f, std::u16string_view(text).substr(f.location, f.length), e)) edits.push_back(std::move(e));
  }
  s.applyEdits(edits);
  edits.clear();
}

bool startsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// As splitting a text at every occurrence of `sep`, empty pieces kept; at most `max` pieces are
// returned (the count is still reported whole).
size_t split(std::u16string_view s, std::u16string_view sep, std::u16string_view* pieces, size_t max) {
  size_t count = 0, from = 0;
  for (size_t at = s.find(sep); at != std::u16string_view::npos; at = s.find(sep, from)) {
    if (count < max) pieces[count] = s.substr(from, at - from);
    ++count;
    from = at + sep.size();
  }
  if (count < max) pieces[count] = s.substr(from);
  return count + 1;
}

std::u16string_view dropEnds(std::u16string_view s, size_t front, size_t back) {
  if (s.size() < front + back) return {};
  return s.substr(front, s.size() - front - back);
}

void tagPass(AttributedString& attString, std::vector<Range>& regularResults, const CTTextStyleModel& style,
             ShiftLog* log) {
  rewriteMatches(attString, kTag, log, [&](Range at, std::u16string_view text, Edit& e) {
    std::u16string_view parts[2];
    if (split(text, u"'>", parts, 2) != 2) return false;
    std::u16string_view head[4];
    if (split(parts[0], u"'", head, 4) < 4) return false;
    std::u16string_view type = head[1];
    std::u16string_view marker;
    if (type == u"image") {
      marker = u"[linkp]";
    } else if (type == u"video") {
      marker = u"[linkv]";
    } else if (type == u"link") {
      marker = u"[linka]";
    } else {
      return false;
    }
    e.replace = true;
    e.replacement.reserve(marker.size() + parts[1].size());
    e.replacement.append(marker).append(dropEnds(parts[1], 0, 6));
    Range span{at.location, e.replacement.size()};
    setSpan(e, span, style.urlColor, false, 'T', base::toUtf8(head[3]));
    regularResults.push_back(span);
    return true;
  });
}

void urlPass(AttributedString& attString, std::vector<Range>& regularResults, const CTTextStyleModel& style,
             ShiftLog* log) {
  rewriteMatches(attString, kURL, log, [&](Range at, std::u16string_view text, Edit& e) {
    if (startsWith(text, u"<a")) {
      std::u16string_view parts[2];
      if (split(text, u"'>", parts, 2) != 2) return false;
      std::u16string_view head[2];
      if (split(parts[0], u"'", head, 2) < 2) return false;
      e.replace = true;
      e.replacement.reserve(7 + parts[1].size());
      e.replacement.append(u"[linka]").append(dropEnds(parts[1], 0, 4));
      Range span{at.location, e.replacement.size()};
      setSpan(e, span, style.urlColor, false, 'H', base::toUtf8(head[1]));
      regularResults.push_back(span);
      return true;
    }
    // A bare address keeps its text.
    setSpan(e, at, style.urlColor, style.urlUnderLine, 'U', base::toUtf8(text));
    regularResults.push_back(at);
    return true;
  });
}

void otherPass(AttributedString& attString, const CTTextStyleModel& styleModel,
               const CTTextRun::EmojiTable& emojis, ShiftLog* log) {
  std::string code;  // reused for the table look-ups
  rewriteMatches(attString, kOther, log, [&](Range at, std::u16string_view text, Edit& e) {
    std::u16string& replacement = e.replacement;
    std::u16string_view inner;
    gfx::Color color;
    char letter = 0;
    if (startsWith(text, u"<at>")) {
      inner = dropEnds(text, 4, 5);
      replacement.append(u"@").append(inner);
      color = styleModel.atColor;
      letter = '@';
    } else if (startsWith(text, u"<subject>")) {
      inner = dropEnds(text, 9, 10);
      replacement.append(u"#").append(inner).append(u"#");
      color = styleModel.subjectColor;
      letter = '#';
    } else if (startsWith(text, u"<key>")) {
      inner = dropEnds(text, 5, 6);
      replacement.append(inner);
      color = styleModel.keyColor;
      letter = '$';
    } else if (!text.empty() && (text[0] == u'#' || text[0] == u'$' || text[0] == u'@')) {
      inner = dropEnds(text, 2, 1);
      std::u16string_view shown = inner.substr(0, inner.find(u':'));
      letter = static_cast<char>(text[0]);
      if (letter == '#') {
        replacement.append(u"#").append(shown).append(u"#");
        color = styleModel.subjectColor;
      } else if (letter == '$') {
        replacement.append(shown);
        color = styleModel.keyColor;
      } else {
        replacement.append(u"@").append(shown);
        color = styleModel.atColor;
      }
    } else if (!text.empty() && text[0] == u'[') {
      code = base::toUtf8(text);
      auto it = emojis.find(code);
      if (it == emojis.end() || it->second.empty()) return false;
      bool icon = text.size() > 1 && text[1] == u'l';
      e.replace = true;
      replacement = u" ";
      e.placeholder = text::Placeholder{
          icon ? CTTextRun::tagRunWidth(styleModel) : CTTextRun::emojiRunWidth(styleModel),
          CTTextRun::runDelegateAscent(styleModel), CTTextRun::runDelegateDescent(styleModel)};
      std::string id = "F:";
      id += it->second;
      id += '(';
      appendNumber(id, at.location);
      id += ',';
      appendNumber(id, at.length);
      id += ')';
      e.custom = spanKeys(std::move(id), it->second);
      return true;
    } else {
      return false;  // markup in capitals: found by the scanner, not by the prefix tests
    }
    e.replace = true;
    setSpan(e, {at.location, replacement.size()}, color, false, letter, base::toUtf8(inner));
    return true;
  });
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
  static const EmojiTable kNoEmojis;
  ShiftLog urlShifts, otherShifts;
  tagPass(attString, regularResult, style, nullptr);
  const auto tags = static_cast<ptrdiff_t>(regularResult.size());
  urlPass(attString, regularResult, style, &urlShifts);
  const auto links = static_cast<ptrdiff_t>(regularResult.size());
  runsEmailWithAttString(attString, regularResult, style);
  // The phone pass avoids the ranges as they were recorded.
  runsPhoneWithAttString(attString, regularResult, style);
  otherPass(attString, style, emojis ? *emojis : kNoEmojis, &otherShifts);
  // regularResult is left in the final text's terms: tag spans move through the link pass's rewrites,
  // and every span through the other pass's (each group is in order of location).
  auto at = [this](ptrdiff_t i) { return regularResult.begin() + i; };
  moveThrough(at(0), at(tags), urlShifts);
  moveThrough(at(0), at(tags), otherShifts);
  moveThrough(at(tags), at(links), otherShifts);
  moveThrough(at(links), regularResult.end(), otherShifts);
}

void CTTextRun::runsTagWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                     const CTTextStyleModel& styleModel) {
  tagPass(attString, regularResults, styleModel, nullptr);
}

void CTTextRun::runsURLWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                     const CTTextStyleModel& styleModel) {
  urlPass(attString, regularResults, styleModel, nullptr);
}

void CTTextRun::runsEmailWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  markMatches(attString, kEmail, [&](Range r, std::u16string_view text, Edit& e) {
    setSpan(e, r, styleModel.emailColor, styleModel.emailUnderLine, 'E', base::toUtf8(text));
    regularResults.push_back(r);
    return true;
  });
}

void CTTextRun::runsPhoneWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  // Sorted by location with the furthest end so far, the recorded ranges are tested in one sweep.
  thread_local std::vector<std::pair<size_t, size_t>> used;  // location, furthest end up to here
  used.clear();
  for (const Range& r : regularResults) {
    if (r.length > 0) used.emplace_back(r.location, r.end());
  }
  std::sort(used.begin(), used.end());
  for (size_t i = 1; i < used.size(); ++i) used[i].second = std::max(used[i].second, used[i - 1].second);
  size_t before = 0;  // ranges that start before the current match ends
  markMatches(attString, kPhone, [&](Range r, std::u16string_view text, Edit& e) {
    while (before < used.size() && used[before].first < r.end()) ++before;
    if (before > 0 && used[before - 1].second > r.location) return false;
    setSpan(e, r, styleModel.phoneColor, styleModel.phoneUnderLine, 'P', base::toUtf8(text));
    return true;
  });
}

void CTTextRun::runsOtherWithAttString(AttributedString& attString, std::vector<Range>& /*regularResults*/,
                                       const CTTextStyleModel& styleModel, const EmojiTable& emojis) {
  otherPass(attString, styleModel, emojis, nullptr);
}

}  // namespace velmor
