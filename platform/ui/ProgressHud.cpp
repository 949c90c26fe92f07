/*
 * A full-size overlay on its host view holding a rounded box, with a spinner or a custom view
 * above a text label. The box is centred and sized to its contents by relayout, which each setter
 * calls. show and hide fade the alpha, and a generation counter that both of them bump lets a
 * finishing fade-out act only when no show or hide came after it. A delayed hide is a run-loop
 * timer kept in delayedHide_, cancelled by any show or hide and by the destructor. The static
 * helpers find the most recently added HUD among a view's subviews and hide it so that it also
 * leaves its host.
 */
#include "platform/ui/ProgressHud.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Fonts.h"
#include "platform/ui/Drawing.h"

namespace ui {

namespace {

constexpr double kSpinnerSize = 37;
constexpr double kLabelFontSize = 16;
constexpr double kContentGap = 4;

// White spokes over the box, whatever the box's colour.
class HudSpinner : public View {
 public:
  bool drawsContent() const override { return true; }
  // The spinner fills the view's whole bounds.
  void drawRect(gfx::DrawContext& c, const Rect&) override { drawSpinner(c, bounds(), Color::whiteColor()); }
};

}  // namespace

ProgressHud::ProgressHud() {
  box_ = std::make_shared<View>();
  box_->setCornerRadius(10);
  box_->setUserInteractionEnabled(false);
  box_->setAccessibilityIdentifier("hudBox");
  label_ = std::make_shared<Label>();
  label_->setFont(text::Font::boldSystemFont(kLabelFontSize));
  label_->setTextColor(Color::whiteColor());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setAccessibilityIdentifier("hudLabel");
  spinner_ = std::make_shared<HudSpinner>();
  spinner_->setAccessibilityIdentifier("hudSpinner");
  box_->addSubview(spinner_);
  box_->addSubview(label_);
  addSubview(box_);
  // Starts hidden and fully transparent, so the fade in show begins from zero.
  setHidden(true);
  setAlpha(0);
  relayout();
}

ProgressHud::~ProgressHud() {
  if (delayedHide_) delayedHide_->invalidate();
}

std::shared_ptr<ProgressHud> ProgressHud::showHUDAddedTo(View& view, bool animated) {
  auto hud = std::make_shared<ProgressHud>();
  view.addSubview(hud);
  hud->show(animated);
  return hud;
}

// Searches from the last subview, so the HUD added most recently is found first; only direct
// subviews are checked.
ProgressHud* ProgressHud::HUDForView(View& view) {
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto* hud = dynamic_cast<ProgressHud*>(it->get())) return hud;
  }
  return nullptr;
}

bool ProgressHud::hideHUDForView(View& view, bool animated) {
  ProgressHud* hud = HUDForView(view);
  if (!hud) return false;
  // Makes finishHide take the HUD out of its host once it is hidden.
  hud->removeFromSuperViewOnHide = true;
  hud->hide(animated);
  return true;
}

void ProgressHud::setMode(Mode m) {
  mode_ = m;
  relayout();
}

void ProgressHud::setLabelText(std::string text) {
  label_->setText(std::move(text));
  relayout();
}

void ProgressHud::setMargin(double m) {
  margin_ = m;
  relayout();
}

void ProgressHud::setYOffset(double y) {
  yOffset_ = y;
  relayout();
}

void ProgressHud::setColor(Color c) {
  color_ = c;
  relayout();
}

void ProgressHud::setDimBackground(bool d) {
  dim_ = d;
  // Dimming tints the whole overlay, apart from the box's own colour.
  setBackgroundColor(d ? Color::black().withAlpha(0.5) : Color::clear());
}

void ProgressHud::setCustomView(std::shared_ptr<View> v) {
  if (custom_) custom_->removeFromSuperview();
  custom_ = std::move(v);
  if (custom_) box_->addSubview(custom_);
  relayout();
}

void ProgressHud::didMoveToSuperview() {
  relayout();
}

void ProgressHud::layoutSubviews() {
  relayout();
}

