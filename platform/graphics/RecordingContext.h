#pragma once
// A DrawContext that keeps what was drawn, for tests: each drawing command with its arguments and the
// transform, clip and alpha in force when it was given.

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/DrawContext.h"

namespace gfx {

struct DrawCommand {
  enum class Kind {
    FillRect,
    FillRoundedRect,
    FillEllipse,
    StrokeRect,
    StrokeLine,
    DrawImage,
    DrawText,
    Underline,
    Highlight,
  };
  Kind kind;
  Rect rect;  // the shape's or the image's rectangle; an underline's (x, baseline, width, 0)
  double radius = 0;
  double lineWidth = 0;
  Color color;
  Point from, to;  // a line's ends; a text's or underline's baseline origin in `from`
  std::string text;
  text::Font font;
  double kern = 0;
  std::string imageName;         // the image's name() ("" for loaded pictures)
  const Image* image = nullptr;  // identity only: the image may be gone
  ContentMode contentMode = ContentMode::ScaleToFill;
  std::vector<Rect> rects;  // highlight rectangles

  // State at the time of the command.
  AffineTransform transform;
  std::optional<Rect> clip;  // in device (untransformed) space, the bounds of every clip so far
  double alpha = 1;

  // Where `p` of the command's user space lands on the canvas.
  Point toCanvas(Point p) const { return transform.apply(p); }
};

class RecordingContext : public DrawContext {
 public:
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
  void drawText(std::string_view utf8, const text::Font& font, Color c, Point baselineOrigin,
                double kern = 0) override;
  void drawUnderline(Point baselineOrigin, double width, const text::Font& font, Color c) override;
  void fillHighlight(const std::vector<Rect>& rects, double radius, Color c) override;

  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::vector<const DrawCommand*> commands(DrawCommand::Kind kind) const;
  // The texts drawn, in order.
  std::vector<std::string> texts() const;
  void clear() { commands_.clear(); }
  AffineTransform transform() const { return state_.transform; }
  size_t saveDepth() const { return stack_.size(); }

 private:
  struct State {
    AffineTransform transform;
    std::optional<Rect> clip;
    double alpha = 1;
  };
  DrawCommand& add(DrawCommand::Kind kind, Color c);

  State state_;
  std::vector<State> stack_;
  std::vector<DrawCommand> commands_;
};

}  // namespace gfx
