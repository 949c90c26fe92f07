#include "src/richtext/MarkupScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

// The scanners look at sixteen units at a time where the machine can; VELMOR_SCALAR_SCAN builds the
// one-unit-at-a-time form instead, to check the two against each other.
#if defined(__SSE2__) && !defined(VELMOR_SCALAR_SCAN)
#define VELMOR_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace velmor::markup {

namespace {

using text::Range;

constexpr size_t npos = std::u16string_view::npos;

char16_t fold(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// ---- what each ASCII character can be part of ----

enum : uint8_t {
  kLetterBit = 1,
  kDigitBit = 2,
  kHostBit = 4,    // a host: letters, digits, "." and "-"
  kPathBit = 8,    // the path of an address
  kLocalBit = 16,  // the name of an e-mail address
  kLabelBit = 32,  // a label of a domain: letters, digits and "-"
};

constexpr std::array<uint8_t, 128> classes() {
  std::array<uint8_t, 128> t{};
  const uint8_t alnum = kHostBit | kPathBit | kLocalBit | kLabelBit;
  for (char c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = kLetterBit | alnum;
  for (char c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = kLetterBit | alnum;
  for (char c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = kDigitBit | alnum;
  for (char c : {'.', '-'}) t[static_cast<size_t>(c)] |= kHostBit;
  for (char c :
       {'.', '-', '~', '!', '@', '#', '$', '%', '^', '&', '*', '+', '?', ':', '_', '/', '=', '<', '>'})
    t[static_cast<size_t>(c)] |= kPathBit;
  for (char c : {'.', '_', '%', '+', '-'}) t[static_cast<size_t>(c)] |= kLocalBit;
  t[static_cast<size_t>('-')] |= kLabelBit;
  return t;
}
constexpr std::array<uint8_t, 128> kClasses = classes();

bool is(char16_t c, uint8_t bits) {
  return c < 128 && (kClasses[c] & bits) != 0;
}

bool isLetter(char16_t c) {
  return is(c, kLetterBit);
}

bool isAlnum(char16_t c) {
  return is(c, kLetterBit | kDigitBit);
}

// What "." of the patterns does not match.
bool isLineEnd(char16_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// ---- finding the next place where a test holds ----
//
// A test looks at a unit and the one after it (0 past the end): `one` for a single place, `lanes` for
// sixteen at once. Masks have a bit a unit.

#if defined(VELMOR_SCAN_SSE2)
// Vectors are joined with | and &, which the compilers give vector types.
using V = __m128i;

// Tests of sixteen units made bytes: a unit below 256 keeps its value, any other becomes 0 or 255,
// which no test looks for.
V eq8(V b, unsigned c) {
  return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(c)));
}
// lo <= b <= hi, as unsigned numbers: moved so that lo is the lowest signed value, one comparison.
V within8(V b, unsigned lo, unsigned hi) {
  return _mm_cmplt_epi8(_mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - lo))),
                        _mm_set1_epi8(static_cast<char>(0x80 + hi - lo + 1)));
}
V lower8(V b) {  // ASCII letters compared as lower case: only the two cases of a letter give it
  return _mm_or_si128(b, _mm_set1_epi8(0x20));
}
// Tests of eight whole units, and two such as one mask of sixteen.
V within16(V v, unsigned lo, unsigned hi) {
  return _mm_cmplt_epi16(_mm_add_epi16(v, _mm_set1_epi16(static_cast<short>(0x8000 - lo))),
                         _mm_set1_epi16(static_cast<short>(0x8000 + hi - lo + 1)));
}
V wide(V low, V high) {
  return _mm_packs_epi16(low, high);
}
// The units of the blocks that hold digits other than the ASCII ones, and a few more: told by the high
// byte alone (U+0600 to U+2FFF, U+A600 to U+ABFF, U+FF00 to U+FFFF), as sixteen bytes from the units
// of `low` and `high`. isDigit decides for each.
V mayBeOtherDigit(V low, V high) {
  const V top = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  return within8(top, 0x06, 0x2F) | within8(top, 0xA6, 0xAB) | eq8(top, 0xFF);
}

V load(const char16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}

// The sixteen units of `s` from i (i < s.size()): whole in `low` and `high`, as bytes in `b`, and
// those from i + 1 as bytes in `next`. Near the end the last sixteen of the text are read instead,
// and the masks are moved down by `drop` bits.
struct Chunk {
  V low, high, b, next;
  unsigned drop = 0;
  unsigned keep = 0xFFFF;

