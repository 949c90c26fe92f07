#pragma once
// What the platform's views share when they draw themselves (their drawRect): text in a box as a label
// sets it, a tail cut with an ellipsis, the spinner's spokes, and pictures.

#include <string>

#include "platform/graphics/DrawContext.h"
#include "platform/text/Font.h"

namespace ui {

enum class TextAlignment;
enum class LineBreakMode;

// The longest start of `s` (whole code points) that fits `width` with an ellipsis after it; `s` when
// it fits whole.
std::string truncateTail(const std::string& s, const text::Font& font, double width);

// The left of a line of `lineWidth` aligned in `width` points starting at `left`.
double alignedX(TextAlignment a, double width, double lineWidth, double left = 0);

// Text in a rectangle, vertically centred as a label centres it: one line cut by `mode`, or wrapped to
// at most `lines` whole lines that fit the height (0: any number), the last cut with an ellipsis when
// more text follows.
void drawTextBlock(gfx::DrawContext& c, const std::string& s, const text::Font& font, gfx::Color color,
                   const gfx::Rect& r, TextAlignment align, int lines, LineBreakMode mode,
                   double lineSpacing = 0);

// Twelve spokes round the centre of `r`, fading round the circle.
void drawSpinner(gfx::DrawContext& c, const gfx::Rect& r, gfx::Color color);

// A picture the screen shows frame after frame; marks it used for the image store.
void drawPicture(gfx::DrawContext& c, const gfx::ImageRef& image, const gfx::Rect& r,
                 gfx::ContentMode mode = gfx::ContentMode::ScaleToFill);

}  // namespace ui
