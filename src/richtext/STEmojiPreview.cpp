/*
 * Builds the preview bubble: a clear view that ignores touches, filled by the stretched bubble
 * image, with a centred 33-point label over its top half (50 of its 100 points).
 */
#include "src/richtext/STEmojiPreview.h"

namespace velmor {

STEmojiPreview::STEmojiPreview() : ui::View(ui::Rect(0, 0, kWidth, kHeight)) {
  setBackgroundColor(gfx::Color::clear());
  setUserInteractionEnabled(false);
  bubble_ = std::make_shared<ui::ImageView>(gfx::Image::named("keyboard_preview_bg.png"));
  bubble_->setFrame(bounds());
  bubble_->setContentMode(ui::ContentMode::ScaleToFill);
  addSubview(bubble_);
  label_ = std::make_shared<ui::Label>(ui::Rect(0, 0, kWidth, kHeight / 2));
  label_->setFont(text::Font::systemFont(33));
  label_->setTextAlignment(ui::TextAlignment::Center);
  addSubview(label_);
}

}  // namespace velmor
