/*
 * Builds the keyboard accessory bar: plainItem makes fixed-width titled buttons, setItems swaps
 * the bar's subviews and lays them out at once, and layoutSubviews places buttons left to right
 * with the leftover width shared among the spaces.
 */
#include "src/ui/keyboardTools.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace velmor {

namespace {

constexpr double kButtonWidth = 60;

std::shared_ptr<ui::Button> plainItem(const std::string& title, std::function<void()> action) {
  auto b = std::make_shared<ui::Button>(gfx::Rect(0, 0, kButtonWidth, keyboardTools::kHeight));
  b->buttonType = ui::ButtonType::System;
  b->setTitle(title);
  b->setTitleColor(ui::Application::shared().tintColor);
  b->setFont(text::Font::systemFont(16));
  if (action)
    b->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
  return b;
}

}  // namespace

void KeyboardToolbar::setItems(std::vector<Item> items) {
  // Old buttons are removed first so that replacing the items never leaves stale subviews.
  for (auto& item : items_) {
    if (item.button) item.button->removeFromSuperview();
  }
  items_ = std::move(items);
  for (auto& item : items_) {
    if (item.button) addSubview(item.button);
  }
  setNeedsLayout();
  layoutSubviews();
}

void KeyboardToolbar::layoutSubviews() {
  const double margin = 8;
  double fixed = 0;
  int spaces = 0;
  // An item counts as a space by its null button.
  for (auto& item : items_) {
    if (item.button) {
      fixed += item.button->bounds().width();
    } else {
      ++spaces;
    }
  }
  // On a 375-wide bar with two 60-point buttons, spare = 375 - 16 - 120 = 239, so each of the two
  // spaces gets 119.5. The right button then starts at 307 and ends 8 points from the edge. When
  // the buttons are wider than the bar, spare is 0 and they run past the right margin.
  const double spare = std::max(0.0, bounds().width() - 2 * margin - fixed);
  double x = margin;
  for (auto& item : items_) {
    if (!item.button) {
      x += spaces ? spare / spaces : 0;
      continue;
    }
    const double w = item.button->bounds().width();
    item.button->setFrame(gfx::Rect(x, 0, w, bounds().height()));
    x += w;
  }
}

std::shared_ptr<KeyboardToolbar> keyboardTools::initKeyboardTollsTarger(std::function<void()> enterAction,
                                                                        std::function<void()> cancelAction) {
  const double width = ui::Application::shared().screenSize().width;
  auto bar = std::make_shared<KeyboardToolbar>(gfx::Rect(0, 0, width, kHeight));
  bar->setBackgroundColor(gfx::Color::rgb(246, 246, 246));
  bar->setAccessibilityIdentifier("keyboardtools");
  bar->setItems({{false, plainItem("取消", std::move(cancelAction))},
                 {true, nullptr},
                 {true, nullptr},
                 {false, plainItem("确定", std::move(enterAction))}});
  return bar;
}

}  // namespace velmor
