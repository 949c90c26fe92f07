#include "src/richtext/CTTextRun.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/Utf16.h"
#include "platform/text/Fonts.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "src/richtext/MarkupScanner.h"

namespace velmor {

namespace {

using text::AttributedString;
using text::Range;
using namespace std::string_view_literals;

enum Pass { kTag, kURL, kEmail, kPhone, kOther };

// Every match of a pass over the whole text, left to right. Each finder goes straight to the places
// where its markup can open, sixteen units at a time, and gives up on a text without them quickly.
const std::vector<Range>& findAll(Pass p, std::u16string_view s) {
  thread_local std::vector<Range> out;
  out.clear();
  if (s.empty()) return out;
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

// Writes the UTF-8 of a stretch of the text, as base::toUtf8 gives it (an unpaired surrogate becomes
// U+FFFD), at `o`, which has room for three bytes a unit; returns where it ends.
char* putUtf8(char* o, std::u16string_view s) {
  const char16_t* p = s.data();
  const char16_t* const end = p + s.size();
  while (p != end) {
    char32_t c = *p++;
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
#if defined(__SSE2__)
      // Values are mostly addresses: ASCII goes eight units at a time while it lasts.
      while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(units, units));
        p += 8;
        o += 8;
      }
#endif
      continue;
    }
    if (c < 0x800) {
      o[0] = static_cast<char>(0xC0 | (c >> 6));
      o[1] = static_cast<char>(0x80 | (c & 0x3F));
      o += 2;
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        o[0] = static_cast<char>(0xF0 | (c >> 18));
        o[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<char>(0x80 | (c & 0x3F));
        o += 4;
        continue;
      }
      c = 0xFFFD;
    }
    o[0] = static_cast<char>(0xE0 | (c >> 12));
    o[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    o[2] = static_cast<char>(0x80 | (c & 0x3F));
    o += 3;
  }
  return o;
}

// Writes a number in decimal at `o` (room for 20 digits); returns where it ends. Places in a
// description mostly have one to three digits.
[[gnu::always_inline]] inline char* putNumber(char* o, size_t v) {
  if (v < 10) {
    *o = static_cast<char>('0' + v);
    return o + 1;
  }
  if (v < 100) {
    o[0] = static_cast<char>('0' + v / 10);
    o[1] = static_cast<char>('0' + v % 10);
    return o + 2;
  }
  if (v < 1000) {
    o[0] = static_cast<char>('0' + v / 100);
    o[1] = static_cast<char>('0' + v / 10 % 10);
    o[2] = static_cast<char>('0' + v % 10);
    return o + 3;
  }
  return std::to_chars(o, o + 20, v).ptr;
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

// What the passes paint a span with: a colour of the style, or the input run's own.
enum Paint : uint8_t { kBaseColor, kUrlColor, kEmailColor, kPhoneColor, kAtColor, kSubjectColor, kKeyColor };
// The placeholder box: the input run's own, an emoji's or a tag or link icon's.
enum Box : uint8_t { kBaseBox, kEmojiBox, kIconBox };

// The attributes of a stretch of the text being parsed: the input run it comes from and what the
// passes have set over it, as small indexes, so comparing and copying are cheap. Every edit that sets
// a colour or a box also sets the span's own keys, so indexes compare as the values they stand for.
struct Attr {
  uint32_t base = 0;  // the input run whose attributes lie under these
  int32_t keys = -1;  // a span's keys (its place in Doc::spans); none below 0
  uint8_t color = kBaseColor;
  bool underline = false;  // set over the input run's
  uint8_t box = kBaseBox;
  uint8_t unused = 0;  // so that every byte is set, and two compare as two words
  bool operator==(const Attr& o) const {
    uint64_t a, b;
    uint32_t c, d;
    std::memcpy(&a, this, 8);
    std::memcpy(&b, &o, 8);
    std::memcpy(&c, reinterpret_cast<const char*>(this) + 8, 4);
    std::memcpy(&d, reinterpret_cast<const char*>(&o) + 8, 4);
    return ((a ^ b) | (c ^ d)) == 0;
  }
};
static_assert(sizeof(Attr) == 12 && std::is_trivially_copyable_v<Attr>);

struct Piece {
  uint32_t length;
  Attr attr;
};

// One change of a pass, as AttributedString::Edit, with its replacement in the pass's pool. Kept
// small (positions in 32 bits, as the pieces' lengths): the passes copy and merge them.
struct Edit {
  uint32_t location = 0, length = 0;
  uint32_t replacementStart = 0, replacementLength = 0;
  int32_t keys = -1;
  uint8_t color = kBaseColor;  // a Paint to set; kBaseColor leaves the colour
  bool underline = false;      // set it; false leaves it
  uint8_t box = kBaseBox;      // a Box to set; kBaseBox leaves it
  bool replace = false;
  size_t end() const { return size_t{location} + length; }
};

// The keys of a description's spans, one after another: room is taken and then written, never filled
// with zeros first (a span's identity is written where its room starts).
class KeyText {
 public:
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_.get(), size_}; }
  // Room for `n` more bytes at the end; end(p) then sets where the written part ends.
  char* room(size_t n) {
    if (capacity_ - size_ < n) {
      const size_t capacity = std::max(size_ + n, 2 * capacity_ + 256);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      if (size_) std::memcpy(grown.get(), data_.get(), size_);
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    return data_.get() + size_;
  }
  void end(const char* p) { size_ = static_cast<size_t>(p - data_.get()); }
  KeyText& append(std::string_view s) {
    char* o = room(s.size());
    if (!s.empty()) std::memcpy(o, s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  void clear() { size_ = 0; }
  void release() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// Where a span's keys stand in Doc::keyText: its identity, and its value, a stretch of the identity.
struct SpanKeys {
  uint32_t identityAt, identityLength, valueAt, valueLength;
};

// The text while the passes run: one UTF-16 text and its pieces, rebuilt when a pass rewrites the
// text (marks wait for the next rebuild), and made into the attributed string once at the end. The
// keys of every span are written one after another into one buffer, so a span costs no allocation of
// its own; the attributed string gets them as one shared block, two entries a span.
struct Doc {
  std::u16string& text;
  std::vector<Piece>& pieces;  // lengths sum to the text's; adjacent equal ones are merged
  KeyText& keyText;
  std::vector<SpanKeys>& spans;
  std::shared_ptr<const text::CustomKeys::Block> entries;  // made by makeEntries()
  bool emptied = false;                                    // a replacement removed the whole text
  Attr emptiedAttr;                                        // what was inherited then
  // Marks not yet applied (in order, not overlapping): the text is rebuilt only when a pass rewrites
  // it, or at the end, with every mark made since in the same walk.
  std::vector<Edit>& pending;
  // The replacements of the rewrites in `pending`, when the last pass's rewrites wait there too.
  std::u16string_view pendingPool;
  // Rewrites wait with the marks instead of being applied: for the last pass, whose runs can be read
  // straight from the text and the edits.
  bool deferRewrites = false;

  // The text, the pieces and the keys live in buffers kept on this thread: parsing runs for every row
  // of a list.
  Doc()
      : text(store().text),
        pieces(store().pieces),
        keyText(store().keyText),
        spans(store().spans),
        pending(store().pending) {
    clear();
  }
  ~Doc() { release(); }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  std::string_view identity(int32_t span) const {
    const SpanKeys& k = spans[static_cast<size_t>(span)];
    return {keyText.view().data() + k.identityAt, k.identityLength};
  }
  std::string_view value(int32_t span) const {
    const SpanKeys& k = spans[static_cast<size_t>(span)];
    return {keyText.view().data() + k.valueAt, k.valueLength};
  }
  // The keys of every span as one block, in order of span, each span's in order of key
  // ("keyAttribute" before "keyValue").
  void makeEntries() {
    if (spans.empty()) return;
    auto block = std::make_shared<text::CustomKeys::Block>();
    const std::string& attribute = CTTextRun::kKeyAttribute;
    const std::string& value = CTTextRun::kKeyValue;
    const auto names = static_cast<uint32_t>(attribute.size() + value.size());
    block->text.reserve(names + keyText.size());
    block->text.append(attribute).append(value).append(keyText.view());
    block->entries.reserve(2 * spans.size());
    for (const SpanKeys& k : spans) {
      block->entries.push_back(
          {0, static_cast<uint32_t>(attribute.size()), names + k.identityAt, k.identityLength});
      block->entries.push_back({static_cast<uint32_t>(attribute.size()), static_cast<uint32_t>(value.size()),
                                names + k.valueAt, k.valueLength});
    }
    entries = std::move(block);
  }
  text::CustomKeys keysOf(int32_t span) const { return {entries, 2 * static_cast<size_t>(span), 2}; }

 private:
  struct Buffers {
    std::u16string text;
    std::vector<Piece> pieces;
    KeyText keyText;
    std::vector<SpanKeys> spans;
    std::vector<Edit> pending;
  };
  static Buffers& store() {
    thread_local Buffers buffers;
    return buffers;
  }
  void clear() {
    text.clear();
    pieces.clear();
    keyText.clear();
    spans.clear();
    pending.clear();
  }
  // What a huge text needed is not kept for the rows after it.
  void release() {
    if (text.capacity() > 64 * 1024) std::u16string().swap(text);
    if (keyText.capacity() > 64 * 1024) keyText.release();
    if (spans.capacity() > 4096) std::vector<SpanKeys>().swap(spans);
  }
};

// A span whose keys were just written at the end of keyText, from `identityAt`.
inline int32_t addSpan(Doc& d, size_t identityAt, size_t valueAt, size_t valueLength) {
  d.spans.push_back({static_cast<uint32_t>(identityAt), static_cast<uint32_t>(d.keyText.size() - identityAt),
                     static_cast<uint32_t>(valueAt), static_cast<uint32_t>(valueLength)});
  return static_cast<int32_t>(d.spans.size() - 1);
}

// A span over `r` (where it stands once the pass is done) with its colour, underline and identity:
// the value's UTF-8 is written once, into the identity, whose stretch it is.
void setSpan(Doc& d, Edit& e, Range r, Paint color, bool underline, char letter, std::u16string_view value) {
  e.color = color;
  e.underline = underline;
  static constexpr std::string_view kOpen = "{NSRange: {";
  // The letter, the value, then the range: two numbers of at most 20 digits and their punctuation.
  KeyText& out = d.keyText;
  const size_t at = out.size();
  const size_t most = 1 + 3 * value.size() + kOpen.size() + 44;
  char* const first = out.room(most);
  first[0] = letter;
  char* o = putUtf8(first + 1, value);
  const size_t valueLength = static_cast<size_t>(o - first - 1);
  o = std::copy(kOpen.begin(), kOpen.end(), o);
  o = putNumber(o, r.location);
  *o++ = ',';
  *o++ = ' ';
  o = putNumber(o, r.length);
  *o++ = '}';
  *o++ = '}';
  out.end(o);
  e.keys = addSpan(d, at, at + 1, valueLength);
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
  const std::u16string& old = d.text;
  const size_t n = old.size();
  const Piece* const oldPieces = d.pieces.data();
  const size_t oldCount = d.pieces.size();
  // A pass that only marks leaves the text as it is: only the pieces are rebuilt. One that rewrites
  // writes the new text into room for every replacement on top of the old text.
  bool rewrites = false;
  size_t added = 0;
  for (const Edit& e : edits) {
    if (!e.replace) continue;
    rewrites = true;
    added += e.replacementLength;
  }
  std::u16string& text = textBuffer;
  char16_t* out = nullptr;
  if (rewrites) {
    text.resize(n + added);
    out = text.data();
  }
  char16_t* const outStart = out;
  std::vector<Piece>& pieces = pieceBuffer;
  pieces.clear();
  pieces.reserve(oldCount + 2 * edits.size() + 1);
  auto append = [&pieces](size_t length, const Attr& a) {
    if (length == 0) return;
    if (!pieces.empty() && pieces.back().attr == a) {
      pieces.back().length += static_cast<uint32_t>(length);
    } else {
      pieces.push_back({static_cast<uint32_t>(length), a});
    }
  };
  auto attrAt = [&](size_t index) -> const Attr& {
    size_t start = 0;
    for (size_t k = 0; k < oldCount; ++k) {
      if (index < start + oldPieces[k].length) return oldPieces[k].attr;
      start += oldPieces[k].length;
    }
    return oldPieces[oldCount - 1].attr;
  };
  // The old piece `pi` covers [pieceEnd - its length, pieceEnd).
  size_t pi = 0, pieceEnd = oldCount > 0 ? oldPieces[0].length : 0, pos = 0;
  auto advanceTo = [&](size_t target) {
    while (pi < oldCount && pieceEnd <= target) {
      if (++pi < oldCount) pieceEnd += oldPieces[pi].length;
    }
  };
  auto copyTo = [&](size_t to, const Edit* edit) {
    if (to <= pos) return;
    if (rewrites) out = std::copy(old.data() + pos, old.data() + to, out);
    while (pos < to) {
      advanceTo(pos);
      if (pi >= oldCount) break;
      const size_t end = std::min(to, pieceEnd);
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
    const size_t loc = std::min<size_t>(e.location, n);
    const Range r{loc, std::min<size_t>(e.length, n - loc)};
    if (r.location < pos) continue;
    copyTo(r.location, nullptr);
    if (!e.replace) {
      copyTo(r.end(), &e);
      continue;
    }
    const size_t from = std::min(r.length > 0 || r.location == 0 ? r.location : r.location - 1, n - 1);
    Attr inherited;
    if (pi < oldCount && from >= pieceEnd - oldPieces[pi].length) {
      advanceTo(from);
      inherited = oldPieces[pi < oldCount ? pi : oldCount - 1].attr;
    } else {
      inherited = attrAt(from);
    }
    d.emptiedAttr = inherited;
    out = std::copy_n(pool.data() + e.replacementStart, e.replacementLength, out);
    applyAttr(e, inherited);
    append(e.replacementLength, inherited);
    pos = r.end();
  }
  copyTo(n, nullptr);
  if (rewrites) {
    text.resize(static_cast<size_t>(out - outStart));
    d.text.swap(text);
  }
  d.pieces.swap(pieces);
  if (d.text.empty()) d.emptied = true;
}

// Whether an edit of `a` and one of `b` (each list in order) meet: share a unit or touch, so that
// which comes first could change what a replacement inherits.
bool meet(const std::vector<Edit>& a, const std::vector<Edit>& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].end() < b[j].location) {
      ++i;
    } else if (b[j].end() < a[i].location) {
      ++j;
    } else {
      return true;
    }
  }
  return false;
}

// Applies the marks still pending.
void flush(Doc& d) {
  if (d.pending.empty()) return;
  applyEdits(d, d.pending, d.pendingPool);
  d.pending.clear();
  d.pendingPool = {};
}

// Takes a pass's edits (in order, in the text as it is): marks wait with the others, so that passes
// which leave the text as it is share one rebuild; a pass that rewrites the text has it rebuilt now,
// for the next pass reads the new text (unless it is the last pass and rewrites are deferred). Edits
// that meet pending ones go after those are applied, as passes one after the other would leave them.
// `edits` is the pass's own buffer: marks are taken from it by swapping, not copied.
void commit(Doc& d, std::vector<Edit>& edits, std::u16string_view pool) {
  if (edits.empty()) return;
  if (!d.pending.empty() && meet(d.pending, edits)) flush(d);
  const bool rewrites = std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.replace; });
  std::vector<Edit>* all = &edits;
  thread_local std::vector<Edit> merged;
  if (!d.pending.empty()) {
    merged.clear();
    merged.reserve(d.pending.size() + edits.size());
    std::merge(d.pending.begin(), d.pending.end(), edits.begin(), edits.end(), std::back_inserter(merged),
               [](const Edit& a, const Edit& b) { return a.location < b.location; });
    all = &merged;
  }
  if (rewrites && !d.deferRewrites) {
    applyEdits(d, *all, pool);
    d.pending.clear();
  } else {
    d.pending.swap(*all);
    if (rewrites) d.pendingPool = pool;
  }
}

