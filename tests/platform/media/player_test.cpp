/*
 * Drives the player, its items and its picture layer against a simulated engine installed for each
 * test, advancing time and the run loop to fire status, rate, time, stall, end and seek events.
 * The simulated engine records each call the player makes. It also lets a test push readiness,
 * stalls, frames and statuses into the last opened item. Tests cover address checks, observer
 * order and removal during delivery, periodic time reports, seek cancellation and teardown. They
 * also check that clearing the factory brings back the simulated engine.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayerView.h"
#include "platform/media/SimulatedEngine.h"
#include "support/Fixture.h"

namespace {

using media::ItemStatus;
using media::Player;
using media::PlayerItem;

// Installs a fresh simulated engine before each test; after it, clears the global factory and
// drops the engine before the base teardown.
class MediaTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    sim = media::SimulatedEngine::install();
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    sim.reset();
    PlatformTest::TearDown();
  }
  std::shared_ptr<media::SimulatedEngine> sim;
};

// Accepted are scheme addresses with a host and absolute paths longer than "/"; refused are empty
// or relative text, a scheme without a name or starting with a digit, an empty host, a space and a
// trailing newline.
TEST(PlayableAddress, AcceptsPathsAndSchemeAddressesOnly) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://host/v.mp4", true},
      {"https://h:8080/a/b.mp4?x=1", true},
      {"file:///tmp/a.mp4", true},
      {"/tmp/a.mp4", true},
      {"", false},
      {"v.mp4", false},
      {"://host/v", false},
      {"http://", false},
      {"http://host/a b.mp4", false},
      {"/", false},
      {"1http://h/v", false},
      {"http://h/v\n", false},
  };
  // Each case is checked on its own, and the address is printed when it fails.
  for (const auto& c : cases) EXPECT_EQ(media::isPlayableAddress(c.url), c.ok) << c.url;
}

TEST_F(MediaTest, UnplayableAddressFailsOnTheNextTurnWithoutReachingTheEngine) {
  auto item = PlayerItem::make("not an address");
  std::vector<ItemStatus> seen;
  auto obs = item->observeStatus([&](ItemStatus s) { seen.push_back(s); });
  EXPECT_EQ(item->status(), ItemStatus::Unknown);  // never inside make()
  // The failure arrives on the next loop turn, and the engine is never asked to open the address.
  runUntilIdle();
  EXPECT_EQ(seen, std::vector<ItemStatus>{ItemStatus::Failed});
  EXPECT_TRUE(sim->opened().empty());
}

TEST_F(MediaTest, RateFollowsReadinessAfterStatusObserversHaveRun) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  std::vector<std::string> order;
  auto s = player->currentItem()->observeStatus([&](ItemStatus) { order.push_back("status"); });
  auto r = player->observeRate([&](double rate) { order.push_back("rate " + std::to_string(int(rate))); });

  player->play();
  EXPECT_EQ(player->rate(), 0);  // not ready yet
  // play() before readiness leaves rate 0; becomeReady delivers the status first and only then the
  // rate change to 1.
  sim->last()->becomeReady(10);
  EXPECT_EQ(order, (std::vector<std::string>{"status", "rate 1"}));
  player->pause();
  EXPECT_EQ(order.back(), "rate 0");
  EXPECT_EQ(sim->last()->calls(), (std::vector<std::string>{"play", "pause"}));
}

TEST_F(MediaTest, PositionRunsWithTheClockStopsOnStallAndEndsAtTheDuration) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  auto item = player->currentItem();
  int ended = 0, stalled = 0;
  auto& nc = base::NotificationCenter::defaultCenter();
  base::ObserverToken endObs(nc, nc.addObserver(media::PlayerItemDidPlayToEndTimeNotification, item.get(),
                                                [&](const base::Notification&) { ++ended; }));
  base::ObserverToken stallObs(nc, nc.addObserver(media::PlayerItemPlaybackStalledNotification, item.get(),
                                                  [&](const base::Notification&) { ++stalled; }));
  player->play();
  auto m = sim->last();
  m->becomeReady(10);
  // Time follows the clock: 2.5 s of play reads 2.5. During the stall, 3 s pass without moving it.
  // After keepUp, 20 s more would reach 22.5, so it stops at the 10 s duration, posts the end once
  // and drops the rate to 0.
  advance(2.5);
  EXPECT_DOUBLE_EQ(player->currentTime(), 2.5);
  m->stall();
  EXPECT_FALSE(item->isPlaybackLikelyToKeepUp());
  EXPECT_EQ(stalled, 1);
  advance(3);
  EXPECT_DOUBLE_EQ(player->currentTime(), 2.5);
  m->keepUp();
  advance(20);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(player->rate(), 0);  // the player stops at the end
}

TEST_F(MediaTest, PeriodicObserverReportsWhilePlayingUntilRemoved) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  std::vector<double> ticks;
  auto obs = player->addPeriodicTimeObserver(1, [&](double t) { ticks.push_back(t); });
  advance(2);  // not ready: nothing
  EXPECT_TRUE(ticks.empty());
  player->play();
  sim->last()->becomeReady(100);
  // With a 1 s interval, three seconds of play report 1, 2 and 3; paused time, and time after the
  // observation is reset, report nothing.
  advance(3);
  EXPECT_EQ(ticks, (std::vector<double>{1, 2, 3}));
  player->pause();
  advance(3);
  EXPECT_EQ(ticks.size(), 3u);
  player->play();
  obs.reset();
  advance(3);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_EQ(player->periodicObserverCount(), 0u);
}

TEST_F(MediaTest, SeeksCompleteLaterAndCancelledOnesReportNotFinished) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  sim->last()->becomeReady(100);
  std::vector<std::string> done;
  // The second seek supersedes the first: currentTime jumps to 30 at once, and only on the next
  // turn do the completions run, first reporting cancelled, second done, in the order issued.
  player->seekToTime(12, [&](bool f) { done.push_back(f ? "12 done" : "12 cancelled"); });
  player->seekToTime(30, [&](bool f) { done.push_back(f ? "30 done" : "30 cancelled"); });
  EXPECT_TRUE(done.empty());
  EXPECT_DOUBLE_EQ(player->currentTime(), 30);
  runUntilIdle();
  EXPECT_EQ(done, (std::vector<std::string>{"12 cancelled", "30 done"}));

  done.clear();
  player->seekToTime(50, [&](bool f) { done.push_back(f ? "done" : "cancelled"); });
  player->currentItem()->cancelPendingSeeks();
  // A NaN target is refused: its completion reports false, and the engine's call list shows no
  // seek for it.
  player->seekToTime(NAN, [&](bool f) { done.push_back(f ? "nan done" : "nan refused"); });
  runUntilIdle();
  EXPECT_EQ(done, (std::vector<std::string>{"cancelled", "nan refused"}));
  EXPECT_EQ(sim->last()->calls(), (std::vector<std::string>{"seek 12", "seek 30", "seek 50", "cancelSeeks"}));
}

TEST_F(MediaTest, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
  auto item = PlayerItem::make("http://h/v.mp4");
  media::Observation a, b;
  int aCalls = 0, bCalls = 0;
  // On its first call, a resets itself and b, so b is never called and the second status change
  // reaches no one.
  a = item->observeStatus([&](ItemStatus) {
    ++aCalls;
    a.reset();
    b.reset();
  });
  b = item->observeStatus([&](ItemStatus) { ++bCalls; });
  sim->last()->setStatus(ItemStatus::ReadyToPlay);
  sim->last()->setStatus(ItemStatus::Failed);
  EXPECT_EQ(aCalls, 1);
  EXPECT_EQ(bCalls, 0);
  EXPECT_EQ(item->observationCount(), 0u);
}

TEST_F(MediaTest, TeardownStopsTheSessionAndLaterEventsAreDropped) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  auto item = player->currentItem();
  auto m = sim->last();
  int statusCalls = 0;
  auto obs = item->observeStatus([&](ItemStatus) { ++statusCalls; });
  // Cancelling loading and then removing the item closes the engine session; the later becomeReady
  // reaches no observer, time reads 0, and cancelLoading is the only recorded call.
  item->cancelLoading();
  player->replaceCurrentItem(nullptr);
  m->becomeReady(10);
  EXPECT_EQ(statusCalls, 0);
  EXPECT_FALSE(m->isOpen());
  EXPECT_EQ(player->currentTime(), 0);
  item.reset();
  EXPECT_EQ(m->calls(), std::vector<std::string>{"cancelLoading"});
}

TEST_F(MediaTest, LayerShowsTheCurrentItemsPicture) {
  auto player = Player::make(PlayerItem::make("http://h/v.mp4"));
  auto layer = std::make_shared<media::PlayerLayerView>(player);
  EXPECT_EQ(layer->currentFrame(), nullptr);
  // A higher generation after showFrame marks that the displayed picture changed.
  const auto generation = layer->displayGeneration();
  auto picture = std::make_shared<gfx::Image>(2, 2, std::vector<uint8_t>(16, 255));
  sim->last()->showFrame(picture);
  EXPECT_EQ(layer->currentFrame(), picture);
  EXPECT_GT(layer->displayGeneration(), generation);
  player->replaceCurrentItem(nullptr);
  EXPECT_EQ(layer->currentFrame(), nullptr);
}

TEST_F(MediaTest, EmptyFactoryRestoresTheSimulatedEngine) {
  media::Engine::setFactory(nullptr);
  // Clearing the factory falls back to the simulated engine, and currentRef returns the same
  // engine on each call.
  EXPECT_NE(dynamic_cast<media::SimulatedEngine*>(&media::Engine::current()), nullptr);
  EXPECT_EQ(media::Engine::currentRef(), media::Engine::currentRef());
}

}  // namespace
