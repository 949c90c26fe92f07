/*
 * Holds the process-wide Volume in a function-local shared_ptr, made on first use as a plain
 * in-memory Volume, and builds the hidden slider that writes into whichever Volume is current.
 */
#include "platform/services/Volume.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Slider.h"

namespace services {

namespace {
std::shared_ptr<Volume>& volumeSlot() {
  static std::shared_ptr<Volume> v;
  return v;
}
}  // namespace

Volume& Volume::shared() {
  auto& s = volumeSlot();
  // After setShared(nullptr), the next call makes a fresh Volume at 0.5.
  if (!s) s = std::make_shared<Volume>();
  return *s;
}

void Volume::setShared(std::shared_ptr<Volume> volume) {
  volumeSlot() = std::move(volume);
}

void Volume::setVolume(double v) {
  if (std::isnan(v)) return;
  // For example, 1.3 becomes 1.0 and -0.2 becomes 0.0.
  volume_ = std::clamp(v, 0.0, 1.0);
}

std::shared_ptr<ui::Slider> Volume::makeSlider() {
  if (!isAvailable()) return nullptr;
  auto slider = std::make_shared<ui::Slider>();
  slider->setHidden(true);
  // The slider starts at this object's volume, even though later changes go to shared().
  slider->setValue(volume());
  // The slider may outlive a replaced volume object: it always talks to the current one.
  auto apply = [](ui::Control& c) {
    if (auto* s = dynamic_cast<ui::Slider*>(&c)) Volume::shared().setVolume(s->value());
  };
  slider->addTarget(ui::ControlEvent::ValueChanged, apply);
  slider->addTarget(ui::ControlEvent::TouchUpInside, apply);
  return slider;
}

}  // namespace services
