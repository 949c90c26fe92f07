#pragma once
// Fast hashes of bytes, for caches and checks inside one process (not stable across versions, not
// for anything an attacker chooses to collide).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace base {

// 128 bits of a 64 x 64-bit product, folded: the mixing step of the hashes below.
inline uint64_t fold(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  const Wide r = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

// Two independent 64-bit hashes of some bytes, eight at a time: one places an entry, and both must
// match for a hit, so that a false hit is out of the question without keeping the bytes.
struct Hash128 {
  uint64_t place, check;
  bool operator==(const Hash128&) const = default;
};
inline Hash128 hashBytes(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t a = 0x243F6A8885A308D3ull ^ n, b = 0x13198A2E03707344ull + n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    a = fold(a ^ w, 0xA0761D6478BD642Full);
    b = fold(b + w, 0xE7037ED1A0B428DBull);
  }
  uint64_t w = 0;
  std::memcpy(&w, p + i, n - i);
  a = fold(a ^ w, 0x8EBC6AF09C88C6E3ull);
  b = fold(b + w, 0x589965CC75374CC3ull);
  return {fold(a ^ 0x1D8E4E27C47D124Full, 0xA0761D6478BD642Full),
          fold(b ^ 0x9E3779B97F4A7C15ull, 0xE7037ED1A0B428DBull)};
}

// One 64-bit hash of a text, sixteen bytes a step in two lanes: about a third of the work of
// std::hash, for a check made often (every byte is read, and the length mixed in).
inline uint64_t hash64(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  uint64_t a = 0x243F6A8885A308D3ull ^ n, b = 0x13198A2E03707344ull + n;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t w0, w1;
    std::memcpy(&w0, p + i, 8);
    std::memcpy(&w1, p + i + 8, 8);
    a = fold(a ^ w0, 0xA0761D6478BD642Full);
    b = fold(b ^ w1, 0xE7037ED1A0B428DBull);
  }
  // The last sixteen bytes (read again in part, or fewer in a shorter text).
  uint64_t w0 = 0, w1 = 0;
  if (n >= 16) {
    std::memcpy(&w0, p + n - 16, 8);
    std::memcpy(&w1, p + n - 8, 8);
  } else {
    std::memcpy(&w0, p, n < 8 ? n : 8);
    if (n > 8) std::memcpy(&w1, p + 8, n - 8);
  }
  a = fold(a ^ w0, 0x8EBC6AF09C88C6E3ull);
  b = fold(b ^ w1, 0x589965CC75374CC3ull);
  return fold(a ^ 0x1D8E4E27C47D124Full, b ^ 0x9E3779B97F4A7C15ull);
}

}  // namespace base
