#include "platform/base/Utf16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <tmmintrin.h>
#define VELMOR_UTF16_SSSE3 1
#endif

namespace base {

namespace {
// Decodes one code point at s[i]; advances i. Invalid sequences give U+FFFD and skip one byte.
char32_t decode(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int n = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + n >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n + 1;
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
#if defined(VELMOR_UTF16_SSSE3)
// What threeByteBlocks decoded (`bytes`, four characters each twelve), and from where in the bytes a
// block that starts no later could not pass either (`stop`): the caller decodes one by one till then.
struct Blocks {
  size_t bytes, stop;
};

// Three-byte characters four at a time (twelve bytes, read sixteen at a time): stops before the first
// block that is not four well-formed ones (a lead byte 1110xxxx with two continuation bytes, no
// overlong form, no surrogate), which the caller decodes one by one as before.
__attribute__((target("ssse3"))) Blocks threeByteBlocks(const char* s, size_t n, char16_t* o) {
  // The bytes of each character, last first, into a 32-bit lane of its own: c2 c1 lead 0.
  const __m128i spread = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i kinds = _mm_setr_epi8(-16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0, 0, 0, 0);
  const __m128i wanted =
      _mm_setr_epi8(-32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0, 0, 0, 0);
  const __m128i low16 = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i six = _mm_set1_epi32(0x3F), sixAt8 = _mm_set1_epi32(0x3F00),
                fourAt16 = _mm_set1_epi32(0x0F0000);
  const __m128i belowMin = _mm_set1_epi32(0x800), surrogateLow = _mm_set1_epi32(0xD7FF),
                surrogateEnd = _mm_set1_epi32(0xE000);
  size_t i = 0;
  for (; i + 16 <= n; i += 12, o += 4) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned kind =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, kinds), wanted)));
    // A byte of the wrong kind fails every block over it that starts a multiple of three bytes away.
    if (kind != 0xFFFF) return {i, i + static_cast<size_t>(__builtin_ctz(~kind))};
    const __m128i lanes = _mm_shuffle_epi8(bytes, spread);
    const __m128i v =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(lanes, six), _mm_srli_epi32(_mm_and_si128(lanes, sixAt8), 2)),
                     _mm_srli_epi32(_mm_and_si128(lanes, fourAt16), 4));
    const __m128i bad =
        _mm_or_si128(_mm_cmplt_epi32(v, belowMin),
                     _mm_and_si128(_mm_cmpgt_epi32(v, surrogateLow), _mm_cmplt_epi32(v, surrogateEnd)));
    const unsigned badLanes = static_cast<unsigned>(_mm_movemask_epi8(bad));
    if (badLanes != 0) return {i, i + 3 * (static_cast<size_t>(__builtin_ctz(badLanes)) / 4)};
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(v, low16));
  }
  return {i, n};
}

bool hasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif
}  // namespace

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  assignUtf16(out, s);
  return out;
}

void assignUtf16(std::u16string& out, std::string_view s) {
  // Never more units than bytes: written into room kept per thread, then copied once at its size.
  thread_local std::u16string room;
  const size_t n = s.size();
  if (room.size() < n) room.resize(n);
  char16_t* const first = room.data();
  char16_t* o = first;
#if defined(VELMOR_UTF16_SSSE3)
  const bool ssse3 = hasSsse3();
  size_t blocksFrom = 0;  // no block of three-byte characters passes before
#endif
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
#if defined(__SSE2__)
      // ASCII goes sixteen bytes at a time: all sixteen are widened and written, and the output moves
      // on by those before the first byte that is not ASCII. There is room, for the output never
      // holds more units than the bytes read.
      while (i + 16 <= n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (high != 0) {
          const unsigned ascii = static_cast<unsigned>(__builtin_ctz(high));
          o += ascii;
          i += ascii;
          break;
        }
        o += 16;
        i += 16;
      }
#endif
      while (i < n && static_cast<unsigned char>(s[i]) < 0x80) *o++ = static_cast<char16_t>(s[i++]);
      continue;
    }
    // Most text past ASCII is three bytes a character (CJK): well-formed ones decoded here.
#if defined(VELMOR_UTF16_SSSE3)
    if ((c & 0xF0) == 0xE0 && i >= blocksFrom && i + 16 <= n && ssse3) {
      const Blocks b = threeByteBlocks(s.data() + i, n - i, o);
      blocksFrom = i + b.stop + 1;
      if (b.bytes != 0) {
        o += b.bytes / 3;
        i += b.bytes;
        continue;
      }
    }
#endif
    if ((c & 0xF0) == 0xE0 && i + 2 < n) {
      const unsigned char b1 = static_cast<unsigned char>(s[i + 1]),
                          b2 = static_cast<unsigned char>(s[i + 2]);
      // Both continuation bytes (10xxxxxx) in one test.
      if (((b1 ^ 0x80u) | (b2 ^ 0x80u)) < 0x40u) {
        const char32_t v = ((c & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if (v >= 0x800 && v - 0xD800 >= 0x800) {
          *o++ = static_cast<char16_t>(v);
          i += 3;
          continue;
        }
      }
    }
    char32_t cp = decode(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
  }
  out.assign(first, static_cast<size_t>(o - first));
  // A huge text's room is not kept.
  if (room.size() > 64 * 1024) std::u16string().swap(room);
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  appendUtf8(out, s);
  return out;
}

void appendUtf8(std::string& out, std::u16string_view s) {
  if (out.empty()) out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
}

size_t utf16Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) n += decode(s, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::string cutUtf16(std::string_view s, size_t maxUnits) {
  size_t units = 0, i = 0;
  while (i < s.size()) {
    size_t j = i;
    size_t w = decode(s, j) >= 0x10000 ? 2 : 1;
    if (units + w > maxUnits) break;
    units += w;
    i = j;
  }
  return std::string(s.substr(0, i));
}

std::u16string cutUtf16(std::u16string_view s, size_t maxUnits) {
  if (s.size() <= maxUnits) return std::u16string(s);
  size_t n = maxUnits;
  // Never split a surrogate pair: drop the high half if the cut falls after it.
  if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  return std::u16string(s.substr(0, n));
}

std::u16string dropLastCodePoint(std::u16string_view s) {
  if (s.empty()) return {};
  size_t n = s.size() - 1;
  if (n > 0 && s[n] >= 0xDC00 && s[n] <= 0xDFFF && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
  return std::u16string(s.substr(0, n));
}

std::string dropLastCodePoint(std::string_view s) {
  if (s.empty()) return {};
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
  // If the bytes from i don't form one valid sequence, drop just the last byte.
  size_t j = i;
  decode(s, j);
  if (j != s.size()) i = s.size() - 1;
  return std::string(s.substr(0, i));
}

}  // namespace base
