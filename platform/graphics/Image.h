#pragma once
// A decoded picture: RGBA pixels (premultiplied is not assumed), its point scale and, for named
// resources, its name.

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

  // A resource image (PNG) of the images folder; nullptr when there is none of that name. "x", "x.png",
  // "x@2x" and "x@2x.png" all find x@2x.png (scale 2), else x.png (scale 1), else x@3x.png. Decoded
  // once and kept; the image's name() is the name asked for. Thread-safe.
  static ImageRef named(const std::string& name);
  // Folder that named() reads; set by the app at start and by tests. Until then (or after setting
  // ""), the resources/images folder of the source tree.
  static void setResourceFolder(const std::string& folder);
  static std::string resourceFolder();

  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  Size size() const { return {width_ / scale_, height_ / scale_}; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

 private:
  int width_ = 0, height_ = 0;
  double scale_ = 1.0;
  std::vector<uint8_t> rgba_;
  std::string name_;
};

}  // namespace gfx
