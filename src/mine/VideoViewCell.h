#pragma once
// The video card of my videos and of another user's page: relative time, a 16:9 cover, the
// description, the play, comment and like counts, and the like, comment, share and delete buttons.
// The host gives each button its own tag and action and hears the description's span taps through
// the delegate.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "src/model/Models.h"
#include "src/richtext/CTTextDisplayView.h"

namespace velmor {

class VideoCellDelegete {
 public:
  virtual ~VideoCellDelegete() = default;
  // Optional: a span of the description was tapped ({"key", "value"}).
  virtual void subject(const CTTextTapInfo& /*obj*/) {}
};

class VideoViewCell : public ui::TableViewCell, public CTTextDisplayViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "cell";

  VideoViewCell();

  // Fills the card from the row's video; the second argument is not read.
  void refreshUI(const PraiseModel& v, const std::string& likeArr);
  // The like mark and count alone, as a like reply changes them (a player over the cover stays).
  void refreshActions(const PraiseModel& v);
  void ct_textDisplayView(CTTextDisplayView& view, const CTTextTapInfo& obj) override;

  // The cover height and the row height for the screen width W.
  static double coverHeight(double W) { return (W - 16) * 9 / 16; }
  static double rowHeight(double W) { return coverHeight(W) + 140; }
  // The description box of a card: 36 points high at cover + 60, or empty at cover + 50 when the
  // description is empty.
  static gfx::Rect descriptionFrame(double W, const std::string& video_describe);

  // Outlets.
  std::shared_ptr<ui::View> cellview;
  std::shared_ptr<ui::ImageView> VideoImg;
  double img_height = 0;
  std::shared_ptr<ui::Label> TimeLabel;
  std::shared_ptr<ui::Label> ViewNumberLabel;
  std::shared_ptr<ui::Label> CommentNumber;
  std::shared_ptr<ui::Label> PraiseLabel;
  std::shared_ptr<ui::Button> PraiseBtn;
  std::shared_ptr<ui::Button> comment_btn;
  std::shared_ptr<ui::Button> share_btn;
  std::shared_ptr<ui::Button> delete_btn;
  std::shared_ptr<ui::Label> TitleLabel;
  std::weak_ptr<VideoCellDelegete> delegate;

  // The description view of the last refreshUI (nullptr before the first).
  std::shared_ptr<CTTextDisplayView> descriptionView() const { return description_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<CTTextDisplayView> description_;
  std::shared_ptr<ui::ImageView> viewIcon_;
};

}  // namespace velmor
