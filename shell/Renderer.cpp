#include "shell/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Control.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace shell {

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

// Where the caret of a text input stands, after its text, in the input's coordinates: the caret's
// rectangle (before any marked text) and the baseline there.
struct CaretSpot {
  Rect caret;
  double baseline = 0;
};

CaretSpot caretSpot(ui::View& v, ui::Label& label) {
  const auto font = label.font();
  const auto m = text::fontMetrics(font);
  const Rect lf = label.frame();
  std::string t = label.text();
  auto* input = dynamic_cast<ui::TextInput*>(&v);
  if (input && !input->hasText()) t.clear();  // the label shows the placeholder
  double w = 0;
  double top = lf.y() + (lf.height() - m.lineHeight) / 2;
  if (dynamic_cast<ui::TextView*>(&v)) {
    auto layout = text::layoutLines(t, {lf.width(), 0}, font, 0, text::WrapMode::LineBreak);
    top = lf.y();
    if (!layout.lines.empty()) {
      w = layout.lines.back().width;
      top = lf.y() + layout.lines.back().top;
    }
    if (!t.empty() && t.back() == '\n') {
      w = 0;
      top += m.lineHeight;
    }
  } else {
    w = std::min(text::measureWidth(t, font), lf.width());
  }
  const double x = ui::alignedX(label.textAlignment(), lf.width(), w, lf.x()) + w;
  return {Rect(x, top + 1, 2, m.lineHeight - 2), top + m.ascender};
}

// The caret of the text input that has the keyboard, after its text; an input method's composition
// sits at the caret, underlined, with the caret after it.
void drawCaret(ui::View& v, ui::Label* label, gfx::DrawContext& c, Color tint) {
  if (!label) return;
  CaretSpot spot = caretSpot(v, *label);
  auto* input = dynamic_cast<ui::TextInput*>(&v);
  if (input && input->hasMarkedText()) {
    const auto font = label->font();
    const std::string& marked = input->markedText();
    const double w = text::measureWidth(marked, font);
    const Point origin{spot.caret.x(), spot.baseline};
    c.drawText(marked, font, label->textColor(), origin);
    c.drawUnderline(origin, w, font, label->textColor());
    spot.caret.origin.x += w;
  }
  c.fillRect(spot.caret, tint);
}

void drawSubviews(ui::View& v, gfx::DrawContext& c, const Rect& visible);

// Scroll views clip their content, as a phone's do by default.
bool clips(ui::View& v) {
  return v.clipsToBounds() || dynamic_cast<ui::ScrollView*>(&v);
}

// The phone's status bar over the top 20 points: the time and a battery, dark or light.
void drawStatusBar(gfx::DrawContext& c, double width) {
  const auto& app = ui::Application::shared();
  if (app.statusBarHidden) return;
  const Color ink =
      app.statusBarStyle == ui::StatusBarStyle::LightContent ? Color::whiteColor() : Color::black();
  ui::drawTextBlock(c, "9:41", text::Font::boldSystemFont(12), ink, Rect(0, 0, width, 20),
                ui::TextAlignment::Center, 1, ui::LineBreakMode::Clip);
  const Rect battery(width - 32, 6, 22, 9);
  c.strokeRect(battery, 2, ink, 1);
  c.fillRect(Rect(battery.maxX() + 1, 9, 1.5, 3), ink);
  c.fillRoundedRect(battery.insetBy(2, 2), 1, ink);
}

// The run loop's time of the frame being drawn: views in an animation show their values at it.
double gFrameTime = 0;

void drawContentIn(ui::View& v, gfx::DrawContext& c, const Rect& shown, Color background);

void drawTree(ui::View& v, gfx::DrawContext& c, const ui::Presentation& p) {
  if (v.isHidden() || p.alpha <= 0.01) return;
  c.save();
  c.setAlpha(c.alpha() * p.alpha);
  drawContentIn(v, c, p.bounds, p.backgroundColor);
  if (!v.subviews().empty()) {
    if (clips(v)) c.clip(p.bounds, v.cornerRadius());
    drawSubviews(v, c, p.bounds);
  }
  // The border lies above the subviews, as a layer's border does.
  if (v.borderWidth() > 0) {
    const double w = v.borderWidth();
    c.strokeRect(p.bounds.insetBy(w / 2, w / 2), std::max(0.0, v.cornerRadius() - w / 2), v.borderColor(), w);
  }
  c.restore();
}

void drawTree(ui::View& v, gfx::DrawContext& c) {
  drawTree(v, c, v.presentation(gFrameTime));
}