  [[gnu::always_inline]] Chunk(std::u16string_view s, size_t i) {
    const size_t n = s.size();
    const char16_t* p = s.data();
    if (i + 17 <= n) {
      low = load(p + i);
      high = load(p + i + 8);
      b = _mm_packus_epi16(low, high);
      next = _mm_packus_epi16(load(p + i + 1), load(p + i + 9));
    } else if (n >= 16) {
      low = load(p + n - 16);
      high = load(p + n - 8);
      b = _mm_packus_epi16(low, high);
      next = _mm_srli_si128(b, 1);
      drop = static_cast<unsigned>(i - (n - 16));
    } else {  // a text shorter than sixteen units: a copy with zeros after it
      alignas(16) char16_t units[32] = {};
      for (size_t k = i; k < n; ++k) units[k - i] = p[k];
      low = load(units);
      high = load(units + 8);
      b = _mm_packus_epi16(low, high);
      next = _mm_packus_epi16(load(units + 1), load(units + 9));
      keep = (1u << (n - i)) - 1;
    }
  }
  unsigned mask(V lanes) const { return (static_cast<unsigned>(_mm_movemask_epi8(lanes)) >> drop) & keep; }
};

template <class Test>
[[gnu::always_inline]] inline unsigned maskAt(std::u16string_view s, size_t i) {
  const Chunk c(s, i);
  return c.mask(Test::lanes(c));
}
#else
template <class Test>
[[gnu::always_inline]] inline unsigned maskAt(std::u16string_view s, size_t i) {
  unsigned m = 0;
  const size_t last = std::min(s.size(), i + 16);
  for (size_t k = i; k < last; ++k) {
    if (Test::one(s[k], k + 1 < s.size() ? s[k + 1] : u'\0')) m |= 1u << (k - i);
  }
  return m;
}
#endif

// The first place at or after `from` where the test holds, or npos.
template <class Test>
[[gnu::always_inline]] inline size_t findFirst(std::u16string_view s, size_t from) {
  for (size_t i = from; i < s.size(); i += 16) {
    const unsigned m = maskAt<Test>(s, i);
    if (m != 0) return i + static_cast<size_t>(__builtin_ctz(m));
  }
  return npos;
}

// An ASCII character.
template <char16_t C>
struct Unit {
  static bool one(char16_t c, char16_t) { return c == C; }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return eq8(c.b, C);
  }
#endif
};

struct LineEnd {
  static bool one(char16_t c, char16_t) { return isLineEnd(c); }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return within8(c.b, 0x0A, 0x0D) | eq8(c.b, 0x85) |
           wide(within16(c.low, 0x2028, 0x2029), within16(c.high, 0x2028, 0x2029));
  }
#endif
};

// "</", which starts every closing tag.
struct ClosingTag {
  static bool one(char16_t c, char16_t next) { return c == u'<' && next == u'/'; }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return eq8(c.b, u'<') & eq8(c.next, u'/');
  }
#endif
};

// Where `c` next stands at or after `from`, or npos.
template <char16_t C>
size_t findUnit(std::u16string_view s, size_t from) {
  return findFirst<Unit<C>>(s, from);
}

