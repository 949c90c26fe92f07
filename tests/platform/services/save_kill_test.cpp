// Kills a process that keeps saving, at random moments, and checks what it left on disk: the file
// loads, nothing is set aside as unreadable, and it holds the last value the writer reported saved
// (or the one it was saving when it died). VELMOR_KILL_ROUNDS runs more rounds than CI's few.
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/services/UploadQueue.h"
#include "support/Fixture.h"
#include "support/KillChild.h"

namespace {

int rounds() {
  const char* env = std::getenv("VELMOR_KILL_ROUNDS");
  return env ? std::max(1, std::atoi(env)) : 5;
}

class SaveKillTest : public testsupport::PlatformTest {};

// The process killed saves value 1, 2, 3, ... after the one saved before and reports each once its
// save returned.
TEST_F(SaveKillTest, UserDefaultsHoldTheLastSavedValueAfterAKill) {
  if (auto folder = testsupport::killChildHome(home())) {
    base::UserDefaults d(*folder / "kill-defaults.json");
    for (long long n = std::atoll(d.stringForKey("counter").c_str()) + 1;; ++n) {
      d.setObject(std::to_string(n), "counter");
      d.setObject(std::string(static_cast<size_t>(n % 4096), 'x'), "padding");  // sizes vary
      if (d.synchronize()) testsupport::reportToParent(n);
    }
  }
  std::mt19937 rng(20261214);
  const auto file = home() / "kill-defaults.json";
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    long long start = 0;
    {
      base::UserDefaults before(file);
      start = std::atoll(before.stringForKey("counter").c_str());
    }
    const long long last = testsupport::runChildAndKill(home(), rng, 1 + round % 5);
    ASSERT_GT(last, start);
    base::UserDefaults after(file);
    EXPECT_FALSE(after.setAside().has_value());
    const long long held = std::atoll(after.stringForKey("counter").c_str());
    EXPECT_TRUE(held == last || held == last + 1) << "held " << held << ", last reported " << last;
  }
}

// The process killed keeps creating tasks and reports each one's id.
TEST_F(SaveKillTest, UploadTaskListHoldsTheLastCreatedTaskAfterAKill) {
  auto none = [] { return std::string(); };
  if (auto folder = testsupport::killChildHome(home())) {
    auto q = services::UploadQueue::open(*folder / "kill-uploads.json", none, none);
    for (;;) {
      // createTask saves before it returns.
      auto t = q->createTask("/no/such/video.mp4", "");
      testsupport::reportToParent(std::atoll(t->taskId().c_str()));
      if (q->tasks().size() > 40) q->remove(q->tasks().front());  // keeps each save small; the newest stays
    }
  }
  std::mt19937 rng(7);
  const auto file = home() / "kill-uploads.json";
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const long long last = testsupport::runChildAndKill(home(), rng, 1 + round % 5);
    auto q = services::UploadQueue::open(file, none, none);
    EXPECT_FALSE(q->setAside().has_value());
    long long highest = 0;
    for (const auto& t : q->tasks()) highest = std::max(highest, std::atoll(t->taskId().c_str()));
    EXPECT_TRUE(highest == last || highest == last + 1)
        << "highest " << highest << ", last reported " << last;
  }
}

}  // namespace
