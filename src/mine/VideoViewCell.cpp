#include "src/mine/VideoViewCell.h"

#include <algorithm>

#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/common/VideoCellParts.h"
#include "src/ui/Colors.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

// The band of counts and buttons under the description.
constexpr double kBandTop = 100;
constexpr double kBandHeight = 30;

}  // namespace

VideoViewCell::VideoViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  cellview = videoCell::makeCard(*this);

  TimeLabel = videoCell::greyLabel(12);
  TitleLabel = videoCell::greyLabel(15);
  TitleLabel->setHidden(true);
  VideoImg = std::make_shared<ui::ImageView>();
  VideoImg->setContentMode(ui::ContentMode::ScaleAspectFill);
  VideoImg->setClipsToBounds(true);
  ViewNumberLabel = videoCell::greyLabel(12);
  CommentNumber = videoCell::greyLabel(12);
  PraiseLabel = videoCell::greyLabel(12);
  PraiseBtn = videoCell::makeButton("PraiseBtn");
  comment_btn = videoCell::makeButton("comment_btn");
  share_btn = videoCell::makeButton("share_btn");
  delete_btn = videoCell::makeButton("delete_btn");
  comment_btn->setImage(gfx::Image::named("评论"));
  share_btn->setImage(gfx::Image::named("分享"));
  // "⋯" at the bottom right, where the help text tells users to look for the delete.
  delete_btn->setTitle("⋯");
  delete_btn->setTitleColor(videoCell::kGrey);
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
  const double W = videoCell::screenWidth();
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
  const double W = videoCell::screenWidth();
  TimeLabel->setText(relativeTimeText(base::Value(v.create_time), RelativeTimeWording::Earlier));
  ViewNumberLabel->setText(v.play_nums);
  CommentNumber->setText(v.comment_nums);
  img_height = coverHeight(W);
  services::ImageLoader::shared().setImage(*VideoImg, v.video_cover, gfx::Image::named("占底图片"));
  refreshActions(v);

  // A reused card still holds the description of the video it showed before.
  description_ = videoCell::replaceDescription(*this, descriptionFrame(W, v.video_describe), v.video_describe);
  setNeedsLayout();
}

void VideoViewCell::refreshActions(const PraiseModel& v) {
  videoCell::showLike(*PraiseBtn, *PraiseLabel, v);
}

void VideoViewCell::ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) {
  if (auto d = delegate.lock()) d->subject(obj);
}

}  // namespace velmor
