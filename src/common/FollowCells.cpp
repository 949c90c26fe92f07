/*
 * Builds and lays out the shared user row: a round avatar, name and signature stacked at x 70, and
 * a follow button pinned to the right edge, with an optional label laid over it. fill loads the
 * avatar with a placeholder image and sets the texts. It then picks the button image, and the
 * label's text and colour, from whether the flag reads as the integer 1. layoutSubviews places
 * everything from the cell width and the fixed row height.
 */
#include "src/common/FollowCells.h"

#include "platform/base/Value.h"
#include "platform/services/ImageLoader.h"
#include "src/ui/Colors.h"

namespace velmor {

namespace {
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);
constexpr double kAvatar = 45;
constexpr double kButtonW = 70, kButtonH = 28;
}  // namespace

UserCell::UserCell(const std::string& reuseIdentifier, bool withButtonLabel)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  // Rows do not highlight when tapped.
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  HeadImg = std::make_shared<ui::ImageView>();
  HeadImg->setContentMode(ui::ContentMode::ScaleAspectFill);
  // The avatar is drawn as a circle.
  HeadImg->setCornerRadius(kAvatar / 2);
  // Needed so the image itself is cut to the rounded corners.
  HeadImg->setClipsToBounds(true);
  NameLb = std::make_shared<ui::Label>();
  NameLb->setFont(text::Font::systemFont(15));
  NameLb->setTextColor(gfx::Color::rgb(51, 51, 51));
  SignLb = std::make_shared<ui::Label>();
  SignLb->setFont(text::Font::systemFont(12));
  SignLb->setTextColor(kGrey);
  carebtn = std::make_shared<ui::Button>();
  carebtn->setAccessibilityIdentifier("carebtn");
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{HeadImg, NameLb, SignLb, carebtn}) {
    contentView()->addSubview(v);
  }
  // Without the label, btnLb stays nullptr, which is why fill and layoutSubviews check it.
  if (withButtonLabel) {
    btnLb = std::make_shared<ui::Label>();
    btnLb->setFont(text::Font::systemFont(12));
    btnLb->setTextAlignment(ui::TextAlignment::Center);
    // The label is added after the button, so it lies on top; passing touches through lets taps
    // reach the button.
    btnLb->setUserInteractionEnabled(false);
    contentView()->addSubview(btnLb);
  }
}

void UserCell::fill(const std::string& avatar, const std::string& nick, const std::string& signature,
                    const std::string& flag) {
  services::ImageLoader::shared().setImage(*HeadImg, avatar, gfx::Image::named("默认头像"));
  NameLb->setText(nick);
  SignLb->setText(signature);
  // Only a flag that reads as 1 counts as followed; "0" or any other integer shows the unfollowed
  // state.
  const bool followed = base::integerValueOfText(flag) == 1;
  // The state text doubles as the name of the button's image.
  const char* state = followed ? "已关注" : "加关注";
  carebtn->setImage(gfx::Image::named(state));
  if (btnLb) {
    btnLb->setText(state);
    btnLb->setTextColor(followed ? kGrey : kAccent);
  }
}

void UserCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  HeadImg->setFrame(gfx::Rect(15, (kRowHeight - kAvatar) / 2, kAvatar, kAvatar));
  // For w = 375: 375 - 70 - 70 - 25 = 210. On very narrow cells the width clamps to 0 instead of
  // going negative.
  const double textW = std::max(0.0, w - 70 - kButtonW - 25);
  NameLb->setFrame(gfx::Rect(70, 10, textW, 20));
  SignLb->setFrame(gfx::Rect(70, 32, textW, 18));
  // Pinned 15 from the right edge and centred vertically: y = (60 - 28) / 2 = 16, and x = 290 for
  // w = 375.
  const gfx::Rect button(w - kButtonW - 15, (kRowHeight - kButtonH) / 2, kButtonW, kButtonH);
  carebtn->setFrame(button);
  // The label takes the button's exact frame, so its text sits over the button.
  if (btnLb) btnLb->setFrame(button);
}

}  // namespace velmor