// An ASCII literal to find, in lower case, with the places where a letter stands (matched in either
// case), laid out to be compared sixteen units at a time.
struct Literal {
  alignas(16) char16_t units[16] = {};
  alignas(16) char16_t folds[16] = {};  // 0x20 under a letter
  size_t size = 0;
  constexpr explicit Literal(std::u16string_view lower) : size(lower.size()) {
    for (size_t k = 0; k < size; ++k) {
      units[k] = lower[k];
      folds[k] = lower[k] >= u'a' && lower[k] <= u'z' ? 0x20 : 0;
    }
  }
};

// Whether the literal stands at `p`.
[[gnu::always_inline]] inline bool matchAt(std::u16string_view s, size_t p, const Literal& literal) {
  if (p > s.size() || s.size() - p < literal.size) return false;
#if defined(VELMOR_SCAN_SSE2)
  if (s.size() - p >= 16) {
    auto lane = [&](size_t k) {
      const V folded = load(s.data() + p + k) | _mm_load_si128(reinterpret_cast<const V*>(literal.folds + k));
      return _mm_cmpeq_epi16(folded, _mm_load_si128(reinterpret_cast<const V*>(literal.units + k)));
    };
    const unsigned all = (1u << literal.size) - 1;
    const V same = literal.size > 8 ? wide(lane(0), lane(8)) : wide(lane(0), _mm_setzero_si128());
    return (static_cast<unsigned>(_mm_movemask_epi8(same)) & all) == all;
  }
#endif
  for (size_t k = 0; k < literal.size; ++k) {
    if (fold(s[p + k]) != literal.units[k]) return false;
  }
  return true;
}

constexpr Literal kTagOpen{u"<tag type='"}, kTagValue{u"' value='"}, kTagClose{u"</tag>"};
constexpr Literal kLinkOpen{u"<a href='"}, kLinkLabel{u"'>"}, kLinkClose{u"</a>"};
constexpr Literal kHttp{u"http://"}, kHttps{u"https://"}, kFtp{u"ftp://"}, kWww{u"www"};
constexpr Literal kKeyOpen{u"<key>"}, kKeyClose{u"</key>"}, kSubjectOpen{u"<subject>"},
    kSubjectClose{u"</subject>"};
constexpr Literal kAtOpen{u"<at>"}, kAtClose{u"</at>"}, kBraceClose{u"}"};

// Where a closing literal (ASCII, lower case; letters in either case) next stands, found lazily:
// the queries never go back, so each stretch of the text is read at most once. `Start` finds the
// places where the literal may stand.
template <class Start>
class NextLiteral {
 public:
  NextLiteral(std::u16string_view s, const Literal& literal) : s_(s), literal_(literal) {}
  // The first place at or after `q`, or npos.
  size_t next(size_t q) {
    if (found_ != npos && found_ >= q) return found_;
    if (found_ == npos && searched_) return npos;
    searched_ = true;
    for (found_ = findFirst<Start>(s_, q); found_ != npos; found_ = findFirst<Start>(s_, found_ + 1)) {
      if (matchAt(s_, found_, literal_)) break;
    }
    return found_;
  }

 private:
  std::u16string_view s_;
  const Literal& literal_;
  size_t found_ = npos;
  bool searched_ = false;
};

// Whether a line terminator lies in a stretch, for stretches whose starts never go back: the text
// is read only between them, each unit at most once.
class LineEnds {
 public:
  explicit LineEnds(std::u16string_view s) : s_(s) {}
  // Whether one lies in [from, to).
  bool anyIn(size_t from, size_t to) {
    if (from < clearFrom_ || from > clearTo_) {
      clearFrom_ = clearTo_ = from;
      found_ = false;
    }
    if (found_) return clearTo_ < to;
    if (clearTo_ >= to) return false;
    const size_t at = findFirst<LineEnd>(s_.substr(0, to), clearTo_);
    if (at == npos) {
      clearTo_ = to;
      return false;
    }
    clearTo_ = at;
    found_ = true;
    return true;
  }