void ProgressHud::relayout() {
  // Always covers the host's bounds, so the overlay follows the host's size at each layout.
  if (View* host = superview()) setFrame(Rect({0, 0}, host->bounds().size));
  const Size area = bounds().size;

  spinner_->setHidden(mode_ != Mode::Indeterminate);
  if (custom_) custom_->setHidden(mode_ != Mode::CustomView);

  Size top;  // the spinner or the custom view above the label
  if (mode_ == Mode::Indeterminate) {
    top = {kSpinnerSize, kSpinnerSize};
  } else if (mode_ == Mode::CustomView && custom_) {
    top = custom_->bounds().size;
  }
  const bool hasText = !label_->text().empty();
  // The label is capped at the area's width less four margins, so the box, which adds two margins,
  // stays one margin clear of each edge: 320 wide with margin 20 allows 240 of text and a box up
  // to 280.
  const double maxLabel = std::max(0.0, area.width - 4 * margin_);
  // The box fits its text, measured with the label's own font; a label allowed more lines wraps
  // within the box's widest.
  Size text;
  if (hasText && label_->numberOfLines() != 1) {
    text = label_->sizeThatFits({maxLabel, 0});
    text.width = std::min(text.width, maxLabel);
  } else if (hasText) {
    // Single-line text is measured with the label's font, rounded up to whole points and capped at
    // maxLabel.
    text = {std::min(std::ceil(text::measureWidth(label_->text(), label_->font())), maxLabel),
            std::ceil(text::fontMetrics(label_->font()).lineHeight)};
  }
  // The 4-point gap appears only when there is both a top item and text.
  const double gap = top.height > 0 && hasText ? kContentGap : 0;
  const double contentW = std::max(top.width, text.width);
  const double contentH = top.height + gap + text.height;
  // A 37-point spinner and 100 by 20 of text with margin 20 give content 100 by 61 and a box 140
  // by 101.
  const double boxW = contentW + 2 * margin_, boxH = contentH + 2 * margin_;

  box_->setBackgroundColor(color_);
  // Centred in the area, then moved down by yOffset.
  box_->setFrame(Rect(area.width / 2 - boxW / 2, area.height / 2 + yOffset_ - boxH / 2, boxW, boxH));
  const double topX = margin_ + (contentW - top.width) / 2;
  if (mode_ == Mode::Indeterminate) spinner_->setFrame(Rect(topX, margin_, top.width, top.height));
  if (mode_ == Mode::CustomView && custom_) custom_->setFrame(Rect(topX, margin_, top.width, top.height));
  label_->setFrame(
      Rect(margin_ + (contentW - text.width) / 2, margin_ + top.height + gap, text.width, text.height));
  label_->setHidden(!hasText);
}

void ProgressHud::show(bool animated) {
  if (delayedHide_) {
    delayedHide_->invalidate();
    delayedHide_.reset();
  }
  ++generation_;  // a fade-out still running must not hide us again
  visible_ = true;
  setHidden(false);
  relayout();
  std::vector<std::shared_ptr<View>> animating;
  // The HUD is passed to animate only when a shared_ptr owns it.
  if (auto self = weak_from_this().lock()) animating.push_back(self);
  View::animate(
      animated ? kAnimationDuration : 0, [this] { setAlpha(1); }, nullptr, animating);
}

void ProgressHud::hide(bool animated) {
  if (delayedHide_) {
    delayedHide_->invalidate();
    delayedHide_.reset();
  }
  // A pending delayed hide is cancelled even when the HUD is already hidden; apart from that, a
  // hidden HUD does nothing here.
  if (!visible_) return;
  visible_ = false;
  const uint64_t generation = ++generation_;
  auto weak = weak_from_this();
  auto self = weak.lock();
  // With no animation, or no shared owner, the fade is skipped and the HUD hides at once.
  if (!animated || !self) {
    setAlpha(0);
    finishHide(generation);
    return;
  }
  View::animate(
      kAnimationDuration, [this] { setAlpha(0); },
      [weak, generation](bool) {
        // The completion holds the HUD weakly and carries its generation, so a show during the
        // fade keeps the HUD visible.
        if (auto v = weak.lock()) static_cast<ProgressHud*>(v.get())->finishHide(generation);
      },
      {self});
}

void ProgressHud::hide(bool animated, double delay) {
  // Replaces any earlier delayed hide, so only the latest delay counts. The timer holds the HUD
  // weakly, so it does nothing for a HUD that is gone.
  if (delayedHide_) delayedHide_->invalidate();
  auto weak = weak_from_this();
  delayedHide_ = base::RunLoop::main().after(delay, [weak, animated] {
    if (auto v = weak.lock()) {
      auto* hud = static_cast<ProgressHud*>(v.get());
      // Reset before hide, so hide doesn't invalidate the timer that is running it.
      hud->delayedHide_.reset();
      hud->hide(animated);
    }
  });
}

void ProgressHud::finishHide(uint64_t generation) {
  // A stale generation means a show or hide came later: after hide makes generation 3 and show
  // makes 4 before the fade ends, the fade's finish sees 3 ≠ 4 and leaves the HUD shown.
  if (generation != generation_) return;
  setHidden(true);
  if (removeFromSuperViewOnHide) {
    // Held across the removal so the HUD stays alive until this method returns.
    auto keep = weak_from_this().lock();  // removal may drop the last reference
    removeFromSuperview();
  }
}

}  // namespace ui
