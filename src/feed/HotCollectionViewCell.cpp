/*
 * Builds and fills one card of the hot waterfall. build creates the cover, play count, avatar,
 * name, time and follow-icon subviews once, and refresh lays them out under the cover and sets
 * their content. refresh also replaces the rich-text description view on every call. The static
 * metrics functions compute a card's sizes from its model alone, so a layout can size items
 * without a cell; metrics stores the measured description height in the model, keyed by screen
 * width and text hash. The touch methods pass touches that start on the description to its view
 * and record a tap that takeDescriptionTouch reports once.
 */
#include "src/feed/HotCollectionViewCell.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/base/Hash.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "src/model/DefaultsKeys.h"
#include "src/richtext/CTTextStyleModel.h"
#include "src/ui/RelativeTime.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {
const gfx::Color kNameGrey = gfx::Color::rgb(82, 82, 82);
const gfx::Color kPlainGrey = gfx::Color::rgb(98, 98, 98);
// Side of the square avatar view; refresh rounds it with half this as corner radius, which makes
// it a circle.
constexpr double kAvatar = 36;

}  // namespace

HotCollectionViewCell::HotCollectionViewCell() {
  build();
}

void HotCollectionViewCell::build() {
  setReuseIdentifier(kReuseIdentifier);
  auto& content = *contentView();
  content.setBackgroundColor(gfx::Color::whiteColor());

  img = std::make_shared<ui::ImageView>();
  img->setContentMode(ui::ContentMode::ScaleAspectFill);
  img->setClipsToBounds(true);
  img->setAccessibilityIdentifier("img");
  content.addSubview(img);

  num = std::make_shared<ui::Label>();
  num->setFont(text::Font::systemFont(12));
  num->setTextColor(gfx::Color::whiteColor());
  num->setTextAlignment(ui::TextAlignment::Right);
  num->setAccessibilityIdentifier("num");
  content.addSubview(num);

  header_img = std::make_shared<ui::ImageView>();
  header_img->setAccessibilityIdentifier("header_img");
  content.addSubview(header_img);

  img_btn = std::make_shared<ui::Button>();
  img_btn->setAccessibilityIdentifier("img_btn");
  content.addSubview(img_btn);

  name_lb = std::make_shared<ui::Label>();
  name_lb->setFont(text::Font::systemFont(13));
  name_lb->setTextColor(kNameGrey);
  name_lb->setAccessibilityIdentifier("name_lb");
  content.addSubview(name_lb);

  time_lb = std::make_shared<ui::Label>();
  time_lb->setFont(text::Font::systemFont(11));
  time_lb->setTextColor(kPlainGrey);
  time_lb->setAccessibilityIdentifier("time_lb");
  content.addSubview(time_lb);

  focus_btn = std::make_shared<ui::Button>();
  focus_btn->setAccessibilityIdentifier("focus_btn");
  content.addSubview(focus_btn);
}

// Both sizes arrive as text. A width of 300 and a height of 400 give 1.333; a width of "0", a
// width that does not parse to a positive number, or a negative height falls back to
// kMissingCoverRatio.
double HotCollectionViewCell::coverRatio(const HotModel& model) {
  const double w = base::doubleValueOfText(model.cover_width);
  const double h = base::doubleValueOfText(model.cover_hieght);
  const double r = h / w;
  if (!(w > 0) || !std::isfinite(r) || r < 0) return kMissingCoverRatio;
  return r;
}

// For W = 375, r = 1 and a one-line description (t = 15): the band is 40, the cover is 177.5 high
// and the item 267.5. The text frame starts at y = 236.5 and is 161.5 wide and 32 high. An empty
// description gives a band of 10.
HotCardMetrics HotCollectionViewCell::metricsFor(bool emptyDescription, double t, double r, double W) {
  HotCardMetrics m;
  m.r = r;
  m.t = emptyDescription ? 0 : t;
  m.band = emptyDescription ? 10 : (m.t == 15 ? m.t + 25 : m.t + 20);
  m.coverHeight = r * (W / 2 - 10);
  m.itemHeight = m.band + m.coverHeight + 50;
  // A one-line description sits a little lower in its taller band.
  const double y = m.coverHeight + 54 + (m.t == 15 ? 5 : 0);
  m.textFrame = gfx::Rect(8, y, W / 2 - 26, m.band - 8);
  return m;
}

// rgba() forces each image to decode now; a name with no image is skipped. These are the same
// placeholder and follow-icon images that refresh uses.
void HotCollectionViewCell::preparePictures() {
  for (const char* name : {"占底图片", "默认头像", "关注-1", "已关注-1"})
    if (auto image = gfx::Image::named(name)) image->rgba();
}

// The measure is redone only when the width or the description's hash changes. The bounds (W/2 -
// 26 by 44, size 13) match the text frame's width in metricsFor.
HotCardMetrics HotCollectionViewCell::metrics(const HotModel& model, double W) {
  const bool empty = model.video_describe.empty();
  double t = 0;
  if (!empty) {
    // Line breaking is the dear part: the card keeps its measure, and a page shown again (every
    // pull-up shows the whole list) only checks that the description is still the one measured.
    const uint64_t hash = base::hash64(model.video_describe);
    auto& kept = model.measured;
    if (kept.width != W || kept.describeHash != hash) {
      kept.height = ToolClassController::setTitle(model.video_describe, {W / 2 - 26, 44}, 13);
      kept.width = W;
      kept.describeHash = hash;
    }
    t = kept.height;
  }
  return metricsFor(empty, t, coverRatio(model), W);
}

