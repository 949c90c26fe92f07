#include "shell/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/RunLoop.h"
#include "platform/media/PlayerLayerView.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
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

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

// The longest start of `s` (whole code points) that fits `width` with an ellipsis after it.
std::string truncateTail(const std::string& s, const text::Font& font, double width) {
  if (text::measureWidth(s, font) <= width) return s;
  const double ell = text::measureWidth(kEllipsis, font);
  // Code point starts, then a binary search on the cut.
  std::vector<size_t> cuts;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  size_t lo = 0, hi = cuts.size();  // number of code points kept
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    size_t bytes = mid < cuts.size() ? cuts[mid] : s.size();
    if (text::measureWidth(std::string_view(s).substr(0, bytes), font) + ell <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  size_t bytes = lo < cuts.size() ? cuts[lo] : s.size();
  std::string out = s.substr(0, bytes);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + kEllipsis;
}

// Pictures repeat frame after frame: a cairo canvas paints display pixels as they are and keeps the
// converted pixels of the others. A drawn picture is one the image loader's store keeps longest.
void drawPicture(gfx::DrawContext& c, const gfx::ImageRef& image, const Rect& r,
                 gfx::ContentMode mode = gfx::ContentMode::ScaleToFill) {
  if (!image) return;
  image->markUsed();
  if (auto* cairo = dynamic_cast<gfx::CairoContext*>(&c))
    cairo->drawCachedImage(image, r, mode);
  else
    c.drawImage(*image, r, mode);
}

double alignedX(ui::TextAlignment a, double width, double lineWidth, double left = 0) {
  switch (a) {
    case ui::TextAlignment::Center:
      return left + (width - lineWidth) / 2;
    case ui::TextAlignment::Right:
      return left + width - lineWidth;
    default:
      return left;
  }
}

// Text in a rectangle, vertically centred as a label centres it.
void drawTextBlock(gfx::DrawContext& c, const std::string& s, const text::Font& font, Color color,
                   const Rect& r, ui::TextAlignment align, int lines, ui::LineBreakMode mode,
                   double lineSpacing = 0) {
  if (s.empty() || color.isClear() || r.width() <= 0) return;
  const auto m = text::fontMetrics(font);
  if (lines == 1) {
    std::string line = s;
    if (auto nl = line.find_first_of("\r\n"); nl != std::string::npos) line.resize(nl);
    if (mode != ui::LineBreakMode::Clip && mode != ui::LineBreakMode::WordWrap &&
        mode != ui::LineBreakMode::CharWrap)
      line = truncateTail(line, font, r.width());
    const double w = text::measureWidth(line, font);
    const double top = r.y() + (r.height() - m.lineHeight) / 2;
    c.drawText(line, font, color, {alignedX(align, r.width(), w, r.x()), top + m.ascender});
    return;
  }
  const auto wrap =
      mode == ui::LineBreakMode::CharWrap ? text::WrapMode::Grapheme : text::WrapMode::LineBreak;
  auto layout = text::layoutLines(s, {r.width(), 0}, font, lineSpacing, wrap);
  size_t keep = layout.lines.size();
  if (lines > 0) keep = std::min(keep, static_cast<size_t>(lines));
  // Only whole lines that fit the height (but always the first).
  while (keep > 1 && layout.lines[keep - 1].top + layout.lines[keep - 1].height > r.height() + 0.5) --keep;
  if (keep == 0) return;
  const auto& lastKept = layout.lines[keep - 1];
  const double blockH = lastKept.top + lastKept.height;
  const double top = r.y() + (r.height() - blockH) / 2;
  for (size_t i = 0; i < keep; ++i) {
    const auto& ln = layout.lines[i];
    std::string text = s.substr(ln.utf8.start, ln.utf8.length());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    double w = ln.width;
    if (i + 1 == keep && keep < layout.lines.size()) {
      text = truncateTail(text + kEllipsis + kEllipsis, font, r.width());
      w = text::measureWidth(text, font);
    }
    c.drawText(text, font, color, {alignedX(align, r.width(), w, r.x()), top + ln.baseline});
  }
}

void drawLabel(ui::Label& l, gfx::DrawContext& c) {
  drawTextBlock(c, l.text(), l.font(), l.textColor(), l.bounds(), l.textAlignment(), l.numberOfLines(),
                l.lineBreakMode(), l.lineSpacing());
}

Rect inset(const Rect& r, const gfx::EdgeInsets& e) {
  return Rect(r.x() + e.left, r.y() + e.top, r.width() - e.left - e.right, r.height() - e.top - e.bottom);
}

void drawButton(ui::Button& b, gfx::DrawContext& c) {
  const Rect bounds = b.bounds();
  drawPicture(c, b.currentBackgroundImage(), bounds);
  const Rect content = inset(bounds, b.contentEdgeInsets);
  auto image = b.currentImage();
  const std::string title = b.currentTitle();
  Size imgSize = image ? image->size() : Size{};
  if (imgSize.width > content.width() || imgSize.height > content.height()) {
    // Too large an image shrinks to fit, keeping its aspect.
    double k = std::min(content.width() / std::max(imgSize.width, 1e-9),
                        content.height() / std::max(imgSize.height, 1e-9));
    k = std::max(k, 0.0);
    imgSize = {imgSize.width * k, imgSize.height * k};
  }
  const text::Font font = b.font();
  std::string shown = title;
  double titleW = 0;
  if (!shown.empty()) {
    shown = truncateTail(shown, font, std::max(0.0, content.width() - imgSize.width));
    titleW = text::measureWidth(shown, font);
  }
  const double total = imgSize.width + titleW;
  double x = content.x();
  switch (b.contentHorizontalAlignment) {
    case ui::TextAlignment::Left:
    case ui::TextAlignment::Natural:
      break;
    case ui::TextAlignment::Right:
      x = content.maxX() - total;
      break;
    default:
      x = content.x() + (content.width() - total) / 2;
  }
  // Insets shift each part by half their difference, as with centred content.
  auto shift = [](const gfx::EdgeInsets& e) { return Point{(e.left - e.right) / 2, (e.top - e.bottom) / 2}; };
  const double alpha = c.alpha();
  const bool dim = b.isHighlighted() && b.buttonType == ui::ButtonType::System;
  if (dim) c.setAlpha(alpha * 0.3);
  if (image && imgSize.width > 0 && imgSize.height > 0) {
    Point s = shift(b.imageEdgeInsets);
    Rect r(x + s.x, content.y() + (content.height() - imgSize.height) / 2 + s.y, imgSize.width,
           imgSize.height);
    drawPicture(c, image, r);
  }
  if (!shown.empty()) {
    Point s = shift(b.titleEdgeInsets);
    const auto m = text::fontMetrics(font);
    Color color = b.currentTitleColor();
    if (!b.isEnabled() && color == Color::whiteColor()) color = color.withAlpha(0.5);
    const double top = content.y() + (content.height() - m.lineHeight) / 2 + s.y;
    if (b.isSelected() && b.buttonType == ui::ButtonType::System) {
      // A selected system button: its title cut out of a tinted plate.
      c.fillRoundedRect(Rect(x + imgSize.width + s.x - 6, top - 1, titleW + 12, m.lineHeight + 2), 4, color);
      color = Color::whiteColor();
    }
    c.drawText(shown, font, color, {x + imgSize.width + s.x, top + m.ascender});
  }
  if (dim) c.setAlpha(alpha);
}

void drawSpinner(gfx::DrawContext& c, const Rect& r, Color color) {
  // Twelve spokes, fading round the circle.
  const double cx = r.midX(), cy = r.midY();
  const double radius = std::min(r.width(), r.height()) / 2;
  if (radius <= 0) return;
  const double inner = radius * 0.45, width = std::max(1.0, radius * 0.18);
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    Color col = color.withAlpha(color.a * (0.25 + 0.75 * i / 11.0));
    c.strokeLine({cx + std::cos(a) * inner, cy + std::sin(a) * inner},
                 {cx + std::cos(a) * (radius - width / 2), cy + std::sin(a) * (radius - width / 2)}, col,
                 width);
  }
}

