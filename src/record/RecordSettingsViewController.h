#pragma once
// Kit sample: starts a recorder with every kit setting taken from the screen's switches and sliders,
// and hands the finished video to a publish screen. No screen of the app leads here.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/RecordingKit.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace velmor {

class RecordSettingsViewController : public ui::ViewController, public services::RecorderDelegate {
 public:
  void viewDidLoad() override;
  void testButtonClick();
  void tapGesture();

  void recorder(services::RecorderViewController& recorder, const std::optional<std::string>& videoPath,
                const std::optional<std::string>& thumbnailPath) override;
  std::vector<services::KitMusic> recorderMusics(services::RecorderViewController& recorder) override;
  void recorderShowMoreMusicView(services::RecorderViewController& recorder,
                                 ui::ViewController& top) override;

  // The switches, as plain settings (this platform has no switch control).
  bool enableImportSwitch = true, enableWaterMask = true, enableMoreMusic = true, enableBeautySwitch = false,
       enableVideoEffect = false, frontCameraSwitch = false;
  std::shared_ptr<ui::Slider> colorR, colorG, colorB;
  std::shared_ptr<ui::TextField> qualityThumbnail;
  services::RecordingKit* sdk = nullptr;
  std::shared_ptr<services::RecorderViewController> myview;
  bool _down = false;
};

}  // namespace velmor