// Cards are half the screen wide, less 10. Every frame below hangs off the cover height c; for c =
// 177.5 the play count sits at y 157.5 and the avatar at 186.5.
void HotCollectionViewCell::refresh(const HotModel& model) {
  const double W = ui::Application::shared().screenSize().width;
  const double w = W / 2 - 10;
  auto& content = *contentView();

  // A reused card still holds the description of its last item (refresh alone adds one).
  if (textView_ && textView_->superview() == &content) textView_->removeFromSuperview();
  // The old view must leave the content view before the new one is added, or the card would show
  // two descriptions.
  textView_.reset();

  const HotCardMetrics m = metrics(model, W);
  header_img->setCornerRadius(kAvatar / 2);
  header_img->setClipsToBounds(true);
  // Kept on the cell so code outside refresh can read the cover height of the last layout.
  img_heigth = m.coverHeight;
  const double c = img_heigth;
  img->setFrame(gfx::Rect(0, 0, w, c));
  num->setFrame(gfx::Rect(8, c - 20, w - 16, 16));
  header_img->setFrame(gfx::Rect(8, c + 9, kAvatar, kAvatar));
  img_btn->setFrame(header_img->frame());
  // The labels stop 34 points short of the edge, which leaves room for the follow icon at w - 30.
  name_lb->setFrame(gfx::Rect(50, c + 10, w - 50 - 34, 18));
  time_lb->setFrame(gfx::Rect(50, c + 29, w - 50 - 34, 14));
  focus_btn->setFrame(gfx::Rect(w - 30, c + 17, 22, 20));

  num->setText(model.play_nums);
  focus_btn->setImage(
      gfx::Image::named(base::integerValueOfText(model.is_concern) == 1 ? "已关注-1" : "关注-1"));
  time_lb->setText(relativeTimeText(base::Value(model.create_time)));
  name_lb->setText(model.author_name);
  auto& loader = services::ImageLoader::shared();
  // The named images show until the loader delivers the author's avatar and the cover.
  loader.setImage(*header_img, model.author_avatar, gfx::Image::named("默认头像"));
  loader.setImage(*img, model.video_cover, gfx::Image::named("占底图片"));

  auto text = std::make_shared<CTTextDisplayView>(m.textFrame);
  text->setStyleModel(CTTextStyleModel::cardStyle());
  // The card is the text view's delegate, so span taps arrive in ct_textDisplayView.
  text->setDelegate(sharedSelf(this));
  text->setBackgroundColor(gfx::Color::clear());
  // The card hands the touches on (see touchBegan).
  text->setUserInteractionEnabled(false);
  text->setAccessibilityIdentifier("CTTextDisplayView");
  content.addSubview(text);
  text->setText(model.video_describe);
  // Kept so the touch methods, textView() and the next refresh can reach this view.
  textView_ = text;
}

// The delegate is held weakly; when it is gone, the tap is dropped.
void HotCollectionViewCell::ct_textDisplayView(CTTextDisplayView&, const CTTextTapInfo& obj) {
  if (auto d = delegate.lock()) d->subject(obj);
}

// Both flags are cleared at the start of every touch. A touch counts as on the text only if the
// view exists, is visible and contains the point, converted into its own coordinates.
void HotCollectionViewCell::touchBegan(gfx::Point p) {
  touchOnText_ = false;
  descriptionTapped_ = false;
  if (!textView_ || textView_->isHidden()) return;
  const gfx::Point local = textView_->convertPointFromView(p, this);
  if (!textView_->pointInside(local)) return;
  touchOnText_ = true;
  textView_->touchBegan(local);
}

// The local copy keeps the text view alive through its own touchEnded, even if something it
// triggers resets textView_.
void HotCollectionViewCell::touchEnded(gfx::Point p) {
  if (!touchOnText_ || !textView_) return;
  touchOnText_ = false;
  descriptionTapped_ = true;
  auto keep = textView_;
  keep->touchEnded(keep->convertPointFromView(p, this));
}

// A cancelled touch never sets descriptionTapped_, so it is not reported as a tap.
void HotCollectionViewCell::touchCancelled() {
  if (touchOnText_ && textView_) textView_->touchCancelled();
  touchOnText_ = false;
}

// Read-and-clear: each tap on the description is reported to the first caller only.
bool HotCollectionViewCell::takeDescriptionTouch() {
  const bool tapped = descriptionTapped_;
  descriptionTapped_ = false;
  return tapped;
}

// A reused card must not report a tap made while it showed an earlier item. Its description view
// is replaced by the next refresh.
void HotCollectionViewCell::prepareForReuse() {
  touchOnText_ = false;
  descriptionTapped_ = false;
}

}  // namespace velmor
