#include "src/richtext/CTTextRun.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/Utf16.h"
#include "platform/text/Fonts.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/MarkupScanner.h"

namespace velmor {

namespace {

using text::AttributedString;
using text::Range;

enum Pass { kTag, kURL, kEmail, kPhone, kOther };

// Which passes can match at all. Each finder goes straight to the places where its markup can open,
// sixteen units at a time, and gives up on a text without them for less than a separate look at the
// text would cost; so every pass is let run.
struct Needs {
  bool pass[5] = {false, false, false, false, false};
};

void addNeeds(std::u16string_view /*s*/, size_t /*from*/, size_t /*to*/, Needs& out) {
  for (bool& pass : out.pass) pass = true;
}

Needs needs(std::u16string_view s) {
  Needs out;
  addNeeds(s, 0, s.size(), out);
  return out;
}

// How much text around a rewritten stretch is handed to addNeeds with it.
constexpr size_t kNeedsReach = 8;

// Every match of a pass over the whole text, left to right.
const std::vector<Range>& findAll(Pass p, std::u16string_view s, const Needs& n) {
  thread_local std::vector<Range> out;
  out.clear();
  if (s.empty() || !n.pass[p]) return out;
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

// Writes the UTF-8 of a stretch of the text, as base::toUtf8 gives it (an unpaired surrogate becomes
// U+FFFD), at `o`, which has room for three bytes a unit; returns where it ends.
char* putUtf8(char* o, std::u16string_view s) {
  auto put = [&o](unsigned v) { *o++ = static_cast<char>(v); };
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c < 0x80) {
      put(c);
      continue;
    }
    if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
        continue;
      }
      c = 0xFFFD;
    }
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return o;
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

using Entries = text::CustomKeys::Entries;

// What the passes paint a span with: a colour of the style, or the input run's own.
enum Paint : uint8_t { kBaseColor, kUrlColor, kEmailColor, kPhoneColor, kAtColor, kSubjectColor, kKeyColor };
// The placeholder box: the input run's own, an emoji's or a tag or link icon's.
enum Box : uint8_t { kBaseBox, kEmojiBox, kIconBox };

// The attributes of a stretch of the text being parsed: the input run it comes from and what the
// passes have set over it, as small indexes, so comparing and copying are cheap. Every edit that sets
// a colour or a box also sets the span's own keys, so indexes compare as the values they stand for.
struct Attr {
  uint32_t base = 0;  // the input run whose attributes lie under these
  int32_t keys = -1;  // a span's keys (its two entries in Doc::keyLists); none below 0
  uint8_t color = kBaseColor;
  bool underline = false;  // set over the input run's
  uint8_t box = kBaseBox;
  bool operator==(const Attr&) const = default;
};

struct Piece {
  uint32_t length;
  Attr attr;
};

// The text while the passes run: one UTF-16 text and its pieces, rebuilt by every pass that has
// matches, and made into the attributed string once at the end. The keys of every span go into one
// shared list, two entries a span, so a span costs no allocation of its own beyond its strings.
struct Doc {
  std::u16string text;
  std::vector<Piece>& pieces;  // lengths sum to the text's; adjacent equal ones are merged
  // Lists that are filled and never grown, each twice the last up to a bound: entries never move,
  // and a long text costs no copying of keys. `spanKeys` says where each span's two entries are.
  std::vector<std::shared_ptr<Entries>>& keyLists;
  std::vector<std::pair<uint32_t, uint32_t>>& spanKeys;  // list, first entry
  bool emptied = false;                                  // a replacement removed the whole text
  Attr emptiedAttr;                                      // what was inherited then
  std::optional<Needs> known;                            // what the text may call for (never less)
  // Where the last pass's replacements stand: the text around them is read for `known` only when a
  // later pass asks, so the last pass costs no reading.
  std::vector<std::pair<size_t, size_t>>& rewritten;

  // The pieces and the key indexes live in buffers kept on this thread: parsing runs for every row
  // of a list.
  Doc()
      : pieces(store().pieces),
        keyLists(store().keyLists),
        spanKeys(store().spanKeys),
        rewritten(store().rewritten) {
    clear();
  }
  ~Doc() { clear(); }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  const Needs& needsNow() {
    if (!known) {
      known = needs(text);
    } else {
      for (const auto& [from, to] : rewritten) {
        addNeeds(text, from > kNeedsReach ? from - kNeedsReach : 0, std::min(to + kNeedsReach, text.size()),
                 *known);
      }
    }
    rewritten.clear();
    return *known;
  }
  text::CustomKeys keysOf(int32_t span) const {
    const auto [list, first] = spanKeys[static_cast<size_t>(span)];
    return {keyLists[list], first, 2};
  }

