/*
 * Builds a horizontal row of title buttons and moves one selection and one underline between them.
 * AddSegumentArray creates the buttons and the underline once the titles are known. Each button's
 * tap goes through changeTheSegument to selectTheSegument, which keeps selectedIndex_, the
 * buttons' selected states and the underline's position in step, then tells the delegate. The
 * button width worked out when the buttons are made is reused for every later underline move, so
 * the titles should be added before any selection is made.
 */
#include "src/app/SegmentBar.h"

#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

// Only the origin and width of `frame` are kept; the height becomes 34, and the buttons and
// underline are laid out against that height.
SegmentBar::SegmentBar(const gfx::Rect& frame) : ui::View(gfx::Rect(frame.origin, {frame.size.width, 34})) {
  setBackgroundColor(gfx::Color::whiteColor());
}

void SegmentBar::AddSegumentArray(const std::vector<std::string>& titles) {
  if (titles.empty()) return;
  const double height = bounds().size.height;
  // The screen width, not the bar's, is divided by one more than the title count: 3 titles on a
  // 375-point screen give buttons 93.75 wide, and the right quarter of the row stays empty.
  buttonWidth_ = ui::Application::shared().screenSize().width / static_cast<double>(titles.size() + 1);
  for (size_t i = 0; i < titles.size(); ++i) {
    auto button = std::make_shared<ui::Button>(gfx::Rect(i * buttonWidth_, 2, buttonWidth_, height - 2));
    button->setTitle(titles[i]);
    button->setFont(font_);
    button->setTitleColor(titleColor_);
    button->setTitleColor(selectedTitleColor_, ui::StateSelected);
    // The tag is the button's index; changeTheSegument reads it back as the index to select.
    button->setTag(static_cast<int>(i));
    // The handler keeps only a weak reference, because the bar owns the button and the button owns
    // the handler.
    auto weak = weakSelf(this);
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto self = weak.lock()) self->changeTheSegument(static_cast<ui::Button&>(sender));
    });
    addSubview(button);
    buttons_.push_back(button);
  }
  // The underline is inset 10 points on each side of the first slot and fills the bar's bottom 2
  // points.
  underline_ = std::make_shared<ui::View>(gfx::Rect(10, height - 2, buttonWidth_ - 20, 2));
  underline_->setBackgroundColor(gfx::Color::black());
  addSubview(underline_);
  // The first selection is set directly, not through selectTheSegument, so the delegate is not
  // told of it.
  selectedIndex_ = 0;
  buttons_.front()->setSelected(true);
}

void SegmentBar::changeTheSegument(ui::Button& sender) {
  selectTheSegument(sender.tag());
}

void SegmentBar::selectTheSegument(long index) {
  if (index == selectedIndex_ || index < 0 || index >= static_cast<long>(buttons_.size())) return;
  // The old index is checked before it is used, because selectedIndex_ can be 0 while there are no
  // buttons yet.
  if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(buttons_.size())) {
    buttons_[selectedIndex_]->setSelected(false);
  }
  buttons_[index]->setSelected(true);
  const double height = bounds().size.height;
  // The animation block holds its own copy of the pointer, so the underline stays alive while it
  // animates.
  auto line = underline_;
  const gfx::Rect target(index * buttonWidth_ + 10, height - 1, buttonWidth_ - 20, 2);
  ui::View::animate(0.2, [line, target] { line->setFrame(target); }, nullptr, {line});
  selectedIndex_ = index;
  // The delegate is called after selectedIndex_ is updated, so a delegate that reads
  // selectedIndex() sees the new value.
  if (auto d = delegate.lock()) d->uisegumentSelectionChange(index);
}

}  // namespace velmor
