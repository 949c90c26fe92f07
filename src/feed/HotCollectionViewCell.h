#pragma once
// One card of the hot waterfall: the cover, the play count, the author's avatar, name and follow
// state, the relative time and the rich-text description. Its height follows from the stored cover
// size and the measured description, so the layout is known before any picture loads.

#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"
#include "src/model/Models.h"
#include "src/richtext/CTTextDisplayView.h"

namespace velmor {

class HotCollectionViewCellDelegate {
 public:
  virtual ~HotCollectionViewCellDelegate() = default;
  // A span of the description was tapped.
  virtual void subject(const CTTextTapInfo& obj) = 0;
};

// The sizes of a card for a screen W points wide.
struct HotCardMetrics {
  double r = 0;            // cover height / cover width
  double t = 0;            // whole-point height of the description at 13 points (0 when empty)
  double band = 0;         // room for the description
  double coverHeight = 0;  // r x (W/2 - 10)
  double itemHeight = 0;   // band + cover + 50
  gfx::Rect textFrame;     // the description's view in the card
};

class HotCollectionViewCell : public ui::CollectionViewCell,
                              public ui::Responder,
                              public CTTextDisplayViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "mycell";
  // The ratio used when a cover's stored size cannot give one (no or zero width).
  static constexpr double kMissingCoverRatio = 1.0;

  HotCollectionViewCell();

  // Cover height / width from the stored sizes; kMissingCoverRatio when they give no finite ratio.
  static double coverRatio(const HotModel& model);
  static HotCardMetrics metricsFor(bool emptyDescription, double t, double r, double W);
  // Measures the description (system font 13 within W/2 - 26 x 44).
  static HotCardMetrics metrics(const HotModel& model, double W);
  // Decodes the pictures every card shows until its own arrive (any thread): the first page then
  // draws them without decoding.
  static void preparePictures();

  void refresh(const HotModel& model);

  // CTTextDisplayViewDelegate
  void ct_textDisplayView(CTTextDisplayView& view, const CTTextTapInfo& obj) override;

  // The card follows the touches over its description itself and hands them to the description
  // view, so that it knows the selection the same tap causes is not a tap on the card.
  ui::View& responderView() override { return *this; }
  bool handlesTouches() const override { return true; }
  void touchBegan(gfx::Point p) override;
  void touchEnded(gfx::Point p) override;
  void touchCancelled() override;
  // True once after a tap that began on the description.
  bool takeDescriptionTouch();

  void prepareForReuse() override;

  std::weak_ptr<HotCollectionViewCellDelegate> delegate;

  // Outlets.
  std::shared_ptr<ui::ImageView> img;         // cover
  std::shared_ptr<ui::ImageView> header_img;  // author avatar
  std::shared_ptr<ui::Button> focus_btn;      // follow-state icon
  std::shared_ptr<ui::Button> img_btn;        // over the avatar
  std::shared_ptr<ui::Label> name_lb, time_lb, num;
  double img_heigth = 0;  // cover height
  // The page whose actions the buttons carry (set by that page).
  std::weak_ptr<const void> wiredTo;
  // The description view of the last refresh.
  std::shared_ptr<CTTextDisplayView> textView() const { return textView_; }

 private:
  void build();
  std::shared_ptr<CTTextDisplayView> textView_;
  bool touchOnText_ = false;
  bool descriptionTapped_ = false;
};

}  // namespace velmor
