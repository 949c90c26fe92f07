#include "src/richtext/MarkupScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmor::markup {

namespace {

using text::Range;

constexpr size_t npos = std::u16string_view::npos;

char16_t fold(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Where `c` next stands at or after `from`, or npos: eight units at a time where the machine can.
size_t findUnit(std::u16string_view s, char16_t c, size_t from) {
  const size_t n = s.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
  for (; i + 8 <= n; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, needle)));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < n; ++i) {
    if (s[i] == c) return i;
  }
  return npos;
}

// What "." of the patterns does not match.
bool isLineEnd(char16_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isLetter(char16_t c) {
  c = fold(c);
  return c >= u'a' && c <= u'z';
}

bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool isAlnum(char16_t c) {
  return isLetter(c) || isAsciiDigit(c);
}

// Whether `lowerLiteral` (ASCII, lower case) stands at `p`, letters in either case.
bool matchAt(std::u16string_view s, size_t p, std::u16string_view lowerLiteral) {
  if (p > s.size() || s.size() - p < lowerLiteral.size()) return false;
  for (size_t k = 0; k < lowerLiteral.size(); ++k) {
    if (fold(s[p + k]) != lowerLiteral[k]) return false;
  }
  return true;
}

// Where a closing literal (ASCII, lower case; letters in either case) next stands, found lazily:
// the queries never go back, so each stretch of the text is read at most once.
class NextLiteral {
 public:
  NextLiteral(std::u16string_view s, std::u16string_view lowerLiteral) : s_(s), literal_(lowerLiteral) {}
  // The first place at or after `q`, or npos.
  size_t next(size_t q) {
    if (found_ != npos && found_ >= q) return found_;
    if (found_ == npos && searched_) return npos;
    searched_ = true;
    for (found_ = findUnit(s_, literal_[0], q); found_ != npos;
         found_ = findUnit(s_, literal_[0], found_ + 1)) {
      if (matchAt(s_, found_, literal_)) break;
    }
    return found_;
  }

 private:
  std::u16string_view s_, literal_;
  size_t found_ = npos;
  bool searched_ = false;
};

// Where the next line terminator stands, found lazily as NextLiteral finds its literal.
class NextLineEnd {
 public:
  explicit NextLineEnd(std::u16string_view s) : s_(s) {}
  size_t next(size_t q) {
    if (found_ != npos && found_ >= q) return found_;
    if (found_ == npos && searched_) return npos;
    searched_ = true;
    for (size_t i = q; i < s_.size(); ++i) {
      if (isLineEnd(s_[i])) return found_ = i;
    }
    return found_ = npos;
  }
  // Whether one lies in [from, to).
  bool anyIn(size_t from, size_t to) { return next(from) < to; }

 private:
  std::u16string_view s_;
  size_t found_ = npos;
  bool searched_ = false;
};

// Markup of the form open ... close: the match runs to the first close after the opening, on one line.
struct Closed {
  NextLiteral closes;
  NextLineEnd& lineEnds;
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
  return isAlnum(c) || c == u'.' || c == u'-';
}

bool isPathChar(char16_t c) {
  if (isAlnum(c)) return true;
  switch (c) {
    case u'.':
    case u'-':
    case u'~':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u'%':
    case u'^':
    case u'&':
    case u'*':
    case u'+':
    case u'?':
    case u':':
    case u'_':
    case u'/':
    case u'=':
    case u'<':
    case u'>':
      return true;
    default:
      return false;
  }
}

// Where the host starts in an address that begins at p ("http://", "https://", "ftp://", or "www" and
// any one character), or npos.
size_t hostStart(std::u16string_view s, size_t p) {
  if (matchAt(s, p, u"http://")) return p + 7;
  if (matchAt(s, p, u"https://")) return p + 8;
  if (matchAt(s, p, u"ftp://")) return p + 6;
  if (matchAt(s, p, u"www") && p + 3 < s.size() && !isLineEnd(s[p + 3])) {
    const bool pair = s[p + 3] >= 0xD800 && s[p + 3] <= 0xDBFF && p + 4 < s.size() && s[p + 4] >= 0xDC00 &&
                      s[p + 4] <= 0xDFFF;
    return p + (pair ? 5 : 4);
  }
  return npos;
}

// A run of host characters and the last place in it where a host may end: after a label of two or
// more letters that follows a dot, at the end of the run or before another dot (never inside a word).
struct HostRun {
  size_t start = npos, end = npos;
  size_t hostEnd = npos, lastDot = npos;

  bool covers(size_t p) const { return start != npos && p >= start && p < end; }
  void measure(std::u16string_view s, size_t p) {
    start = end = p;
    while (start > 0 && isHostChar(s[start - 1])) --start;
    while (end < s.size() && isHostChar(s[end])) ++end;
    hostEnd = lastDot = npos;
    for (size_t d = start; d < end; ++d) {
      if (s[d] != u'.') continue;
      size_t e = d + 1;
      while (e < end && isLetter(s[e])) ++e;
      if (e - d - 1 >= 2 && (e == end || s[e] == u'.')) {
        hostEnd = e;
        lastDot = d;
      }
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
    while (e < n && isPathChar(s[e])) ++e;
  }
  return e;
}

}  // namespace

void findTags(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  NextLiteral closes(s, u"</tag>");
  NextLineEnd lineEnds(s);
  // The last "'>" before a place: the places asked about never go back.
  size_t markScanned = 0, lastMark = npos;
  auto lastMarkBelow = [&](size_t limit) {
    for (; markScanned < limit; ++markScanned) {
      if (s[markScanned] == u'\'' && markScanned + 1 < n && s[markScanned + 1] == u'>')
        lastMark = markScanned;
    }
    return lastMark;
  };
  for (size_t p = findUnit(s, u'<', 0); p != npos; p = findUnit(s, u'<', p + 1)) {
    if (!matchAt(s, p, u"<tag type='")) continue;
    size_t q = p + 11;
    while (q < n && (isAlnum(s[q]) || s[q] == u'_')) ++q;
    if (!matchAt(s, q, u"' value='")) continue;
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
  const size_t n = s.size();
  NextLineEnd lineEnds(s);
  Closed label{NextLiteral(s, u"</a>"), lineEnds, 0, 4};
  HostRun run;
  for (size_t p = 0; p < n;) {
    const char16_t c = fold(s[p]);
    size_t end = npos;
    if (c == u'<') {
      if (matchAt(s, p, u"<a href='")) {
        const size_t h0 = hostStart(s, p + 9);
        const size_t host = h0 == npos ? npos : hostEnd(s, h0, run, true);
        if (host != npos) {
          const size_t address = addressEnd(s, host);
          if (matchAt(s, address, u"'>")) end = label.endFrom(address + 2);
        }
      }
    } else if (c == u'h' || c == u'f' || c == u'w') {
      const size_t h0 = hostStart(s, p);
      const size_t host = h0 == npos ? npos : hostEnd(s, h0, run, false);
      if (host != npos) end = addressEnd(s, host);
    }
    if (end == npos) {
      ++p;
      continue;
    }
    out.push_back({p, end - p});
    p = end;
  }
}

void findEmails(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  auto isLocal = [](char16_t c) {
    return isAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
  };
  auto isLabel = [](char16_t c) { return isAlnum(c) || c == u'-'; };
  size_t done = 0;  // where the last match ended
  for (size_t at = findUnit(s, u'@', 0); at != npos; at = findUnit(s, u'@', at + 1)) {
    size_t start = at;
    while (start > done && isLocal(s[start - 1])) --start;
    if (start == at) continue;
    // Labels joined by dots; the domain ends after the last label (past the first) made of two or
    // more letters, taken whole: an address never ends inside a word.
    size_t best = npos;
    for (size_t q = at + 1;;) {
      size_t l = q;
      bool letters = true;
      while (l < n && isLabel(s[l])) {
        letters = letters && isLetter(s[l]);
        ++l;
      }
      if (l == q) break;
      if (q > at + 1 && letters && l - q >= 2) best = l;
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
  const size_t n = s.size();
  // The length of the run of digits from each place; kept between calls, as parsing runs for every
  // row of a list.
  thread_local std::vector<uint32_t> run;
  run.assign(n + 1, 0);
  for (size_t i = n; i-- > 0;) run[i] = isDigit(s[i]) ? run[i + 1] + 1 : 0;
  // The run of 1s last looked at, and the run of 3, 5 and 8 after it.
  size_t onesStart = npos, onesEnd = 0, pickedRun = 0;
  for (size_t p = 0; p < n;) {
    if (run[p] == 0) {
      ++p;
      continue;
    }
    // head digits, "-", then 8 or else 7 digits
    auto dashed = [&](size_t head) -> size_t {
      if (run[p] != head || p + head >= n || s[p + head] != u'-') return npos;
      const size_t tail = run[p + head + 1];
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
      // Every 1 from p, then as many of the 3, 5 and 8 as leave nine digits after them.
      const size_t digits = run[onesEnd];
      if (pickedRun >= 1 && digits >= 10) end = onesEnd + std::min(pickedRun, digits - 9) + 9;
    }
    if (end == npos && run[p] >= 8) end = p + 8;
    if (end == npos && run[p] >= 7) end = p + 7;
    if (end == npos) {
      ++p;
      continue;
    }
    out.push_back({p, end - p});
    p = end;
  }
}

namespace {

// The characters that can open the other markup.
constexpr std::array<bool, 128> opensOther() {
  std::array<bool, 128> t{};
  for (char c : {'<', '$', '#', '@', '['}) t[static_cast<size_t>(c)] = true;
  return t;
}
constexpr std::array<bool, 128> kOpensOther = opensOther();

}  // namespace

void findOthers(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  NextLineEnd lineEnds(s);
  Closed key{NextLiteral(s, u"</key>"), lineEnds, 5, 6};
  Closed subject{NextLiteral(s, u"</subject>"), lineEnds, 9, 10};
  Closed at{NextLiteral(s, u"</at>"), lineEnds, 4, 5};
  Closed brace{NextLiteral(s, u"}"), lineEnds, 2, 1};
  auto isCodeChar = [](char16_t c) { return isAlnum(c) || c == u'_' || (c >= 0x3400 && c <= 0x9FFF); };
  for (size_t p = 0; p < n;) {
    // Most characters open nothing: passed over with one look at a table.
    while (p < n && (s[p] >= 0x80 || !kOpensOther[s[p]])) ++p;
    if (p == n) break;
    const char16_t c = s[p];
    size_t end = npos;
    if (c == u'<') {
      if (matchAt(s, p, u"<key>")) {
        end = key.endFrom(p);
      } else if (matchAt(s, p, u"<subject>")) {
        end = subject.endFrom(p);
      } else if (matchAt(s, p, u"<at>")) {
        end = at.endFrom(p);
      }
    } else if ((c == u'$' || c == u'#' || c == u'@') && p + 1 < n && s[p + 1] == u'{') {
      end = brace.endFrom(p);
    } else if (c == u'[') {
      size_t q = p + 1;
      while (q < n && isCodeChar(s[q])) ++q;
      if (q > p + 1 && q < n && s[q] == u']') end = q + 1;
    }
    if (end == npos) {
      ++p;
      continue;
    }
    out.push_back({p, end - p});
    p = end;
  }
}

}  // namespace velmor::markup
