#include "platform/services/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MemoryBudget.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Workers.h"
#include "platform/graphics/BudgetedDecode.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ImageFiles.h"
#include "platform/ui/Window.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// Memory for the pictures being loaded, all of them at once, however many: the replies as they arrive
// (past the first few hundred kilobytes of each) and every decode, from the rows it reads to the copy
// it makes at the size shown (see gfx::decodeForDisplay in BudgetedDecode.h). A screen of covers needs
// a few megabytes; a picture that alone needs more than this keeps its placeholder as a broken one
// does, and the others wait their turn. Pictures are made at the screen's scale.
constexpr size_t kLoadingBudget = 32u << 20;

// Pixels per point of the screen the pictures are made for (the desktop window and its screenshots).
double shownScale() {
  const double s = ui::Application::shared().screenScale;
  return std::isfinite(s) && s >= 1 ? std::min(s, 3.0) : 1.0;
}

// The pixels a picture needs to fill `view` at the screen's scale: 0 x 0 when its size does not bound
// it (not laid out yet, or a mode that shows the picture at its own size).
std::pair<int, int> shownPixels(const ui::View& view, bool fillsBounds) {
  if (!fillsBounds) return {0, 0};
  const gfx::Size size = view.bounds().size;
  auto side = [scale = shownScale()](double points) {
    const double px = std::ceil(points * scale - 1e-6);
    return std::isfinite(px) && px >= 1 ? static_cast<int>(std::min(px, 16384.0)) : 0;
  };
  const int w = side(size.width), h = side(size.height);
  if (w == 0 || h == 0) return {0, 0};
  return {w, h};
}

// The memory cache's bound unless one is set: the pixels of two screens at the screen's scale, four
// bytes each. A screen of covers in two columns holds up to six of them (those cut by its edges in
// full), and a screen's scroll brings about three new ones: the bound keeps the pictures on the
// screen and those of the screen just scrolled past, so a list scrolled back that far shows them
// at once. Pictures further back are read again from the disk cache.
size_t screenBound() {
  const gfx::Size size = ui::Application::shared().screenSize();
  const double scale = shownScale();
  const double w = std::ceil(size.width * scale - 1e-6), h = std::ceil(size.height * scale - 1e-6);
  // A screen of no size yet (or nonsense): as for a phone's of 375 x 667 points.
  if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return 2 * (750u * 1334u * 4u);
  return 2 * static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

bool isHttpAddress(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}


}  // namespace

struct ImageLoader::Impl : std::enable_shared_from_this<Impl> {
  using Apply = std::function<void(ui::View&, const gfx::ImageRef&)>;
  using Fetched = std::function<void(const gfx::ImageRef&)>;

  // The pixels a picture is wanted at (see shownPixels); 0 x 0: as large as it comes.
  struct Target {
    int width = 0, height = 0;
    bool bounded() const { return width > 0 && height > 0; }
  };
  struct ViewEntry {
    std::weak_ptr<ui::View> view;
    std::string url;
    uint64_t token = 0;
  };
  struct Waiter {
    std::weak_ptr<ui::View> view;
    uint64_t token = 0;
    Apply apply;
    // A one-shot fetch instead of a view: told the picture, or nullptr for a failure.
    Fetched fetched;
    Target target;
  };
  struct CacheItem {
    gfx::ImageRef image;
    size_t cost = 0;
    Target madeFor;
  };
  // A picture the bound let go of while a view still showed it.
  struct LetGo {
    std::weak_ptr<const gfx::Image> image;
    Target madeFor;
  };

  // Main-thread state.
  std::unordered_map<const ui::View*, ViewEntry> views;
  std::unordered_map<std::string, std::vector<Waiter>> loads;
  // Display-ready pictures: the one store of decoded pixels (the canvas paints from them as they are).
  std::unordered_map<std::string, CacheItem> cache;
  size_t cost = 0;
  // Set by setMemoryLimit; otherwise screenBound().
  std::optional<size_t> limit;
  // Pictures let go of by the bound that views still held then, by address: while one of them still
  // does, the picture is in memory anyway, and a view asking for it again (a cell reused for the card
  // it showed) gets it back into the cache instead of a placeholder and a read from disk.
  std::unordered_map<std::string, LetGo> letGo;
  uint64_t nextToken = 0;
  size_t sinceSweep = 0;
  // Where the disk cache lives, worked out once. Shared with the lookups and the workers, which make
  // each picture's file path there, off the main thread.
  std::shared_ptr<const fs::path> folder =
      std::make_shared<const fs::path>(base::Folders::cacheLocation() / "images");