 private:
  struct Buffers {
    std::vector<Piece> pieces;
    std::vector<std::shared_ptr<Entries>> keyLists;
    std::vector<std::pair<uint32_t, uint32_t>> spanKeys;
    std::vector<std::pair<size_t, size_t>> rewritten;
  };
  static Buffers& store() {
    thread_local Buffers buffers;
    return buffers;
  }
  void clear() {
    pieces.clear();
    keyLists.clear();
    spanKeys.clear();
    rewritten.clear();
  }
};

// One change of a pass, as AttributedString::Edit, with its replacement in the pass's pool.
struct Edit {
  Range range;
  bool replace = false;
  size_t replacementStart = 0, replacementLength = 0;
  uint8_t color = kBaseColor;  // a Paint to set; kBaseColor leaves the colour
  bool underline = false;      // set it; false leaves it
  uint8_t box = kBaseBox;      // a Box to set; kBaseBox leaves it
  int32_t keys = -1;
};

// A span's two keys, in order of key ("keyAttribute" before "keyValue").
int32_t addKeys(Doc& d, std::string id, std::string value) {
  if (d.keyLists.empty() || d.keyLists.back()->size() + 2 > d.keyLists.back()->capacity()) {
    // Up to a size the allocator serves from memory it keeps, not from fresh pages of its own.
    const size_t capacity =
        d.keyLists.empty() ? 16 : std::min<size_t>(2 * d.keyLists.back()->capacity(), 1024);
    d.keyLists.push_back(std::make_shared<Entries>());
    d.keyLists.back()->reserve(capacity);
  }
  Entries& list = *d.keyLists.back();
  d.spanKeys.emplace_back(static_cast<uint32_t>(d.keyLists.size() - 1), static_cast<uint32_t>(list.size()));
  list.emplace_back(CTTextRun::kKeyAttribute, std::move(id));
  list.emplace_back(CTTextRun::kKeyValue, std::move(value));
  return static_cast<int32_t>(d.spanKeys.size() - 1);
}

// A span over `r` (where it stands once the pass is done) with its colour, underline and identity:
// the value's UTF-8 is written once, into the identity, and copied from there.
void setSpan(Doc& d, Edit& e, Range r, Paint color, bool underline, char letter, std::u16string_view value) {
  e.color = color;
  e.underline = underline;
  static constexpr std::string_view kOpen = "{NSRange: {";
  // The letter, the value, then the range: two numbers of at most 20 digits and their punctuation.
  std::string id(1 + 3 * value.size() + kOpen.size() + 44, '\0');
  char* const first = id.data();
  char* const last = first + id.size();
  first[0] = letter;
  char* o = putUtf8(first + 1, value);
  std::string utf8(first + 1, o);
  o = std::copy(kOpen.begin(), kOpen.end(), o);
  o = std::to_chars(o, last, r.location).ptr;
  *o++ = ',';
  *o++ = ' ';
  o = std::to_chars(o, last, r.length).ptr;
  *o++ = '}';
  *o++ = '}';
  id.resize(static_cast<size_t>(o - first));
  e.keys = addKeys(d, std::move(id), std::move(utf8));
}

void applyAttr(const Edit& e, Attr& a) {
  if (e.color != kBaseColor) a.color = e.color;
  if (e.underline) a.underline = true;
  if (e.box != kBaseBox) a.box = e.box;
  if (e.keys >= 0) a.keys = e.keys;
}

// Applies a pass's edits (in order, not overlapping, in the text as it is) in one walk over the text
// and its pieces, as AttributedString::applyEdits does.
void applyEdits(Doc& d, const std::vector<Edit>& edits, std::u16string_view pool) {
  if (edits.empty()) return;
  thread_local std::u16string textBuffer;
  thread_local std::vector<Piece> pieceBuffer;
  std::u16string& text = textBuffer;
  std::vector<Piece>& pieces = pieceBuffer;
  text.clear();
  pieces.clear();
  const std::u16string& old = d.text;
  const std::vector<Piece>& oldPieces = d.pieces;
  // A pass that only marks leaves the text as it is: only the pieces are rebuilt.
  const bool rewrites = std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.replace; });
  if (rewrites) text.reserve(old.size());
  pieces.reserve(oldPieces.size() + 2 * edits.size() + 1);
  if (!d.rewritten.empty()) d.known.reset();  // an earlier pass's rewrites not yet read: read it all
  auto append = [&pieces](size_t length, const Attr& a) {
    if (length == 0) return;
    if (!pieces.empty() && pieces.back().attr == a) {
      pieces.back().length += static_cast<uint32_t>(length);
    } else {
      pieces.push_back({static_cast<uint32_t>(length), a});
    }
  };
  auto attrAt = [&oldPieces](size_t index) -> const Attr& {
    size_t start = 0;
    for (const Piece& p : oldPieces) {
      if (index < start + p.length) return p.attr;
      start += p.length;
    }
    return oldPieces.back().attr;
  };
  size_t pi = 0, pieceStart = 0, pos = 0;
  auto advanceTo = [&](size_t target) {
    while (pi < oldPieces.size() && pieceStart + oldPieces[pi].length <= target) {
      pieceStart += oldPieces[pi].length;
      ++pi;
    }
  };
  auto copyTo = [&](size_t to, const Edit* edit) {
    if (to <= pos) return;
    if (rewrites) text.append(old, pos, to - pos);
    while (pos < to) {
      advanceTo(pos);
      if (pi >= oldPieces.size()) break;
      const size_t end = std::min(to, pieceStart + oldPieces[pi].length);
      if (edit) {
        Attr a = oldPieces[pi].attr;
        applyAttr(*edit, a);
        append(end - pos, a);
      } else {
        append(end - pos, oldPieces[pi].attr);
      }
      pos = end;
    }
    pos = to;
  };
  for (const Edit& e : edits) {
    const size_t loc = std::min(e.range.location, old.size());
    const Range r{loc, std::min(e.range.length, old.size() - loc)};
    if (r.location < pos) continue;
    copyTo(r.location, nullptr);
    if (!e.replace) {
      copyTo(r.end(), &e);
      continue;
    }
    const size_t from =
        std::min(r.length > 0 || r.location == 0 ? r.location : r.location - 1, old.size() - 1);
    Attr inherited;
    if (from >= pieceStart) {
      advanceTo(from);
      inherited = oldPieces[pi].attr;
    } else {
      inherited = attrAt(from);
    }
    d.emptiedAttr = inherited;
    d.rewritten.emplace_back(text.size(), text.size() + e.replacementLength);
    text.append(pool.substr(e.replacementStart, e.replacementLength));
    applyAttr(e, inherited);
    append(e.replacementLength, inherited);
    pos = r.end();
  }
  copyTo(old.size(), nullptr);
  if (rewrites) d.text.swap(text);
  d.pieces.swap(pieces);
  if (d.text.empty()) d.emptied = true;
}