 private:
  std::u16string_view s_;
  // None lies in [clearFrom_, clearTo_); when `found_`, one stands at clearTo_.
  size_t clearFrom_ = 0, clearTo_ = 0;
  bool found_ = false;
};

// Markup of the form open ... close: the match runs to the first close after the opening, on one line.
template <class Start>
struct Closed {
  NextLiteral<Start> closes;
  LineEnds& lineEnds;
  size_t openLength, closeLength;
  // The end of the match opened at p, or npos.
  size_t endFrom(size_t p) {
    const size_t from = p + openLength;
    const size_t close = closes.next(from);
    if (close == npos || lineEnds.anyIn(from, close)) return npos;
    return close + closeLength;
  }
};

// ---- links ----

bool isHostChar(char16_t c) {
  return is(c, kHostBit);
}

// Where the host starts in an address that begins at p ("http://", "https://", "ftp://", or "www" and
// any one character), or npos.
size_t hostStart(std::u16string_view s, size_t p) {
  switch (p < s.size() ? fold(s[p]) : u'\0') {
    case u'h':
      if (matchAt(s, p, kHttp)) return p + 7;
      if (matchAt(s, p, kHttps)) return p + 8;
      return npos;
    case u'f':
      return matchAt(s, p, kFtp) ? p + 6 : npos;
    case u'w':
      if (matchAt(s, p, kWww) && p + 3 < s.size() && !isLineEnd(s[p + 3])) {
        const bool pair = s[p + 3] >= 0xD800 && s[p + 3] <= 0xDBFF && p + 4 < s.size() &&
                          s[p + 4] >= 0xDC00 && s[p + 4] <= 0xDFFF;
        return p + (pair ? 5 : 4);
      }
      return npos;
    default:
      return npos;
  }
}

// A run of host characters and the last place in it where a host may end: after the letters that
// follow its last dot with two or more letters after it. The ending is taken whole, never cut inside a
// word; whatever follows it that is not a letter (a digit, "-", another label) is not part of the host.
struct HostRun {
  size_t start = npos, end = npos;
  size_t hostEnd = npos, lastDot = npos;

  bool covers(size_t p) const { return start != npos && p >= start && p < end; }
  void measure(std::u16string_view s, size_t p) {
    start = end = p;
    while (start > 0 && isHostChar(s[start - 1])) --start;
    while (end < s.size() && isHostChar(s[end])) ++end;
    hostEnd = lastDot = npos;
    // From the end back: `letters` counts the letters in a row from i + 1.
    size_t letters = 0;
    for (size_t i = end; i-- > start;) {
      if (s[i] == u'.' && letters >= 2) {
        lastDot = i;
        hostEnd = i + 1 + letters;
        return;
      }
      letters = isLetter(s[i]) ? letters + 1 : 0;
    }
  }
};

// The end of the host that starts at h0, or npos; `whole`: only the whole run will do.
size_t hostEnd(std::u16string_view s, size_t h0, HostRun& run, bool whole) {
  if (h0 >= s.size() || !isHostChar(s[h0])) return npos;
  if (!run.covers(h0)) run.measure(s, h0);
  // At least one character before the dot of the last label.
  if (run.hostEnd == npos || run.lastDot <= h0) return npos;
  if (whole && run.hostEnd != run.end) return npos;
  return run.hostEnd;
}

// After the host: an optional port and an optional path.
size_t addressEnd(std::u16string_view s, size_t e) {
  const size_t n = s.size();
  if (e + 1 < n && s[e] == u':' && isDigit(s[e + 1])) {
    e += 2;
    while (e < n && isDigit(s[e])) ++e;
  }
  if (e < n && s[e] == u'/') {
    ++e;
    while (e < n && is(s[e], kPathBit)) ++e;
  }
  return e;
}

// ---- where each kind of markup may open ----