// The frame of a view drawn with presentation values `p` (its bounding box in the superview).
Rect presentedFrame(const ui::Presentation& p) {
  const double w = p.bounds.width(), h = p.bounds.height();
  if (p.transform.isIdentity()) return Rect(p.center.x - w / 2, p.center.y - h / 2, w, h);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (Point k : {Point{-w / 2, -h / 2}, Point{w / 2, -h / 2}, Point{-w / 2, h / 2}, Point{w / 2, h / 2}}) {
    const Point q = p.transform.apply(k);
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  return Rect(p.center.x + x0, p.center.y + y0, x1 - x0, y1 - y0);
}

void drawSubviews(ui::View& v, gfx::DrawContext& c, const Rect& visible) {
  const bool clipping = clips(v);
  // Copy: a custom drawRect may change the tree.
  auto subs = v.subviews();
  for (auto& s : subs) {
    if (s->isHidden()) continue;
    const ui::Presentation p = s->presentation(gFrameTime);
    if (p.alpha <= 0.01) continue;
    if (clipping && !presentedFrame(p).intersects(visible)) continue;
    c.save();
    c.translate(p.center.x, p.center.y);
    if (!p.transform.isIdentity()) c.concat(p.transform);
    c.translate(-p.bounds.width() / 2 - p.bounds.x(), -p.bounds.height() / 2 - p.bounds.y());
    drawTree(*s, c, p);
    c.restore();
  }
}

void drawContentIn(ui::View& v, gfx::DrawContext& c, const Rect& shown, Color background) {
  if (!background.isClear()) c.fillRoundedRect(shown, v.cornerRadius(), background);
  if (!v.drawsContent()) return;
  // What a view draws stays inside its rounded corners when it clips.
  const bool clips = v.clipsToBounds() && v.cornerRadius() > 0;
  const Rect b = v.bounds();
  if (clips) {
    c.save();
    c.clip(b, v.cornerRadius());
  }
  v.drawRect(c, b);
  if (clips) c.restore();
}

}  // namespace

void Renderer::drawContent(ui::View& v, gfx::DrawContext& c) {
  drawContentIn(v, c, v.bounds(), v.backgroundColor());
}

std::optional<gfx::Rect> caretRect(ui::View& root) {
  auto* r = ui::Responder::current();
  if (!r) return std::nullopt;
  ui::View& v = r->responderView();
  if (!(v.isDescendantOf(&root) || &v == &root)) return std::nullopt;
  ui::Label* label = nullptr;
  if (auto* tf = dynamic_cast<ui::TextField*>(&v)) label = tf->displayLabel().get();
  if (auto* tv = dynamic_cast<ui::TextView*>(&v)) label = tv->displayLabel().get();
  if (!label) return std::nullopt;
  CaretSpot spot = caretSpot(v, *label);
  if (auto* input = dynamic_cast<ui::TextInput*>(&v); input && input->hasMarkedText()) {
    spot.caret.origin.x += text::measureWidth(input->markedText(), label->font());
  }
  const Point o = v.convertPointToView(spot.caret.origin, &root);
  return Rect(o, spot.caret.size);
}

void Renderer::draw(ui::View& root, gfx::DrawContext& c) {
  root.layoutIfNeeded();
  gFrameTime = base::RunLoop::main().now();
  c.save();
  c.translate(-root.bounds().x(), -root.bounds().y());
  drawTree(root, c);
  // The caret of the first responder, above everything in its window.
  if (auto* r = ui::Responder::current()) {
    ui::View& v = r->responderView();
    if (v.isDescendantOf(&root) || &v == &root) {
      ui::Label* label = nullptr;
      Color tint = ui::Application::shared().tintColor;
      if (auto* tf = dynamic_cast<ui::TextField*>(&v)) label = tf->displayLabel().get();
      if (auto* tv = dynamic_cast<ui::TextView*>(&v)) {
        label = tv->displayLabel().get();
        tint = tv->tintColor;
      }
      if (label && v.isVisibleOnScreen()) {
        c.save();
        // Into the input's coordinates: its top-left in the root's.
        Point o = v.convertPointToView(v.bounds().origin, &root);
        c.translate(o.x, o.y);
        c.translate(-v.bounds().x(), -v.bounds().y());
        drawCaret(v, label, c, tint);
        c.restore();
      }
    }
  }
  c.restore();
}

void renderView(ui::View& root, double scale, std::unique_ptr<gfx::CairoContext>& canvas) {
  const Size s = root.bounds().size;
  auto pixels = [scale](double points) { return static_cast<int>(std::ceil(points * scale - 1e-9)); };
  if (!canvas || canvas->scale() != scale || canvas->pixelWidth() != pixels(s.width) ||
      canvas->pixelHeight() != pixels(s.height))
    canvas = std::make_unique<gfx::CairoContext>(s.width, s.height, scale);
  canvas->clear(Color::black());
  Renderer::draw(root, *canvas);
  if (dynamic_cast<ui::Window*>(&root)) drawStatusBar(*canvas, s.width);
}

std::unique_ptr<gfx::CairoContext> renderView(ui::View& root, double scale) {
  std::unique_ptr<gfx::CairoContext> c;
  renderView(root, scale, c);
  return c;
}

bool writeScreenshot(const std::string& path, double scale) {
  auto* w = ui::Application::shared().keyWindow();
  if (!w) return false;
  return renderView(*w, scale)->writePng(path);
}

void installSnapshotRenderer() {
  ui::setSnapshotRenderer([](ui::View& v) -> gfx::ImageRef {
    const Size s = v.bounds().size;
    if (!(s.width > 0) || !(s.height > 0)) return nullptr;
    gfx::CairoContext c(s.width, s.height, 1.0);
    Renderer::draw(v, c);
    auto img = c.toImage();
    std::const_pointer_cast<gfx::Image>(img)->setName("snapshot");
    return img;
  });
}

}  // namespace shell
