#pragma once
// A video row: author, relative time, cover, counts, a rich-text description and the like, author,
// share, follow and comment buttons. Shared by every list of video rows; the host gives the buttons
// their tags and targets, and hears the description's span taps through the delegate.

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "src/model/Models.h"
#include "src/richtext/CTTextDisplayView.h"

namespace velmor {

class PraiseCellDelegete {
 public:
  virtual ~PraiseCellDelegete() = default;
  // A span of the description was tapped: {"key", "value"}.
  virtual void subject(const CTTextTapInfo& /*payload*/) {}
};

class PraiseCell : public ui::TableViewCell, public CTTextDisplayViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "praiseCell";
  // Cover shapes of refreshUI.
  static constexpr int kWideCover = 1;    // 16:9
  static constexpr int kSquareCover = 2;  // square

  PraiseCell();

  // Fills the row from `v`; `type` is kWideCover or kSquareCover.
  void refreshUI(const PraiseModel& v, int type);
  // The follow mark, the like mark and the like count alone: what a like or a follow changes, redrawn
  // without touching the cover, the description or a player laid over the row.
  void refreshActions(const PraiseModel& v);
  // Passes a span tap on as subject().
  void ct_textDisplayView(CTTextDisplayView& view, const CTTextTapInfo& obj) override;

  // Cover height for the screen width W; the row heights with and without a description.
  static double coverHeight(double W, int type) { return type == kSquareCover ? W - 16 : (W - 16) * 9 / 16; }
  static double rowHeight(double W, int type, const std::string& video_describe) {
    return coverHeight(W, type) + (video_describe.empty() ? 125 : 149);
  }
  // Height of the description band for a description.
  static double descriptionBand(const std::string& video_describe) {
    return video_describe.empty() ? 12 : 36;
  }
  // The part of a w x h cover that the row shows for `type`, clamped to the image; an empty rectangle
  // means the image is shown whole.
  static gfx::Rect coverCropRect(gfx::Size image, int type);
  // The image cut to coverCropRect (the image itself when there is nothing to cut).
  static gfx::ImageRef cropCover(const gfx::ImageRef& image, int type);

  // Outlets.
  std::shared_ptr<ui::View> cellview;
  std::shared_ptr<ui::ImageView> HeadImg;
  std::shared_ptr<ui::Label> NameLb;
  std::shared_ptr<ui::Label> TimeLb;
  std::shared_ptr<ui::ImageView> VideoImg;
  std::shared_ptr<ui::Label> ViewNumberLb;
  std::shared_ptr<ui::Label> PraiseNumberLb;
  std::shared_ptr<ui::Label> CommentNumberLb;
  std::shared_ptr<ui::Button> PraiseBut;
  std::shared_ptr<ui::Button> img_btn;
  std::shared_ptr<ui::Button> share_btn;
  std::shared_ptr<ui::Button> fucos_btn;
  std::shared_ptr<ui::Button> comment_btn;
  std::shared_ptr<ui::Label> TitleLb;
  // Height of the description band (12 without a description, 36 with one).
  double lab_heigth = 36;
  double img_height = 0;
  std::weak_ptr<PraiseCellDelegete> delegate;

  // The description view of the last refreshUI (nullptr before the first).
  std::shared_ptr<CTTextDisplayView> descriptionView() const { return description_; }
  int coverType() const { return type_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<CTTextDisplayView> description_;
  std::shared_ptr<ui::ImageView> viewIcon_, commentIcon_;
  int type_ = kWideCover;
};

}  // namespace velmor
