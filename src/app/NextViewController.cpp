/*
 * Fills a sample page. The label is made lazily and added to the view on load, and each
 * rootLoadData call writes the index into it and picks a new background from the member random
 * engine.
 */
#include "src/app/NextViewController.h"

#include <string>

namespace velmor {
namespace {

// Hue, saturation and brightness (0..1) to an opaque colour.
gfx::Color colorFromHsb(double h, double s, double v) {
  const double sector = h * 6.0;
  // The hue's sixth picks the case: a hue of 0.7 gives a sector of 4.2, so case 4 with f=0.2.
  const int i = static_cast<int>(sector) % 6;
  const double f = sector - static_cast<int>(sector);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

}  // namespace

void NextViewController::viewDidLoad() {
  view()->addSubview(contentLabel());
}

const std::shared_ptr<ui::Label>& NextViewController::contentLabel() {
  if (!contentLabel_) {
    contentLabel_ = std::make_shared<ui::Label>(gfx::Rect(50, 100, 400, 100));
    contentLabel_->setTextColor(gfx::Color::rgb(255, 0, 0));
    contentLabel_->setFont(text::Font::systemFont(24));
  }
  return contentLabel_;
}

void NextViewController::rootLoadData(long index) {
  contentLabel()->setText("当前页面index是" + std::to_string(index));
  std::uniform_int_distribution<int> byte(0, 255), half(0, 127);
  // Dividing by 256 keeps the hue below 1, so the sector stays under 6.
  const double hue = byte(random_) / 256.0;
  // Saturation and brightness each lie between 0.5 and 0.5+127/256, about 0.996.
  const double saturation = 0.5 + half(random_) / 256.0;
  const double brightness = 0.5 + half(random_) / 256.0;
  view()->setBackgroundColor(colorFromHsb(hue, saturation, brightness));
}

}  // namespace velmor
