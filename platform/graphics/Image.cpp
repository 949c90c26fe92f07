#include "platform/graphics/Image.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "platform/base/Folders.h"
#include "platform/graphics/ImageCodec.h"

namespace gfx {

namespace fs = std::filesystem;

namespace {

struct Registry {
  std::mutex mutex;
  std::string folder;
  bool folderSet = false;
  std::unordered_map<std::string, ImageRef> cache;  // misses too, as nullptr
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: images may be asked for during exit
  return *r;
}

// Until the app names its folder, the images folder of the source tree this was built from, so that
// tests and the desktop build find them in place.
std::string defaultFolder() {
#ifdef VELMOR_SOURCE_DIR
  // Named by the build: __FILE__ may be relative to the build folder (a compiler cache rewrites it).
  return (fs::path(VELMOR_SOURCE_DIR) / "resources" / "images").string();
#else
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "images").string();
#endif
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

ImageRef load(const std::string& folder, const std::string& name) {
  // A name is a file name in the folder, never a path.
  if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return nullptr;
  std::string base = name;
  if (endsWith(base, ".png")) base.resize(base.size() - 4);
  std::vector<std::pair<std::string, double>> tries;
  for (auto [suffix, scale] : {std::pair{"@2x", 2.0}, std::pair{"@3x", 3.0}}) {
    if (endsWith(base, suffix)) {
      tries.emplace_back(base + ".png", scale);
      base.resize(base.size() - 3);
    }
  }
  if (base.empty()) return nullptr;
  tries.emplace_back(base + "@2x.png", 2.0);
  tries.emplace_back(base + ".png", 1.0);
  tries.emplace_back(base + "@3x.png", 3.0);
  for (auto& [file, scale] : tries) {
    auto bytes = base::readFile(fs::path(folder) / file);
    if (!bytes) continue;
    auto img = decodePng(*bytes, scale);
    if (!img) continue;
    auto named = std::const_pointer_cast<Image>(img);  // just made, not shared yet
    named->setName(name);
    return named;
  }
  return nullptr;
}

}  // namespace

void Image::setResourceFolder(const std::string& f) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.folder = f;
  r.folderSet = !f.empty();
  r.cache.clear();
}

std::string Image::resourceFolder() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.folderSet ? r.folder : defaultFolder();
}

ImageRef Image::named(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.cache.find(name);
  if (it != r.cache.end()) return it->second;
  auto img = load(r.folderSet ? r.folder : defaultFolder(), name);
  r.cache.emplace(name, img);
  return img;
}

}  // namespace gfx
