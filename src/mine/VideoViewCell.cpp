#include "src/mine/VideoViewCell.h"

#include <algorithm>

#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/richtext/CTTextStyleModel.h"
#include "src/ui/Colors.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);
// The band of counts and buttons under the description.
constexpr double kBandTop = 100;
constexpr double kBandHeight = 30;

double screenWidth() {
  return ui::Application::shared().screenSize().width;
}

std::shared_ptr<ui::Button> makeButton(const char* name) {
  auto b = std::make_shared<ui::Button>();
  b->setAccessibilityIdentifier(name);
  return b;
}

}  // namespace

VideoViewCell::VideoViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  cellview = std::make_shared<ui::View>();
  cellview->setBackgroundColor(gfx::Color::whiteColor());
  cellview->setCornerRadius(3);
  cellview->setClipsToBounds(true);
  cellview->setAccessibilityIdentifier("cellview");

  TimeLabel = ToolClassController::creatLabelsize({}, "", 12, 1, kGrey);
  TitleLabel = ToolClassController::creatLabelsize({}, "", 15, 1, kGrey);
  TitleLabel->setHidden(true);
  VideoImg = std::make_shared<ui::ImageView>();
  VideoImg->setContentMode(ui::ContentMode::ScaleAspectFill);
  VideoImg->setClipsToBounds(true);
  ViewNumberLabel = ToolClassController::creatLabelsize({}, "", 12, 1, kGrey);
  CommentNumber = ToolClassController::creatLabelsize({}, "", 12, 1, kGrey);
  PraiseLabel = ToolClassController::creatLabelsize({}, "", 12, 1, kGrey);
  PraiseBtn = makeButton("PraiseBtn");
  comment_btn = makeButton("comment_btn");
  share_btn = makeButton("share_btn");
  delete_btn = makeButton("delete_btn");
  comment_btn->setImage(gfx::Image::named("评论"));
  share_btn->setImage(gfx::Image::named("分享"));
  // "⋯" at the bottom right, where the help text tells users to look for the delete.
  delete_btn->setTitle("⋯");
  delete_btn->setTitleColor(kGrey);
  delete_btn->setFont(text::Font::boldSystemFont(18));
  viewIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("视频符号"));

  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           TimeLabel, TitleLabel, delete_btn, VideoImg, viewIcon_, ViewNumberLabel, PraiseBtn, PraiseLabel,
           comment_btn, CommentNumber, share_btn}) {
    cellview->addSubview(v);
  }
  contentView()->addSubview(cellview);
}

gfx::Rect VideoViewCell::descriptionFrame(double W, const std::string& video_describe) {
  const double c = coverHeight(W);
  if (video_describe.empty()) return {16, c + 50, W - 32, 0};
  return {16, c + 60, W - 32, 36};
}

void VideoViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = screenWidth();
  const double cw = W - 16;
  const double c = img_height > 0 ? img_height : coverHeight(W);
  const double band = c + kBandTop;
  // The card starts at the row's top; the cover sits 46 points down, where the inline player goes.
  cellview->setFrame({8, 0, cw, band + kBandHeight + 2});
  TimeLabel->setFrame({10, 14, cw - 20, 18});
  VideoImg->setFrame({0, 46, cw, c});
  TitleLabel->setFrame({8, c + 52, cw - 16, 0});
  viewIcon_->setFrame({8, band + 6, 17, 17});
  // The band's buttons from the right edge: "⋯" (when shown), share, comment and its count, like and
  // its count.
  double right = cw - 8;
  auto place = [&](ui::View& v, double width, double gap) {
    right -= width;
    v.setFrame({right, band, width, kBandHeight});
    right -= gap;
  };
  if (!delete_btn->isHidden()) place(*delete_btn, 29, 5);
  place(*share_btn, 29, 5);
  place(*CommentNumber, 36, 2);
  place(*comment_btn, 29, 5);
  place(*PraiseLabel, 36, 2);
  place(*PraiseBtn, 29, 0);
  ViewNumberLabel->setFrame({30, band, std::max(0.0, std::min(80.0, right - 34)), kBandHeight});
}

void VideoViewCell::refreshUI(const PraiseModel& v, const std::string& /*likeArr*/) {
  // A reused card still holds the description of the video it showed before.
  std::vector<std::shared_ptr<ui::View>> old;
  for (auto* d : contentView()->descendants<CTTextDisplayView>()) old.push_back(d->shared_from_this());
  for (auto& d : old) d->removeFromSuperview();

  const double W = screenWidth();
  TimeLabel->setText(relativeTimeText(base::Value(v.create_time), RelativeTimeWording::Earlier));
  ViewNumberLabel->setText(v.play_nums);
  CommentNumber->setText(v.comment_nums);
  img_height = coverHeight(W);
  services::ImageLoader::shared().setImage(*VideoImg, v.video_cover, gfx::Image::named("占底图片"));
  refreshActions(v);

  description_ = std::make_shared<CTTextDisplayView>(descriptionFrame(W, v.video_describe));
  description_->setStyleModel(CTTextStyleModel::rowStyle());
  if (auto self = std::dynamic_pointer_cast<CTTextDisplayViewDelegate>(shared_from_this())) {
    description_->setDelegate(self);
  }
  description_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(description_);
  description_->setText(v.video_describe);
  setNeedsLayout();
}

void VideoViewCell::refreshActions(const PraiseModel& v) {
  const bool liked = base::integerValueOfText(v.is_like) == 1;
  PraiseLabel->setText(v.like_nums);
  PraiseLabel->setTextColor(liked ? kAccent : kGrey);
  PraiseBtn->setImage(gfx::Image::named(liked ? "已点赞" : "点赞"));
}

void VideoViewCell::ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) {
  if (auto d = delegate.lock()) d->subject(obj);
}

}  // namespace velmor
