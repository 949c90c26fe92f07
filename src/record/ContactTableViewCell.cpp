/*
 * Lays out a friend-picker row: a 40-point round avatar at the left and the name to its right. The
 * constructor adds both views through their getters. Each getter makes its view on first call and
 * afterwards returns the same instance.
 */
#include "src/record/ContactTableViewCell.h"

#include "platform/ui/Window.h"

namespace velmor {

ContactTableViewCell::ContactTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
  setUpView();
}

void ContactTableViewCell::setUpView() {
  contentView()->addSubview(headImageView());
  contentView()->addSubview(nameLabel());
}

const std::shared_ptr<ui::ImageView>& ContactTableViewCell::headImageView() {
  if (!headImageView_) {
    headImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(5, 5, 40, 40));
    // A radius of half the 40-point side, with clipping, makes the image round.
    headImageView_->setCornerRadius(20);
    headImageView_->setClipsToBounds(true);
    headImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  }
  return headImageView_;
}

const std::shared_ptr<ui::Label>& ContactTableViewCell::nameLabel() {
  if (!nameLabel_) {
    const double W = ui::Application::shared().screenSize().width;
    // Starts at x 50, just past the avatar's right edge at 45.
    nameLabel_ = std::make_shared<ui::Label>(gfx::Rect(50, 5, W - 30, 40));
    nameLabel_->setFont(text::Font::systemFont(15));
  }
  return nameLabel_;
}

}  // namespace velmor
