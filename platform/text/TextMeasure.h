#pragma once
// The height of a plain text without laying it out: what a list measures for every row.

#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

namespace text {

// boundingRect(...).height (TextLayout.h), found with less work: where a line breaks is looked for
// only where it changes how many lines there are (a text of at most two lines needs no line rules).
double boundingHeight(std::string_view utf8, gfx::Size maxSize, const Font& font, double lineSpacing = 0,
                      WrapMode mode = WrapMode::LineBreak);

}  // namespace text
