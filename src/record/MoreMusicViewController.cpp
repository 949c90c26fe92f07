/*
 * Builds a fixed screen: an accent bar that holds a centred title and a close button, and below it
 * a note on a light grey background. The close button calls closeButtonClick through a weak
 * pointer. That call dismisses the screen and, only once the dismissal completes, asks the
 * recording kit to reload its music.
 */
#include "src/record/MoreMusicViewController.h"

#include "platform/services/RecordingKit.h"
#include "platform/ui/Window.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

void MoreMusicViewController::viewDidLoad() {
  const auto screen = ui::Application::shared().screenSize();
  const double W = screen.width;
  view()->setBackgroundColor(gfx::Color::rgb(246, 246, 246));

  auto bar = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 64));
  bar->setBackgroundColor(kAccent);
  view()->addSubview(bar);
  // The title is inset 60 points on each side, which leaves room for the 50-point close button at
  // W - 60.
  auto title = std::make_shared<ui::Label>(gfx::Rect(60, 20, W - 120, 44));
  title->setText("更多音乐");
  title->setTextColor(gfx::Color::whiteColor());
  title->setFont(text::Font::systemFont(18));
  title->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(title);

  closeButton = std::make_shared<ui::Button>(gfx::Rect(W - 60, 27, 50, 30));
  closeButton->setTitle("关闭");
  closeButton->setTitleColor(gfx::Color::whiteColor());
  closeButton->setFont(text::Font::systemFont(16));
  closeButton->setAccessibilityIdentifier("closeButton");
  auto weak = weakSelf(this);
  // The weak capture keeps the button from holding the screen alive.
  closeButton->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->closeButtonClick();
  });
  bar->addSubview(closeButton);

  auto note = std::make_shared<ui::Label>(gfx::Rect(20, 100, W - 40, 80));
  note->setText("更多音乐已下载，关闭后即可在录制页选择。");
  note->setTextColor(gfx::Color::rgb(98, 98, 98));
  note->setFont(text::Font::systemFont(15));
  note->setNumberOfLines(0);
  view()->addSubview(note);
}

void MoreMusicViewController::closeButtonClick() {
  // The reload runs in the completion, after the dismissal has finished, not while the screen is
  // still shown.
  dismissViewController(true, [] { services::RecordingKit::shared().reloadMoreMusic(); });
}

}  // namespace velmor
