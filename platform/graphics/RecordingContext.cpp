/*
 * Records each drawing call as a DrawCommand instead of drawing it, and stamps every command with
 * the transform, clip and alpha in force at that moment. save pushes a copy of that state and
 * restore pops it back; translate, concat, clip and setAlpha change only the current state.
 * commands and texts read the recording back, and clear empties it without touching the state
 * stack.
 */
#include "platform/graphics/RecordingContext.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// Axis-aligned bounds of r's four corners after t. Under a rotation the bounds can be larger than
// the shape itself.
Rect deviceBounds(const AffineTransform& t, const Rect& r) {
  Point ps[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                 t.apply({r.maxX(), r.maxY()})};
  double x0 = ps[0].x, x1 = ps[0].x, y0 = ps[0].y, y1 = ps[0].y;
  for (auto& p : ps) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// Pushes a copy of the whole state; commands already recorded keep their own copies.
void RecordingContext::save() {
  stack_.push_back(state_);
}

void RecordingContext::restore() {
  // An unbalanced restore is ignored and leaves the state as it is.
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
}

void RecordingContext::translate(double dx, double dy) {
  state_.transform = AffineTransform::translation(dx, dy).concat(state_.transform);
}

void RecordingContext::concat(const AffineTransform& t) {
  state_.transform = t.concat(state_.transform);
}

// The corner radius is not recorded. The clip is kept as a device-space rectangle: the bounds of r
// under the current transform, intersected with any earlier clip, so nested clips can only shrink
// it.
void RecordingContext::clip(const Rect& r, double) {
  Rect d = deviceBounds(state_.transform, r);
  state_.clip = state_.clip ? state_.clip->intersection(d) : d;
}

void RecordingContext::setAlpha(double alpha) {
  // NaN becomes 0 and other values are clamped, so 1.5 records as 1 and -2 as 0.
  state_.alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

// Returns a reference into commands_ for the caller to fill in. It stays valid only until the next
// command is added, since push_back may reallocate.
DrawCommand& RecordingContext::add(DrawCommand::Kind kind, Color c) {
  DrawCommand cmd{};
  cmd.kind = kind;
  cmd.color = c;
  cmd.transform = state_.transform;
  cmd.clip = state_.clip;
  cmd.alpha = state_.alpha;
  commands_.push_back(std::move(cmd));
  return commands_.back();
}

void RecordingContext::fillRect(const Rect& r, Color c) {
  add(DrawCommand::Kind::FillRect, c).rect = r;
}

void RecordingContext::fillRoundedRect(const Rect& r, double radius, Color c) {
  auto& cmd = add(DrawCommand::Kind::FillRoundedRect, c);
  cmd.rect = r;
  cmd.radius = radius;
}

void RecordingContext::fillEllipse(const Rect& r, Color c) {
  add(DrawCommand::Kind::FillEllipse, c).rect = r;
}

void RecordingContext::strokeRect(const Rect& r, double radius, Color c, double lineWidth) {
  auto& cmd = add(DrawCommand::Kind::StrokeRect, c);
  cmd.rect = r;
  cmd.radius = radius;
  cmd.lineWidth = lineWidth;
}

void RecordingContext::strokeLine(Point from, Point to, Color c, double lineWidth) {
  auto& cmd = add(DrawCommand::Kind::StrokeLine, c);
  cmd.from = from;
  cmd.to = to;
  cmd.lineWidth = lineWidth;
}

void RecordingContext::drawImage(const Image& image, const Rect& r, ContentMode mode) {
  // An image is recorded with black as its color; its pointer and name identify it.
  auto& cmd = add(DrawCommand::Kind::DrawImage, Color::black());
  cmd.rect = r;
  cmd.imageName = image.name();
  cmd.image = &image;
  cmd.contentMode = mode;
}

void RecordingContext::drawText(std::string_view utf8, const text::Font& font, Color c, Point baselineOrigin,
                                double kern) {
  auto& cmd = add(DrawCommand::Kind::DrawText, c);
  cmd.text = std::string(utf8);
  cmd.font = font;
  cmd.from = baselineOrigin;
  cmd.kern = kern;
}

void RecordingContext::drawUnderline(Point baselineOrigin, double width, const text::Font& font, Color c) {
  auto& cmd = add(DrawCommand::Kind::Underline, c);
  cmd.from = baselineOrigin;
  cmd.rect = Rect(baselineOrigin.x, baselineOrigin.y, width, 0);
  cmd.font = font;
}

void RecordingContext::fillHighlight(const std::vector<Rect>& rects, double radius, Color c) {
  auto& cmd = add(DrawCommand::Kind::Highlight, c);
  cmd.rects = rects;
  cmd.radius = radius;
}

// Pointers into commands_, valid until the recording next changes.
std::vector<const DrawCommand*> RecordingContext::commands(DrawCommand::Kind kind) const {
  std::vector<const DrawCommand*> out;
  for (auto& c : commands_)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

std::vector<std::string> RecordingContext::texts() const {
  std::vector<std::string> out;
  for (auto& c : commands_)
    if (c.kind == DrawCommand::Kind::DrawText) out.push_back(c.text);
  return out;
}

}  // namespace gfx
