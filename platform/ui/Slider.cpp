/*
 * Keeps a value clamped within a minimum and maximum that never cross, and turns a tracking
 * sequence into control events: TouchDown on begin, ValueChanged on each real change when
 * continuous or once at the lift otherwise, then TouchUpInside or TouchUpOutside. Drawing maps the
 * value's fraction of the range onto a track inset by half the thumb's width.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Drawing.h"

namespace ui {

void Slider::setValue(double v, bool /*animated*/) {
  // NaN is dropped; an infinite value is clamped to a bound.
  if (std::isnan(v)) return;
  value_ = std::clamp(v, min_, max_);
  setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
  if (!std::isfinite(v)) return;
  min_ = v;
  // Raising the minimum past the maximum drags the maximum along: with 0..1, setMinimumValue(5)
  // leaves 5..5 and the value 5.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  if (!std::isfinite(v)) return;
  max_ = v;
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

gfx::ImageRef Slider::thumbImage(unsigned state) const {
  // A state without its own image falls back to the normal-state image.
  if (auto it = thumbs_.find(state); it != thumbs_.end()) return it->second;
  if (auto it = thumbs_.find(StateNormal); it != thumbs_.end()) return it->second;
  return nullptr;
}

double Slider::valueForLocation(Point p) const {
  const double w = bounds().size.width;
  if (w <= 0) return value_;
  // With bounds 200 wide at origin 0, x 50 gives a fraction of 0.25, which is 0.25 in a 0..1
  // range; points outside the track clamp to the ends.
  const double f = std::clamp((p.x - bounds().origin.x) / w, 0.0, 1.0);
  return min_ + f * (max_ - min_);
}

void Slider::beginTracking() {
  tracking_ = true;
  changedWhileTracking_ = false;
  setHighlighted(true);
  sendActions(ControlEvent::TouchDown);
}

void Slider::trackTo(double v) {
  const double before = value_;
  setValue(v);
  // A move that clamps to the current value counts as no change and sends nothing.
  if (value_ == before) return;
  changedWhileTracking_ = true;
  if (continuous_) sendActions(ControlEvent::ValueChanged);
}

void Slider::endTracking(bool inside) {
  // An end without a begin is ignored, so no lift events are sent.
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  if (!continuous_ && changedWhileTracking_) sendActions(ControlEvent::ValueChanged);
  sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Slider::drawRect(gfx::DrawContext& c, const Rect&) {
  const Rect b = bounds();
  const double range = maximumValue() - minimumValue();
  // An empty range puts the thumb at the left end.
  const double f = range > 0 ? std::clamp((value() - minimumValue()) / range, 0.0, 1.0) : 0;
  auto thumb = currentThumbImage();
  const Size ts = thumb ? thumb->size() : Size{std::min(28.0, b.height()), std::min(28.0, b.height())};
  // On a 200-wide slider with a 28-point thumb, the track runs from x 14 for 172 points, so value
  // 0.5 of 0..1 puts the thumb centre at 100.
  const double trackX = b.x() + ts.width / 2, trackW = std::max(0.0, b.width() - ts.width);
  const double y = b.midY();
  const double tx = trackX + trackW * f;
  c.fillRoundedRect(Rect(trackX, y - 1, tx - trackX, 2), 1, minimumTrackTintColor);
  c.fillRoundedRect(Rect(tx, y - 1, trackX + trackW - tx, 2), 1, maximumTrackTintColor);
  Rect tr(tx - ts.width / 2, y - ts.height / 2, ts.width, ts.height);
  if (thumb) {
    drawPicture(c, thumb, tr);
  } else {
    c.fillEllipse(tr, Color::whiteColor());
    c.strokeRect(tr, ts.width / 2, Color::black().withAlpha(0.15), 0.5);
  }
}

}  // namespace ui