// "<t" in either case.
struct OpensTag {
  static bool one(char16_t c, char16_t next) { return c == u'<' && fold(next) == u't'; }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return eq8(c.b, u'<') & eq8(lower8(c.next), u't');
  }
#endif
};

// "'>", which ends a tag's value.
struct ValueEnd {
  static bool one(char16_t c, char16_t next) { return c == u'\'' && next == u'>'; }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return eq8(c.b, u'\'') & eq8(c.next, u'>');
  }
#endif
};

// "<a", "ht", "ft" or "ww", in either case.
struct OpensLink {
  static bool one(char16_t c, char16_t next) {
    c = fold(c);
    next = fold(next);
    return (c == u'<' && next == u'a') || ((c == u'h' || c == u'f') && next == u't') ||
           (c == u'w' && next == u'w');
  }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    const V unit = lower8(c.b), after = lower8(c.next);
    return (eq8(c.b, u'<') & eq8(after, u'a')) | ((eq8(unit, u'h') | eq8(unit, u'f')) & eq8(after, u't')) |
           (eq8(unit, u'w') & eq8(after, u'w'));
  }
#endif
};

// A digit of any script, or (sixteen at a time) a unit of a block that holds some.
struct MayBeDigit {
  static bool one(char16_t c, char16_t) { return isDigit(c); }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return within8(c.b, u'0', u'9') | mayBeOtherDigit(c.low, c.high);
  }
#endif
};

// "<", "[", or "$", "#" or "@" before "{".
struct OpensOther {
  static bool one(char16_t c, char16_t next) {
    return c == u'<' || c == u'[' || ((c == u'$' || c == u'#' || c == u'@') && next == u'{');
  }
#if defined(VELMOR_SCAN_SSE2)
  static V lanes(const Chunk& c) {
    return eq8(c.b, u'<') | eq8(c.b, u'[') |
           ((within8(c.b, u'#', u'$') | eq8(c.b, u'@')) & eq8(c.next, u'{'));
  }
#endif
};

// Where seven digits first stand in a row in `s`, or npos: every phone number holds seven.
size_t firstSevenDigits(std::u16string_view s) {
  unsigned before = 0;  // the digits of the sixteen units before, for runs across two chunks
  for (size_t i = 0; i < s.size(); i += 16) {
#if defined(VELMOR_SCAN_SSE2)
    const Chunk chunk(s, i);
    unsigned digits = chunk.mask(within8(chunk.b, u'0', u'9'));
    const unsigned others = chunk.mask(mayBeOtherDigit(chunk.low, chunk.high));
#else
    unsigned digits = 0;
    const unsigned others = maskAt<MayBeDigit>(s, i);
#endif
    for (unsigned m = others; m != 0; m &= m - 1) {
      const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
      if (isDigit(s[i + k])) digits |= 1u << k;
    }
    uint32_t run = (digits << 16) | before;
    run &= run >> 1;
    run &= run >> 2;
    run &= run >> 3;  // seven in a row
    if (run != 0) return i + static_cast<size_t>(__builtin_ctz(run)) - 16;
    before = digits;
  }
  return npos;
}

size_t nextDigit(std::u16string_view s, size_t from) {
  for (size_t i = findFirst<MayBeDigit>(s, from); i != npos; i = findFirst<MayBeDigit>(s, i + 1)) {
    if (isDigit(s[i])) return i;
  }
  return npos;
}

}  // namespace