// The rewriting passes: each match is found in the text as it was before the pass; `rewrite` gets it
// at its current place (its found place less what earlier rewrites of the pass removed), fills in the
// edit and adds its replacement to the pool, or returns false to leave it. The edits go into the text
// at once.
template <class Rewrite>
void rewriteMatches(Doc& d, Pass p, ShiftLog* log, Rewrite rewrite) {
  const std::vector<Range>& found = findAll(p, d.text);
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  thread_local std::u16string pool;
  // One edit a match at most: room for them all, written in place.
  edits.resize(found.size());
  size_t count = 0;
  pool.clear();
  ptrdiff_t removed = 0;
  const char16_t* const text = d.text.data();
  for (const Range& f : found) {
    const Range current{static_cast<size_t>(static_cast<ptrdiff_t>(f.location) - removed), f.length};
    Edit& e = edits[count];
    e = Edit{};
    e.location = static_cast<uint32_t>(f.location);
    e.length = static_cast<uint32_t>(f.length);
    e.replacementStart = static_cast<uint32_t>(pool.size());
    if (!rewrite(current, std::u16string_view(text + f.location, f.length), e, pool)) {
      pool.resize(e.replacementStart);
      continue;
    }
    e.replacementLength = static_cast<uint32_t>(pool.size() - e.replacementStart);
    const size_t newLength = e.replace ? e.replacementLength : f.length;
    removed += static_cast<ptrdiff_t>(f.length) - static_cast<ptrdiff_t>(newLength);
    if (log && e.replace) log->push_back({f.location, f.length, newLength});
    ++count;
  }
  edits.resize(count);
  commit(d, edits, pool);
}

