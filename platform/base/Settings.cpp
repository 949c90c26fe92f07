/*
 * Resolves each declared setting in layers: the default, then the settings file's value, then a
 * non-empty environment variable, with set() overrides winning over all three at get(). declare()
 * merges specs by key and rereads everything, so the order of declaration calls matters only for
 * first placement.
 */
#include "platform/base/Settings.h"

#include <cstdlib>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/Value.h"

namespace base {

Settings& Settings::shared() {
  static Settings s;
  return s;
}

void Settings::declare(const std::vector<SettingSpec>& specs) {
  for (const auto& s : specs) {
    bool replaced = false;
    // A redeclared key replaces its spec in place, keeping its position in describeForLog().
    for (auto& e : specs_) {
      if (e.key == s.key) {
        e = s;
        replaced = true;
      }
    }
    if (!replaced) specs_.push_back(s);
  }
  reload();
}

void Settings::reload() {
  // Cleared first, so a value from an earlier file does not outlive its removal.
  values_.clear();
  Json file = Json::object();
  std::filesystem::path path = Folders::config() / "settings.json";
  // A non-empty VELMOR_CONFIG replaces the whole path, not just the folder.
  if (const char* p = std::getenv("VELMOR_CONFIG"); p && *p) path = p;
  if (auto bytes = readFile(path)) {
    Json j = parseJson(*bytes);
    if (j.is_object()) {
      file = j;
    } else {
      logWarning("settings file is not a JSON object; using built-in settings");
    }
  }
  for (const auto& s : specs_) {
    std::string v = s.defaultValue;
    Value fv = Value::at(file, s.key);
    if (!fv.isNil()) v = fv.text();
    if (!s.envVar.empty()) {
      if (const char* e = std::getenv(s.envVar.c_str()); e && *e) v = e;
    }
    values_[s.key] = v;
  }
}

std::string Settings::get(const std::string& key) const {
  if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return "";
}

void Settings::set(const std::string& key, const std::string& value) { overrides_[key] = value; }
void Settings::clearOverrides() { overrides_.clear(); }

std::string Settings::describeForLog() const {
  std::string out;
  for (const auto& s : specs_) {
    // A secret shows "(set)" whatever its value, even when empty.
    out += s.key + " = " + (s.secret ? std::string("(set)") : get(s.key)) + "\n";
  }
  return out;
}

}  // namespace base
