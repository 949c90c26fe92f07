#pragma once
// A decoded picture: RGBA pixels (premultiplied is not assumed), its point scale and, for named
// resources, its name. A picture made for the screen (the image loader's) holds display pixels
// instead: premultiplied ARGB in native 32-bit words, the form a canvas paints from without a copy.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace gfx {

class Image;
using ImageRef = std::shared_ptr<const Image>;

class Image {
 public:
  Image() = default;
  Image(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale = 1.0)
      : width_(pixelWidth), height_(pixelHeight), scale_(scale), rgba_(std::move(rgba)) {}
  // A picture held as display pixels (width x height words, rows without padding).
  static std::shared_ptr<Image> withDisplayPixels(int pixelWidth, int pixelHeight,
                                                  std::vector<uint32_t> premultipliedArgb,
                                                  double scale = 1.0);

  // A resource image (PNG) of the images folder; nullptr when there is none of that name. "x", "x.png",
  // "x@2x" and "x@2x.png" all find x@2x.png (scale 2), else x.png (scale 1), else x@3x.png. Read and
  // checked once (header, chunk checksums) and kept; its pixels are decoded on first use of rgba() (a
  // screen that never draws a picture never pays for it). The image's name() is the name asked for.
  // Thread-safe: two threads asking for one name get the same image, read once.
  static ImageRef named(const std::string& name);
  // Folder that named() reads; set by the app at start and by tests. Until then (or after setting
  // ""), the resources/images folder of the source tree.
  static void setResourceFolder(const std::string& folder);
  static std::string resourceFolder();

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  Size size() const { return {width_ / scale_, height_ / scale_}; }
  // Straight-alpha RGBA. A picture held as display pixels makes them on the first call and keeps
  // them (twice the memory: for the rare reader of pixels, never for drawing). A named picture
  // decodes its PNG on the first call (transparent pixels in the rare case its checked bytes do not
  // inflate).
  const std::vector<uint8_t>& rgba() const;
  // The display pixels; empty for a picture held as RGBA.
  const std::vector<uint32_t>& displayPixels() const { return argb_; }
  bool hasDisplayPixels() const { return !argb_.empty(); }
  // Bytes of pixels the picture holds.
  size_t byteCost() const;
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  // When the picture was last asked for or drawn, on one clock for all pictures (a later use has a
  // larger stamp): caches let the longest unused go first. Any thread.
  void markUsed() const;
  uint64_t lastUsed() const { return used_.value.load(std::memory_order_relaxed); }

 private:
  friend struct NamedImageLoader;
  // A checked PNG whose pixels are made on the first rgba(), once, by whichever thread asks first;
  // shared by copies of the image.
  struct PendingPng;
  std::shared_ptr<PendingPng> pending_;

  // An atomic that copies with its image.
  struct Stamp {
    std::atomic<uint64_t> value{0};
    Stamp() = default;
    Stamp(const Stamp& o) : value(o.value.load(std::memory_order_relaxed)) {}
    Stamp& operator=(const Stamp& o) {
      value.store(o.value.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
  };

  int width_ = 0, height_ = 0;
  double scale_ = 1.0;
  mutable std::vector<uint8_t> rgba_;  // made from argb_ on demand when that is what is held
  std::vector<uint32_t> argb_;
  std::string name_;
  mutable Stamp used_;
};

}  // namespace gfx
