/*
 * Exercises CDPVideoPlayer on the simulated media engine and the fixture's manual clock.
 * RecordingDelegate turns each delegate callback into a text line so tests compare whole call
 * sequences, and make() builds a 320 by 180 view with or without controls whose simulated media
 * then drives readiness, stalls, ends, loaded ranges and time. Tests cover the status sequence,
 * progress and the time label, guards against zero, unknown or non-finite durations, slider and
 * pan seeking, volume pans, bar hiding, the size switch, failure on bad addresses, rebuilding
 * after an undetermined status, and that nothing reaches the delegate after close or release.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Settings.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/services/Volume.h"
#include "platform/ui/Window.h"
#include "src/common/CDPVideoPlayer.h"
#include "support/Fixture.h"

namespace {

using velmor::CDPVideoPlayer;

// The seeks the simulated engine was asked for.
std::vector<std::string> seeksOf(const media::SimulatedMedia& m) {
  std::vector<std::string> out;
  for (const auto& call : m.calls()) {
    // A prefix test: keeps the "seek N" calls in order.
    if (call.rfind("seek", 0) == 0) out.push_back(call);
  }
  return out;
}

std::string fmt(const char* f, double a, double b, double c = 0) {
  char buf[96];
  // Up to three doubles go into a 96-byte buffer that snprintf truncates; %g drops trailing zeros,
  // so 30 prints as "30" and 130.9 as "130.9".
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// Records each callback as a line; onCall lets a test act from inside a callback, e.g. close the
// view.
struct RecordingDelegate : velmor::CDPVideoPlayerDelegate {
  std::vector<std::string> log;
  std::shared_ptr<media::PlayerItem> finishedItem;
  std::function<void(const std::string&)> onCall;

  void add(std::string s) {
    log.push_back(std::move(s));
    // Runs after the line is logged, so the log already holds the call that triggered it.
    if (onCall) onCall(log.back());
  }
  void playFinishedWithItem(const std::shared_ptr<media::PlayerItem>& item) override {
    finishedItem = item;
    add("finished");
  }
  void updatePlayerStatus(int s) override { add("status " + std::to_string(s)); }
  void updateProgressWithCurrentTime(double c, double t) override { add(fmt("progress %g/%g", c, t)); }
  void updateBufferWithStartTime(double s, double d, double t) override {
    add(fmt("buffer %g+%g=%g", s, d, t));
  }
  void showBar() override { add("showBar"); }
  void hideBar() override { add("hideBar"); }
  void doubleClick() override { add("doubleClick"); }
  void panGR(ui::PanGestureRecognizer&) override { add("panGR"); }
  void back() override { add("back"); }
  void switchSizeClick() override { add("switchSize"); }
  void hidetext(bool full) override { add(full ? "hidetext 1" : "hidetext 0"); }
};

class PlayerViewTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sim = media::SimulatedEngine::install();
    services::Volume::setShared(nullptr);
    delegate = std::make_shared<RecordingDelegate>();
    // Offsets passed to at() count from this moment.
    t0 = loop().now();
  }
  void TearDown() override {
    services::Volume::setShared(nullptr);
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }

  std::shared_ptr<CDPVideoPlayer> make(bool controls, const std::string& url = "http://h/v.mp4") {
    return CDPVideoPlayer::initWithFrame(gfx::Rect(0, 0, 320, 180), url, delegate, controls);
  }
  // Moves the clock to t0 + offset.
  void at(double offset) { advance(t0 + offset - loop().now()); }
  void pan(CDPVideoPlayer& v, gfx::Point translation, ui::GestureState state = ui::GestureState::Changed,
           double velocityY = 0, int touches = 1) {
    // Sets the finger count, translation and vertical velocity, then fires the state into the
    // view's pan handler.
    auto& g = *v.panRecognizer();
    g.setNumberOfTouches(touches);
    g.setTranslation(translation);
    g.setVelocity({0, velocityY});
    g.fire(state);
  }
  // Returns the log and empties it, so the next check sees only newer calls.
  std::vector<std::string> takeLog() { return std::exchange(delegate->log, {}); }
  // A finger on the picture, away from the bars' controls: the view's tap recogniser.
  testing::AssertionResult tapPicture(CDPVideoPlayer& v) {
    const gfx::Rect b = v.bounds();
    // For the 320 by 180 view this is (260, 90) in window coordinates, clear of the bar controls.
    return touch().tapAt(v.convertPointToView({b.width() - 60, b.height() / 2}, nullptr));
  }
  // The bars brought up by a touch on the picture when they are hidden, as a person does first.
  void showBars(CDPVideoPlayer& v) {
    if (v.isShowBar()) return;
    EXPECT_TRUE(tapPicture(v));
    // The bars' animation is over by 0.5 s.
    advance(0.5);
  }

  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<RecordingDelegate> delegate;
  double t0 = 0;
};

TEST_F(PlayerViewTest, StatusScriptFromReadyToFinishedAndRestart) {
  auto v = make(true);
  auto m = sim->last();
  // Ready, with no delegate call, until the media becomes ready.
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusReady);
  EXPECT_TRUE(takeLog().empty());

  // Readiness starts playback and sets totalTime from the duration.
  m->becomeReady(130.9);
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_DOUBLE_EQ(v->totalTime(), 130.9);
  EXPECT_TRUE(v->playButton()->isSelected());
  EXPECT_EQ(v->playButton()->currentImageName(), "CDPPause");

  // Two stalls: one buffering report and the box with a spinning indicator.
  m->stall();
  m->stall();
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusBuffering);
  EXPECT_EQ(v->bufferView()->superview(), v.get());
  EXPECT_TRUE(v->activityView()->isAnimating());
  m->keepUp();
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_EQ(v->bufferView()->superview(), nullptr);

  // Paused by the user while buffering: keeping up does not resume.
  m->stall();
  v->pause();
  m->keepUp();
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPaused);
  EXPECT_EQ(m->rate(), 0);
  EXPECT_EQ(v->bufferView()->superview(), nullptr);
  v->play();

  m->reachEnd();
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusFinished);
  EXPECT_EQ(delegate->finishedItem, v->player()->currentItem());
  EXPECT_FALSE(v->playButton()->isSelected());

  // The numbers: 1 playing, 3 buffering, 2 paused, 4 finished; 5 is failed.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"status 1", "status 3", "status 1", "status 3", "status 2",
                                                 "status 1", "status 4", "finished"}));
  window->addSubview(v);
  showBars(*v);
  m->clearCalls();
  takeLog();
  // After the end the play button seeks to second 1 and the label shows 0:01 over 2:10, the 130.9
  // s duration cut to whole seconds.
  ASSERT_TRUE(touch().tap(v->playButton()));  // the play button after the end starts over at second 1
  EXPECT_EQ(m->calls(), (std::vector<std::string>{"seek 1", "play"}));
  EXPECT_EQ(v->timeLabel()->text(), "0:01/2:10");
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"status 1"});
}

TEST_F(PlayerViewTest, BareViewReportsPlaybackButNeverBarsOrGestures) {
  auto v = make(false);
  ASSERT_NE(v->player_img(), nullptr);
  EXPECT_TRUE(v->player_img()->isHidden());
  // Centred: (320 - 56) / 2 = 132 and (180 - 56) / 2 = 62.
  EXPECT_EQ(v->player_img()->frame(), gfx::Rect(132, 62, 56, 56));
  EXPECT_EQ(v->player_img()->imageName(), "播放");
  EXPECT_TRUE(v->gestureRecognizers().empty());
  EXPECT_EQ(v->topBar(), nullptr);

  auto m = sim->last();
  m->becomeReady(100);
  m->pushLoadedRange({0, 20});
  at(10);
  m->reachEnd();
  const auto log = takeLog();
  EXPECT_EQ(log.back(), "finished");
  for (const auto& entry : log) {
    // A view without controls reports status, progress, buffer and finished, and no bar or gesture
    // calls.
    EXPECT_TRUE(entry.rfind("status", 0) == 0 || entry.rfind("progress", 0) == 0 ||
                entry.rfind("buffer", 0) == 0 || entry == "finished")
        << entry;
  }
}

TEST_F(PlayerViewTest, ProgressAndTimeLabel) {
  auto v = make(true);
  auto m = sim->last();
  m->becomeReady(130.9);
  takeLog();
  at(65.5);
  // 65.5 s shows as 1:05 and the slider uses the whole 65 s, giving 65 / 130.9.
  EXPECT_EQ(v->timeLabel()->text(), "1:05/2:10");
  EXPECT_DOUBLE_EQ(v->slider()->value(), 65 / 130.9);
  EXPECT_DOUBLE_EQ(v->currentTime(), 65);
  auto log = takeLog();
  // One progress entry per second from 1 s, so 65 entries by 65.5 s.
  ASSERT_EQ(log.size(), 65u);  // one a second, never position 0
  EXPECT_EQ(log.front(), "progress 1/130.9");

  m->pushLoadedRange({10, 20});
  // A range starting at 10 lasting 20 fills the buffer bar to (10 + 20) / 130.9.
  EXPECT_DOUBLE_EQ(v->progressView()->progress(), 30 / 130.9);
  EXPECT_EQ(takeLog(), std::vector<std::string>{"buffer 10+20=30"});
}

TEST_F(PlayerViewTest, DurationThatIsZeroUnknownOrNotFiniteNeverDivides) {
  for (double duration : {0.0, media::kUnknownDuration, std::numeric_limits<double>::infinity(), -5.0}) {
    SCOPED_TRACE(duration);
    auto v = make(true);
    auto m = sim->last();
    m->becomeReady(duration);
    advance(3);
    // Zero, unknown, infinite and negative durations all give totalTime 0, a zero disabled slider
    // and a 0:00 total, while elapsed time still shows.
    EXPECT_EQ(v->totalTime(), 0);
    EXPECT_EQ(v->slider()->value(), 0);
    EXPECT_EQ(v->timeLabel()->text(), "0:03/0:00");
    EXPECT_FALSE(v->slider()->userInteractionEnabled());
    m->pushLoadedRange({0, 40});
    EXPECT_EQ(v->progressView()->progress(), 0);
    v->slider()->setValue(0.5);
    // Neither a slider change nor a pan seeks without a usable duration.
    v->sliderChange();
    pan(*v, {100, 0});
    EXPECT_FALSE(v->dragSlider());
    EXPECT_TRUE(seeksOf(*m).empty());
    // A NaN time prints as 0:00.
    v->updateTime(NAN);
    EXPECT_EQ(v->timeLabel()->text(), "0:00/0:00");
    v->close();
  }
}

TEST_F(PlayerViewTest, SliderSeeksToTheNearestWholeSecond) {
  auto v = make(true);
  auto m = sim->last();
  m->becomeReady(100);
  m->clearCalls();
  auto& slider = *v->slider();
  slider.beginTracking();
  // 0.124 of 100 s is 12.4, seeking 12; 0.126 is 12.6, seeking 13, while the label shows 0:12.
  slider.trackTo(0.124);
  EXPECT_TRUE(v->dragSlider());
  slider.trackTo(0.126);
  EXPECT_EQ(v->timeLabel()->text(), "0:12/1:40");
  // The periodic update leaves a dragged slider's value alone.
  at(3);  // the periodic update leaves a dragged slider alone
  EXPECT_DOUBLE_EQ(slider.value(), 0.126);
  slider.endTracking(true);
  EXPECT_FALSE(v->dragSlider());
  // Each track step seeks; ending the drag adds none.
  EXPECT_EQ(m->calls(), (std::vector<std::string>{"seek 12", "seek 13"}));
}

TEST_F(PlayerViewTest, BarsHideAtTheFirstTickThreeSecondsAfterTheLastAction) {
  auto v = make(true);
  window->addSubview(v);
  sim->last()->becomeReady(100);
  takeLog();
  EXPECT_FALSE(v->isShowBar());
  EXPECT_EQ(v->footBar()->alpha(), 0);
  // Before any tap the foot bar is clear and the top group half visible.
  EXPECT_EQ(v->topBar()->alpha(), 0.5);  // the top group shows before the first tap

  at(0.5);
  ASSERT_TRUE(tapPicture(*v));
  EXPECT_TRUE(v->isShowBar());
  EXPECT_TRUE(v->changeBar());
  EXPECT_EQ(v->footBar()->alpha(), 0.5);
  EXPECT_EQ(v->playButton()->alpha(), 1);
  // Taps while the bars animate are ignored; the animation is over by 0.8 s.
  ASSERT_TRUE(tapPicture(*v));  // ignored while the bars animate
  EXPECT_TRUE(v->isShowBar());
  at(0.8);
  EXPECT_FALSE(v->changeBar());

  // Hiding is checked on whole-second ticks: the tap at 0.5 s plus 3 is 3.5 s, so the bars last
  // until the tick at 4 s.
  at(3.9);
  EXPECT_TRUE(v->isShowBar());
  at(4);
  EXPECT_FALSE(v->isShowBar());
  EXPECT_EQ(v->footBar()->alpha(), 0);
  EXPECT_EQ(v->topBar()->alpha(), 0);
  EXPECT_EQ(v->backButton()->alpha(), 1);
  EXPECT_TRUE(v->footBar()->transform().isIdentity());

  // Play and pause postpone the hiding.
  at(4.5);
  ASSERT_TRUE(tapPicture(*v));
  // The pause at 6.2 s pushes hiding to 9.2 s, so the bars survive the tick at 9 and go at 10.
  at(6.2);
  ASSERT_TRUE(touch().tap(v->playButton()));  // pause
  at(8.9);
  EXPECT_TRUE(v->isShowBar());
  at(9);
  EXPECT_TRUE(v->isShowBar());
  at(10);
  EXPECT_FALSE(v->isShowBar());
  auto log = takeLog();
  // Each show and each hide is reported once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "showBar"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "hideBar"), 2);
}

TEST_F(PlayerViewTest, AtFullSizeHiddenBarsSlideOffTheEdgesOpaque) {
  auto v = make(true);
  window->addSubview(v);
  showBars(*v);
  ASSERT_TRUE(touch().tap(v->switchButton()));
  ASSERT_TRUE(v->isFullScreen());
  at(1.5);
  // Taps only if the switch did not leave the bars shown.
  if (!v->isShowBar()) ASSERT_TRUE(tapPicture(*v));
  at(5);
  EXPECT_FALSE(v->isShowBar());
  // At full size hidden bars stay at half alpha and slide instead: the top group up 60, the slider
  // down 40.
  EXPECT_EQ(v->footBar()->alpha(), 0.5);
  EXPECT_EQ(v->topBar()->transform(), gfx::AffineTransform::translation(0, -60));
  EXPECT_EQ(v->slider()->transform(), gfx::AffineTransform::translation(0, 40));
}

TEST_F(PlayerViewTest, PanTable) {
  struct Case {
    const char* name;
    int touches;
    // The two 160-point moves of the first case add up to the 320-point width and seek the whole
    // 100 s; -400 stops at 0.
    std::vector<gfx::Point> moves;  // Changed callbacks, then an Ended one with no movement
    double duration;
    double velocityY;
    const char* model;
    std::vector<std::string> seeks;
    // An upward fling raises the volume 0.1 on a phone and 0.065 on an iPad model; a downward one
    // stops at 0.
    double volume;  // expected after, starting from 0.5
    // Horizontal pans report every callback, vertical ones once, two-finger pans none.
    int panGR;      // delegate calls
  } cases[] = {
      {"full width covers the whole duration",
       1,
       {{160, 0}, {160, 0}},
       100,
       0,
       "iPhone",
       {"seek 50", "seek 100"},
       0.5,
       3},
      {"leftwards stops at zero", 1, {{-400, 10}}, 100, 0, "iPhone", {"seek 0"}, 0.5, 2},
      {"no seek while the duration is 0", 1, {{160, 0}}, 0, 0, "iPhone", {}, 0.5, 2},
      {"two fingers do nothing", 2, {{160, 0}, {0, -40}}, 100, -1300, "iPhone", {}, 0.5, 0},
      {"upward on a phone raises by 0.1", 1, {{0, -40}}, 100, -1300, "iPhone", {}, 0.6, 1},
      {"upward on an iPad raises by 0.065", 1, {{0, -40}}, 100, -1300, "iPad Air", {}, 0.565, 1},
      {"downward never goes below 0", 1, {{1, -40}}, 100, 13000, "iPhone", {}, 0, 1},
      {"diagonal does neither", 1, {{10, 10}}, 100, 0, "iPhone", {}, 0.5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Settings::shared().set("device_model", c.model);
    services::Volume::shared().setVolume(0.5);
    auto v = make(true);
    auto m = sim->last();
    m->becomeReady(c.duration);
    m->clearCalls();
    takeLog();
    for (auto move : c.moves) pan(*v, move, ui::GestureState::Changed, c.velocityY, c.touches);
    pan(*v, {0, 0}, ui::GestureState::Ended, 0, c.touches);
    EXPECT_EQ(seeksOf(*m), c.seeks);
    EXPECT_NEAR(services::Volume::shared().volume(), c.volume, 1e-9);
    auto log = takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "panGR"), c.panGR);
    EXPECT_FALSE(v->dragSlider());
    // Pans pause and resume the player directly: the status stays, playback goes on after the lift.
    EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPlaying);
    EXPECT_EQ(m->rate(), 1);
    v->close();
  }
}

TEST_F(PlayerViewTest, PanSeekKeepsAUserPauseAndVolumeWaitsForTheDrag) {
  auto v = make(true);
  auto m = sim->last();
  m->becomeReady(100);
  v->pause();
  m->clearCalls();
  // 32 of 320 points is a tenth of 100 s.
  pan(*v, {32, 0});
  EXPECT_TRUE(v->dragSlider());
  pan(*v, {0, -40}, ui::GestureState::Changed, -1300);  // volume is left alone mid-drag
  EXPECT_EQ(services::Volume::shared().volume(), 0.5);
  pan(*v, {0, 0}, ui::GestureState::Ended);
  // One seek, to 10; the vertical move during the drag changes nothing.
  EXPECT_EQ(m->calls(), std::vector<std::string>{"seek 10"});
  // The user's earlier pause survives the pan.
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPaused);
}

TEST_F(PlayerViewTest, SizeSwitchRefusesASecondSwitchWithinItsAnimation) {
  auto v = make(true);
  window->addSubview(v);
  showBars(*v);
  takeLog();
  t0 = loop().now();  // times below count from the switch

  ASSERT_TRUE(touch().tap(v->switchButton()));
  EXPECT_TRUE(v->isFullScreen());
  EXPECT_TRUE(v->isSwitch());
  // Full size swaps the 667 by 375 bounds into a 375 by 667 frame, turned to landscape right.
  EXPECT_EQ(v->bounds().size, (gfx::Size{667, 375}));
  EXPECT_EQ(v->frame(), gfx::Rect(0, 0, 375, 667));
  EXPECT_EQ(v->playerLayer()->frame(), gfx::Rect(0, 0, 667, 375));
  EXPECT_EQ(ui::Application::shared().statusBarOrientation, ui::InterfaceOrientation::LandscapeRight);
  // The switch button sits 60 from the right and 50 from the bottom: 667 - 60 = 607, 375 - 50 =
  // 325; at small size 260 and 130.
  EXPECT_EQ(v->switchButton()->frame(), gfx::Rect(607, 325, 40, 60));
  EXPECT_EQ(v->switchButton()->currentImageName(), "CDPZoomOut");

  at(0.2);
  // Within the animation a second switch is refused, though the delegate still hears switchSize.
  ASSERT_TRUE(touch().tap(v->switchButton()));  // refused, yet reported
  EXPECT_TRUE(v->isFullScreen());
  at(0.3);
  EXPECT_FALSE(v->isSwitch());

  ASSERT_TRUE(touch().tap(v->backButton()));  // at full size the back button returns to small size
  EXPECT_FALSE(v->isFullScreen());
  EXPECT_EQ(v->frame(), gfx::Rect(0, 0, 320, 180));
  EXPECT_EQ(v->switchButton()->frame(), gfx::Rect(260, 130, 40, 60));
  EXPECT_EQ(ui::Application::shared().statusBarOrientation, ui::InterfaceOrientation::Portrait);
  at(0.7);
  ASSERT_TRUE(touch().tap(v->backButton()));
  // Small size again logs hidetext 0 and switchSize; only the back button at small size reports
  // back.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"hidetext 1", "switchSize", "switchSize", "hidetext 0",
                                                 "switchSize", "back"}));
}

TEST_F(PlayerViewTest, BadAddressEndsInFailedWithNothingShown) {
  for (const char* url : {"", "no address", "http://h/a b.mp4"}) {
    SCOPED_TRACE(url);
    for (bool controls : {true, false}) {
      auto v = make(controls, url);
      runUntilIdle();
      EXPECT_EQ(v->status(), CDPVideoPlayer::StatusFailed);
      // With or without controls, a bad address leaves no subviews, no timer and one status 5.
      EXPECT_TRUE(v->subviews().empty());
      EXPECT_EQ(v->timer(), nullptr);
      EXPECT_EQ(takeLog(), std::vector<std::string>{"status 5"});
    }
  }
}

TEST_F(PlayerViewTest, UndeterminedTearsDownAndPlayRebuildsWithOneRateObservation) {
  auto v = make(true);
  auto first = sim->last();
  auto firstPlayer = v->player();
  first->becomeReady(100);
  first->setStatus(media::ItemStatus::Unknown);
  // An Unknown item status tears the view down and closes the media.
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusUndetermined);
  EXPECT_TRUE(v->subviews().empty());
  EXPECT_FALSE(first->isOpen());

  v->play();
  EXPECT_NE(v->player(), firstPlayer);
  EXPECT_EQ(firstPlayer->rateObservationCount(), 0u);
  // play() rebuilds the player and its two gesture recognizers, observing the new player's rate
  // once and the old one's not at all.
  EXPECT_EQ(v->player()->rateObservationCount(), 1u);
  EXPECT_EQ(v->gestureRecognizers().size(), 2u);
  EXPECT_EQ(v->footBar()->superview(), v.get());
  EXPECT_EQ(sim->opened().size(), 2u);
  sim->last()->becomeReady(50);
  EXPECT_EQ(v->status(), CDPVideoPlayer::StatusPlaying);
}

TEST_F(PlayerViewTest, NothingArrivesAfterClose) {
  auto host = ui::View::make(gfx::Rect(0, 0, 375, 667));
  auto v = make(true);
  host->addSubview(v);
  auto m = sim->last();
  m->becomeReady(100);
  auto item = v->player()->currentItem();
  takeLog();

  v->close();
  // close detaches the view and drops its subviews, recognizers and current item, ending the
  // item's observations.
  EXPECT_EQ(v->superview(), nullptr);
  EXPECT_TRUE(v->subviews().empty());
  EXPECT_TRUE(v->gestureRecognizers().empty());
  EXPECT_EQ(v->player()->currentItem(), nullptr);
  EXPECT_EQ(item->observationCount(), 0u);
  EXPECT_FALSE(m->isOpen());
  EXPECT_EQ(m->calls(),
            (std::vector<std::string>{"play", "cancelSeeks", "cancelLoading", "pause", "cancelPrerolls"}));
  m->stall();
  m->reachEnd();
  m->setStatus(media::ItemStatus::Failed);
  // Later media events and ten seconds of clock reach no delegate call.
  at(10);
  EXPECT_TRUE(takeLog().empty());
}

TEST_F(PlayerViewTest, DelegateClosingInsideACallbackHearsNothingMore) {
  auto v = make(true);
  std::weak_ptr<CDPVideoPlayer> weak = v;
  delegate->onCall = [&](const std::string& call) {
    // Closing inside the finished status callback stops the finished call that would follow.
    if (call == "status 4") v->close();
  };
  sim->last()->becomeReady(100);
  takeLog();
  sim->last()->reachEnd();
  EXPECT_EQ(takeLog(), std::vector<std::string>{"status 4"});
  v.reset();
  // The weak pointer expiring shows nothing kept the view alive after close.
  EXPECT_TRUE(weak.expired());
}

TEST_F(PlayerViewTest, ViewLetGoWithoutCloseStopsAndTearsDown) {
  auto m = [&] {
    auto v = make(true);
    sim->last()->becomeReady(100);
    return sim->last();
  }();
  // Releasing the view without close still closes the media, stops it and leaves no pending timer.
  EXPECT_FALSE(m->isOpen());
  EXPECT_EQ(m->rate(), 0);
  EXPECT_EQ(loop().pendingTimers(), 0u);
  at(5);
  EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "status 1"), 1);
  // Only the playing status ever arrived, even after five more seconds.
  EXPECT_EQ(delegate->log.size(), 1u);
}

TEST(CDPButton, LaysItsImageAndTitleInItsOwnRectangles) {
  velmor::CDPButton b(gfx::Rect(0, 0, 40, 60), gfx::Rect(16, 22, 8, 16), gfx::Rect());
  // The image and title rects come back as given to the constructor, whatever the content rect.
  EXPECT_EQ(b.imageRectForContentRect(gfx::Rect(0, 0, 100, 100)), gfx::Rect(16, 22, 8, 16));
  EXPECT_EQ(b.titleRectForContentRect(gfx::Rect(0, 0, 100, 100)), gfx::Rect());
}

// Odd addresses, and a stream that reports odd durations and loaded ranges: the time label, the bars
// and the gestures keep working and never crash.
TEST_F(PlayerViewTest, OddDurationsRangesAndAddressesNeverCrash) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  const std::string longUrl = "http://h/" + std::string(10000, 'v');
  struct Case {
    std::string url;
    double duration;
    media::TimeRange loaded;
  };
  const Case cases[] = {
      {"http://h/v.mp4", 0, {0, 0}},          {"", -5, {-1, -1}},
      {"not an address", kNan, {kNan, kNan}}, {"file:///etc/passwd", kInf, {kInf, -kInf}},
      {longUrl, kMax, {kMax, kMax}},          {"http://h/\xff\xfe.mp4", 1e-300, {1e300, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 30) + " " + std::to_string(c.duration));
    // An empty delegate, so callbacks go nowhere.
    auto v = CDPVideoPlayer::initWithFrame(gfx::Rect(0, 0, 320, 180), c.url, {}, true);
    ASSERT_NE(v, nullptr);
    // Null when no media was opened for the address.
    if (auto m = sim->last()) {
      m->becomeReady(c.duration);
      m->setLoadedTimeRanges({c.loaded});
      m->setLoadedTimeRanges({});
      m->stall();
      m->keepUp();
    }
    advance(2.5);
    EXPECT_TRUE(std::isfinite(v->totalTime()) && v->totalTime() >= 0);
    if (v->slider()) {
      // A finger drawn along the slider, wherever one can be.
      window->addSubview(v);
      showBars(*v);
      const gfx::Rect s = v->slider()->convertRectToView(v->slider()->bounds(), nullptr);
      // Drags only where a finger can reach the slider.
      if (touch().reach(*v->slider()))
        EXPECT_TRUE(touch().drag({s.minX() + 2, s.midY()}, {s.midX(), s.midY()}, 4));
    }
    if (auto g = v->panRecognizer()) {
      g->setNumberOfTouches(1);
      // The largest translation and a NaN velocity through a whole pan.
      g->setTranslation({kMax, 0});
      g->setVelocity({0, kNan});
      g->fire(ui::GestureState::Began);
      g->fire(ui::GestureState::Changed);
      g->fire(ui::GestureState::Ended);
    }
    advance(2.5);
    EXPECT_TRUE(std::isfinite(v->totalTime()) && v->totalTime() >= 0);
    if (v->timeLabel()) {
      // No minus sign, so no negative time is shown.
      EXPECT_EQ(v->timeLabel()->text().find('-'), std::string::npos) << v->timeLabel()->text();
    }
    v->removeFromSuperview();
  }
}

}  // namespace
