// Picture bytes as they arrive from the network or the photo library.
#include <string_view>

#include "fuzz/targets/Targets.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"

int fuzz_image(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  gfx::decodeImage(bytes, 2.0);
  // The decoders directly too, including the scaled-down JPEG path the feed uses.
  gfx::decodePng(bytes);
  gfx::decodeJpeg(bytes, 2.0, 64, 96);
  gfx::declaresMoreThanItHolds(bytes);
  return 0;
}
