#pragma once
// The image loader behind every avatar and cover: set an address on an image view or a button and it
// shows the placeholder until the picture has arrived. Pictures are fetched through the HTTP client,
// decoded off the main thread, and kept in a bounded memory cache and in a disk cache under the cache
// folder (one file per address, named by a hash of the address, never by the address itself).
//
// The memory cache is the one store of decoded pictures: each is made ready for the screen (display
// pixels, see gfx::Image) at the size the view shows it at the screen's scale, which the canvas paints
// from without a copy. Its bound favours what is on or near the screen: the pictures asked for or drawn
// longest ago go first, within a bound of about two screens of pixels. A view larger than the picture
// kept gets one of its own size, and a picture gone from memory is read again from the disk cache.
//
// The placeholder stays when the address is empty, not http(s), or fails. A view shows only the
// picture of the address it was given last: a picture arriving for an earlier address is dropped.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace base {
class MemoryBudget;
}

namespace services {

class ImageLoader {
 public:
  ImageLoader();
  // A loader whose loads share `budget` (of 32 MB unless given) for the replies as they arrive and the
  // decodes. The budget is the loader's own: when the loader goes, it is closed, so that decodes
  // waiting for it give up at once rather than hold up the loader's going.
  explicit ImageLoader(std::shared_ptr<base::MemoryBudget> budget);
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // The process's loader; resetShared() gives a fresh one (empty memory cache) for tests.
  static ImageLoader& shared();
  static void resetShared();

  void setImage(ui::ImageView& view, const std::string& url, gfx::ImageRef placeholder);
  void setImage(ui::Button& button, const std::string& url, gfx::ImageRef placeholder,
                unsigned state = ui::StateNormal);
  // One picture for a caller that is no view (a share's image): the memory cache, then the disk
  // cache, then the network, read and decoded off the main thread like every other load. The
  // completion runs once on the main loop, never inside this call, with the picture or with nullptr
  // when the address is empty, not http(s), or fails. A loader destroyed meanwhile drops it.
  void loadImage(const std::string& url, std::function<void(const gfx::ImageRef&)> completion);
  // The address the view was given last ("" when none, or when it was not http(s)).
  std::string currentURL(const ui::View& view) const;

  // Memory cache.
  gfx::ImageRef imageFromMemoryCache(const std::string& url) const;
  void clearMemory();
  // Pixel bytes held, and the bound beyond which the least recently used or drawn pictures go: unless
  // set, the pixels of two screens at the screen's scale (about 8 MB for 375 x 667 points at 2), the
  // pictures on the screen and those of the screen just scrolled past. A picture let go of while a
  // view still shows it comes back to a view that asks for it again, without a read from disk.
  size_t memoryCost() const;
  void setMemoryLimit(size_t bytes);

  // Disk cache: its size in bytes, and clearing it.
  uint64_t diskCacheSize() const;
  void clearDisk();
  // The folder (cache folder / "images" unless set) and the file name kept for an address.
  std::filesystem::path diskCacheFolder() const;
  void setDiskCacheFolder(std::filesystem::path folder);
  static std::string cacheFileName(const std::string& url);

  // Loads still waiting for their picture (tests use it to wait for the background work).
  size_t pendingLoads() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace services
