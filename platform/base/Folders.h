#pragma once
// The app's folders: configuration (user defaults, settings file), cache (images), documents (recorded
// videos). XDG locations under the user's home, or all under VELMOR_HOME when it is set; tests point
// them at a temporary folder with setRoot().

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {

class Folders {
 public:
  static std::filesystem::path config();
  static std::filesystem::path cache();
  // Where cache() is, without making it: no file-system call.
  static std::filesystem::path cacheLocation();
  static std::filesystem::path documents();
  static std::filesystem::path temp();
  // All folders under `root` (config/, cache/, documents/, tmp/); an empty path restores the default.
  static void setRoot(const std::filesystem::path& root);
};

// Writes `bytes` to `path` atomically: a temporary file beside it, flushed, then renamed over it.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);
// Removes the temporary files that writes to `path` left behind when the process was killed
// mid-save (a finished write leaves none). Call it before the first write, when nothing is saving.
void removeStaleTemporaries(const std::filesystem::path& path);
std::optional<std::string> readFile(const std::filesystem::path& path);

// Tests: `watch` is called with every path readFile is asked for, on the reading thread, before the
// read (which thread reads what). Any thread; an empty function removes it.
using FileReadWatch = std::function<void(const std::filesystem::path&)>;
void setFileReadWatch(FileReadWatch watch);

}  // namespace base
