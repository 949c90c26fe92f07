#include "platform/graphics/Image.h"

namespace gfx {

namespace {
std::string& folder() {
  static std::string f;
  return f;
}
}  // namespace

void Image::setResourceFolder(const std::string& f) { folder() = f; }
std::string Image::resourceFolder() { return folder(); }

// Decoding lives in ImageCodec.cpp; until a resource is found, a named image is a 1x1 stand-in so that
// screens can still tell which picture they show.
ImageRef Image::named(const std::string& name) {
  if (name.empty()) return nullptr;
  auto img = std::make_shared<Image>(1, 1, std::vector<uint8_t>{0, 0, 0, 0});
  img->setName(name);
  return img;
}

}  // namespace gfx
