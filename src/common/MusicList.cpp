/*
 * Reads a shipped music list as JSON from the bundle root and turns each object entry into a kit
 * music item. Each item's audio and icon paths point into a folder under that root. The root is
 * the build's resources folder unless an override has been set.
 */
#include "src/common/MusicList.h"

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/Value.h"

namespace velmor {

namespace {
std::filesystem::path& bundleOverride() {
  // A function-local static is built on first use, so the override never depends on static
  // initialisation order.
  static std::filesystem::path p;
  return p;
}
}  // namespace

std::filesystem::path appBundlePath() {
  return bundleOverride().empty() ? std::filesystem::path(VELMOR_RESOURCES_DIR) : bundleOverride();
}

void setAppBundlePath(const std::filesystem::path& path) {
  bundleOverride() = path;
}

std::vector<services::KitMusic> loadMusicList(const std::string& resource) {
  std::vector<services::KitMusic> out;
  const auto root = appBundlePath();
  auto bytes = base::readFile(root / (resource + ".json"));
  if (!bytes) {
    base::logWarning("music list " + resource + " is missing");
    return out;
  }
  const base::Json list = base::Value::at(base::parseJson(*bytes), "music").json();
  if (!list.is_array()) return out;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    // The folder stays inside the bundle: an absolute or climbing name is only its last part.
    const std::filesystem::path url = base::Value::at(item, "resourceUrl").text();
    std::filesystem::path folder = root;
    // Example: a resourceUrl of "/a/../b" has relative path a/../b; the loop drops "..", so the
    // folder becomes root/a/b.
    for (const auto& part : url.relative_path()) {
      if (part == ".." || part == ".") continue;
      folder /= part;
    }
    services::KitMusic m;
    m.name = base::Value::at(item, "name").text();
    m.id = base::Value::at(item, "id").integerValue();
    m.audioPath = (folder / "audio.mp3").string();
    m.iconPath = (folder / "icon.png").string();
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace velmor
