/*
 * Builds two placeholder views and hands them back hidden, already added to a host view.
 * notNetWorkingView lays out a centred message with a retry button under it. A tap on the button
 * calls againLoadButtonAction, which forwards to the weakly held delegate only if that delegate
 * still exists. The static helpers of notNetWorkingLoadClass create the full-screen view or a
 * search-result label, set the delegate, and leave showing them to the caller.
 */
#include "src/app/notNetWorking.h"

#include "platform/ui/Window.h"

namespace velmor {

notNetWorkingView::notNetWorkingView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::whiteColor());
  // The message sits 60 points above the vertical middle and the button 20 above it: on a 600-high
  // frame the label covers 240 to 264 and the button starts at 280.
  auto message = std::make_shared<ui::Label>(gfx::Rect(0, frame.size.height / 2 - 60, frame.size.width, 24));
  message->setText("网络不给力，请检查网络设置");
  message->setTextColor(gfx::Color::white(0.5));
  message->setTextAlignment(ui::TextAlignment::Center);
  message->setFont(text::Font::systemFont(15));
  addSubview(message);
  auto button =
      std::make_shared<ui::Button>(gfx::Rect(frame.size.width / 2 - 60, frame.size.height / 2 - 20, 120, 36));
  button->setTitle("重新加载");
  button->setTitleColor(gfx::Color::white(0.3));
  button->setBorder(1, gfx::Color::white(0.7));
  button->setCornerRadius(4);
  button->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { againLoadButtonAction(); });
  addSubview(button);
  // This is only a weak reference; the view's subview list owns the button.
  notNetWorkingButton = button;
}

void notNetWorkingView::againLoadButtonAction() {
  // With no delegate, or a delegate already destroyed, the tap does nothing.
  if (auto d = delegate.lock()) d->againLoadData();
}

std::shared_ptr<notNetWorkingView> notNetWorkingLoadClass::getNotNetWorkingTarger(
    const std::shared_ptr<notNetWorkingDelegate>& target, ui::View& view) {
  // The frame comes from the screen bounds, not from `view`'s bounds.
  auto placeholder = std::make_shared<notNetWorkingView>(ui::Application::shared().screenBounds());
  placeholder->delegate = target;
  // It starts hidden, and nothing here shows it.
  placeholder->setHidden(true);
  view.addSubview(placeholder);
  return placeholder;
}

std::shared_ptr<ui::Label> notNetWorkingLoadClass::getNotSearchResultView(ui::View& view,
                                                                          const gfx::Rect& frame) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText("无搜索结果");
  label->setTextColor(gfx::Color::white(0.5));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(text::Font::systemFont(17));
  // It starts hidden, like the no-network view.
  label->setHidden(true);
  view.addSubview(label);
  return label;
}

}  // namespace velmor
