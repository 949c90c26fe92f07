#pragma once
// User defaults: text values by key, kept in one JSON file in the config folder. Every save is atomic;
// an unreadable file is moved aside and the app starts with empty defaults.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Value.h"

namespace base {

class UserDefaults {
 public:
  explicit UserDefaults(std::filesystem::path file);

  // The process's defaults (config folder / "defaults.json"); tests replace them.
  static UserDefaults& standard();
  static void setStandard(std::shared_ptr<UserDefaults> d);
  static void resetStandard();  // next standard() reopens from the current config folder

  // The stored text, or nullopt when the key is absent.
  std::optional<std::string> objectForKey(const std::string& key) const;
  // "" when absent.
  std::string stringForKey(const std::string& key) const;
  // As "%@" would read it: absent -> Value absent ("(null)").
  Value valueForKey(const std::string& key) const;
  void setObject(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  // Writes to disk now; returns false if the write failed (the values stay in memory).
  bool synchronize();

  const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file was moved, if that happened at load.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  void load();
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
  std::optional<std::filesystem::path> setAside_;
  bool dirty_ = false;
};

}  // namespace base
