/*
 * Implements the controls' state, target-action dispatch and drawing. A control's enabled,
 * selected and highlighted flags combine into a state bitmask. Button keeps per-state maps of
 * titles, colours, images and backgrounds, resolves the current entry through one fallback lookup,
 * and draws the results in drawRect. Label and ImageView pass their properties straight to the
 * shared drawing helpers.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/text/TextLayout.h"
#include "platform/ui/Drawing.h"

namespace ui {

void Control::sendActions(ControlEvent e) {
  auto it = actions_.find(e);
  if (it == actions_.end()) return;
  // Keeps the control alive while its actions run, even if one of them drops every other reference
  // to it.
  auto keep = shared_from_this();
  auto copy = it->second;  // an action may change the targets
  // The loop runs over a copy of the shared pointers, so each action stays alive and the iteration
  // stays valid while the map changes.
  for (auto& a : copy) (*a)(*this);
}

unsigned Control::state() const {
  // The bits add up: highlighted and selected give 1 | 4 = 5. Normal is 0 and adds no bit.
  unsigned s = StateNormal;
  if (highlighted_) s |= StateHighlighted;
  if (!enabled_) s |= StateDisabled;
  if (selected_) s |= StateSelected;
  return s;
}

View* Control::hitTest(Point p) {
  // A disabled control hides itself and all its subviews from touches.
  if (!enabled_) return nullptr;
  return View::hitTest(p);
}

template <class M>
auto Button::lookup(const M& m, unsigned state) -> typename M::mapped_type {
  // An exact match wins. For example, state 5 (selected and highlighted) with entries only for 4
  // and 0 returns the entry for 4.
  if (auto it = m.find(state); it != m.end()) return it->second;
  // Selected+highlighted falls back to selected, then to normal.
  if (state & StateSelected) {
    if (auto it = m.find(StateSelected); it != m.end()) return it->second;
  }
  if (state & StateDisabled) {
    if (auto it = m.find(StateDisabled); it != m.end()) return it->second;
  }
  if (auto it = m.find(StateNormal); it != m.end()) return it->second;
  // With no normal entry, the result is the mapped type's default value, such as an empty title or
  // a null image.
  return {};
}

std::string Button::titleForState(unsigned state) const { return lookup(titles_, state); }
gfx::ImageRef Button::imageForState(unsigned state) const { return lookup(images_, state); }
gfx::ImageRef Button::currentBackgroundImage() const { return lookup(backgrounds_, state()); }
Color Button::currentTitleColor() const {
  // With no colours set, the title is white. Once any colour is set, a state with no match and no
  // normal entry gets a default Color.
  if (titleColors_.empty()) return Color::whiteColor();
  return lookup(titleColors_, state());
}

void Label::drawRect(gfx::DrawContext& c, const Rect&) {
  drawTextBlock(c, text_, font_, textColor_, bounds(), alignment_, lines_, lineBreak_, lineSpacing_);
}

void ImageView::drawRect(gfx::DrawContext& c, const Rect&) {
  drawPicture(c, image_, bounds(), static_cast<gfx::ContentMode>(contentMode()));
}

namespace {

Rect inset(const Rect& r, const EdgeInsets& e) {
  return Rect(r.x() + e.left, r.y() + e.top, r.width() - e.left - e.right, r.height() - e.top - e.bottom);
}

}  // namespace

void Button::drawRect(gfx::DrawContext& c, const Rect&) {
  const Rect b = bounds();
  drawPicture(c, currentBackgroundImage(), b);
  const Rect content = inset(b, contentEdgeInsets);
  auto image = currentImage();
  const std::string title = currentTitle();
  Size imgSize = image ? image->size() : Size{};
  if (imgSize.width > content.width() || imgSize.height > content.height()) {
    // Too large an image shrinks to fit, keeping its aspect.
    double k = std::min(content.width() / std::max(imgSize.width, 1e-9),
                        content.height() / std::max(imgSize.height, 1e-9));
    // Insets larger than the bounds give a negative content size and so a negative factor; zero
    // collapses the image instead.
    k = std::max(k, 0.0);
    imgSize = {imgSize.width * k, imgSize.height * k};
  }
  std::string shown = title;
  double titleW = 0;
  if (!shown.empty()) {
    // The title gets only the width the image leaves and is cut with an ellipsis beyond it.
    shown = truncateTail(shown, font_, std::max(0.0, content.width() - imgSize.width));
    titleW = text::measureWidth(shown, font_);
  }
  const double total = imgSize.width + titleW;
  double x = content.x();
  switch (contentHorizontalAlignment) {
    case TextAlignment::Left:
    case TextAlignment::Natural:
      break;
    case TextAlignment::Right:
      x = content.maxX() - total;
      break;
    default:
      x = content.x() + (content.width() - total) / 2;
  }
  // Insets shift each part by half their difference, as with centred content.
  auto shift = [](const EdgeInsets& e) { return Point{(e.left - e.right) / 2, (e.top - e.bottom) / 2}; };
  const double alpha = c.alpha();
  const bool dim = isHighlighted() && buttonType == ButtonType::System;
  // Dims everything drawn after this to 30% of the current alpha; the old alpha is restored at the
  // end.
  if (dim) c.setAlpha(alpha * 0.3);
  if (image && imgSize.width > 0 && imgSize.height > 0) {
    Point s = shift(imageEdgeInsets);
    Rect r(x + s.x, content.y() + (content.height() - imgSize.height) / 2 + s.y, imgSize.width, imgSize.height);
    drawPicture(c, image, r);
  }
  if (!shown.empty()) {
    Point s = shift(titleEdgeInsets);
    const auto m = text::fontMetrics(font_);
    Color color = currentTitleColor();
    // Only the default white title fades to half alpha when disabled. Other colours are drawn
    // unchanged.
    if (!isEnabled() && color == Color::whiteColor()) color = color.withAlpha(0.5);
    const double top = content.y() + (content.height() - m.lineHeight) / 2 + s.y;
    if (isSelected() && buttonType == ButtonType::System) {
      // A selected system button: its title cut out of a tinted plate.
      c.fillRoundedRect(Rect(x + imgSize.width + s.x - 6, top - 1, titleW + 12, m.lineHeight + 2), 4, color);
      color = Color::whiteColor();
    }
    c.drawText(shown, font_, color, {x + imgSize.width + s.x, top + m.ascender});
  }
  if (dim) c.setAlpha(alpha);
}

}  // namespace ui
