/*
 * Builds the section strip and runs the delete key's repeat. build lays out one system button per
 * section, each a sixth of the screen wide and tagged with the section's type, then puts the
 * delete key right after the last one. Touch-down on a section calls actionHandler with its tag;
 * touch-down on delete starts deleteDown. The repeat is a chain of one-shot main run loop timers,
 * where each step deletes and schedules the next, until stopDelete clears held_.
 */
#include "src/richtext/STEmojiToolBar.h"

#include "platform/ui/Window.h"

namespace velmor {

STEmojiToolBar::STEmojiToolBar(std::vector<STEmoji> sections)
    : ui::View(ui::Rect(0, 0, ui::Application::shared().screenSize().width, kHeight)),
      sections_(std::move(sections)) {
  setBackgroundColor(gfx::Color::clear());
}

// build runs only after make_shared, so weak_from_this in its handlers refers to the owning
// pointer.
std::shared_ptr<STEmojiToolBar> STEmojiToolBar::toolBarWithEmojis(const std::vector<STEmoji>& emojis) {
  auto bar = std::make_shared<STEmojiToolBar>(emojis);
  bar->build();
  return bar;
}

void STEmojiToolBar::build() {
  const double width = ui::Application::shared().screenSize().width / 6;
  std::weak_ptr<ui::View> weak = weak_from_this();
  double x = 0;
  for (const STEmoji& s : sections_) {
    auto b = std::make_shared<ui::Button>(ui::Rect(x, 0, width, kHeight));
    b->buttonType = ui::ButtonType::System;
    b->setTag(static_cast<int>(s.type));
    b->setTitle(s.title);
    b->setTitleColor(gfx::Color::rgb(132, 120, 158, 0.8));
    b->setTitleColor(gfx::Color::rgb(132, 120, 158, 0.8), ui::StateSelected);
    b->setFont(text::Font::systemFont(15));
    // Handlers capture the bar weakly so its buttons do not keep it alive; a gone bar or an unset
    // handler makes the tap do nothing.
    b->addTarget(ui::ControlEvent::TouchDown, [weak](ui::Control& c) {
      auto self = std::static_pointer_cast<STEmojiToolBar>(weak.lock());
      if (self && self->actionHandler) self->actionHandler(static_cast<unsigned>(c.tag()));
    });
    addSubview(b);
    buttons_.push_back(b);
    x += width;
  }
  delete_ = std::make_shared<ui::Button>(ui::Rect(x, 0, 25, 25));
  delete_->setTag(kDeleteTag);
  delete_->setImage(gfx::Image::named("keyboard_btn_delete"));
  delete_->addTarget(ui::ControlEvent::TouchDown, [weak](ui::Control&) {
    if (auto self = std::static_pointer_cast<STEmojiToolBar>(weak.lock())) self->deleteDown();
  });
  // Every way a touch can end lets go of the key.
  for (auto e : {ui::ControlEvent::TouchUpInside, ui::ControlEvent::TouchUpOutside,
                 ui::ControlEvent::TouchCancel, ui::ControlEvent::TouchDragExit}) {
    delete_->addTarget(e, [weak](ui::Control&) {
      if (auto self = std::static_pointer_cast<STEmojiToolBar>(weak.lock())) self->stopDelete();
    });
  }
  addSubview(delete_);
  setShowType(0);
}

ui::Button* STEmojiToolBar::sectionButton(unsigned type) const {
  for (auto& b : buttons_) {
    if (static_cast<unsigned>(b->tag()) == type) return b.get();
  }
  return nullptr;
}

void STEmojiToolBar::setShowType(unsigned type) {
  showType_ = type;
  for (auto& b : buttons_) {
    // Exactly the buttons whose tag equals type are selected; an unknown type selects none.
    b->setSelected(static_cast<unsigned>(b->tag()) == type);
    b->setNeedsDisplay();
  }
}

void STEmojiToolBar::deleteDown() {
  stopDelete();  // a second press never runs two repeats
  // Holds the bar alive while deleteHandler runs, since that call may drop the bar's last owner.
  auto keep = weak_from_this().lock();
  if (deleteHandler) deleteHandler();
  held_ = true;
  interval_ = kFirstRepeat;
  scheduleStep();
}

void STEmojiToolBar::scheduleStep() {
  std::weak_ptr<ui::View> weak = weak_from_this();
  step_ = base::RunLoop::main().after(interval_, [weak] {
    auto self = std::static_pointer_cast<STEmojiToolBar>(weak.lock());
    if (!self) return;
    // The fired timer is dropped first, so a stopDelete called from inside deleteHandler finds no
    // step left to invalidate.
    self->step_.reset();
    if (!self->held_) return;
    if (self->deleteHandler) self->deleteHandler();
    if (!self->held_) return;  // the deletion itself let go (the input went away)
    // After the first 0.3-second wait, every later step waits 0.1 seconds: a held key deletes at
    // 0, 0.3, 0.4, 0.5 seconds and so on.
    self->interval_ = kRepeat;
    self->scheduleStep();
  });
}

void STEmojiToolBar::stopDelete() {
  held_ = false;
  if (step_) step_->invalidate();
  step_.reset();
}

}  // namespace velmor