// The marking passes: the text stays; each match of `found` gets the edit `mark` fills in, or none.
template <class Mark>
void markMatches(Doc& d, const std::vector<Range>& found, Mark mark) {
  if (found.empty()) return;
  thread_local std::vector<Edit> edits;
  edits.resize(found.size());
  size_t count = 0;
  const char16_t* const text = d.text.data();
  for (const Range& f : found) {
    Edit& e = edits[count];
    e = Edit{};
    e.location = static_cast<uint32_t>(f.location);
    e.length = static_cast<uint32_t>(f.length);
    if (mark(f, std::u16string_view(text + f.location, f.length), e)) ++count;
  }
  edits.resize(count);
  commit(d, edits, {});
}

inline bool startsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// A markup match as split at "'>" and its head (what comes before) at each "'": when "'>" stands in
// it exactly once, the fields of the head and the label after "'>"; one pass over the text.
struct Quoted {
  static constexpr size_t kMaxFields = 4;
  std::u16string_view fields[kMaxFields];
  size_t fieldCount = 0;  // as splitting the head would count them
  std::u16string_view label;

  bool read(std::u16string_view s) {
    size_t marks = 0, mark = 0, from = 0;
    fieldCount = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != u'\'') continue;
      if (i + 1 < s.size() && s[i + 1] == u'>') {
        if (marks++ == 0) mark = i;
        ++i;  // the '>' starts nothing
        continue;
      }
      if (marks > 0) continue;  // a quote after the mark is in the label
      if (fieldCount < kMaxFields) fields[fieldCount] = s.substr(from, i - from);
      ++fieldCount;
      from = i + 1;
    }
    if (marks != 1) return false;
    if (fieldCount < kMaxFields) fields[fieldCount] = s.substr(from, mark - from);
    ++fieldCount;
    label = s.substr(mark + 2);
    return true;
  }
};

