// A player given odd addresses and a stream that reports odd durations and loaded ranges: the time
// label, the bars and the gestures keep working and never crash.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/media/SimulatedEngine.h"
#include "platform/services/Volume.h"
#include "platform/ui/Window.h"
#include "src/common/CDPVideoPlayer.h"
#include "support/Fixture.h"

namespace {

using velmor::CDPVideoPlayer;

// Installs the simulated media engine and clears the shared volume service around each test, so
// players built here run on the simulation.
class ReviewPlayerHostile : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    sim = media::SimulatedEngine::install();
    services::Volume::setShared(nullptr);
  }
  void TearDown() override {
    services::Volume::setShared(nullptr);
    // Clears the engine factory before releasing the simulation.
    media::Engine::setFactory(nullptr);
    sim.reset();
    PlatformTest::TearDown();
  }
  std::shared_ptr<media::SimulatedEngine> sim;
};

TEST_F(ReviewPlayerHostile, OddDurationsRangesAndAddressesNeverCrash) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  const std::string longUrl = "http://h/" + std::string(10000, 'v');
  struct Case {
    std::string url;
    double duration;
    media::TimeRange loaded;
  };
  // Each case pairs an address with a duration and loaded range that are zero, negative, NaN,
  // infinite, the largest double, or reversed (start above end, as in {kInf, -kInf} and {1e300,
  // 1}).
  const Case cases[] = {
      {"http://h/v.mp4", 0, {0, 0}},          {"", -5, {-1, -1}},
      {"not an address", kNan, {kNan, kNan}}, {"file:///etc/passwd", kInf, {kInf, -kInf}},
      {longUrl, kMax, {kMax, kMax}},          {"http://h/\xff\xfe.mp4", 1e-300, {1e300, 1}},
  };
  for (const Case& c : cases) {
    // The trace keeps only the first 30 characters of the address, so the 10000-character one
    // stays readable.
    SCOPED_TRACE(c.url.substr(0, 30) + " " + std::to_string(c.duration));
    auto v = CDPVideoPlayer::initWithFrame(gfx::Rect(0, 0, 320, 180), c.url, {}, true);
    ASSERT_NE(v, nullptr);
    // last() is checked because an address may yield no media item; then only the controls are
    // exercised.
    if (auto m = sim->last()) {
      m->becomeReady(c.duration);
      m->setLoadedTimeRanges({c.loaded});
      // An empty range list after the odd one, then a stall and recovery, drives the buffering
      // paths.
      m->setLoadedTimeRanges({});
      m->stall();
      m->keepUp();
    }
    advance(2.5);
    // Must hold whatever duration was reported, e.g. NaN or -5.
    EXPECT_TRUE(std::isfinite(v->totalTime()) && v->totalTime() >= 0);
    if (v->slider()) {
      v->slider()->setValue(0.5);
      v->slider()->sendActions(ui::ControlEvent::ValueChanged);
      v->slider()->sendActions(ui::ControlEvent::TouchUpInside);
    }
    if (auto g = v->panRecognizer()) {
      g->setNumberOfTouches(1);
      // The largest double as horizontal drag, with NaN vertical speed, through a whole gesture.
      g->setTranslation({kMax, 0});
      g->setVelocity({0, kNan});
      g->fire(ui::GestureState::Began);
      g->fire(ui::GestureState::Changed);
      g->fire(ui::GestureState::Ended);
    }
    advance(2.5);
    EXPECT_TRUE(std::isfinite(v->totalTime()) && v->totalTime() >= 0);
    if (v->timeLabel()) {
      // Any '-' in the time label fails the case.
      EXPECT_EQ(v->timeLabel()->text().find('-'), std::string::npos) << v->timeLabel()->text();
    }
    v->removeFromSuperview();
  }
}

}  // namespace
