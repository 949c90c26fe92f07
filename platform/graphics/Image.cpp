#include "platform/graphics/Image.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <unordered_map>

#include "platform/base/Folders.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageWarmup.h"

namespace gfx {

namespace fs = std::filesystem;

namespace {

struct Registry {
  std::mutex mutex;
  std::string folder;
  bool folderSet = false;
  // Misses too, as nullptr. An entry is made before its file is read, outside the lock: a second
  // thread asking for the name meanwhile waits for that read instead of making its own.
  std::unordered_map<std::string, std::shared_future<ImageRef>> cache;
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

}  // namespace

struct Image::PendingPng {
  std::once_flag once;
  std::string bytes;  // let go once decoded
  std::vector<uint8_t> rgba;
};

// Makes named pictures: checked now, decoded when first used.
struct NamedImageLoader {
  static ImageRef make(std::string bytes, double scale, const std::string& name) {
    auto size = checkPng(bytes);
    if (!size) return nullptr;
    auto image = std::make_shared<Image>();
    image->width_ = size->width;
    image->height_ = size->height;
    image->scale_ = scale;
    image->name_ = name;
    image->pending_ = std::make_shared<Image::PendingPng>();
    image->pending_->bytes = std::move(bytes);
    return image;
  }
};

namespace {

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
    if (auto img = NamedImageLoader::make(std::move(*bytes), scale, name)) return img;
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
  if (pending_) {
    std::call_once(pending_->once, [this] {
      auto decoded = decodePng(pending_->bytes, scale_);
      if (decoded && decoded->pixelWidth() == width_ && decoded->pixelHeight() == height_)
        pending_->rgba = std::move(std::const_pointer_cast<Image>(decoded)->rgba_);  // not shared yet
      else
        pending_->rgba.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
      std::string().swap(pending_->bytes);
    });
    return pending_->rgba;
  }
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
  if (pending_) return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;  // as it will be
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
  std::unique_lock lock(r.mutex);
  if (auto it = r.cache.find(name); it != r.cache.end()) {
    auto entry = it->second;
    lock.unlock();  // waiting for a read under way lets other names go on
    return entry.get();
  }
  std::promise<ImageRef> promise;
  r.cache.emplace(name, promise.get_future().share());
  const std::string folder = r.folderSet ? r.folder : defaultFolder();
  lock.unlock();
  ImageRef img;
  try {
    img = load(folder, name);
  } catch (...) {
    // Those waiting get the failure too; the next one to ask tries again.
    promise.set_exception(std::current_exception());
    lock.lock();
    r.cache.erase(name);
    throw;
  }
  promise.set_value(img);
  return img;
}

void decodeNamedImages() {
  std::vector<std::shared_future<ImageRef>> asked;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    asked.reserve(r.cache.size());
    for (const auto& [name, entry] : r.cache) {
      // A file still being read is its reader's to finish.
      if (entry.wait_for(std::chrono::seconds(0)) == std::future_status::ready) asked.push_back(entry);
    }
  }
  for (const auto& entry : asked) {
    ImageRef image;
    try {
      image = entry.get();
    } catch (...) {
      continue;  // a read that failed: its name is asked for again when next needed
    }
    if (image) image->rgba();
  }
}

}  // namespace gfx
