/*
 * Works out the app's folders and reads and writes whole files. resolve picks a base in order: the
 * setRoot override, then VELMOR_HOME, then the XDG variable, then a dot folder under HOME (or the
 * system temp folder when HOME is unset or empty), and creates the result unless told not to.
 * writeFileAtomically writes a randomly suffixed sibling and renames it over the target, and
 * removeStaleTemporaries deletes siblings with that same prefix. readFile first hands the path to
 * an optional watch held in a process-wide slot that setFileReadWatch fills.
 */
#include "platform/base/Folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

namespace base {

namespace fs = std::filesystem;

namespace {
// A function-local static shared by every resolve call; an empty path means no override is set.
fs::path& rootOverride() {
  static fs::path root;
  return root;
}

fs::path envPath(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable and one set to the empty string both give an empty path, which callers read
  // as unset.
  return v && *v ? fs::path(v) : fs::path();
}

fs::path home() {
  fs::path h = envPath("HOME");
  return h.empty() ? fs::temp_directory_path() : h;
}

// Examples: config() with VELMOR_HOME=/v gives /v/config; with neither override and HOME=/h and
// XDG_CONFIG_HOME unset it gives /h/.config/velmor. Creation errors are swallowed, so the path
// comes back even when it could not be made.
fs::path resolve(const char* sub, const char* xdgVar, const char* xdgDefault, bool make = true) {
  fs::path p;
  if (!rootOverride().empty()) {
    p = rootOverride() / sub;
  } else if (fs::path v = envPath("VELMOR_HOME"); !v.empty()) {
    p = v / sub;
  } else if (xdgVar) {
    fs::path x = envPath(xdgVar);
    p = (x.empty() ? home() / xdgDefault : x) / "velmor";
  } else {
    p = home() / xdgDefault;
  }
  if (!make) return p;
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}
}  // namespace

fs::path Folders::config() {
  return resolve("config", "XDG_CONFIG_HOME", ".config");
}
fs::path Folders::cache() {
  return resolve("cache", "XDG_CACHE_HOME", ".cache");
}
fs::path Folders::cacheLocation() {
  return resolve("cache", "XDG_CACHE_HOME", ".cache", false);
}
fs::path Folders::documents() {
  return resolve("documents", "XDG_DATA_HOME", ".local/share");
}
// With an override, tmp sits beside the other folders; otherwise it is a velmor folder under the
// system temp directory.
fs::path Folders::temp() {
  if (!rootOverride().empty() || !envPath("VELMOR_HOME").empty()) return resolve("tmp", nullptr, "");
  fs::path p = fs::temp_directory_path() / "velmor";
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

void Folders::setRoot(const fs::path& root) {
  rootOverride() = root;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // A per-thread random suffix keeps two writers of the same path from sharing one temporary file.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp = path;
  tmp += ".tmp-" + std::to_string(rng());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t off = 0;
  // write may take fewer bytes than asked, so the loop goes on from the offset it reached.
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      ::close(fd);
      fs::remove(tmp, ec);
      return false;
    }
    off += static_cast<size_t>(n);
  }
  // Flushed before the rename so the name never points at bytes not yet on disk; the temporary
  // sits in the same folder so the rename replaces the target in one step.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

void removeStaleTemporaries(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string prefix = path.filename().string() + ".tmp-";
  std::vector<fs::path> stale;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(it->path());
  }
  for (const auto& p : stale) fs::remove(p, ec);
}

namespace {
struct ReadWatchSlot {
  std::atomic<bool> set{false};  // reads without a watch take no lock
  std::mutex mutex;
  std::shared_ptr<const FileReadWatch> watch;
};
ReadWatchSlot& readWatchSlot() {
  static ReadWatchSlot* slot = new ReadWatchSlot();  // never destroyed: files are read during exit
  return *slot;
}
}  // namespace

void setFileReadWatch(FileReadWatch watch) {
  auto& slot = readWatchSlot();
  std::lock_guard lock(slot.mutex);
  // Kept behind a shared pointer so readFile can call a watch after it has been replaced, without
  // holding the lock during the call.
  slot.watch = watch ? std::make_shared<const FileReadWatch>(std::move(watch)) : nullptr;
  slot.set = slot.watch != nullptr;
}

std::optional<std::string> readFile(const fs::path& path) {
  if (auto& slot = readWatchSlot(); slot.set.load(std::memory_order_relaxed)) {
    std::shared_ptr<const FileReadWatch> watch;
    {
      std::lock_guard lock(slot.mutex);
      watch = slot.watch;
    }
    // Called outside the lock, so a watch may itself call setFileReadWatch or readFile.
    if (watch) (*watch)(path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

}  // namespace base