  // Shared with the worker: disk reads and writes against clearing.
  std::shared_ptr<std::mutex> diskMutex = std::make_shared<std::mutex>();
  // Shared with the worker and the transfers (see kLoadingBudget).
  std::shared_ptr<base::MemoryBudget> budget = std::make_shared<base::MemoryBudget>(kLoadingBudget);
  // Reads, decodes and writes.
  base::Workers worker{3};
  // Looks for pictures in the disk cache, one after another, so the answers come back to the main
  // loop in the order they were asked for.
  base::Workers lookups{1};

  // The workers are joined after this: a decode waiting for the budget (held by transfers that may
  // take a minute to time out, or by other decodes) gives up rather than hold up the going.
  ~Impl() { budget->close(); }

  ViewEntry& entryFor(ui::View& view) {
    if (++sinceSweep >= 256) {
      sinceSweep = 0;
      std::erase_if(views, [](const auto& kv) { return kv.second.view.expired(); });
    }
    ViewEntry& e = views[&view];
    // A view that reuses the address of a gone one starts afresh.
    if (e.view.lock().get() != &view) e = ViewEntry{view.weak_from_this(), "", 0};
    return e;
  }

  // Whether a picture made for `made` serves a view that wants `wanted`: it was made without a bound,
  // lost no pixels to its bound, or has at least the pixels wanted.
  static bool serves(const gfx::ImageRef& image, Target made, Target wanted) {
    if (!made.bounded() || image->scale() >= 1 - 1e-9) return true;
    return wanted.bounded() && image->pixelWidth() >= wanted.width && image->pixelHeight() >= wanted.height;
  }

  gfx::ImageRef cached(const std::string& url, Target wanted) {
    auto it = cache.find(url);
    if (it == cache.end()) return stillShown(url, wanted);
    if (!serves(it->second.image, it->second.madeFor, wanted)) return nullptr;
    it->second.image->markUsed();
    return it->second.image;
  }

  // A picture the bound let go of that a view still holds: back into the cache, as one just used.
  gfx::ImageRef stillShown(const std::string& url, Target wanted) {
    auto it = letGo.find(url);
    if (it == letGo.end()) return nullptr;
    gfx::ImageRef image = it->second.image.lock();
    const Target madeFor = it->second.madeFor;
    letGo.erase(it);
    if (!image || !serves(image, madeFor, wanted)) return nullptr;
    store(url, image, madeFor);
    return image;
  }

  void store(const std::string& url, const gfx::ImageRef& image, Target madeFor) {
    if (!image) return;
    if (auto it = cache.find(url); it != cache.end()) {
      cost -= it->second.cost;
      cache.erase(it);
    }
    letGo.erase(url);
    const size_t c = image->byteCost() + 1;
    image->markUsed();
    cache[url] = {image, c, madeFor};
    cost += c;
    trim();
  }

  size_t bound() const { return limit ? *limit : screenBound(); }

