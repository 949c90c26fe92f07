#pragma once
// Configuration settings: built-in defaults, overridden by a JSON file (config folder / "settings.json",
// or the file named by VELMOR_CONFIG), overridden in turn by environment variables. The app declares
// each setting with its default and its variable; secrets are marked so they are never printed.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace base {

struct SettingSpec {
  std::string key;          // key in the settings file, e.g. "api_server"
  std::string envVar;       // e.g. "VELMOR_API"
  std::string defaultValue;
  bool secret = false;
};

class Settings {
 public:
  static Settings& shared();

  // Declares (or redeclares) the settings; values are re-read from file and environment.
  void declare(const std::vector<SettingSpec>& specs);
  void reload();
  std::string get(const std::string& key) const;
  // Tests and the shell may set a value directly; it wins over file and environment.
  void set(const std::string& key, const std::string& value);
  void clearOverrides();
  // One line per setting with secrets masked, for the run script's start-up report.
  std::string describeForLog() const;

 private:
  std::vector<SettingSpec> specs_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> overrides_;
};

}  // namespace base
