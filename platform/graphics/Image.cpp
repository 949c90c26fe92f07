#include "platform/graphics/Image.h"

#include <algorithm>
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
#ifdef VELMOR_SOURCE_ROOT
  return (fs::path(VELMOR_SOURCE_ROOT) / "resources" / "images").string();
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

// Guards the RGBA made on demand for pictures held as display pixels.
std::mutex& lazyPixelsMutex() {
  static std::mutex* m = new std::mutex();  // never destroyed, as the registry
  return *m;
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

std::shared_ptr<Image> Image::withDisplayPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb,
                                                double scale) {
  auto image = std::make_shared<Image>();
  image->width_ = pixelWidth;
  image->height_ = pixelHeight;
  image->scale_ = scale > 0 ? scale : 1.0;
  image->argb_ = std::move(argb);
  return image;
}

const std::vector<uint8_t>& Image::rgba() const {
  if (argb_.empty()) return rgba_;
  // Made once, under a lock shared by all pictures: few ever ask.
  std::lock_guard lock(lazyPixelsMutex());
  if (rgba_.empty()) {
    std::vector<uint8_t> out(argb_.size() * 4);
    for (size_t i = 0; i < argb_.size(); ++i) {
      const uint32_t v = argb_[i];
      const uint32_t a = v >> 24;
      uint8_t* p = &out[i * 4];
      p[3] = static_cast<uint8_t>(a);
      if (a == 0) continue;
      auto un = [a](uint32_t c) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
    }
    rgba_ = std::move(out);
  }
  return rgba_;
}

size_t Image::byteCost() const {
  if (argb_.empty()) return rgba_.size();
  std::lock_guard lock(lazyPixelsMutex());
  return argb_.size() * 4 + rgba_.size();
}

void Image::markUsed() const {
  static std::atomic<uint64_t> clock{0};
  used_.value.store(clock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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
