// Kills a process that keeps publishing (task made, uploaded, registration kept, sent, accepted) at
// random moments, and checks what the task list holds after it: every task is at least as far as the
// process reported it, never back (an accepted video never owes its registration again, a sent one is
// never forgotten), and at most one step further. VELMOR_KILL_ROUNDS runs more rounds than CI's few.
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/RecordingKit.h"
#include "src/record/VideoRegistration.h"
#include "support/Fixture.h"
#include "support/KillChild.h"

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

class RegistrationKillTest : public testsupport::ScriptedServerTest {
 protected:
  // The process killed: publishes in `folder` until then, reporting each task's progress before and
  // after each step of its registration.
  [[noreturn]] void publish(const std::filesystem::path& folder) {
    base::Folders::setRoot(folder);
    base::UserDefaults::resetStandard();
    services::RecordingKit::reset();
    const std::string video = (folder / "clip.mp4").string();
    auto& queue = services::RecordingKit::shared().uploads();
    for (;;) {
      auto task = queue.createTask(video, "");
      queue.start(task, {});
      server->respondJson(*server->findPending("/v/upload"), {{"id", "r" + task->taskId()}});
      runUntilIdle();
      api::AddVideoFields fields;
      fields.description = task->taskId();
      VideoRegistration::prepare(*task, fields);
      testsupport::reportToParent(progressOf(*task));
      VideoRegistration::send(task);
      testsupport::reportToParent(progressOf(*task));
      server->respondJson(*server->findPending("addVideo"), {{"status", "1"}});
      runUntilIdle();
      testsupport::reportToParent(progressOf(*task));
      if (queue.tasks().size() > 20) queue.remove(queue.tasks().front());  // keeps each save small
    }
  }
};

TEST_F(RegistrationKillTest, EveryTaskKeepsHowFarItsRegistrationCameAfterAKill) {
  if (auto folder = testsupport::killChildHome(home())) publish(*folder);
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
    const long long last = testsupport::runChildAndKill(home(), rng, 1 + 3 * (round % 4));
    ASSERT_FALSE(::testing::Test::HasFailure());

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
