/*
 * Builds and lays out the shared notice row used by all three tabs. The constructor makes the
 * avatar, three labels, the cover and two buttons, and adds the buttons last. fill loads the
 * avatar and cover with placeholder images, sets the texts and turns the time into relative text.
 * layoutSubviews places everything from the cell's width. Each subclass's refreshUI only chooses
 * which model fields go into fill.
 */
#include "src/messages/MessageCells.h"

#include "platform/base/Value.h"
#include "platform/services/ImageLoader.h"
#include "src/ui/RelativeTime.h"

namespace velmor {

namespace {
const gfx::Color kDark = gfx::Color::rgb(51, 51, 51);
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);
const gfx::Color kLight = gfx::Color::rgb(153, 153, 153);

// The labels take no touches.
std::shared_ptr<ui::Label> label(double size, gfx::Color color) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(text::Font::systemFont(size));
  l->setTextColor(color);
  l->setUserInteractionEnabled(false);
  return l;
}
}  // namespace

MineNoticeCell::MineNoticeCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "cell") {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  setBackgroundColor(gfx::Color::whiteColor());
  headimg = std::make_shared<ui::ImageView>();
  headimg->setContentMode(ui::ContentMode::ScaleAspectFill);
  // The image views take no touches; the buttons laid over them in the same frames take the taps.
  headimg->setUserInteractionEnabled(false);
  name_Lb = label(15, kDark);
  comment_Lb = label(13, kGrey);
  time_Lb = label(11, kLight);
  video_cover = std::make_shared<ui::ImageView>();
  video_cover->setContentMode(ui::ContentMode::ScaleAspectFill);
  video_cover->setClipsToBounds(true);
  video_cover->setUserInteractionEnabled(false);
  photoBtn = std::make_shared<ui::Button>();
  photoBtn->setAccessibilityIdentifier("photoBtn");
  coverBtn = std::make_shared<ui::Button>();
  coverBtn->setAccessibilityIdentifier("coverBtn");
  // Views added later sit on top, so photoBtn and coverBtn lie above headimg and video_cover.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{headimg, name_Lb, comment_Lb, time_Lb,
                                                                        video_cover, photoBtn, coverBtn}) {
    contentView()->addSubview(v);
  }
  // Round from the start, not only once the row has been selected.
  setSelected(false);
}

void MineNoticeCell::fill(const std::string& avatar, const std::string& name, const std::string& text,
                          const std::string& time, const std::string& cover) {
  services::ImageLoader::shared().setImage(*headimg, avatar, gfx::Image::named("默认头像"));
  name_Lb->setText(name);
  comment_Lb->setText(text);
  services::ImageLoader::shared().setImage(*video_cover, cover, gfx::Image::named("占底图片"));
  time_Lb->setText(relativeTimeText(base::Value(time)));
}

// Each selection change reapplies the avatar's rounding, with radius 22.5 on the 45-wide avatar.
void MineNoticeCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  headimg->setCornerRadius(kAvatar / 2);
  headimg->setClipsToBounds(true);
}

void MineNoticeCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  // The avatar sits at x 15, y (80 − 45) / 2 = 17.5. The cover sits 15 from the right edge, at y
  // 10.
  const gfx::Rect avatar(15, (kRowHeight - kAvatar) / 2, kAvatar, kAvatar);
  headimg->setFrame(avatar);
  photoBtn->setFrame(avatar);
  const gfx::Rect cover(w - 15 - kCover, (kRowHeight - kCover) / 2, kCover, kCover);
  video_cover->setFrame(cover);
  coverBtn->setFrame(cover);
  // The text column starts at x 70 and ends 10 before the cover, floored at 0. On a 375-wide cell,
  // the cover starts at 300, so the text is 220 wide.
  const double textW = std::max(0.0, cover.minX() - 10 - 70);
  name_Lb->setFrame(gfx::Rect(70, 12, textW, 20));
  comment_Lb->setFrame(gfx::Rect(70, 34, textW, 18));
  time_Lb->setFrame(gfx::Rect(70, 55, textW, 14));
}

void Mine_commentCell::refreshUI(const MineCommentModel& m) {
  fill(m.com_user_avatar, m.com_user_name, m.info_content, m.info_time, m.video_cover);
}

void Mine_praiseCell::refreshUI(const MinePraiseModel& m) {
  fill(m.user_avatar, m.user_name, m.info_content, m.info_time, m.video_cover);
}

void Mine_atCell::refreshUI(const MineAtModel& m) {
  // @ rows always show the fixed mention text rather than any model content.
  fill(m.ait_user_avatar, m.ait_user_name, kMentionText, m.info_time, m.video_cover);
}

}  // namespace velmor
