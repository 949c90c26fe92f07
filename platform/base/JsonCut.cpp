#include "platform/base/JsonCut.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace base {

namespace {

// The code unit of the four hex digits at `p`, or -1.
int hex4(const unsigned char* p) {
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = p[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return -1;
    }
    v = v * 16 + d;
  }
  return v;
}

// The length of the character or escape at `p` inside a JSON string, as the JSON reader takes it: a
// surrogate pair written as two escapes is one; 0 when the bytes are no well-formed string text
// there (a control character, a bad escape or surrogate, malformed UTF-8, or the end of the bytes).
size_t stringElement(const unsigned char* p, const unsigned char* end) {
  const size_t left = static_cast<size_t>(end - p);
  const unsigned char c = *p;
  if (c >= 0x20 && c < 0x80 && c != '\\') return 1;
  if (c < 0x20) return 0;
  if (c == '\\') {
    if (left < 2) return 0;
    if (std::strchr("\"\\/bfnrt", p[1]) && p[1] != '\0') return 2;
    if (p[1] != 'u' || left < 6) return 0;
    const int unit = hex4(p + 2);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return 0;
    if (unit < 0xD800 || unit > 0xDBFF) return 6;
    if (left < 12 || p[6] != '\\' || p[7] != 'u') return 0;
    const int low = hex4(p + 8);
    return low >= 0xDC00 && low <= 0xDFFF ? 12 : 0;
  }
  // UTF-8: the lead byte tells the length and the range of the byte after it.
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (left < n || p[1] < lo || p[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return n;
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<std::string> cutLongStrings(std::string_view json, std::span<const std::string_view> keys,
                                          size_t keepBytes) {
  // No value's text is longer than the whole: a reply that short has nothing to cut, and is not read.
  if (json.size() <= keepBytes) return std::nullopt;
  // Where the text of a value starts and ends: [from, to) is what the cut leaves out.
  std::vector<std::pair<size_t, size_t>> cuts;
  const auto* bytes = reinterpret_cast<const unsigned char*>(json.data());
  const auto* end = bytes + json.size();
  for (std::string_view key : keys) {
    const std::string quoted = '"' + std::string(key) + '"';
    // memmem skips along the text quicker than a search that stops at every quote.
    auto next = [&](size_t from) -> size_t {
      if (from >= json.size()) return std::string_view::npos;
      const void* hit = ::memmem(json.data() + from, json.size() - from, quoted.data(), quoted.size());
      return hit ? static_cast<size_t>(static_cast<const char*>(hit) - json.data()) : std::string_view::npos;
    };
    for (size_t at = next(0); at != std::string_view::npos; at = next(at + 1)) {
      // A quote after an odd number of backslashes is inside a string: no key starts there.
      size_t slashes = 0;
      while (slashes < at && json[at - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 1) continue;
      size_t i = at + quoted.size();
      while (i < json.size() && isJsonSpace(json[i])) ++i;
      if (i == json.size() || json[i] != ':') continue;  // a value that reads as the key, not a key
      ++i;
      while (i < json.size() && isJsonSpace(json[i])) ++i;
      if (i == json.size() || json[i] != '"') continue;  // not a string
      const size_t first = i + 1;
      if (json.size() - first <= keepBytes) continue;
      const unsigned char* p = bytes + first;
      const unsigned char* from = nullptr;
      bool wellFormed = true;
      while (p < end && *p != '"') {
        if (!from && static_cast<size_t>(p - bytes) - first >= keepBytes) from = p;
        const size_t n = stringElement(p, end);
        if (n == 0) {
          wellFormed = false;
          break;
        }
        p += n;
      }
      if (wellFormed && p < end && from) cuts.emplace_back(from - bytes, p - bytes);
    }
  }
  if (cuts.empty()) return std::nullopt;
  std::sort(cuts.begin(), cuts.end());
  std::string out;
  size_t kept = 0, removed = 0;
  for (const auto& [from, to] : cuts) removed += to - from;
  out.reserve(json.size() - removed);
  for (const auto& [from, to] : cuts) {
    if (from < kept) continue;  // within one already cut (never so in well-formed JSON)
    out.append(json.substr(kept, from - kept));
    kept = to;
  }
  out.append(json.substr(kept));
  return out;
}

}  // namespace base
