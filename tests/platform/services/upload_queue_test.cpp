// The recording kit's upload tasks: the request a start sends, progress and its end, a reply without
// an id, one transfer for a double start, and the task list across a restart.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/base/Value.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/UploadQueue.h"
#include "support/Fixture.h"

namespace services {
namespace {

namespace fs = std::filesystem;

// Each test gets a scripted server from the base fixture, a 9-byte video and a thumbnail in the
// home folder, and a queue whose task list is kept at home()/config/tasks.json.
class UploadQueueTest : public testsupport::ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    video = write("clip.mp4", "MP4-BYTES");
    thumb = write("clip.jpg", "JPEG-BYTES");
    // The queue is opened only after both files exist, through the same reopen() the restart tests
    // use.
    queue = reopen();
  }
  // Writes the bytes to home()/name and returns the full path; the stream is a temporary, so it is
  // closed and flushed before the path is returned.
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = home() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path listFile() const { return home() / "config" / "tasks.json"; }
  // Opens a queue on the same list file with a host provider and a token provider; calling it
  // again while the first queue is still alive is how these tests model a restart.
  std::shared_ptr<UploadQueue> reopen() {
    return UploadQueue::open(
        listFile(), [] { return std::string("storage.test:81"); }, [] { return std::string("tok"); });
  }
  // Every call of each callback is appended, so a test checks both the values and how many times
  // each callback fired.
  struct Seen {
    std::vector<double> progress;
    std::vector<std::string> success, failure;
  };
  // The callbacks keep a reference to seen, so the Seen must outlive every call the queue makes to
  // them.
  UploadCallbacks record(Seen& seen) {
    return {[&seen](double p) { seen.progress.push_back(p); },
            [&seen](const std::string& id) { seen.success.push_back(id); },
            [&seen](const std::string& m) { seen.failure.push_back(m); }};
  }

  std::string video, thumb;
  std::shared_ptr<UploadQueue> queue;
};

TEST_F(UploadQueueTest, StartPostsVideoAndCoverReportsProgressAndKeepsTheRemoteId) {
  auto task = queue->createTask(video, thumb);
  // 9 is the length of "MP4-BYTES" as written by SetUp.
  EXPECT_EQ(task->videoLength(), 9);
  EXPECT_FALSE(task->isFinished());
  Seen seen;
  queue->start(task, record(seen));
  ASSERT_EQ(server->count(), 1u);
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.url, "http://storage.test:81/v/upload");
  EXPECT_EQ(r.encoding, net::Encoding::Multipart);
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].name, "video");
  EXPECT_EQ(r.files[0].filename, "clip.mp4");
  // Sent from the file by the transfer: nothing of it is read here.
  EXPECT_EQ(r.files[0].path, video);
  EXPECT_EQ(r.files[0].bytes, "");
  EXPECT_EQ(r.files[1].name, "cover");
  EXPECT_EQ(r.files[1].contentType, "image/jpeg");
  EXPECT_EQ(r.files[1].path, thumb);
  EXPECT_TRUE(task->isUploading());

  // 50 of 100 bytes gives a progress of 0.5, both in the callback and on the task.
  ASSERT_TRUE(server->progress(0, 50, 100));
  EXPECT_EQ(seen.progress, std::vector<double>{0.5});
  EXPECT_DOUBLE_EQ(task->progress(), 0.5);

  // The reply's id becomes the remote id, and progress becomes 1.0 even though 100 of 100 was
  // never reported.
  server->respondJson(0, {{"status", "1"}, {"id", "0123abcd"}});
  EXPECT_EQ(seen.success, std::vector<std::string>{"0123abcd"});
  EXPECT_TRUE(task->isFinished());
  EXPECT_EQ(task->remoteId(), "0123abcd");
  EXPECT_DOUBLE_EQ(task->progress(), 1.0);
  // Progress that arrives after the end changes nothing.
  EXPECT_FALSE(server->progress(0, 60, 100));
}

// A status of 500 fails even with an id in the body, so the status is checked as well as the
// reply's contents.
TEST_F(UploadQueueTest, RepliesWithoutAnIdAndFailedTransfersAreFailures) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  } cases[] = {
      {"no id", 200, R"({"status":"1","msg":"成功"})"},
      {"null id", 200, R"({"id":null})"},
      {"not an object", 200, R"(["id"])"},
      {"not JSON", 200, "<html>"},
      {"server error", 500, R"({"id":"abc"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = queue->createTask(video, thumb);
    Seen seen;
    queue->start(task, record(seen));
    // server->last() picks the request made on this pass, since each earlier pass left its own
    // request behind.
    server->respond(server->last(), c.status, c.body);
    EXPECT_TRUE(seen.success.empty());
    EXPECT_EQ(seen.failure.size(), 1u);
    EXPECT_FALSE(task->isFinished());
    // A failed reply leaves the task unfinished and without a remote id.
    EXPECT_EQ(task->remoteId(), "");
  }
  // A missing video fails without a request.
  auto gone = queue->createTask((home() / "nothing.mp4").string(), "");
  Seen seen;
  // The loop above sent five requests; the missing file must add none to that count.
  const size_t before = server->count();
  queue->start(gone, record(seen));
  // Pending work is run before counting, so anything the start queued for later is covered too.
  runUntilIdle();
  EXPECT_EQ(server->count(), before);
  EXPECT_EQ(seen.failure.size(), 1u);
}

