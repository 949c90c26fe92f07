#pragma once
// User defaults: text values by key, kept in one JSON file in the config folder. Every save is atomic;
// an unreadable file is moved aside and the app starts with empty defaults. A change is saved on a
// thread of its own, so the main thread never waits for the disk; changes that follow each other while
// a save is under way go out together in the next one. synchronize() saves at once and the destructor
// finishes what is pending.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Value.h"

namespace base {

class UserDefaults {
 public:
  // Writes the file's bytes; tests put their own in place of the atomic write to the disk.
  using FileWriter = std::function<bool(const std::filesystem::path& file, const std::string& bytes)>;

  explicit UserDefaults(std::filesystem::path file, FileWriter write = {});
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's defaults (config folder / "defaults.json"); tests replace them.
  static UserDefaults& standard();
  static void setStandard(std::shared_ptr<UserDefaults> d);
  static void resetStandard();  // next standard() reopens from the current config folder
  // Saves the process's defaults now, if they were opened (at termination).
  static void synchronizeStandard();

  // The stored text, or nullopt when the key is absent.
  std::optional<std::string> objectForKey(const std::string& key) const;
  // "" when absent.
  std::string stringForKey(const std::string& key) const;
  // As "%@" would read it: absent -> Value absent ("(null)").
  Value valueForKey(const std::string& key) const;
  void setObject(const std::string& value, const std::string& key);
  void removeObjectForKey(const std::string& key);
  // Writes to disk now, unless the last change is already there; returns false if the write failed
  // (the values stay in memory).
  bool synchronize();

  const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file was moved, if that happened at load.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  struct Saver;
  void load();
  void changed();
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
  std::optional<std::filesystem::path> setAside_;
  uint64_t generation_ = 0;  // counts changes; the saver knows which one is on disk
  std::unique_ptr<Saver> saver_;
};

}  // namespace base
