#include "platform/base/UserDefaults.h"

#include <chrono>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"

namespace base {

namespace fs = std::filesystem;

namespace {
std::shared_ptr<UserDefaults>& slot() {
  static std::shared_ptr<UserDefaults> d;
  return d;
}
}  // namespace

UserDefaults& UserDefaults::standard() {
  auto& s = slot();
  if (!s) s = std::make_shared<UserDefaults>(Folders::config() / "defaults.json");
  return *s;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> d) {
  slot() = std::move(d);
}
void UserDefaults::resetStandard() {
  slot().reset();
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {
  load();
}

void UserDefaults::load() {
  // Saves cut short by a killed process leave their temporary files beside the file.
  removeStaleTemporaries(file_);
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  auto bytes = readFile(file_);
  Json j = bytes ? parseJson(*bytes) : Json(Json::value_t::discarded);
  if (!j.is_object()) {
    // Keep the damaged file for inspection and start clean rather than refuse to launch.
    fs::path aside = file_;
    aside += ".corrupt-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    fs::rename(file_, aside, ec);
    if (!ec) setAside_ = aside;
    logWarning("user defaults unreadable; set aside and starting empty");
    return;
  }
  for (auto& [k, v] : j.items()) {
    values_[k] = v.is_string() ? v.get<std::string>() : describe(v);
  }
}

std::optional<std::string> UserDefaults::objectForKey(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  return objectForKey(key).value_or("");
}

Value UserDefaults::valueForKey(const std::string& key) const {
  auto v = objectForKey(key);
  return v ? Value(*v) : Value();
}

void UserDefaults::setObject(const std::string& value, const std::string& key) {
  values_[key] = value;
  dirty_ = true;
  synchronize();  // the platform saves on its own; a small file makes saving at once cheap
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  if (values_.erase(key)) {
    dirty_ = true;
    synchronize();
  }
}

bool UserDefaults::synchronize() {
  if (!dirty_) return true;
  Json j = Json::object();
  for (auto& [k, v] : values_) j[k] = v;
  // A value that is not valid UTF-8 is written with replacement characters rather than throwing.
  bool ok = writeFileAtomically(file_, j.dump(2, ' ', false, Json::error_handler_t::replace));
  if (ok) dirty_ = false;
  return ok;
}

}  // namespace base
