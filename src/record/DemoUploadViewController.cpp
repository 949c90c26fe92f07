/*
 * A test screen for the recording kit's upload. It uploads the app bundle's Default.mp4 with
 * Default.jpg and shows the progress on one label and the returned remote id on another. "打开视频"
 * opens the address that `PublishViewController::videoAddress` builds from the id label's text.
 */
#include "src/record/DemoUploadViewController.h"

#include <cstdio>

#include "platform/services/RecordingKit.h"
#include "platform/ui/Window.h"
#include "src/common/MusicList.h"
#include "src/record/PublishViewController.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

void DemoUploadViewController::viewDidLoad() {
  const double W = ui::Application::shared().screenSize().width;
  view()->setBackgroundColor(gfx::Color::whiteColor());
  percentLabel = std::make_shared<ui::Label>(gfx::Rect(20, 100, W - 40, 30));
  remoteIdLabel = std::make_shared<ui::Label>(gfx::Rect(20, 140, W - 40, 30));
  view()->addSubview(percentLabel);
  view()->addSubview(remoteIdLabel);
  auto weak = weakSelf(this);
  // Each button is a title, a member-function pointer and a y position. The tap closure calls the
  // member on the weakly held controller, so adding a button only takes a row here.
  const struct {
    const char* title;
    void (DemoUploadViewController::*action)();
    double y;
  } buttons[] = {{"上传", &DemoUploadViewController::uploadButtonClicked, 190},
                 {"打开视频", &DemoUploadViewController::openButtonClicked, 240}};
  for (const auto& b : buttons) {
    auto button = std::make_shared<ui::Button>(gfx::Rect(20, b.y, W - 40, 40));
    button->setTitle(b.title);
    button->setTitleColor(gfx::Color::whiteColor());
    button->setBackgroundColor(kAccent);
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action = b.action](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*action)();
    });
    view()->addSubview(button);
  }
}

void DemoUploadViewController::uploadButtonClicked() {
  auto& uploads = services::RecordingKit::shared().uploads();
  const auto bundle = appBundlePath();
  // Every tap starts a new task; nothing stops taps from running several uploads at once.
  auto task = uploads.createTask((bundle / "Default.mp4").string(), (bundle / "Default.jpg").string());
  auto weak = weakSelf(this);
  services::UploadCallbacks callbacks;
  callbacks.progress = [weak](double p) {
    auto s = weak.lock();
    if (!s) return;
    char text[32];
    // "%f" prints six decimals, so a progress of 0.5 reads "0.500000".
    std::snprintf(text, sizeof text, "%f", p);
    s->percentLabel->setText(text);
  };
  callbacks.success = [weak](const std::string& remoteId) {
    if (auto s = weak.lock()) {
      s->percentLabel->setText("upload success");
      s->remoteIdLabel->setText(remoteId);
    }
  };
  // The failure text is ignored and the id label keeps what it had.
  callbacks.failure = [weak](const std::string&) {
    if (auto s = weak.lock()) s->percentLabel->setText("upload failed");
  };
  uploads.start(task, std::move(callbacks));
}

void DemoUploadViewController::openButtonClicked() {
  const std::string address = PublishViewController::videoAddress(remoteIdLabel->text());
  // Nothing is opened when `videoAddress` gives an empty string.
  if (!address.empty()) ui::Application::shared().openURL(address);
}

}  // namespace velmor