  void trim() {
    // A bound in bytes: the pictures asked for or drawn longest ago go first (what is on the screen
    // is drawn on every frame), and a picture larger than the whole bound is shown but not kept.
    std::erase_if(letGo, [](const auto& kv) { return kv.second.image.expired(); });
    const size_t most = bound();
    while (cost > most && !cache.empty()) {
      auto oldest = std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
        return a.second.image->lastUsed() < b.second.image->lastUsed();
      });
      cost -= oldest->second.cost;
      // Only a picture someone else holds stays in memory; the cache's own reference is the other.
      if (oldest->second.image.use_count() > 1)
        letGo[oldest->first] = {oldest->second.image, oldest->second.madeFor};
      cache.erase(oldest);
    }
  }

  void request(ui::View& view, const std::string& url, const gfx::ImageRef& placeholder, Target target,
               Apply apply) {
    ViewEntry& e = entryFor(view);
    e.token = ++nextToken;
    if (!isHttpAddress(url)) {
      e.url.clear();
      apply(view, placeholder);
      return;
    }
    e.url = url;
    if (auto image = cached(url, target)) {
      apply(view, image);
      return;
    }
    apply(view, placeholder);
    if (e.view.expired()) return;  // not owned by a shared_ptr: nothing to deliver to later
    wait(url, {e.view, e.token, std::move(apply), nullptr, target});
  }

  void fetchOnce(const std::string& url, Fetched done) {
    if (!done) return;
    auto loop = base::RunLoop::main().inbox();
    gfx::ImageRef image = isHttpAddress(url) ? cached(url, {}) : nullptr;
    // Answered on a later turn of the loop even when nothing needs fetching, so callers see one order.
    if (image || !isHttpAddress(url)) {
      loop->post([done = std::move(done), image] { done(image); });
      return;
    }
    wait(url, {{}, 0, nullptr, std::move(done), {}});
  }

  // Adds a waiter for `url`; the first one starts the disk lookup, for its target (a waiter that
  // wants more is served again when that picture is in).
  void wait(const std::string& url, Waiter waiter) {
    auto& waiters = loads[url];
    waiters.push_back(std::move(waiter));
    if (waiters.size() != 1) return;
    lookUp(url, waiters.front().target);
  }

  // Whether the disk cache holds `url`, asked on the lookup thread: a file that is there is read and
  // decoded by the worker, otherwise the request goes out. Both start from the main loop, in the
  // order the views asked.
  void lookUp(const std::string& url, Target target) {
    std::weak_ptr<Impl> weak = weak_from_this();
    auto loop = base::RunLoop::main().inbox();
    // Not behind the disk mutex: a file removed meanwhile fails its read, which fetches it again.
    // The file's name is made here too: the main thread only hands over the address.
    lookups.post([weak, loop, folder = folder, url, target, files = ImageFiles::shared()] {
      fs::path file = *folder / cacheFileName(url);
      const bool there = files->exists(file);
      loop->post([weak, url, target, there, file = std::move(file)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        if (there) {
          self->readDisk(url, std::move(file), target);
        } else {
          self->fetch(url, target);
        }
      });
    });
  }

  void readDisk(const std::string& url, fs::path file, Target target) {
    std::weak_ptr<Impl> weak = weak_from_this();
    auto loop = base::RunLoop::main().inbox();
    worker.post([weak, loop, file = std::move(file), url, target, files = ImageFiles::shared(),
                 diskMutex = diskMutex, budget = budget] {
      gfx::ImageRef image;
      std::optional<std::string> bytes;
      {
        std::lock_guard lock(*diskMutex);
        bytes = files->read(file);
      }
      // Decoded outside the lock: the other threads read and write meanwhile.
      if (bytes) image = gfx::decodeForDisplay(*bytes, target.width, target.height, 1.0, budget.get());
      // Unreadable: fetched again. (Not so when it was only refused because the loader is going.)
      if (bytes && !image && !budget->closed()) {
        std::lock_guard lock(*diskMutex);
        files->remove(file);
      }
      loop->post([weak, url, image, target] {
        auto self = weak.lock();
        if (!self) return;
        if (image) {
          self->finish(url, image, target);
        } else {
          self->fetch(url, target);
        }
      });
    });
  }

  void fetch(const std::string& url, Target target) {
    std::weak_ptr<Impl> weak = weak_from_this();
    net::Request request;
    request.url = url;
    request.kind = net::ReplyKind::Picture;
    request.budget = budget;
    // The reply's bytes (up to a picture's bound) go to the decode as they are, not copied.
    net::HttpClient::sendTakingBody(std::move(request),
                                    [weak, url, target](const net::Error*, std::optional<std::string> data) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      if (!data) {
                                        self->finish(url, nullptr, target);
                                        return;
                                      }
                                      self->decodeAndKeep(url, std::move(*data), target);
                                    });
  }

  void decodeAndKeep(const std::string& url, std::string bytes, Target target) {
    std::weak_ptr<Impl> weak = weak_from_this();
    auto loop = base::RunLoop::main().inbox();
    worker.post([weak, loop, folder = folder, url, target, bytes = std::move(bytes),
                 files = ImageFiles::shared(), diskMutex = diskMutex, budget = budget] {
      gfx::ImageRef image = gfx::decodeForDisplay(bytes, target.width, target.height, 1.0, budget.get());
      if (image) {
        const fs::path file = *folder / cacheFileName(url);
        std::lock_guard lock(*diskMutex);
        if (!files->write(file, bytes)) base::logWarning("image cache: a picture was not kept on disk");
      }
      loop->post([weak, url, image, target] {
        if (auto self = weak.lock()) self->finish(url, image, target);
      });
    });
  }

  void finish(const std::string& url, const gfx::ImageRef& image, Target madeFor) {
    auto it = loads.find(url);
    if (it == loads.end()) return;
    std::vector<Waiter> waiters = std::move(it->second);
    loads.erase(it);
    if (image) store(url, image, madeFor);
    for (auto& w : waiters) {
      if (w.fetched) w.fetched(image);
    }
    if (!image) return;  // the placeholders stay
    for (auto& w : waiters) {
      if (w.fetched) continue;
      auto view = w.view.lock();
      if (!view) continue;
      auto e = views.find(view.get());
      // Only the address the view was given last is shown.
      if (e == views.end() || e->second.token != w.token) continue;
      w.apply(*view, image);
      // A view larger than the picture made for the first asker: shown now, and again when a picture
      // of its own size is in.
      if (!serves(image, madeFor, w.target)) wait(url, std::move(w));
    }
  }
};

