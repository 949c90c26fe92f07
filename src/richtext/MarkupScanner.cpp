#include "src/richtext/MarkupScanner.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>

namespace velmor::markup {

namespace {

using text::Range;

constexpr size_t npos = std::u16string_view::npos;

char16_t fold(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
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

// A decimal digit of any script, as \d takes it (the first one past ASCII is U+0660).
bool isDigit(char16_t c) {
  if (c < 0x660) return isAsciiDigit(c);
  if (c >= 0x3400 && c <= 0x9FFF) return false;  // the CJK ideographs hold no digits
  return (c < 0xD800 || c > 0xDFFF) && u_isdigit(c);
}

// Whether `lowerLiteral` (ASCII, lower case) stands at `p`, letters in either case.
bool matchAt(std::u16string_view s, size_t p, std::u16string_view lowerLiteral) {
  if (p > s.size() || s.size() - p < lowerLiteral.size()) return false;
  for (size_t k = 0; k < lowerLiteral.size(); ++k) {
    if (fold(s[p + k]) != lowerLiteral[k]) return false;
  }
  return true;
}

// Positions of something in the text, in order, read by queries that never go back.
class Positions {
 public:
  explicit Positions(const std::vector<uint32_t>& v) : v_(&v) {}
  // The first position at or after `q`, or npos.
  size_t next(size_t q) {
    while (i_ < v_->size() && (*v_)[i_] < q) ++i_;
    return i_ < v_->size() ? (*v_)[i_] : npos;
  }
  // Whether one lies in [from, to).
  bool anyIn(size_t from, size_t to) { return next(from) < to; }
  // The last position below `limit`, or npos.
  size_t lastBelow(size_t limit) {
    while (j_ < v_->size() && (*v_)[j_] < limit) ++j_;
    return j_ > 0 ? (*v_)[j_ - 1] : npos;
  }

 private:
  const std::vector<uint32_t>* v_;
  size_t i_ = 0, j_ = 0;
};

// Reused between calls: parsing runs for every row of a list.
struct Scratch {
  std::vector<uint32_t> a, b, c, d, lineEnds;
  std::vector<uint32_t> digitRuns;
  void clear() {
    a.clear();
    b.clear();
    c.clear();
    d.clear();
    lineEnds.clear();
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  s.clear();
  return s;
}

uint32_t u32(size_t v) {
  return static_cast<uint32_t>(v);
}

// Markup of the form open ... close: the match runs to the first close after the opening, on one line.
struct Closed {
  Positions closes;
  Positions lineEnds;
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
  Scratch& sc = scratch();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c == u'<') {
      if (matchAt(s, i, u"</tag>")) sc.a.push_back(u32(i));
    } else if (c == u'\'') {
      if (i + 1 < n && s[i + 1] == u'>') sc.b.push_back(u32(i));
    } else if (isLineEnd(c)) {
      sc.lineEnds.push_back(u32(i));
    }
  }
  if (sc.a.empty()) return;
  Positions closes(sc.a), marks(sc.b), lineEnds(sc.lineEnds);
  for (size_t p = s.find(u'<'); p != npos; p = s.find(u'<', p + 1)) {
    if (!matchAt(s, p, u"<tag type='")) continue;
    size_t q = p + 11;
    while (q < n && (isAlnum(s[q]) || s[q] == u'_')) ++q;
    if (!matchAt(s, q, u"' value='")) continue;
    const size_t from = q + 9;
    const size_t close = closes.next(from);
    if (close == npos) break;
    if (lineEnds.anyIn(from, close)) continue;
    // The value runs to the last "'>" before the closing tag; the label may be empty.
    const size_t mark = marks.lastBelow(close - 1);
    if (mark == npos || mark < from) continue;
    out.push_back({p, close + 6 - p});
    p = close + 5;
  }
}

void findLinks(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  Scratch& sc = scratch();
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == u'<') {
      if (matchAt(s, i, u"</a>")) sc.a.push_back(u32(i));
    } else if (isLineEnd(s[i])) {
      sc.lineEnds.push_back(u32(i));
    }
  }
  Closed label{Positions(sc.a), Positions(sc.lineEnds), 0, 4};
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
  for (size_t at = s.find(u'@'); at != npos; at = s.find(u'@', at + 1)) {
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
  Scratch& sc = scratch();
  // The length of the run of digits from each place.
  std::vector<uint32_t>& run = sc.digitRuns;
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

void findOthers(std::u16string_view s, std::vector<Range>& out) {
  const size_t n = s.size();
  Scratch& sc = scratch();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c == u'<') {
      if (matchAt(s, i, u"</key>")) {
        sc.a.push_back(u32(i));
      } else if (matchAt(s, i, u"</subject>")) {
        sc.b.push_back(u32(i));
      } else if (matchAt(s, i, u"</at>")) {
        sc.c.push_back(u32(i));
      }
    } else if (c == u'}') {
      sc.d.push_back(u32(i));
    } else if (isLineEnd(c)) {
      sc.lineEnds.push_back(u32(i));
    }
  }
  Closed key{Positions(sc.a), Positions(sc.lineEnds), 5, 6};
  Closed subject{Positions(sc.b), Positions(sc.lineEnds), 9, 10};
  Closed at{Positions(sc.c), Positions(sc.lineEnds), 4, 5};
  Closed brace{Positions(sc.d), Positions(sc.lineEnds), 2, 1};
  auto isCodeChar = [](char16_t c) { return isAlnum(c) || c == u'_' || (c >= 0x3400 && c <= 0x9FFF); };
  for (size_t p = 0; p < n;) {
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
