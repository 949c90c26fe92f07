// The upload-task list file as a kill, a full disk or an older build may have left it.
#include <string>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "platform/services/UploadQueue.h"

int fuzz_uploads(const uint8_t* data, size_t size) {
  fuzzing::ensurePlatform();
  const auto dir = fuzzing::freshScratch("uploads");
  const auto file = dir / "uploads.json";
  fuzzing::writeBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));

  auto host = [] { return std::string("127.0.0.1:1"); };
  auto token = [] { return std::string(); };
  std::string createdId;
  size_t count = 0;
  {
    auto q = services::UploadQueue::open(file, host, token);
    for (const auto& t : q->tasks()) {
      fuzzing::check(!t->taskId().empty(), "every task has an id");
      fuzzing::check(!t->isUploading(), "nothing is uploading right after a load");
      fuzzing::check(t->progress() >= 0 && t->progress() <= 1, "progress within 0..1");
    }
    // A new task must get an id of its own and survive a reload.
    auto t = q->createTask((dir / "v.mp4").string(), "");
    createdId = t->taskId();
    for (const auto& other : q->tasks()) {
      fuzzing::check(other == t || other->taskId() != createdId, "a new task's id is unique");
    }
    fuzzing::check(q->save(), "list saved");
    count = q->tasks().size();
  }
  auto again = services::UploadQueue::open(file, host, token);
  fuzzing::check(again->tasks().size() == count, "every task loads back");
  bool found = false;
  for (const auto& t : again->tasks()) found = found || t->taskId() == createdId;
  fuzzing::check(found, "the new task loads back");
  return 0;
}
