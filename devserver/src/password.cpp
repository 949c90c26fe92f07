/*
 * Hashes passwords with OpenSSL's PBKDF2-HMAC-SHA256 into 32 bytes written as lowercase hex. A
 * password is checked by deriving again with the rounds and salt read from the stored string.
 */
#include "password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <vector>

#include "util.h"

namespace devserver {
namespace {

constexpr int kHashBytes = 32;

std::string toHex(const unsigned char* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// The salt is used as the bytes of its hex text, not decoded, so verifying must pass exactly the
// same text.
std::string derive(const std::string& password, const std::string& salt, int rounds) {
  unsigned char out[kHashBytes];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                    rounds, EVP_sha256(), kHashBytes, out);
  return toHex(out, kHashBytes);
}

}  // namespace

std::string hashPassword(const std::string& password, int rounds) {
  if (rounds < 1) rounds = 1;
  std::string salt = randomHex(16);
  return "pbkdf2-sha256$" + std::to_string(rounds) + "$" + salt + "$" + derive(password, salt, rounds);
}

bool verifyPassword(const std::string& password, const std::string& stored) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto pos = stored.find('$', start);
    parts.push_back(stored.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  std::int64_t rounds = 0;
  // Splitting keeps empty fields, so a string with more or fewer '$' fails the count. The cap on
  // rounds keeps the int cast exact.
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256" || !parseInt(parts[1], rounds) || rounds < 1 ||
      rounds > 10000000)
    return false;
  std::string expected = derive(password, parts[2], static_cast<int>(rounds));
  // Lengths are compared first because CRYPTO_memcmp needs equal sizes. It then takes the same
  // time wherever the bytes differ.
  return expected.size() == parts[3].size() &&
         CRYPTO_memcmp(expected.data(), parts[3].data(), expected.size()) == 0;
}

}  // namespace devserver
