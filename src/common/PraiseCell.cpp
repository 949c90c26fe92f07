/*
 * Builds one video card row. The constructor makes every subview once, refreshUI fills them from a
 * model and picks the cover shape, and layoutSubviews places them from the screen width, the cover
 * height and the description height. A cover is cut to the row's shape by copying a window of its
 * RGBA pixels. The description view is replaced on every refresh because rows are reused. Taps on
 * rich-text spans are passed to the weak delegate.
 */
#include "src/common/PraiseCell.h"

#include <algorithm>
#include <cmath>

#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/common/VideoCellParts.h"
#include "src/ui/Colors.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

// Height of the counts and buttons band under the description, and the gap below the card.
constexpr double kBandHeight = 29;

}  // namespace

PraiseCell::PraiseCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  cellview = videoCell::makeCard(*this);

  HeadImg = std::make_shared<ui::ImageView>();
  HeadImg->setCornerRadius(20);
  HeadImg->setClipsToBounds(true);
  NameLb = ToolClassController::creatLabelsize({}, "", 15, 1, gfx::Color::rgb(51, 51, 51));
  TimeLb = videoCell::greyLabel(11);
  TitleLb = videoCell::greyLabel(15);
  TitleLb->setHidden(true);
  VideoImg = std::make_shared<ui::ImageView>();
  VideoImg->setContentMode(ui::ContentMode::ScaleAspectFill);
  VideoImg->setClipsToBounds(true);
  ViewNumberLb = videoCell::greyLabel(12);
  PraiseNumberLb = videoCell::greyLabel(12);
  CommentNumberLb = videoCell::greyLabel(12);
  PraiseBut = videoCell::makeButton("PraiseBut");
  img_btn = videoCell::makeButton("img_btn");
  share_btn = videoCell::makeButton("share_btn");
  fucos_btn = videoCell::makeButton("fucos_btn");
  comment_btn = videoCell::makeButton("comment_btn");
  comment_btn->setImage(gfx::Image::named("评论"));
  share_btn->setImage(gfx::Image::named("分享"));
  viewIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("视频符号"));
  commentIcon_ = std::make_shared<ui::ImageView>();

  // Insertion order sets the stacking: img_btn, added after HeadImg with the same frame, sits on
  // top and takes the avatar's taps.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           HeadImg, img_btn, NameLb, TimeLb, TitleLb, fucos_btn, VideoImg, viewIcon_, ViewNumberLb, PraiseBut,
           PraiseNumberLb, comment_btn, CommentNumberLb, share_btn}) {
    cellview->addSubview(v);
  }
  contentView()->addSubview(cellview);
}

void PraiseCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double W = videoCell::screenWidth();
  const double cw = W - 16;
  const double c = coverHeight(W, type_);
  // The cover starts at 66, so the band begins 10 points below the cover, plus lab_heigth for the
  // description.
  const double band = c + 76 + lab_heigth;  // top of the counts band
  cellview->setFrame({8, 0, cw, band + kBandHeight});
  HeadImg->setFrame({8, 13, 40, 40});
  img_btn->setFrame({8, 13, 40, 40});
  NameLb->setFrame({56, 14, cw - 56 - 76, 18});
  TimeLb->setFrame({56, 36, cw - 56 - 76, 14});
  TitleLb->setFrame({8, band, cw - 16, 0});
  fucos_btn->setFrame({cw - 68, 20, 60, 26});
  VideoImg->setFrame({0, 66, cw, c});
  viewIcon_->setFrame({8, band + 6, 17, 17});
  ViewNumberLb->setFrame({30, band, 80, kBandHeight});
  // The buttons are placed from the right edge; for example, share_btn at cw - 37 with width 29
  // leaves an 8-point margin.
  PraiseBut->setFrame({cw - 190, band, 29, kBandHeight});
  PraiseNumberLb->setFrame({cw - 158, band, 40, kBandHeight});
  comment_btn->setFrame({cw - 114, band, 29, kBandHeight});
  CommentNumberLb->setFrame({cw - 82, band, 40, kBandHeight});
  share_btn->setFrame({cw - 37, band, 29, kBandHeight});
}

