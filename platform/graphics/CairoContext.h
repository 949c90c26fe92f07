#pragma once
// A DrawContext that paints pixels with cairo onto an ARGB surface of the canvas size times the scale.
// Text is drawn from the same font files, glyphs and advances that text:: measures with, so what is
// drawn matches the metrics. The pixels can be read back, taken as an Image, or written as PNG.
//
// Its code lives in platform/text/CairoContext.cpp: it lays text out, and the text library sits above
// the graphics library. One thread at a time per context; contexts on different threads are fine.

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/DrawContext.h"

namespace gfx {

class CairoContext : public DrawContext {
 public:
  // A transparent canvas of `width` x `height` points at `scale` pixels per point (each side at most
  // 16384 pixels; a size that is not positive gives an empty canvas).
  CairoContext(double width, double height, double scale = 2.0);
  ~CairoContext() override;
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  double scale() const { return scale_; }
  // The colour of one device pixel (straight alpha); clear outside the canvas.
  Color pixel(int x, int y) const;
  // The pixel under a point of the canvas (in points, ignoring the transform).
  Color colorAt(Point p) const;
  // Fills the whole canvas, whatever the transform and clip.
  void clear(Color c = Color::clear());
  // The canvas as an image of this scale (straight-alpha RGBA).
  ImageRef toImage() const;
  std::optional<std::string> pngData() const;
  bool writePng(const std::string& path) const;
  // For the desktop shell's blit: premultiplied ARGB32, native byte order.
  cairo_surface_t* surface() const { return surface_; }

  void save() override;
  void restore() override;
  void translate(double dx, double dy) override;
  void concat(const AffineTransform& t) override;
  void clip(const Rect& r, double radius = 0) override;
  void setAlpha(double alpha) override;
  double alpha() const override { return state_.alpha; }

  void fillRect(const Rect& r, Color c) override;
  void fillRoundedRect(const Rect& r, double radius, Color c) override;
  void fillEllipse(const Rect& r, Color c) override;
  void strokeRect(const Rect& r, double radius, Color c, double lineWidth) override;
  void strokeLine(Point from, Point to, Color c, double lineWidth) override;
  void drawImage(const Image& image, const Rect& r, ContentMode mode = ContentMode::ScaleToFill) override;
  // As drawImage, for a shared image drawn frame after frame (the renderer's pictures): its converted
  // pixels are kept while the image lives (within a bounded cache shared by all contexts).
  void drawCachedImage(const ImageRef& image, const Rect& r, ContentMode mode = ContentMode::ScaleToFill);
  void drawPicture(const ImageRef& image, const Rect& r, ContentMode mode = ContentMode::ScaleToFill) override {
    drawCachedImage(image, r, mode);
  }
  void drawText(std::string_view utf8, const text::Font& font, Color c, Point baselineOrigin,
                double kern = 0) override;
  void drawUnderline(Point baselineOrigin, double width, const text::Font& font, Color c) override;
  void fillHighlight(const std::vector<Rect>& rects, double radius, Color c) override;

 private:
  struct State {
    double alpha = 1;
    bool degenerate = false;  // a transform that flattens everything: nothing shows until restore
    bool roundedClip = false;  // a clip with rounded corners is in force
  };
  bool drawable() const;
  void setColor(Color c);
  void roundedRectPath(const Rect& r, double radius);
  // `kept`: the shared picture `src` was made from, when its filtered pixels may be kept between frames.
  void paintSurface(cairo_surface_t* src, const Image& image, const Rect& r, ContentMode mode,
                    const ImageRef* kept = nullptr);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double scale_ = 1;
  State state_;
  std::vector<State> stack_;
};

}  // namespace gfx
