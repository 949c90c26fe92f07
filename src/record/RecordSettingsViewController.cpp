/*
 * Builds a settings screen of three colour sliders, a thumbnail-quality field and a record button.
 * The button configures the shared recording kit from those controls, makes this screen its
 * delegate and presents the recorder. The kit then calls back here: a finished video dismisses the
 * recorder and pushes the publish screen, and the music list switches once the more-music view has
 * been shown.
 */
#include "src/record/RecordSettingsViewController.h"

#include "platform/base/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"
#include "src/common/MusicList.h"
#include "src/record/MoreMusicViewController.h"
#include "src/record/PublishViewController.h"
#include "src/ui/Colors.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

void RecordSettingsViewController::viewDidLoad() {
  const double W = ui::Application::shared().screenSize().width;
  view()->setBackgroundColor(gfx::Color::whiteColor());
  double y = 80;
  // Each slider spans 0 to 255 and starts at 128; they stack 40 apart from y 80 (80, 120, 160), so
  // the quality field lands at y 200 and the button at 250.
  for (auto* slider : {&colorR, &colorG, &colorB}) {
    *slider = std::make_shared<ui::Slider>(gfx::Rect(20, y, W - 40, 30));
    (*slider)->setMaximumValue(255);
    (*slider)->setValue(128);
    view()->addSubview(*slider);
    y += 40;
  }
  qualityThumbnail = std::make_shared<ui::TextField>(gfx::Rect(20, y, W - 40, 36));
  qualityThumbnail->setText("0.5");
  view()->addSubview(qualityThumbnail);
  auto start = std::make_shared<ui::Button>(gfx::Rect(20, y + 50, W - 40, 40));
  start->setTitle("录制");
  start->setTitleColor(gfx::Color::whiteColor());
  start->setBackgroundColor(kAccent);
  // The closure holds only a weak reference, so the button does not keep this screen alive.
  auto weak = weakSelf(this);
  start->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto s = weak.lock()) s->testButtonClick();
  });
  view()->addSubview(start);
}

void RecordSettingsViewController::testButtonClick() {
  sdk = &services::RecordingKit::shared();
  // This screen becomes the delegate before the recorder is made, so recorder, recorderMusics and
  // recorderShowMoreMusicView reach it.
  sdk->delegate = std::static_pointer_cast<services::RecorderDelegate>(sharedSelf(this));
  sdk->importEnabled = enableImportSwitch;
  sdk->moreMusicEnabled = enableMoreMusic;
  sdk->beautyEnabled = enableBeautySwitch;
  sdk->videoEffectsEnabled = enableVideoEffect;
  sdk->waterMaskEnabled = enableWaterMask;
  // Dividing by 255 turns each slider into a 0 to 1 component; 255 gives 1.
  sdk->tintColor = gfx::Color{colorR->value() / 255, colorG->value() / 255, colorB->value() / 255, 1};
  sdk->thumbnailQuality = base::doubleValueOfText(qualityThumbnail->text());
  sdk->waterMaskImage = enableWaterMask ? "watermask" : "";
  sdk->waterMaskPosition = 0;
  sdk->cameraPosition = frontCameraSwitch ? 1 : 0;
  myview = sdk->createRecorder();
  auto nav = std::make_shared<ui::NavigationController>(myview);
  nav->setNavigationBarHidden(true);
  presentViewController(nav, true);
}

void RecordSettingsViewController::tapGesture() {
  if (auto* input = ui::Responder::current()) input->resignFirstResponder();
}

void RecordSettingsViewController::recorder(services::RecorderViewController& recorder,
                                            const std::optional<std::string>& videoPath,
                                            const std::optional<std::string>&) {
  // The recorder is presented inside a navigation controller, so that container's presenter is
  // dismissed, falling back to the recorder itself.
  ui::ViewController* shown = recorder.navigationController();
  if (!shown) shown = &recorder;
  if (auto* presenter = shown->presentingViewController()) presenter->dismissViewController(true);
  // Without a video path the recorder is only dismissed and nothing is pushed.
  if (videoPath) {
    if (auto* nav = navigationController())
      nav->pushViewController(std::make_shared<PublishViewController>(), true);
  }
}

std::vector<services::KitMusic> RecordSettingsViewController::recorderMusics(
    services::RecorderViewController&) {
  return loadMusicList(_down ? "music2" : "music1");
}

void RecordSettingsViewController::recorderShowMoreMusicView(services::RecorderViewController&,
                                                             ui::ViewController& top) {
  top.presentViewController(std::make_shared<MoreMusicViewController>(), true);
  // From now on recorderMusics loads "music2" instead of "music1".
  _down = true;
}

}  // namespace velmor
