// Kills a process that keeps saving, at random moments, and checks what it left on disk: the file
// loads, nothing is set aside as unreadable, and it holds the last value the writer reported saved
// (or the one it was saving when it died). VELMOR_KILL_ROUNDS runs more rounds than CI's few.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/services/UploadQueue.h"
#include "support/Fixture.h"

namespace {

int rounds() {
  const char* env = std::getenv("VELMOR_KILL_ROUNDS");
  return env ? std::max(1, std::atoi(env)) : 5;
}

// Forks `writer`, which saves value 1, 2, 3, ... and calls report(n) after each save returned; kills it
// after it reported at least `minReports` values and a random delay. Returns the last value reported.
long long runAndKill(std::mt19937& rng, int minReports,
                     const std::function<void(const std::function<void(long long)>&)>& writer) {
  int fds[2];
  if (::pipe(fds) != 0) ADD_FAILURE() << "pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    writer([fd = fds[1]](long long n) {
      if (::write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
    });
    ::_exit(0);
  }
  ::close(fds[1]);
  long long last = 0, n = 0;
  for (int i = 0; i < minReports && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n); ++i)
    last = n;
  ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
  ::close(fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped before it was killed";
  return last;
}

class SaveKillTest : public testsupport::PlatformTest {};

TEST_F(SaveKillTest, UserDefaultsHoldTheLastSavedValueAfterAKill) {
  std::mt19937 rng(20261214);
  const auto file = home() / "kill-defaults.json";
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    long long start = 0;
    {
      base::UserDefaults before(file);
      start = std::atoll(before.stringForKey("counter").c_str());
    }
    const long long last = runAndKill(rng, 1 + round % 5, [&](const auto& report) {
      base::UserDefaults d(file);
      for (long long n = start + 1;; ++n) {
        d.setObject(std::to_string(n), "counter");
        d.setObject(std::string(static_cast<size_t>(n % 4096), 'x'), "padding");  // sizes vary
        if (d.synchronize()) report(n);
      }
    });
    ASSERT_GT(last, start);
    base::UserDefaults after(file);
    EXPECT_FALSE(after.setAside().has_value());
    const long long held = std::atoll(after.stringForKey("counter").c_str());
    EXPECT_TRUE(held == last || held == last + 1) << "held " << held << ", last reported " << last;
  }
}

TEST_F(SaveKillTest, UploadTaskListHoldsTheLastCreatedTaskAfterAKill) {
  std::mt19937 rng(7);
  const auto file = home() / "kill-uploads.json";
  auto none = [] { return std::string(); };
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const long long last = runAndKill(rng, 1 + round % 5, [&](const auto& report) {
      auto q = services::UploadQueue::open(file, none, none);
      for (;;) {
        // createTask saves before it returns.
        auto t = q->createTask("/no/such/video.mp4", "");
        report(std::atoll(t->taskId().c_str()));
        if (q->tasks().size() > 40) q->remove(q->tasks().front());  // keeps each save small; the newest stays
      }
    });
    auto q = services::UploadQueue::open(file, none, none);
    EXPECT_FALSE(q->setAside().has_value());
    long long highest = 0;
    for (const auto& t : q->tasks()) highest = std::max(highest, std::atoll(t->taskId().c_str()));
    EXPECT_TRUE(highest == last || highest == last + 1)
        << "highest " << highest << ", last reported " << last;
  }
}

}  // namespace