TEST_F(UploadQueueTest, ADoubleStartMakesOneTransferAndTellsBothCallers) {
  auto task = queue->createTask(video, thumb);
  Seen first, second;
  queue->start(task, record(first));
  // The second start comes while the first transfer is still open, and must join it rather than
  // send again.
  queue->start(task, record(second));
  EXPECT_EQ(server->count(), 1u);
  // One reply serves both callers with the same id.
  server->respondJson(0, {{"id", "ff00"}});
  EXPECT_EQ(first.success, std::vector<std::string>{"ff00"});
  EXPECT_EQ(second.success, std::vector<std::string>{"ff00"});
  // A finished task answers at once, without a transfer.
  Seen third;
  queue->start(task, record(third));
  runUntilIdle();
  EXPECT_EQ(server->count(), 1u);
  EXPECT_EQ(third.success, std::vector<std::string>{"ff00"});
}

TEST_F(UploadQueueTest, AVideoWithoutThumbnailUploadsWithoutCover) {
  auto task = queue->createTask(video, "");
  // An empty set of callbacks is accepted; only the request's files are checked here.
  queue->start(task, {});
  ASSERT_EQ(server->count(), 1u);
  ASSERT_EQ(server->lastRequest().files.size(), 1u);
  EXPECT_EQ(server->lastRequest().files[0].name, "video");
}

// Three tasks: done gets an id, cut is left mid-transfer, removed is taken out; the reload must
// keep the first two in creation order.
TEST_F(UploadQueueTest, AfterARestartAnUploadInFlightIsUnfinishedAndAFinishedOneKeepsItsId) {
  auto done = queue->createTask(video, thumb);
  auto cut = queue->createTask(video, "");
  auto removed = queue->createTask(video, thumb);
  queue->start(done, {});
  server->respondJson(0, {{"id", "beef"}});
  queue->start(cut, {});  // still under way when the process dies
  // remove answers true for a task that was in the list.
  ASSERT_TRUE(queue->remove(removed));
  // Changes made after the task finished must reach the saved list, as the checks after the reload
  // show.
  done->setVideoPath((home() / "Test" / "clip.mp4").string());
  done->setTaskDescription("the app's own");
  // Saves cut short by the kill left their temporary files.
  const fs::path stale = listFile().string() + ".tmp-4242";
  // A leftover temporary beside the list file, which opening the queue has to delete.
  std::ofstream(stale) << "half";

  auto again = reopen();
  EXPECT_FALSE(fs::exists(stale));
  ASSERT_EQ(again->tasks().size(), 2u);
  const auto& a = again->tasks()[0];
  const auto& b = again->tasks()[1];
  EXPECT_EQ(a->taskId(), done->taskId());
  EXPECT_TRUE(a->isFinished());
  EXPECT_EQ(a->remoteId(), "beef");
  EXPECT_EQ(a->videoPath(), (home() / "Test" / "clip.mp4").string());
  EXPECT_EQ(a->taskDescription(), "the app's own");
  EXPECT_EQ(b->taskId(), cut->taskId());
  EXPECT_FALSE(b->isFinished());
  // A transfer cut off by the restart comes back neither finished nor uploading.
  EXPECT_FALSE(b->isUploading());
  EXPECT_EQ(b->thumbnailPath(), "");
  // New tasks never reuse an id.
  EXPECT_NE(again->createTask(video, thumb)->taskId(), removed->taskId());

  // removeAll is saved too: a queue opened afterwards finds no tasks.
  again->removeAll();
  EXPECT_TRUE(reopen()->tasks().empty());
}

TEST_F(UploadQueueTest, AnUnreadableListIsSetAsideAndTheQueueStartsEmpty) {
  // Malformed JSON, an array at the top, and a tasks field that is a number must all be rejected.
  for (const char* bytes : {"{not json", "[]", R"({"tasks": 3})"}) {
    SCOPED_TRACE(bytes);
    // The config folder is made on each pass; create_directories does nothing when it already
    // exists.
    fs::create_directories(listFile().parent_path());
    std::ofstream(listFile(), std::ios::binary | std::ios::trunc) << bytes;
    auto q = reopen();
    EXPECT_TRUE(q->tasks().empty());
    // setAside() names where the rejected list was moved, and that file must hold its bytes
    // unchanged.
    ASSERT_TRUE(q->setAside().has_value());
    EXPECT_EQ(base::readFile(*q->setAside()).value_or(""), bytes);
    // Removed so the next pass cannot find the previous pass's set-aside copy.
    fs::remove(*q->setAside());
  }
}

}  // namespace
}  // namespace services
