// Kills a process that keeps publishing (task made, uploaded, registration kept, sent, accepted) at
// random moments, and checks what the task list holds after it: every task is at least as far as the
// process reported it, never back (an accepted video never owes its registration again, a sent one is
// never forgotten), and at most one step further. VELMOR_KILL_ROUNDS runs more rounds than CI's few.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/services/RecordingKit.h"
#include "src/record/VideoRegistration.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

int rounds() {
  const char* env = std::getenv("VELMOR_KILL_ROUNDS");
  return env ? std::max(1, std::atoi(env)) : 5;
}

// How far a task has come, as one number that only grows: 4 × its id + its registration's state.
long long progressOf(const services::UploadTask& t) {
  return 4 * std::atoll(t.taskId().c_str()) + static_cast<long long>(VideoRegistration::state(t));
}

class RegistrationKillTest : public testsupport::ScriptedServerTest {};

TEST_F(RegistrationKillTest, EveryTaskKeepsHowFarItsRegistrationCameAfterAKill) {
  std::mt19937 rng(49);
  const std::string video = (home() / "clip.mp4").string();
  std::ofstream(video) << "VIDEO";
  for (int round = 0; round < rounds(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    services::RecordingKit::reset();
    // Tasks of earlier rounds keep where their kill left them; this round's start after them.
    long long before = 0;
    for (const auto& t : services::RecordingKit::shared().uploads().tasks())
      before = std::max(before, std::atoll(t->taskId().c_str()));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      auto report = [fd = fds[1]](long long n) {
        if (::write(fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
      };
      auto& queue = services::RecordingKit::shared().uploads();
      for (;;) {
        auto task = queue.createTask(video, "");
        queue.start(task, {});
        server->respondJson(*server->findPending("/v/upload"), {{"id", "r" + task->taskId()}});
        runUntilIdle();
        api::AddVideoFields fields;
        fields.description = task->taskId();
        VideoRegistration::prepare(*task, fields);
        report(progressOf(*task));
        VideoRegistration::send(task);
        report(progressOf(*task));
        server->respondJson(*server->findPending("addVideo"), {{"status", "1"}});
        runUntilIdle();
        report(progressOf(*task));
        if (queue.tasks().size() > 20) queue.remove(queue.tasks().front());  // keeps each save small
      }
    }
    ::close(fds[1]);
    long long last = 0, n = 0;
    for (int i = 0; i < 1 + 3 * (round % 4) && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);
         ++i)
      last = n;
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the publisher stopped before it was killed";

    services::RecordingKit::reset();
    auto& after = services::RecordingKit::shared().uploads();
    EXPECT_FALSE(after.setAside().has_value());
    ASSERT_FALSE(after.tasks().empty());
    long long furthest = 0;
    size_t owed = 0;
    for (const auto& t : after.tasks()) {
      const long long id = std::atoll(t->taskId().c_str());
      if (id <= before) continue;
      furthest = std::max(furthest, progressOf(*t));
      owed += VideoRegistration::isPending(*t) ? 1 : 0;
      // Every task before the last one reported went all the way.
      if (id < last / 4) {
        EXPECT_EQ(VideoRegistration::state(*t), VideoRegistration::State::Registered) << t->taskId();
      }
    }
    EXPECT_TRUE(furthest == last || furthest == last + 1) << "held " << furthest << ", reported " << last;
    // What the next start sends: at most the newest task, kept or sent and not accepted.
    EXPECT_LE(owed, 1u);
  }
  services::RecordingKit::reset();
}

}  // namespace
}  // namespace velmor