// The rewriting passes: each match is found in the text as it was before the pass; `rewrite` gets it
// at its current place (its found place less what earlier rewrites of the pass removed), fills in the
// edit and adds its replacement to the pool, or returns false to leave it. The edits go into the text
// at once.
template <class Rewrite>
void rewriteMatches(Doc& d, Pass p, ShiftLog* log, Rewrite rewrite) {
  const std::vector<Range>& found = findAll(p, d.text, d.needsNow());
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  thread_local std::u16string pool;
  edits.clear();
  pool.clear();
  ptrdiff_t removed = 0;
  const std::u16string_view text(d.text);
  for (const Range& f : found) {
    const Range current{static_cast<size_t>(static_cast<ptrdiff_t>(f.location) - removed), f.length};
    Edit e;
    e.range = f;
    e.replacementStart = pool.size();
    if (!rewrite(current, text.substr(f.location, f.length), e, pool)) {
      pool.resize(e.replacementStart);
      continue;
    }
    e.replacementLength = pool.size() - e.replacementStart;
    const size_t newLength = e.replace ? e.replacementLength : f.length;
    removed += static_cast<ptrdiff_t>(f.length) - static_cast<ptrdiff_t>(newLength);
    if (log && e.replace) log->push_back({f.location, f.length, newLength});
    edits.push_back(e);
  }
  applyEdits(d, edits, pool);
}

