#pragma once
// The system output volume, 0..1. One per process; the shell (a real output) and tests install
// their own. The platform's volume control is a slider bound to it (makeSlider).

#include <memory>

namespace ui {
class Slider;
}

namespace services {

class Volume {
 public:
  virtual ~Volume() = default;

  static Volume& shared();
  // nullptr restores the default, an in-memory volume at 0.5.
  static void setShared(std::shared_ptr<Volume> volume);

  // False where the platform offers no volume control.
  virtual bool isAvailable() const { return true; }
  virtual double volume() const { return volume_; }
  // Kept within 0..1; a value that is not a number is ignored.
  virtual void setVolume(double v);

  // A slider showing the volume now that sets the volume when a touch on it ends (touch up inside)
  // or its value changes; nullptr when there is no volume control. The slider is never shown.
  std::shared_ptr<ui::Slider> makeSlider();

 private:
  double volume_ = 0.5;
};

}  // namespace services
