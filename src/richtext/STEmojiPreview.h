#pragma once
// The bubble over a resting finger: the bubble picture with the emoji large in its top half.

#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace velmor {

class STEmojiPreview : public ui::View {
 public:
  static constexpr double kWidth = 102.5;
  static constexpr double kHeight = 100;

  STEmojiPreview();
  void setEmoji(const std::string& emoji) { label_->setText(emoji); }
  const std::string& emoji() const { return label_->text(); }

 private:
  std::shared_ptr<ui::ImageView> bubble_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace velmor