// The marking passes: the text stays; each match gets the edit `mark` fills in, or none.
template <class Mark>
void markMatches(Doc& d, Pass p, Mark mark) {
  const std::vector<Range>& found = findAll(p, d.text, d.needsNow());
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  edits.clear();
  const std::u16string_view text(d.text);
  for (const Range& f : found) {
    Edit e;
    e.range = f;
    if (mark(f, text.substr(f.location, f.length), e)) edits.push_back(e);
  }
  applyEdits(d, edits, {});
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

void tagPass(Doc& d, std::vector<Range>& regularResults, ShiftLog* log) {
  rewriteMatches(d, kTag, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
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
    pool.append(marker).append(dropEnds(parts[1], 0, 6));
    Range span{at.location, pool.size() - e.replacementStart};
    setSpan(d, e, span, kUrlColor, false, 'T', head[3]);
    regularResults.push_back(span);
    return true;
  });
}

void urlPass(Doc& d, std::vector<Range>& regularResults, const CTTextStyleModel& style, ShiftLog* log) {
  rewriteMatches(d, kURL, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
    if (startsWith(text, u"<a")) {
      std::u16string_view parts[2];
      if (split(text, u"'>", parts, 2) != 2) return false;
      std::u16string_view head[2];
      if (split(parts[0], u"'", head, 2) < 2) return false;
      e.replace = true;
      pool.append(u"[linka]").append(dropEnds(parts[1], 0, 4));
      Range span{at.location, pool.size() - e.replacementStart};
      setSpan(d, e, span, kUrlColor, false, 'H', head[1]);
      regularResults.push_back(span);
      return true;
    }
    // A bare address keeps its text.
    setSpan(d, e, at, kUrlColor, style.urlUnderLine, 'U', text);
    regularResults.push_back(at);
    return true;
  });
}

void emailPass(Doc& d, std::vector<Range>& regularResults, const CTTextStyleModel& style) {
  markMatches(d, kEmail, [&](Range r, std::u16string_view text, Edit& e) {
    setSpan(d, e, r, kEmailColor, style.emailUnderLine, 'E', text);
    regularResults.push_back(r);
    return true;
  });
}

void phonePass(Doc& d, const std::vector<Range>& regularResults, const CTTextStyleModel& style) {
  // Sorted by location with the furthest end so far, the recorded ranges are tested in one sweep.
  thread_local std::vector<std::pair<size_t, size_t>> used;  // location, furthest end up to here
  used.clear();
  for (const Range& r : regularResults) {
    if (r.length > 0) used.emplace_back(r.location, r.end());
  }
  std::sort(used.begin(), used.end());
  for (size_t i = 1; i < used.size(); ++i) used[i].second = std::max(used[i].second, used[i - 1].second);
  size_t before = 0;  // ranges that start before the current match ends
  markMatches(d, kPhone, [&](Range r, std::u16string_view text, Edit& e) {
    while (before < used.size() && used[before].first < r.end()) ++before;
    if (before > 0 && used[before - 1].second > r.location) return false;
    setSpan(d, e, r, kPhoneColor, style.phoneUnderLine, 'P', text);
    return true;
  });
}

