/*
 * Creates the dimming cover button. The action is moved into the tap closure, which the button
 * keeps for its lifetime.
 */
#include "src/ui/coverButtonClass.h"

namespace velmor {

std::shared_ptr<ui::Button> coverButtonClass::buttonCreateFrame(const gfx::Rect& frame,
                                                                std::function<void()> action) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
  button->setAccessibilityIdentifier("coverButton");
  // An empty action adds no target at all.
  if (action) {
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [action = std::move(action)](ui::Control&) { action(); });
  }
  return button;
}

}  // namespace velmor
