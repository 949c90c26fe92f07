/*
 * Checks the run loop's timers, cross-thread posting and post hook, and the notification center's
 * delivery rules. Each test drives the fixture's loop with advance or runUntilIdle, then checks
 * what fired, in what order and at what loop time.
 */
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "support/Fixture.h"

namespace {

using testsupport::PlatformTest;
using RunLoopTest = PlatformTest;

TEST_F(RunLoopTest, TimersFireInTimeOrderAtTheirOwnTimes) {
  std::vector<std::pair<std::string, double>> fired;
  auto& l = loop();
  double t0 = l.now();
  l.after(0.7, [&] { fired.push_back({"toast", l.now() - t0}); });
  l.after(0.3, [&] { fired.push_back({"anim", l.now() - t0}); });
  // Over 2.5 seconds this repeats at 1.0 and 2.0, so with anim at 0.3 and toast at 0.7 exactly
  // four entries are recorded.
  auto rep = l.schedule(1.0, true, [&](base::Timer&) { fired.push_back({"tick", l.now() - t0}); });
  advance(2.5);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(fired[0].first, "anim");
  EXPECT_NEAR(fired[0].second, 0.3, 1e-6);
  EXPECT_EQ(fired[1].first, "toast");
  EXPECT_EQ(fired[2].first, "tick");
  // The fourth entry is the repeating timer's second tick, at 2.0.
  EXPECT_NEAR(fired[3].second, 2.0, 1e-6);
  EXPECT_NEAR(l.now() - t0, 2.5, 1e-6);
}

TEST_F(RunLoopTest, RepeatingTimerInvalidatedFromItsOwnCallback) {
  int count = 0;
  base::TimerRef t = loop().schedule(1.0, true, [&](base::Timer& self) {
    // Invalidating from inside its own callback must stop the repeat: without it, advance(10)
    // would count ten.
    if (++count == 3) self.invalidate();
  });
  advance(10);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(t->isValid());
  EXPECT_EQ(loop().pendingTimers(), 0u);
}

TEST_F(RunLoopTest, TimerDoesNotKeepItsTargetAlive) {
  auto target = std::make_shared<int>(0);
  std::weak_ptr<int> weak = target;
  // Only a weak_ptr is captured, so the timer never owns the target; once the target is gone, the
  // next tick invalidates the timer.
  loop().schedule(1.0, true, [weak](base::Timer& self) {
    if (auto t = weak.lock()) {
      ++*t;
    } else {
      self.invalidate();
    }
  });
  advance(2);
  // Two seconds at a one-second interval give two ticks.
  EXPECT_EQ(*target, 2);
  target.reset();
  advance(2);
  EXPECT_EQ(loop().pendingTimers(), 0u);
}

TEST_F(RunLoopTest, WorkPostedFromAnotherThreadRunsOnTheLoop) {
  std::thread::id ran;
  std::thread worker([&] { loop().post([&] { ran = std::this_thread::get_id(); }); });
  worker.join();
  // The worker is joined before this, so the work is already queued; runUntil returns false if ran
  // is still unset when its bound of 5 passes.
  ASSERT_TRUE(loop().runUntil([&] { return ran != std::thread::id(); }, 5));
  EXPECT_EQ(ran, std::this_thread::get_id());
}

// Atomic because the hook runs on the worker thread while the test thread reads these.
std::atomic<int> gHookCalls{0};
std::atomic<std::thread::id> gHookThread;

TEST_F(RunLoopTest, ThePostHookHearsOfEachPostOnThePostingThreadUntilRemoved) {
  gHookCalls = 0;
  loop().setPostHook([] {
    ++gHookCalls;
    gHookThread = std::this_thread::get_id();
  });
  int ran = 0;
  std::thread::id poster;
  std::thread worker([&] {
    poster = std::this_thread::get_id();
    loop().post([&] { ++ran; });
  });
  worker.join();
  // The hook has already run once on the worker, before the loop was driven at all.
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(gHookThread.load(), poster);
  loop().setPostHook(nullptr);
  loop().post([&] { ++ran; });
  runUntilIdle();
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(ran, 2);
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
  base::NotificationCenter nc;
  int a = 0, b = 0;
  base::NotificationCenter::Token tb = 0;
  nc.addObserver("x", nullptr, [&](const base::Notification&) {
    ++a;
    // Removing the second observer during the first post means it is never called, so b stays 0.
    nc.removeObserver(tb);
  });
  tb = nc.addObserver("x", nullptr, [&](const base::Notification&) { ++b; });
  int sender = 0, other = 0;
  int fromSender = 0;
  nc.addObserver("x", &sender, [&](const base::Notification&) { ++fromSender; });
  nc.post("x", &other);
  nc.post("x", &sender);
  // The nullptr-sender observer hears both posts; the one bound to &sender hears only the second.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(fromSender, 1);
}

// A delay computed from a missing duration can be NaN: it runs at once, like a zero or negative one,
// and keeps the other timers in time order.
TEST_F(RunLoopTest, NaNDelayRunsAtOnceAndKeepsTimerOrder) {
  auto& l = loop();
  std::vector<std::string> fired;
  l.after(1.0, [&] { fired.push_back("later"); });
  l.after(std::numeric_limits<double>::quiet_NaN(), [&] { fired.push_back("nan"); });
  l.after(0.5, [&] { fired.push_back("sooner"); });
  // Only the NaN timer is due; the 0.5 and 1.0 timers wait for advance.
  runUntilIdle();
  EXPECT_EQ(fired, std::vector<std::string>{"nan"});
  advance(1.0);
  EXPECT_EQ(fired, (std::vector<std::string>{"nan", "sooner", "later"}));
}

}  // namespace