void otherPass(Doc& d, const CTTextRun::EmojiTable& emojis, ShiftLog* log) {
  std::string code;  // reused for the table look-ups
  std::optional<std::u16string_view> lastCode;
  const std::string* lastValue = nullptr;
  rewriteMatches(d, kOther, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
    std::u16string_view inner;
    Paint color = kBaseColor;
    char letter = 0;
    if (startsWith(text, u"<at>")) {
      inner = dropEnds(text, 4, 5);
      pool.append(u"@").append(inner);
      color = kAtColor;
      letter = '@';
    } else if (startsWith(text, u"<subject>")) {
      inner = dropEnds(text, 9, 10);
      pool.append(u"#").append(inner).append(u"#");
      color = kSubjectColor;
      letter = '#';
    } else if (startsWith(text, u"<key>")) {
      inner = dropEnds(text, 5, 6);
      pool.append(inner);
      color = kKeyColor;
      letter = '$';
    } else if (!text.empty() && (text[0] == u'#' || text[0] == u'$' || text[0] == u'@')) {
      inner = dropEnds(text, 2, 1);
      std::u16string_view shown = inner.substr(0, inner.find(u':'));
      letter = static_cast<char>(text[0]);
      if (letter == '#') {
        pool.append(u"#").append(shown).append(u"#");
        color = kSubjectColor;
      } else if (letter == '$') {
        pool.append(shown);
        color = kKeyColor;
      } else {
        pool.append(u"@").append(shown);
        color = kAtColor;
      }
    } else if (!text.empty() && text[0] == u'[') {
      // Codes repeat within a text: the last one looked up answers again without the table.
      if (!lastCode || text != *lastCode) {
        code.clear();
        base::appendUtf8(code, text);
        auto found = emojis.find(code);
        lastValue = found == emojis.end() ? nullptr : &found->second;
        lastCode = text;
      }
      if (!lastValue || lastValue->empty()) return false;
      bool icon = text.size() > 1 && text[1] == u'l';
      e.replace = true;
      pool.push_back(u' ');
      e.box = icon ? kIconBox : kEmojiBox;
      std::string id = "F:";
      id += *lastValue;
      id += '(';
      appendNumber(id, at.location);
      id += ',';
      appendNumber(id, at.length);
      id += ')';
      e.keys = addKeys(d, std::move(id), *lastValue);
      return true;
    } else {
      return false;  // markup in capitals: found by the scanner, not by the prefix tests
    }
    e.replace = true;
    setSpan(d, e, {at.location, pool.size() - e.replacementStart}, color, false, letter, inner);
    return true;
  });
}

// The attributed string's text and runs as a Doc: `bases` keeps each run's attributes.
bool load(const AttributedString& s, Doc& d, std::vector<const text::Attributes*>& bases) {
  if (s.length() == 0) return false;  // no markup in an empty text
  d.text = s.string();
  for (const auto& run : s.runs()) {
    d.pieces.push_back({static_cast<uint32_t>(run.range.length), Attr{static_cast<uint32_t>(bases.size())}});
    bases.push_back(run.attributes);
  }
  return true;
}

// What the indexes of an Attr stand for in a style.
struct Palette {
  gfx::Color colors[7];
  std::optional<text::Placeholder> boxes[3];

  explicit Palette(const CTTextStyleModel& style, gfx::Color textColor) {
    colors[kBaseColor] = textColor;
    colors[kUrlColor] = style.urlColor;
    colors[kEmailColor] = style.emailColor;
    colors[kPhoneColor] = style.phoneColor;
    colors[kAtColor] = style.atColor;
    colors[kSubjectColor] = style.subjectColor;
    colors[kKeyColor] = style.keyColor;
    const double ascent = CTTextRun::runDelegateAscent(style), descent = CTTextRun::runDelegateDescent(style);
    boxes[kEmojiBox] = text::Placeholder{CTTextRun::emojiRunWidth(style), ascent, descent};
    boxes[kIconBox] = text::Placeholder{CTTextRun::tagRunWidth(style), ascent, descent};
  }
};

text::Attributes resolve(const Doc& d, const Attr& a, const std::vector<const text::Attributes*>& bases,
                         const Palette& palette) {
  text::Attributes out = *bases[a.base];
  if (a.color != kBaseColor) out.foregroundColor = palette.colors[a.color];
  if (a.underline) out.underline = true;
  if (a.box != kBaseBox) out.placeholder = palette.boxes[a.box];
  if (a.keys >= 0) {
    if (out.custom.empty()) {
      out.custom = d.keysOf(a.keys);  // as setAll does then, without a copy of the pointer
    } else {
      out.custom.setAll(d.keysOf(a.keys));
    }
  }
  return out;
}

void store(Doc& d, const std::vector<const text::Attributes*>& bases, const CTTextStyleModel& style,
           AttributedString& s) {
  const Palette palette(style, {});
  std::vector<AttributedString::Piece> pieces;
  pieces.reserve(d.pieces.size());
  for (const Piece& p : d.pieces) pieces.push_back({p.length, resolve(d, p.attr, bases, palette)});
  if (d.text.empty() && d.emptied) {
    const text::Attributes emptied = resolve(d, d.emptiedAttr, bases, palette);
    s.assign(std::move(d.text), std::move(pieces), &emptied);
  } else {
    s.assign(std::move(d.text), std::move(pieces));
  }
}

// Runs `passes` on the attributed string's text and sets the result back once.
template <class Passes>
void onDoc(AttributedString& s, const CTTextStyleModel& style, Passes passes) {
  Doc d;
  thread_local std::vector<const text::Attributes*> bases;
  bases.clear();
  if (!load(s, d, bases)) return;
  passes(d);
  store(d, bases, style, s);
}

}  // namespace