void drawSlider(ui::Slider& s, gfx::DrawContext& c) {
  const Rect b = s.bounds();
  const double range = s.maximumValue() - s.minimumValue();
  const double f = range > 0 ? std::clamp((s.value() - s.minimumValue()) / range, 0.0, 1.0) : 0;
  auto thumb = s.currentThumbImage();
  const Size ts = thumb ? thumb->size() : Size{std::min(28.0, b.height()), std::min(28.0, b.height())};
  const double trackX = b.x() + ts.width / 2, trackW = std::max(0.0, b.width() - ts.width);
  const double y = b.midY();
  const double tx = trackX + trackW * f;
  c.fillRoundedRect(Rect(trackX, y - 1, tx - trackX, 2), 1, s.minimumTrackTintColor);
  c.fillRoundedRect(Rect(tx, y - 1, trackX + trackW - tx, 2), 1, s.maximumTrackTintColor);
  Rect tr(tx - ts.width / 2, y - ts.height / 2, ts.width, ts.height);
  if (thumb) {
    drawPicture(c, thumb, tr);
  } else {
    c.fillEllipse(tr, Color::whiteColor());
    c.strokeRect(tr, ts.width / 2, Color::black().withAlpha(0.15), 0.5);
  }
}

void drawProgress(ui::ProgressView& p, gfx::DrawContext& c) {
  const Rect b = p.bounds();
  c.fillRect(b, p.trackTintColor);
  c.fillRect(Rect(b.x(), b.y(), b.width() * std::clamp(p.progress(), 0.0, 1.0), b.height()),
             p.progressTintColor);
}