inline std::u16string_view dropEnds(std::u16string_view s, size_t front, size_t back) {
  if (s.size() < front + back) return {};
  return {s.data() + front, s.size() - front - back};
}

void tagPass(Doc& d, std::vector<Range>& regularResults, ShiftLog* log) {
  rewriteMatches(d, kTag, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
    Quoted q;
    if (!q.read(text) || q.fieldCount < 4) return false;
    std::u16string_view type = q.fields[1];
    std::u16string_view marker;
    if (type == u"image"sv) {
      marker = u"[linkp]"sv;
    } else if (type == u"video"sv) {
      marker = u"[linkv]"sv;
    } else if (type == u"link"sv) {
      marker = u"[linka]"sv;
    } else {
      return false;
    }
    e.replace = true;
    pool.append(marker).append(dropEnds(q.label, 0, 6));
    Range span{at.location, pool.size() - e.replacementStart};
    setSpan(d, e, span, kUrlColor, false, 'T', q.fields[3]);
    regularResults.push_back(span);
    return true;
  });
}

void urlPass(Doc& d, std::vector<Range>& regularResults, const CTTextStyleModel& style, ShiftLog* log) {
  rewriteMatches(d, kURL, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
    if (startsWith(text, u"<a"sv)) {
      Quoted q;
      if (!q.read(text) || q.fieldCount < 2) return false;
      e.replace = true;
      pool.append(u"[linka]"sv).append(dropEnds(q.label, 0, 4));
      Range span{at.location, pool.size() - e.replacementStart};
      setSpan(d, e, span, kUrlColor, false, 'H', q.fields[1]);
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
  markMatches(d, findAll(kEmail, d.text), [&](Range r, std::u16string_view text, Edit& e) {
    setSpan(d, e, r, kEmailColor, style.emailUnderLine, 'E', text);
    regularResults.push_back(r);
    return true;
  });
}

void phonePass(Doc& d, const std::vector<Range>& regularResults, const CTTextStyleModel& style) {
  const std::vector<Range>& found = findAll(kPhone, d.text);
  if (found.empty()) return;
  // Sorted by location with the furthest end so far, the recorded ranges are tested in one sweep.
  thread_local std::vector<std::pair<size_t, size_t>> used;  // location, furthest end up to here
  used.clear();
  for (const Range& r : regularResults) {
    if (r.length > 0) used.emplace_back(r.location, r.end());
  }
  std::sort(used.begin(), used.end());
  for (size_t i = 1; i < used.size(); ++i) used[i].second = std::max(used[i].second, used[i - 1].second);
  size_t before = 0;  // ranges that start before the current match ends
  markMatches(d, found, [&](Range r, std::u16string_view text, Edit& e) {
    while (before < used.size() && used[before].first < r.end()) ++before;
    if (before > 0 && used[before - 1].second > r.location) return false;
    setSpan(d, e, r, kPhoneColor, style.phoneUnderLine, 'P', text);
    return true;
  });
}

// The codes of an emoji table by their UTF-16 text, so that a code is looked up as it stands in the
// text, without a UTF-8 copy and a walk of the table's tree. It holds the table it was made from, so
// its pointers into the table's values never outlive them.
class EmojiIndex {
 public:
  explicit EmojiIndex(std::shared_ptr<const CTTextRun::EmojiTable> table) : table_(std::move(table)) {
    size_t capacity = 16;
    while (capacity < 2 * table_->size()) capacity *= 2;
    slots_.assign(capacity, Slot{});
    for (const auto& [code, value] : *table_) {
      const std::u16string key = base::toUtf16(code);
      if (key.size() > UINT32_MAX) continue;
      // Keys that differ in UTF-8 can be one in UTF-16 only through U+FFFD, which no code the scanner
      // finds holds; the first one stays, as a look-up by its UTF-8 would find.
      Slot* slot = probe(key);
      if (slot->value) continue;
      *slot = {static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), &value};
      keys_ += key;
    }
  }
  const CTTextRun::EmojiTable* table() const { return table_.get(); }
  // The value of a code, or nullptr.
  const std::string* find(std::u16string_view code) { return probe(code)->value; }

  // The index of `table` for this thread: the last one made, or a new one when the table differs.
  static EmojiIndex& of(const std::shared_ptr<const CTTextRun::EmojiTable>& table) {
    std::unique_ptr<EmojiIndex>& last = lastMade();
    if (!last || last->table_ != table) last = std::make_unique<EmojiIndex>(table);
    return *last;
  }
  // The last index made on this thread when it is of `table`, or nullptr. It holds the table, so
  // the table is alive and the index answers as of() would, without touching a reference count.
  static EmojiIndex* lastOf(const CTTextRun::EmojiTable* table) {
    EmojiIndex* last = lastMade().get();
    return last && last->table_.get() == table ? last : nullptr;
  }

 private:
  struct Slot {
    uint32_t at = 0, length = 0;
    const std::string* value = nullptr;  // null: empty
  };
  Slot* probe(std::u16string_view key) {
    uint32_t h = 2166136261u;
    for (char16_t c : key) h = (h ^ c) * 16777619u;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.value || std::u16string_view(keys_).substr(slot.at, slot.length) == key) return &slot;
    }
  }

  static std::unique_ptr<EmojiIndex>& lastMade() {
    thread_local std::unique_ptr<EmojiIndex> last;
    return last;
  }

  std::shared_ptr<const CTTextRun::EmojiTable> table_;
  std::vector<Slot> slots_;  // open addressing; at most half full
  std::u16string keys_;
};

