// Small helpers shared by the request handlers: request parameters, text checks, random ids.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// A request refused by the reply convention: status "0" with `msg`.
struct Refusal {
  std::string msg;
};

bool validUtf8(std::string_view s);  // well-formed UTF-8 with no NUL
std::size_t utf16Length(std::string_view utf8);
std::string trim(std::string_view s);
bool parseInt(std::string_view s, std::int64_t& out);  // strict decimal, optional '-', no blanks
std::string htmlEscape(std::string_view s);
std::string randomHex(std::size_t bytes);
std::string maskPhone(const std::string& phone);
// An address without user information and without query parameters that look like credentials
// (token, key, signature, password, session, ...).
std::string withoutCredentials(const std::string& url);

std::optional<std::string> readFile(const std::filesystem::path& path);
// Writes beside the target and renames, so that a half-written file is never served.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Mobile numbers as the app's own check accepts them (optional 0 / 86 / 17951 prefix); returns the
// 11-digit core, or nothing for anything else.
std::optional<std::string> normalizePhone(std::string_view text);

struct UploadedFile {
  std::string filename;
  std::string contentType;
  std::string content;
};

// The form or query fields of one request, each key's first value.
class Params {
 public:
  // The client's network address, which tells apart readers that are not signed in.
  void setClient(std::string address) { client_ = std::move(address); }
  const std::string& client() const { return client_; }

  void add(const std::string& key, const std::string& value) { values_.emplace(key, value); }
  void addFile(const std::string& key, UploadedFile file) { files_.emplace(key, std::move(file)); }

  bool has(const std::string& key) const { return values_.count(key) != 0; }
  std::optional<std::string> get(const std::string& key) const;
  const UploadedFile* file(const std::string& key) const;

  // Text of at most maxUtf16 UTF-16 units; refuses a missing key (when required) and bad encoding.
  std::string text(const std::string& key, std::size_t maxUtf16, bool required = true) const;
  // A positive id; refuses a missing, empty or malformed value.
  std::int64_t id(const std::string& key) const;
  // Absent or empty gives nothing; a malformed value is refused.
  std::optional<std::int64_t> optionalId(const std::string& key) const;
  // The acting user's `user_id`; absent or empty means nobody is signed in.
  std::int64_t actor(const std::string& key = "user_id") const;
  std::int64_t pageNo() const;

 private:
  std::multimap<std::string, std::string> values_;
  std::multimap<std::string, UploadedFile> files_;
  std::string client_;
};

}  // namespace devserver