void findTags(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  NextLiteral<ClosingTag> closes(s, kTagClose);
  LineEnds lineEnds(s);
  // The last "'>" before a place: the places asked about never go back.
  size_t nextMark = npos, lastMark = npos;
  bool marksSought = false;
  auto lastMarkBelow = [&](size_t limit) {
    if (!marksSought) {
      marksSought = true;
      nextMark = findFirst<ValueEnd>(s, 0);
    }
    for (; nextMark != npos && nextMark < limit; nextMark = findFirst<ValueEnd>(s, nextMark + 1))
      lastMark = nextMark;
    return lastMark;
  };
  for (size_t p = findFirst<OpensTag>(s, 0); p != npos; p = findFirst<OpensTag>(s, p + 1)) {
    if (!matchAt(s, p, kTagOpen)) continue;
    size_t q = p + 11;
    while (q < n && (isAlnum(s[q]) || s[q] == u'_')) ++q;
    if (!matchAt(s, q, kTagValue)) continue;
    const size_t from = q + 9;
    const size_t close = closes.next(from);
    if (close == npos) break;
    if (lineEnds.anyIn(from, close)) continue;
    // The value runs to the last "'>" before the closing tag; the label may be empty.
    const size_t mark = lastMarkBelow(close - 1);
    if (mark == npos || mark < from) continue;
    out.push_back({p, close + 6 - p});
    p = close + 5;
  }
}

void findLinks(std::u16string_view s, std::vector<Range>& out) {
  LineEnds lineEnds(s);
  Closed<ClosingTag> label{NextLiteral<ClosingTag>(s, kLinkClose), lineEnds, 0, 4};
  HostRun run;
  for (size_t p = findFirst<OpensLink>(s, 0); p != npos;) {
    size_t end = npos;
    if (s[p] == u'<') {
      if (matchAt(s, p, kLinkOpen)) {
        const size_t h0 = hostStart(s, p + 9);
        const size_t host = h0 == npos ? npos : hostEnd(s, h0, run, true);
        if (host != npos) {
          const size_t address = addressEnd(s, host);
          if (matchAt(s, address, kLinkLabel)) end = label.endFrom(address + 2);
        }
      }
    } else {
      const size_t h0 = hostStart(s, p);
      const size_t host = h0 == npos ? npos : hostEnd(s, h0, run, false);
      if (host != npos) end = addressEnd(s, host);
    }
    if (end == npos) {
      p = findFirst<OpensLink>(s, p + 1);
      continue;
    }
    out.push_back({p, end - p});
    p = findFirst<OpensLink>(s, end);
  }
}

void findEmails(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  size_t done = 0;  // where the last match ended
  for (size_t at = findUnit<u'@'>(s, 0); at != npos; at = findUnit<u'@'>(s, at + 1)) {
    size_t start = at;
    while (start > done && is(s[start - 1], kLocalBit)) --start;
    if (start == at) continue;
    // Labels joined by dots; the domain ends after the letters that open the last label (past the
    // first) with two or more of them, taken whole: an address never ends inside a word.
    size_t best = npos;
    for (size_t q = at + 1;;) {
      size_t l = q;
      while (l < n && isLetter(s[l])) ++l;
      const size_t letters = l - q;
      while (l < n && is(s[l], kLabelBit)) ++l;
      if (l == q) break;
      if (q > at + 1 && letters >= 2) best = q + letters;
      if (l >= n || s[l] != u'.') break;
      q = l + 1;
    }
    if (best == npos) continue;
    out.push_back({start, best - start});
    done = best;
    at = best - 1;
  }
}