// What the other pass looks codes up in: the table, through its index when there is one.
struct Emojis {
  const CTTextRun::EmojiTable& table;
  EmojiIndex* index = nullptr;

  const std::string* find(std::u16string_view code, std::string& utf8) const {
    if (index) return index->find(code);
    utf8.clear();
    base::appendUtf8(utf8, code);
    auto found = table.find(utf8);
    return found == table.end() ? nullptr : &found->second;
  }
};

void otherPass(Doc& d, const Emojis& emojis, ShiftLog* log) {
  std::string code;  // reused for the table look-ups
  std::optional<std::u16string_view> lastCode;
  const std::string* lastValue = nullptr;
  rewriteMatches(d, kOther, log, [&](Range at, std::u16string_view text, Edit& e, std::u16string& pool) {
    std::u16string_view inner;
    Paint color = kBaseColor;
    char letter = 0;
    const char16_t first = text.empty() ? u'\0' : text[0];
    const char16_t second = text.size() > 1 ? text[1] : u'\0';
    if (first == u'<' && second == u'a' && startsWith(text, u"<at>"sv)) {
      inner = dropEnds(text, 4, 5);
      pool.push_back(u'@');
      pool.append(inner);
      color = kAtColor;
      letter = '@';
    } else if (first == u'<' && second == u's' && startsWith(text, u"<subject>"sv)) {
      inner = dropEnds(text, 9, 10);
      pool.push_back(u'#');
      pool.append(inner);
      pool.push_back(u'#');
      color = kSubjectColor;
      letter = '#';
    } else if (first == u'<' && second == u'k' && startsWith(text, u"<key>"sv)) {
      inner = dropEnds(text, 5, 6);
      pool.append(inner);
      color = kKeyColor;
      letter = '$';
    } else if (!text.empty() && (text[0] == u'#' || text[0] == u'$' || text[0] == u'@')) {
      inner = dropEnds(text, 2, 1);
      std::u16string_view shown = inner.substr(0, inner.find(u':'));
      letter = static_cast<char>(text[0]);
      if (letter == '#') {
        pool.push_back(u'#');
        pool.append(shown);
        pool.push_back(u'#');
        color = kSubjectColor;
      } else if (letter == '$') {
        pool.append(shown);
        color = kKeyColor;
      } else {
        pool.push_back(u'@');
        pool.append(shown);
        color = kAtColor;
      }
    } else if (!text.empty() && text[0] == u'[') {
      // Codes repeat within a text: the last one looked up answers again without the table.
      if (!lastCode || text != *lastCode) {
        lastValue = emojis.find(text, code);
        lastCode = text;
      }
      if (!lastValue || lastValue->empty()) return false;
      bool icon = text.size() > 1 && text[1] == u'l';
      e.replace = true;
      pool.push_back(u' ');
      e.box = icon ? kIconBox : kEmojiBox;
      // "F:", the value, then "(location,length)": two numbers of at most 20 digits, written at once.
      const std::string& value = *lastValue;
      const size_t identityAt = d.keyText.size();
      char* o = d.keyText.room(2 + value.size() + 44);
      *o++ = 'F';
      *o++ = ':';
      o = std::copy(value.begin(), value.end(), o);
      *o++ = '(';
      o = putNumber(o, at.location);
      *o++ = ',';
      o = putNumber(o, at.length);
      *o++ = ')';
      d.keyText.end(o);
      e.keys = addSpan(d, identityAt, identityAt + 2, value.size());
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
  d.text.assign(s.string());
  s.forEachRun([&](const AttributedString::Run& run) {
    d.pieces.push_back({static_cast<uint32_t>(run.range.length), Attr{static_cast<uint32_t>(bases.size())}});
    bases.push_back(run.attributes);
  });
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

// Sets what `a` adds to its input run's attributes, which `out` holds.
void resolveOnto(const Doc& d, const Attr& a, const Palette& palette, text::Attributes& out) {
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
}

void store(Doc& d, const std::vector<const text::Attributes*>& bases, const CTTextStyleModel& style,
           AttributedString& s) {
  const Palette palette(style, {});
  d.makeEntries();
  std::vector<AttributedString::Piece> pieces;
  pieces.reserve(d.pieces.size());
  for (const Piece& p : d.pieces) {
    pieces.push_back({p.length, *bases[p.attr.base]});
    resolveOnto(d, p.attr, palette, pieces.back().attributes);
  }
  text::Attributes emptied;
  const text::Attributes* emptiedOrNull = nullptr;
  if (d.text.empty() && d.emptied) {
    emptied = *bases[d.emptiedAttr.base];
    resolveOnto(d, d.emptiedAttr, palette, emptied);
    emptiedOrNull = &emptied;
  }
  // Over one input run, pieces that differ resolve to attributes that differ: every edit that sets a
  // colour, an underline or a box also sets its span's keys, and no two spans side by side have the
  // same identity. Over several, two input runs' attributes may meet equal once the text between
  // them is replaced.
  if (bases.size() == 1) {
    s.assignDistinct(d.text, std::move(pieces), emptiedOrNull);
  } else {
    s.assign(std::u16string(d.text), std::move(pieces), emptiedOrNull);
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
  flush(d);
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
               const Emojis& emojis, ptrdiff_t& tags, ptrdiff_t& links, ShiftLog* urlShifts,
               ShiftLog* otherShifts, bool deferLast = false) {
  tagPass(d, regularResults, nullptr);
  tags = static_cast<ptrdiff_t>(regularResults.size());
  urlPass(d, regularResults, style, urlShifts);
  links = static_cast<ptrdiff_t>(regularResults.size());
  emailPass(d, regularResults, style);
  // The phone pass avoids the ranges as they were recorded.
  phonePass(d, regularResults, style);
  d.deferRewrites = deferLast;
  otherPass(d, emojis, otherShifts);
}

const CTTextRun::EmojiTable& noEmojis() {
  static const CTTextRun::EmojiTable kNone;
  return kNone;
}

// The table to look codes up in, indexed when it can be held: the instance's own, or the shared one.
Emojis emojisFor(const std::shared_ptr<const CTTextRun::EmojiTable>& held,
                 const CTTextRun::EmojiTable* table) {
  if (!table) return {noEmojis()};
  if (EmojiIndex* index = EmojiIndex::lastOf(table)) return {*table, index};
  if (held && held.get() == table) return {*table, &EmojiIndex::of(held)};
  const auto& shared = CTTextEmojiUtil::shareInstance().emojis();
  if (shared && shared.get() == table) return {*table, &EmojiIndex::of(shared)};
  return {*table};
}

// A run of the parse as the view reads it: `text` with what `a` stands for.
CTTextRun::ParsedRun parsedRun(const Doc& d, const Palette& palette, std::u16string_view text, const Attr& a) {
  CTTextRun::ParsedRun run{text, palette.colors[a.color], a.underline, palette.boxes[a.box], false, {}, {}};
  if (a.keys >= 0) {
    run.span = true;
    run.identity = d.identity(a.keys);
    run.value = d.value(a.keys);
  }
  return run;
}

// The runs of the text with every edit of the passes still pending (marks, and the last pass's
// rewrites), read straight from the text, its pieces and the replacements instead of applying the
// edits first: as applyEdits would leave the pieces. An edit's piece differs from its neighbours (it
// has keys of its own) and so do two pieces side by side, so the runs are the pieces' stretches
// between the edits and the edits themselves. A text where that does not hold (an edit over two
// pieces, an empty replacement, which would join the stretches on either side of it, or edits that
// overlap, which the passes never leave) takes the general way: returns false, having sent nothing.
bool emitPending(const Doc& d, const Palette& palette, const std::function<void(const CTTextRun::ParsedRun&)>& each) {
  if (d.pending.empty() || d.pieces.empty()) return false;
  const std::u16string_view text(d.text);
  const size_t n = text.size();
  const std::vector<Piece>& pieces = d.pieces;
  size_t covered = 0;
  for (const Piece& p : pieces) covered += p.length;
  if (covered != n) return false;
  // The piece `pi` covers [pieceEnd - its length, pieceEnd); `reach` moves it to the one holding `at`.
  size_t pi = 0, pieceEnd = pieces.empty() ? 0 : pieces[0].length;
  auto reach = [&](size_t at) {
    while (pieceEnd <= at && pi + 1 < pieces.size()) pieceEnd += pieces[++pi].length;
  };
  size_t pos = 0;
  for (const Edit& e : d.pending) {
    if (e.location < pos || e.end() > n || e.keys < 0) return false;
    if (e.replace ? e.replacementLength == 0 : e.length == 0) return false;
    reach(e.location);
    if (e.end() > pieceEnd) return false;
    pos = e.end();
  }
  pi = 0;
  pieceEnd = pieces[0].length;
  pos = 0;
  auto stretchTo = [&](size_t to) {
    while (pos < to) {
      reach(pos);
      const size_t end = std::min(to, pieceEnd);
      each(parsedRun(d, palette, text.substr(pos, end - pos), pieces[pi].attr));
      pos = end;
    }
  };
  for (const Edit& e : d.pending) {
    stretchTo(e.location);
    reach(e.location);
    Attr a = pieces[pi].attr;
    applyAttr(e, a);
    each(parsedRun(d, palette,
                   e.replace ? d.pendingPool.substr(e.replacementStart, e.replacementLength)
                             : text.substr(e.location, e.length),
                   a));
    pos = e.end();
  }
  stretchTo(n);
  return true;
}

}  // namespace

void CTTextRun::parseRuns(std::string_view utf8, const CTTextStyleModel& style, const EmojiTable* emojis,
                          const std::function<void(const ParsedRun&)>& each) {
  parseRunsOf(utf8, style, emojis, each, true);
}

void CTTextRun::parseRunsOf(std::string_view utf8, const CTTextStyleModel& style, const EmojiTable* emojis,
                            const std::function<void(const ParsedRun&)>& each, bool shortcuts) {
  if (utf8.empty()) return;
  Doc d;
  base::assignUtf16(d.text, utf8);
  d.pieces.push_back({static_cast<uint32_t>(d.text.size()), Attr{}});
  thread_local std::vector<Range> regular;
  regular.clear();
  ptrdiff_t tags = 0, links = 0;
  allPasses(d, regular, style, emojisFor(nullptr, emojis), tags, links, nullptr, nullptr, shortcuts);
  const Palette palette(style, style.textColor);
  if (shortcuts && emitPending(d, palette, each)) return;
  flush(d);
  const std::u16string_view text(d.text);
  size_t at = 0;
  for (const Piece& p : d.pieces) {
    each(parsedRun(d, palette, text.substr(at, p.length), p.attr));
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
    allPasses(d, regularResult, style, emojisFor(emojis, emojis.get()), tags, links, &urlShifts,
              &otherShifts);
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
  onDoc(attString, styleModel, [&](Doc& d) { otherPass(d, emojisFor(nullptr, &emojis), nullptr); });
}

}  // namespace velmor
