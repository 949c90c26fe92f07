/*
 * Exercises the player's controls. A slider caps values above 1 at 1, ignores NaN and reports
 * tracking events according to its continuous setting. A progress view clamps the same way, and an
 * activity indicator is shown only while animating. The shared volume service builds a slider that
 * writes back to the volume, or builds none when unavailable.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "platform/services/Volume.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"

namespace {

TEST(PlayerControls, SliderKeepsItsRangeAndReportsAsConfigured) {
  auto slider = std::make_shared<ui::Slider>();
  auto& s = *slider;
  std::vector<std::string> events;
  s.addTarget(ui::ControlEvent::TouchDown, [&](ui::Control&) { events.push_back("down"); });
  s.addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { events.push_back("changed"); });
  s.addTarget(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { events.push_back("up"); });
  s.setValue(1.7);
  EXPECT_EQ(s.value(), 1);
  s.setValue(NAN);
  EXPECT_EQ(s.value(), 1);

  // With continuous off, the two trackTo calls send a single ValueChanged between TouchDown and
  // TouchUpInside rather than one per move.
  s.setContinuous(false);
  s.beginTracking();
  s.trackTo(-3);
  s.trackTo(0.25);
  s.endTracking(true);
  EXPECT_EQ(s.value(), 0.25);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "changed", "up"}));

  ui::ProgressView p;
  p.setProgress(3);
  EXPECT_EQ(p.progress(), 1);
  p.setProgress(NAN);
  EXPECT_EQ(p.progress(), 1);

  ui::ActivityIndicator a;
  EXPECT_TRUE(a.isHidden());
  a.startAnimating();
  EXPECT_FALSE(a.isHidden());
  a.stopAnimating();
  EXPECT_TRUE(a.isHidden());
}

TEST(PlayerControls, VolumeSliderSetsTheSystemVolumeWithinRange) {
  // After null is set, shared() still returns a usable service, whose slider starts at 0.5.
  services::Volume::setShared(nullptr);
  auto slider = services::Volume::shared().makeSlider();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 0.5);
  slider->setValue(0.8);
  // Sending TouchUpInside is what carries the slider's 0.8 into the service's volume here.
  slider->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(services::Volume::shared().volume(), 0.8);
  services::Volume::shared().setVolume(4);
  EXPECT_EQ(services::Volume::shared().volume(), 1);

  // A service reporting itself unavailable makes makeSlider return null; the shared service is
  // reset afterwards so later tests do not inherit it.
  struct Silent : services::Volume {
    bool isAvailable() const override { return false; }
  };
  services::Volume::setShared(std::make_shared<Silent>());
  EXPECT_EQ(services::Volume::shared().makeSlider(), nullptr);
  services::Volume::setShared(nullptr);
}

}  // namespace