void PraiseCell::refreshUI(const PraiseModel& v, int type) {
  // Any type other than kSquareCover falls back to the wide shape.
  type_ = type == kSquareCover ? kSquareCover : kWideCover;

  refreshActions(v);

  auto& loader = services::ImageLoader::shared();
  loader.setImage(*HeadImg, v.author_avatar, gfx::Image::named("默认头像"));
  loader.setImage(*VideoImg, v.video_cover, gfx::Image::named("占底图片"));
  NameLb->setText(v.author_name);

  ViewNumberLb->setText(v.play_nums);
  CommentNumberLb->setText(v.comment_nums);
  TimeLb->setText(relativeTimeText(base::Value(v.create_time)));

  // The cover (or its placeholder) is cut to the row's shape; a picture the loader delivers later
  // replaces it as delivered.
  if (auto shown = VideoImg->image()) VideoImg->setImage(cropCover(shown, type_));

  const double W = videoCell::screenWidth();
  const double c = coverHeight(W, type_);
  // A reused row still holds the description of the item it showed before.
  description_ = videoCell::replaceDescription(
      *this, gfx::Rect{16, c + 76, W - 32, v.video_describe.empty() ? 0.0 : 36.0}, v.video_describe);
  setNeedsLayout();
}

void PraiseCell::refreshActions(const PraiseModel& v) {
  // is_concern is text; only the value 1 shows the followed image.
  fucos_btn->setImage(gfx::Image::named(base::integerValueOfText(v.is_concern) == 1 ? "已关注-1" : "关注-1"));
  videoCell::showLike(*PraiseBut, *PraiseNumberLb, v);
}

void PraiseCell::ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) {
  // A released delegate means the span tap is dropped.
  if (auto d = delegate.lock()) d->subject(obj);
}

gfx::Rect PraiseCell::coverCropRect(gfx::Size image, int type) {
  const double w = image.width, h = image.height;
  // Zero, negative or NaN sizes fail these tests and give an empty rectangle, which callers treat
  // as no cut.
  if (!(w > 0) || !(h > 0)) return {};
  gfx::Rect r;
  if (type == kSquareCover) {
    // A picture whose width is at least its height but less than twice it is left whole. Otherwise
    // a centred square of side h - 16 is taken; e.g. 900x1600 gives {-350, 0, 1584, 1584}, cut
    // below to {0, 0, 900, 1584}.
    if (std::trunc(w / h) == 1) return {};
    r = {(w - h) / 2, 0, h - 16, h - 16};
  } else {
    // A ratio of one to two times 16:9 keeps the picture whole. Otherwise a centred 16:9 band is
    // taken; e.g. 1000x1000 gives band 553.5 at y 223.25, width 984.
    if (std::trunc(w * 9 / (h * 16)) == 1) return {};
    const double band = (w - 16) * 9 / 16;
    r = {0, (h - band) / 2, w - 16, band};
  }
  // A rectangle reaching past the picture is cut to it; nothing left means no cut.
  if (r.isEmpty()) return {};
  return r.intersection(gfx::Rect{0, 0, w, h});
}

gfx::ImageRef PraiseCell::cropCover(const gfx::ImageRef& image, int type) {
  if (!image) return image;
  const gfx::Rect r = coverCropRect(image->size(), type);
  if (r.isEmpty()) return image;
  const double s = image->scale();
  const int pw = image->pixelWidth(), ph = image->pixelHeight();
  // Points become pixels through the image scale, rounded and clamped so that 0 <= x0 <= x1 <= pw
  // (and likewise for y).
  const int x0 = std::clamp(static_cast<int>(std::lround(r.minX() * s)), 0, pw);
  const int y0 = std::clamp(static_cast<int>(std::lround(r.minY() * s)), 0, ph);
  const int x1 = std::clamp(static_cast<int>(std::lround(r.maxX() * s)), x0, pw);
  const int y1 = std::clamp(static_cast<int>(std::lround(r.maxY() * s)), y0, ph);
  if (x1 <= x0 || y1 <= y0) return image;
  const auto& src = image->rgba();
  // A pixel buffer shorter than pw*ph*4 bytes is returned uncropped rather than read past its end.
  if (src.size() < static_cast<size_t>(pw) * ph * 4) return image;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(x1 - x0) * (y1 - y0) * 4);
  for (int y = y0; y < y1; ++y) {
    // Row y begins (y*pw + x0)*4 bytes in, at four bytes per pixel.
    const auto* row = src.data() + (static_cast<size_t>(y) * pw + x0) * 4;
    out.insert(out.end(), row, row + static_cast<size_t>(x1 - x0) * 4);
  }
  // The crop keeps the source's scale and name, so its size in points follows from the pixels
  // copied.
  auto cropped = std::make_shared<gfx::Image>(x1 - x0, y1 - y0, std::move(out), s);
  cropped->setName(image->name());
  return cropped;
}

}  // namespace velmor
