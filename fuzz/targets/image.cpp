// Picture bytes as they arrive from the network or the photo library.
#include <string_view>

#include "fuzz/targets/Targets.h"
#include "platform/base/MemoryBudget.h"
#include "platform/graphics/BudgetedDecode.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"

int fuzz_image(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  gfx::decodeImage(bytes, 2.0);
  // The decoders directly too, including the scaled-down JPEG path the feed uses.
  gfx::decodePng(bytes);
  gfx::decodeJpeg(bytes, 2.0, 64, 96);
  gfx::declaresMoreThanItHolds(bytes);
  // As the image loader decodes them: at the size shown, within a budget small enough that large
  // pictures meet its refusal.
  base::MemoryBudget budget(4u << 20);
  if (auto shown = gfx::decodeForDisplay(bytes, 48, 64, 2.0, &budget)) shown->rgba();
  gfx::decodeForDisplay(bytes, 0, 0, 1.0, &budget);
  return 0;
}
