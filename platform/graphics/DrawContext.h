#pragma once
// Where views draw: a canvas in points, y growing downwards, with a transform, a clip and an alpha that
// save() and restore() push and pop. Two kinds: RecordingContext (a list of commands that tests read)
// and CairoContext (pixels, written as PNG or shown by the desktop shell).

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/text/Font.h"

namespace gfx {

// How an image fills its rectangle; the same cases, in the same order, as ui::ContentMode.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Left };

// Where an image of `imageSize` lands in `bounds` (it may reach outside; drawImage clips to bounds).
Rect imageRect(Size imageSize, const Rect& bounds, ContentMode mode);

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual void save() = 0;
  virtual void restore() = 0;  // without a matching save: nothing
  virtual void translate(double dx, double dy) = 0;
  virtual void concat(const AffineTransform& t) = 0;  // applied before the current transform
  // Narrows the clip to the rectangle (with rounded corners when radius > 0).
  virtual void clip(const Rect& r, double radius = 0) = 0;
  // The alpha every later drawing is multiplied by (0...1, clamped); part of the saved state.
  virtual void setAlpha(double alpha) = 0;
  virtual double alpha() const = 0;

  virtual void fillRect(const Rect& r, Color c) = 0;
  virtual void fillRoundedRect(const Rect& r, double radius, Color c) = 0;
  virtual void fillEllipse(const Rect& r, Color c) = 0;
  // Strokes centred on the outline.
  virtual void strokeRect(const Rect& r, double radius, Color c, double lineWidth) = 0;
  virtual void strokeLine(Point from, Point to, Color c, double lineWidth) = 0;
  virtual void drawImage(const Image& image, const Rect& r, ContentMode mode = ContentMode::ScaleToFill) = 0;
  // A shared picture that the screen shows frame after frame: a canvas may keep what it made of it.
  virtual void drawPicture(const ImageRef& image, const Rect& r, ContentMode mode = ContentMode::ScaleToFill) {
    if (image) drawImage(*image, r, mode);
  }
  // One line of text whose baseline starts at `baselineOrigin`, laid out as text::measureWidth measures
  // it (hard breaks draw nothing). Drawn upright in user space.
  virtual void drawText(std::string_view utf8, const text::Font& font, Color c, Point baselineOrigin,
                        double kern = 0) = 0;
  // The font's underline under `width` points of a line starting at `baselineOrigin`.
  virtual void drawUnderline(Point baselineOrigin, double width, const text::Font& font, Color c) = 0;
  // Touch highlights: the rectangles filled with rounded corners.
  virtual void fillHighlight(const std::vector<Rect>& rects, double radius, Color c) = 0;
};

}  // namespace gfx