CTTextRun::CTTextRun() : emojis(CTTextEmojiUtil::shareInstance().emojis()) {}

double CTTextRun::runDelegateAscent(const CTTextStyleModel& s) {
  return s.font.pointSize * 0.8;
}
double CTTextRun::runDelegateDescent(const CTTextStyleModel& s) {
  return -s.font.pointSize * 0.2;
}

namespace {

// The five passes in order. `tags` and `links` get where the tag and link spans end in
// `regularResults`; the shift logs (when given) what the link and other passes rewrote.
void allPasses(Doc& d, std::vector<Range>& regularResults, const CTTextStyleModel& style,
               const CTTextRun::EmojiTable& emojis, ptrdiff_t& tags, ptrdiff_t& links, ShiftLog* urlShifts,
               ShiftLog* otherShifts) {
  tagPass(d, regularResults, nullptr);
  tags = static_cast<ptrdiff_t>(regularResults.size());
  urlPass(d, regularResults, style, urlShifts);
  links = static_cast<ptrdiff_t>(regularResults.size());
  emailPass(d, regularResults, style);
  // The phone pass avoids the ranges as they were recorded.
  phonePass(d, regularResults, style);
  otherPass(d, emojis, otherShifts);
}

const CTTextRun::EmojiTable& noEmojis() {
  static const CTTextRun::EmojiTable kNone;
  return kNone;
}

}  // namespace

void CTTextRun::parseRuns(std::string_view utf8, const CTTextStyleModel& style, const EmojiTable* emojis,
                          const std::function<void(const ParsedRun&)>& each) {
  if (utf8.empty()) return;
  Doc d;
  d.text = base::toUtf16(utf8);
  d.pieces.push_back({static_cast<uint32_t>(d.text.size()), Attr{}});
  thread_local std::vector<Range> regular;
  regular.clear();
  ptrdiff_t tags = 0, links = 0;
  allPasses(d, regular, style, emojis ? *emojis : noEmojis(), tags, links, nullptr, nullptr);
  const Palette palette(style, style.textColor);
  const std::u16string_view text(d.text);
  size_t at = 0;
  text::CustomKeys keys;
  for (const Piece& p : d.pieces) {
    ParsedRun run{text.substr(at, p.length), palette.colors[p.attr.color], p.attr.underline,
                  palette.boxes[p.attr.box], nullptr};
    if (p.attr.keys >= 0) {
      keys = d.keysOf(p.attr.keys);
      run.keys = &keys;
    }
    each(run);
    at += p.length;
  }
}

void CTTextRun::runsWithAttString(AttributedString& attString) {
  regularResult.clear();
  static const CTTextStyleModel kDefaultStyle;
  const CTTextStyleModel& style = styleModel ? *styleModel : kDefaultStyle;
  thread_local ShiftLog urlShifts, otherShifts;
  urlShifts.clear();
  otherShifts.clear();
  ptrdiff_t tags = 0, links = 0;
  onDoc(attString, style, [&](Doc& d) {
    allPasses(d, regularResult, style, emojis ? *emojis : noEmojis(), tags, links, &urlShifts, &otherShifts);
  });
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
  onDoc(attString, styleModel, [&](Doc& d) { tagPass(d, regularResults, nullptr); });
}

void CTTextRun::runsURLWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                     const CTTextStyleModel& styleModel) {
  onDoc(attString, styleModel, [&](Doc& d) { urlPass(d, regularResults, styleModel, nullptr); });
}

void CTTextRun::runsEmailWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  onDoc(attString, styleModel, [&](Doc& d) { emailPass(d, regularResults, styleModel); });
}

void CTTextRun::runsPhoneWithAttString(AttributedString& attString, std::vector<Range>& regularResults,
                                       const CTTextStyleModel& styleModel) {
  onDoc(attString, styleModel, [&](Doc& d) { phonePass(d, regularResults, styleModel); });
}

void CTTextRun::runsOtherWithAttString(AttributedString& attString, std::vector<Range>& /*regularResults*/,
                                       const CTTextStyleModel& styleModel, const EmojiTable& emojis) {
  onDoc(attString, styleModel, [&](Doc& d) { otherPass(d, emojis, nullptr); });
}

}  // namespace velmor
