#pragma once
// Decoding for the screen within a memory budget that many decodes share (the image loader's).
//
// Neither format holds more than it must on the way: JPEG is decoded scaled down in the DCT, PNG row by
// row, averaged as the rows arrive. Each decode first takes from the budget the most it will hold (the
// rows it reads, the pixels it makes and the copy at the size shown, and libjpeg's own buffers: for a
// progressive JPEG, every coefficient of the whole picture, whatever the scale), waiting while other
// decodes hold too much of it, and gives it back when done. A picture that alone would need more than
// the whole budget (a progressive JPEG's coefficients, an interlaced PNG's rows) is refused, as a bomb
// is.

#include <string_view>

#include "platform/base/MemoryBudget.h"
#include "platform/graphics/Image.h"

namespace gfx {

// decodeForDisplay (ImageCodec.h) within `budget` (none: no bound but the decoders' own).
ImageRef decodeForDisplay(std::string_view bytes, int coverWidth, int coverHeight, double scale,
                          base::MemoryBudget* budget);

// decodeJpegForDisplay (Jpeg.h) within `budget`. The budget taken is given back when the call returns,
// or with `held`, handed to the caller with room for one copy of the pixels more (a caller that scales
// them down).
ImageRef decodeJpegForDisplay(std::string_view bytes, double scale, int coverWidth, int coverHeight,
                              int minShortSide, int minLongSide, base::MemoryBudget* budget,
                              base::MemoryBudget::Hold* held);

}  // namespace gfx