ImageLoader::ImageLoader() : impl_(std::make_shared<Impl>()) {}
ImageLoader::ImageLoader(std::shared_ptr<base::MemoryBudget> budget) : impl_(std::make_shared<Impl>()) {
  if (budget) impl_->budget = std::move(budget);
}
ImageLoader::~ImageLoader() = default;

namespace {
std::unique_ptr<ImageLoader>& loaderSlot() {
  static std::unique_ptr<ImageLoader> loader;
  return loader;
}
}  // namespace

ImageLoader& ImageLoader::shared() {
  auto& slot = loaderSlot();
  if (!slot) slot = std::make_unique<ImageLoader>();
  return *slot;
}

void ImageLoader::resetShared() {
  loaderSlot().reset();
}

void ImageLoader::setImage(ui::ImageView& view, const std::string& url, gfx::ImageRef placeholder) {
  // Centred or pinned pictures show at their own size; the other modes fit the view's bounds.
  const ui::ContentMode mode = view.contentMode();
  const bool fills = mode == ui::ContentMode::ScaleToFill || mode == ui::ContentMode::ScaleAspectFit ||
                     mode == ui::ContentMode::ScaleAspectFill;
  const auto [w, h] = shownPixels(view, fills);
  impl_->request(view, url, placeholder, {w, h}, [](ui::View& v, const gfx::ImageRef& image) {
    static_cast<ui::ImageView&>(v).setImage(image);
  });
}

void ImageLoader::setImage(ui::Button& button, const std::string& url, gfx::ImageRef placeholder,
                           unsigned state) {
  // A button shrinks a picture larger than itself to fit.
  const auto [w, h] = shownPixels(button, true);
  impl_->request(button, url, placeholder, {w, h}, [state](ui::View& v, const gfx::ImageRef& image) {
    static_cast<ui::Button&>(v).setImage(image, state);
  });
}

void ImageLoader::loadImage(const std::string& url, std::function<void(const gfx::ImageRef&)> completion) {
  impl_->fetchOnce(url, std::move(completion));
}

std::string ImageLoader::currentURL(const ui::View& view) const {
  auto it = impl_->views.find(&view);
  if (it == impl_->views.end() || it->second.view.lock().get() != &view) return "";
  return it->second.url;
}

gfx::ImageRef ImageLoader::imageFromMemoryCache(const std::string& url) const {
  auto it = impl_->cache.find(url);
  return it == impl_->cache.end() ? nullptr : it->second.image;
}

void ImageLoader::clearMemory() {
  impl_->cache.clear();
  impl_->letGo.clear();
  impl_->cost = 0;
}

size_t ImageLoader::memoryCost() const {
  return impl_->cost;
}

void ImageLoader::setMemoryLimit(size_t bytes) {
  impl_->limit = bytes;
  impl_->trim();
}

uint64_t ImageLoader::diskCacheSize() const {
  std::lock_guard lock(*impl_->diskMutex);
  uint64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(*impl_->folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      auto n = it->file_size(sizeError);
      if (!sizeError) total += n;
    }
  }
  return total;
}

void ImageLoader::clearDisk() {
  std::lock_guard lock(*impl_->diskMutex);
  std::error_code ec;
  fs::remove_all(*impl_->folder, ec);
  if (ec) base::logWarning("image cache: the disk cache could not be cleared completely");
}

fs::path ImageLoader::diskCacheFolder() const {
  return *impl_->folder;
}
void ImageLoader::setDiskCacheFolder(fs::path folder) {
  impl_->folder = std::make_shared<const fs::path>(folder.empty() ? base::Folders::cacheLocation() / "images"
                                                                  : std::move(folder));
}

std::string ImageLoader::cacheFileName(const std::string& url) {
  // 128-bit FNV-1a: a fixed, portable hash, so the names stay the same from run to run.
  unsigned __int128 h = (static_cast<unsigned __int128>(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
  const unsigned __int128 prime = (static_cast<unsigned __int128>(1) << 88) | 0x13bULL;
  for (unsigned char c : url) {
    h ^= c;
    h *= prime;
  }
  static const char* hex = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 31; i >= 0; --i) {
    out[static_cast<size_t>(i)] = hex[static_cast<unsigned>(h & 0xf)];
    h >>= 4;
  }
  return out;
}

size_t ImageLoader::pendingLoads() const {
  return impl_->loads.size();
}

}  // namespace services
