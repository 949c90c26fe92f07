#include "platform/base/UserDefaults.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

void UserDefaults::synchronizeStandard() {
  if (auto& s = slot()) s->synchronize();
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> d) {
  slot() = std::move(d);
}
void UserDefaults::resetStandard() {
  slot().reset();
}

// Writes snapshots of the values in the order of their changes: one write at a time, and never an
// older snapshot over a newer one, whichever thread writes it.
struct UserDefaults::Saver {
  fs::path file;
  FileWriter write;
  std::mutex fileMutex;
  uint64_t written = 0;  // the change on disk; under fileMutex

  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  std::optional<std::map<std::string, std::string>> pending;
  uint64_t pendingGeneration = 0;
  bool stopping = false;
  std::thread thread;

  // With fileMutex held.
  bool save(const std::map<std::string, std::string>& values, uint64_t generation) {
    if (generation <= written) return true;
    Json j = Json::object();
    for (auto& [k, v] : values) j[k] = v;
    // A value that is not valid UTF-8 is written with replacement characters rather than throwing.
    const bool ok = write(file, j.dump(2, ' ', false, Json::error_handler_t::replace));
    if (ok) written = generation;
    return ok;
  }

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [this] { return pending || stopping; });
      if (!pending) return;  // stopping, and all handed over is written
      auto values = std::move(*pending);
      pending.reset();
      const uint64_t generation = pendingGeneration;
      lock.unlock();
      {
        std::lock_guard fileLock(fileMutex);
        if (!save(values, generation)) logWarning("user defaults could not be saved");
      }
      lock.lock();
    }
  }
};

UserDefaults::UserDefaults(fs::path file, FileWriter write)
    : file_(std::move(file)), saver_(std::make_unique<Saver>()) {
  saver_->file = file_;
  saver_->write = write ? std::move(write) : FileWriter([](const fs::path& f, const std::string& bytes) {
    return writeFileAtomically(f, bytes);
  });
  load();
}

UserDefaults::~UserDefaults() {
  {
    std::lock_guard lock(saver_->mutex);
    saver_->stopping = true;
  }
  saver_->wake.notify_one();
  if (saver_->thread.joinable()) saver_->thread.join();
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
  changed();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  if (values_.erase(key)) changed();
}

// The platform saves on its own: the values as they are now go to the saver's thread, replacing a
// snapshot it has not started on.
void UserDefaults::changed() {
  ++generation_;
  {
    std::lock_guard lock(saver_->mutex);
    saver_->pending = values_;
    saver_->pendingGeneration = generation_;
    if (!saver_->thread.joinable()) saver_->thread = std::thread([saver = saver_.get()] { saver->run(); });
  }
  saver_->wake.notify_one();
}

bool UserDefaults::synchronize() {
  std::lock_guard fileLock(saver_->fileMutex);
  return saver_->save(values_, generation_);
}

}  // namespace base