void drawTextField(ui::TextField& f, gfx::DrawContext& c) {
  const Rect b = f.bounds();
  if (f.borderStyle == ui::TextBorderStyle::RoundedRect) {
    c.fillRoundedRect(b, 5, Color::whiteColor());
    c.strokeRect(b.insetBy(0.25, 0.25), 5, Color::white(0.8), 0.5);
  } else if (f.borderStyle == ui::TextBorderStyle::Line || f.borderStyle == ui::TextBorderStyle::Bezel) {
    c.strokeRect(b.insetBy(0.5, 0.5), 0, Color::white(0.5), 1);
  }
}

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
  const double x = alignedX(label.textAlignment(), lf.width(), w, lf.x()) + w;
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

void drawNavigationBar(ui::NavigationBar& bar, gfx::DrawContext& c) {
  const Rect b = bar.bounds();
  c.fillRect(Rect(b.x(), b.maxY() - 0.5, b.width(), 0.5), Color::black().withAlpha(0.3));
  auto* root = bar.superview();
  auto* nav = root ? dynamic_cast<ui::NavigationController*>(root->viewController()) : nullptr;
  if (!nav || !nav->topViewController()) return;
  const std::string& title = nav->topViewController()->title();
  const double top = b.height() >= 64 ? 20 : 0;
  const Rect area(b.x() + 60, b.y() + top, b.width() - 120, b.height() - top);
  drawTextBlock(c, title, text::Font::boldSystemFont(17), Color::black(), area, ui::TextAlignment::Center, 1,
                ui::LineBreakMode::TruncateTail);
  if (nav->viewControllers().size() > 1 && !bar.leftButton()) {
    // The back chevron, unless the screen shows its own left button.
    const Color tint = bar.itemTint();
    const double cy = area.midY();
    c.strokeLine({b.x() + 18, cy}, {b.x() + 26, cy - 8}, tint, 2.5);
    c.strokeLine({b.x() + 18, cy}, {b.x() + 26, cy + 8}, tint, 2.5);
  }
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
  drawTextBlock(c, "9:41", text::Font::boldSystemFont(12), ink, Rect(0, 0, width, 20),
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
  const Rect b = v.bounds();
  const bool clips = v.clipsToBounds() && v.cornerRadius() > 0;
  if (!background.isClear()) c.fillRoundedRect(shown, v.cornerRadius(), background);
  if (clips && v.drawsContent()) {
    c.save();
    c.clip(b, v.cornerRadius());
  }
  if (auto* layer = dynamic_cast<media::PlayerLayerView*>(&v)) {
    drawPicture(c, layer->currentFrame(), b, gfx::ContentMode::ScaleAspectFit);
  } else if (auto* label = dynamic_cast<ui::Label*>(&v)) {
    drawLabel(*label, c);
  } else if (auto* button = dynamic_cast<ui::Button*>(&v)) {
    drawButton(*button, c);
  } else if (auto* iv = dynamic_cast<ui::ImageView*>(&v)) {
    drawPicture(c, iv->image(), b, static_cast<gfx::ContentMode>(iv->contentMode()));
  } else if (auto* ai = dynamic_cast<ui::ActivityIndicator*>(&v)) {
    Color col = ai->color;
    if (ai->style() == ui::ActivityIndicatorStyle::Gray && col == Color::whiteColor())
      col = Color::white(0.45);
    drawSpinner(c, b, col);
  } else if (auto* slider = dynamic_cast<ui::Slider*>(&v)) {
    drawSlider(*slider, c);
  } else if (auto* pv = dynamic_cast<ui::ProgressView*>(&v)) {
    drawProgress(*pv, c);
  } else if (auto* tf = dynamic_cast<ui::TextField*>(&v)) {
    drawTextField(*tf, c);
  } else if (auto* bar = dynamic_cast<ui::NavigationBar*>(&v)) {
    drawNavigationBar(*bar, c);
  } else if (v.accessibilityIdentifier() == "hudSpinner") {
    drawSpinner(c, b, Color::whiteColor());
  } else if (v.drawsContent()) {
    v.drawRect(c, b);
  }
  if (clips && v.drawsContent()) c.restore();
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

std::unique_ptr<gfx::CairoContext> renderView(ui::View& root, double scale) {
  const Size s = root.bounds().size;
  auto c = std::make_unique<gfx::CairoContext>(s.width, s.height, scale);
  c->clear(Color::black());
  Renderer::draw(root, *c);
  if (dynamic_cast<ui::Window*>(&root)) drawStatusBar(*c, s.width);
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