void findPhones(std::u16string_view s, std::vector<Range>& out) {
  // No number starts more than five units before its first seven digits in a row.
  const size_t seven = firstSevenDigits(s);
  if (seven == npos) return;
  const size_t n = s.size();
  // The number of digits from q, up to `most`.
  auto digitsFrom = [&](size_t q, size_t most) {
    size_t e = q;
    while (e < n && e - q < most && isDigit(s[e])) ++e;
    return e - q;
  };
  size_t runEnd = 0;  // the end of the run of digits that p lies in, while p is before it
  // The run of 1s last looked at, and the run of 3, 5 and 8 after it.
  size_t onesStart = npos, onesEnd = 0, pickedRun = 0;
  for (size_t p = nextDigit(s, seven > 5 ? seven - 5 : 0); p != npos;) {
    if (p >= runEnd) runEnd = p + digitsFrom(p, npos);
    const size_t run = runEnd - p;
    // Fewer than seven digits from p to the end of the run: only 3 or 4 of them before "-" can start
    // a number.
    if (run < 7) {
      if (run < 3 || runEnd == n || s[runEnd] != u'-') {
        p = nextDigit(s, runEnd);
        continue;
      }
      if (run > 4) {
        p = runEnd - 4;
        continue;
      }
    }
    // head digits, "-", then 8 or else 7 digits
    auto dashed = [&](size_t head) -> size_t {
      if (run != head || p + head >= n || s[p + head] != u'-') return npos;
      const size_t tail = digitsFrom(p + head + 1, 8);
      return tail >= 8 ? p + head + 9 : tail >= 7 ? p + head + 8 : npos;
    };
    size_t end = dashed(3);
    if (end == npos) end = dashed(4);
    if (end == npos && s[p] == u'1') {
      if (onesStart == npos || p < onesStart || p >= onesEnd) {
        onesStart = onesEnd = p;
        while (onesEnd < n && s[onesEnd] == u'1') ++onesEnd;
        pickedRun = 0;
        while (onesEnd + pickedRun < n && (s[onesEnd + pickedRun] == u'3' || s[onesEnd + pickedRun] == u'5' ||
                                           s[onesEnd + pickedRun] == u'8'))
          ++pickedRun;
      }
      // Every 1 from p, then as many of the 3, 5 and 8 as leave nine digits after them. The 1s lie
      // in p's run of digits.
      const size_t digits = onesEnd < runEnd ? runEnd - onesEnd : 0;
      if (pickedRun >= 1 && digits >= 10) end = onesEnd + std::min(pickedRun, digits - 9) + 9;
    }
    if (end == npos && run >= 8) end = p + 8;
    if (end == npos && run >= 7) end = p + 7;
    if (end == npos) {
      end = p + 1;
    } else {
      out.push_back({p, end - p});
    }
    p = end < runEnd ? end : nextDigit(s, end);
  }
}

void findOthers(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  LineEnds lineEnds(s);
  Closed<ClosingTag> key{NextLiteral<ClosingTag>(s, kKeyClose), lineEnds, 5, 6};
  Closed<ClosingTag> subject{NextLiteral<ClosingTag>(s, kSubjectClose), lineEnds, 9, 10};
  Closed<ClosingTag> at{NextLiteral<ClosingTag>(s, kAtClose), lineEnds, 4, 5};
  Closed<Unit<u'}'>> brace{NextLiteral<Unit<u'}'>>(s, kBraceClose), lineEnds, 2, 1};
  auto isCodeChar = [](char16_t c) { return isAlnum(c) || c == u'_' || (c >= 0x3400 && c <= 0x9FFF); };
  for (size_t p = findFirst<OpensOther>(s, 0); p != npos;) {
    const char16_t c = s[p];
    size_t end = npos;
    if (c == u'<') {
      switch (p + 1 < n ? fold(s[p + 1]) : u'\0') {
        case u'k':
          if (matchAt(s, p, kKeyOpen)) end = key.endFrom(p);
          break;
        case u's':
          if (matchAt(s, p, kSubjectOpen)) end = subject.endFrom(p);
          break;
        case u'a':
          if (matchAt(s, p, kAtOpen)) end = at.endFrom(p);
          break;
        default:
          break;
      }
    } else if (c == u'[') {
      size_t q = p + 1;
      while (q < n && isCodeChar(s[q])) ++q;
      if (q > p + 1 && q < n && s[q] == u']') end = q + 1;
    } else {  // "${", "#{" or "@{"
      end = brace.endFrom(p);
    }
    if (end == npos) {
      p = findFirst<OpensOther>(s, p + 1);
      continue;
    }
    out.push_back({p, end - p});
    p = findFirst<OpensOther>(s, end);
  }
}

}  // namespace velmor::markup
