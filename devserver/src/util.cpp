/*
 * Text, number and request-parameter helpers for the server's handlers. Params keeps every field
 * in multimaps, and its typed getters (text, id, optionalId, actor, pageNo) build on get together
 * with the validUtf8, utf16Length and parseInt checks. A value that fails is answered by throwing
 * Refusal with a message for the user. withoutCredentials strips user information and
 * credential-like query pairs from an address, and the file helpers read whole files and write
 * through a ".part" sibling that is then renamed into place.
 */
#include "util.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <regex>
#include <sstream>

namespace devserver {

// Walks the input one encoded character at a time: the lead byte fixes the length (2 to 4) and its
// payload bits, and each continuation byte must be 10xxxxxx and adds six bits, so C3 A9 gives cp =
// (0x03 << 6) | 0x29 = 0xE9. A stray continuation byte or an F8-and-up lead falls to the final
// else.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // A NUL byte is refused even though UTF-8 allows it.
    if (c == 0) return false;
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off at the end of the input is refused before any byte past the end is read.
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// Counts lead bytes only. A lead of F0 or above starts a code point past U+FFFF, which UTF-16
// stores as a surrogate pair, so it counts 2: "a" followed by a 4-byte emoji gives 1 + 2 = 3.
std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  // Empty or all-blank input gives an empty string.
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

bool parseInt(std::string_view s, std::int64_t& out) {
  if (s.empty()) return false;
  // from_chars accepts a leading '-' but not '+' or blanks; the end-pointer test refuses trailing
  // characters, and an out-of-range value sets ec.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string htmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each random byte becomes two lowercase hex digits, so the result is 2 * bytes characters long.
std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string maskPhone(const std::string& phone) {
  // Shorter input is hidden completely; "13812345678" becomes "138****5678".
  if (phone.size() < 7) return "****";
  return phone.substr(0, 3) + "****" + phone.substr(phone.size() - 4);
}

namespace {
// Case-insensitive substring match, so "access_token" or "apiKey" count. The name is taken by
// value so it can be lowercased in place.
bool credentialName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word :
       {"token", "key", "sig", "auth", "pass", "pwd", "secret", "session", "credential", "ticket"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}
}  // namespace

std::string withoutCredentials(const std::string& url) {
  std::string out = url;
  // user:password@ before the host
  if (const auto scheme = out.find("://"); scheme != std::string::npos) {
    const auto hostStart = scheme + 3;
    const auto hostEnd = std::min(out.find_first_of("/?#", hostStart), out.size());
    // Searches backwards from the end of the authority so that the last '@' before the path wins;
    // an '@' in the path or query lies past hostEnd.
    const auto at = out.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
    // The at >= hostStart test keeps an '@' that comes before "://" from being erased as user
    // information.
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  }
  const auto q = out.find('?');
  if (q == std::string::npos) return out;
  const auto hash = out.find('#', q);
  const std::string query = out.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
  const std::string fragment = hash == std::string::npos ? "" : out.substr(hash);
  std::string kept;
  // The `<=` test visits the pair after the last '&'; empty pairs from "&&" are dropped.
  // "?a=1&token=x#f" keeps "?a=1#f".
  for (std::size_t start = 0; start <= query.size();) {
    auto end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const std::string name = pair.substr(0, pair.find('='));
    if (!pair.empty() && !credentialName(name)) kept += (kept.empty() ? "" : "&") + pair;
    start = end + 1;
  }
  // When every pair is dropped, the '?' goes too.
  return out.substr(0, q) + (kept.empty() ? "" : "?" + kept) + fragment;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
  auto part = path;
  part += ".part";
  {
    // The inner scope closes the stream before the rename. A failed write returns false with the
    // target untouched.
    std::ofstream out(part, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  return !ec;
}

std::optional<std::string> normalizePhone(std::string_view text) {
  // The optional prefix is followed by the 11-digit core in group 2, so "8613812345678" yields
  // "13812345678". The regex is static, so it is compiled once.
  static const std::regex mobile("^(0|86|17951)?((13[0-9]|15[012356789]|17[678]|18[0-9]|14[57])[0-9]{8})$");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_match(text.begin(), text.end(), m, mobile)) return std::nullopt;
  return m[2].str();
}

// The first value of a repeated key counts (find() may return any of them).
std::optional<std::string> Params::get(const std::string& key) const {
  auto it = values_.lower_bound(key);
  if (it == values_.end() || it->first != key) return std::nullopt;
  return it->second;
}

const UploadedFile* Params::file(const std::string& key) const {
  auto it = files_.lower_bound(key);
  return it == files_.end() || it->first != key ? nullptr : &it->second;
}

std::string Params::text(const std::string& key, std::size_t maxUtf16, bool required) const {
  auto v = get(key);
  if (!v) {
    // A missing optional key gives "", the same as an empty value.
    if (required) throw Refusal{"缺少参数：" + key};
    return {};
  }
  if (!validUtf8(*v)) throw Refusal{"参数格式错误：" + key};
  // The limit is in UTF-16 units, so a 4-byte character counts as two.
  if (utf16Length(*v) > maxUtf16) throw Refusal{"内容过长：" + key};
  return *v;
}

std::int64_t Params::id(const std::string& key) const {
  auto v = get(key);
  if (!v || v->empty()) throw Refusal{"缺少参数：" + key};
  std::int64_t n = 0;
  // Zero and negative ids are refused along with malformed text.
  if (!parseInt(*v, n) || n <= 0) throw Refusal{"参数格式错误：" + key};
  return n;
}

std::optional<std::int64_t> Params::optionalId(const std::string& key) const {
  auto v = get(key);
  if (!v || v->empty()) return std::nullopt;
  // Goes through id so a present value gets the same checks and messages.
  return id(key);
}

std::int64_t Params::actor(const std::string& key) const {
  auto v = get(key);
  // Absence is answered with the sign-in refusal, while a malformed value gets id's format
  // refusal.
  if (!v || v->empty()) throw Refusal{"请先登录"};
  return id(key);
}

std::int64_t Params::pageNo() const {
  auto v = get("page_no");
  if (!v || v->empty()) throw Refusal{"缺少参数：page_no"};
  std::int64_t n = 0;
  // Page numbers must lie between 1 and 1,000,000.
  if (!parseInt(*v, n) || n < 1 || n > 1000000) throw Refusal{"参数格式错误：page_no"};
  return n;
}

}  // namespace devserver
