// Recording and uploading against devserver: a generated clip recorded through the app reaches the
// publish screen, its row uploads it to the kit's storage, the storage serves the video and its cover
// under the returned id, and a restarted kit lists the task finished with that id. An upload that
// failed (storage unreachable) survives a restart and finishes later.
#include <cstdlib>

#include "RecorderFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/record/PublishViewController.h"

namespace {

using base::Value;

class RecordE2e : public e2e::RecorderE2eTest {};

TEST_F(RecordE2e, ARecordedClipUploadsFromItsRowAndARestartedKitListsItFinished) {
  // The user id from the login is stored in the defaults before the app is launched.
  auto login = call(velmor::api::validatePhoneLogin("13800000001", "123456"));
  ASSERT_TRUE(login && velmor::statusIsSuccess(*login));
  base::UserDefaults::standard().setObject(Value::at(*login, "user_id").description(), "user_id");

  launchAndRecord();
  auto publish =
      std::dynamic_pointer_cast<velmor::PublishViewController>(homeScreen->navigation->viewControllers().back());
  // recordError is streamed so a failure to reach the publish screen says why.
  ASSERT_NE(publish, nullptr) << recordError;
  ASSERT_NE(publish->ownTask, nullptr);

  publish->tableView->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<velmor::UploadTaskCell>(
      publish->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  // The row's button shows its initial title before any upload has started.
  EXPECT_EQ(cell->actionButton->currentTitle(), "上传");
  ASSERT_TRUE(touch().tap(cell->actionButton));
  // Stopping on Failed as well ends the wait early on an upload error instead of at the timeout.
  // The next line then tells the two apart.
  ASSERT_TRUE(waitFor([&] {
    return publish->ownTask->isFinished() || publish->ownTask->state() == services::UploadTask::State::Failed;
  }));
  ASSERT_TRUE(publish->ownTask->isFinished());
  const std::string id = publish->ownTask->remoteId();
  ASSERT_FALSE(id.empty());

  auto video = fetch("/v/" + id + ".mp4");
  ASSERT_TRUE(video);
  // The served file's size must equal the byte length the task recorded for the clip.
  EXPECT_EQ(video->size(), static_cast<size_t>(publish->ownTask->videoLength()));
  auto cover = fetch("/v/" + id + ".jpg");
  ASSERT_TRUE(cover);
  EXPECT_NE(gfx::decodeImage(*cover), nullptr);

  const std::string taskId = publish->ownTask->taskId();
  // After reset the next shared() builds a new kit. The task is found by taskId and must still be
  // finished under the same remote id.
  services::RecordingKit::reset();
  bool found = false;
  for (const auto& t : services::RecordingKit::shared().uploads().tasks()) {
    if (t->taskId() != taskId) continue;
    found = true;
    EXPECT_TRUE(t->isFinished());
    EXPECT_EQ(t->remoteId(), id);
  }
  EXPECT_TRUE(found);
}

TEST_F(RecordE2e, AnUploadThatFailedSurvivesARestartAndFinishesLater) {
  // A one-second 64 by 64 test pattern at 10 frames per second is encoded with libx264, and its
  // first frame is kept as a JPEG cover. Each ffmpeg run must exit with 0.
  const auto dir = home() / "clip";
  std::filesystem::create_directories(dir);
  const std::string video = (dir / "c.mp4").string(), thumb = (dir / "c.jpg").string();
  const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
  ASSERT_EQ(std::system((ff +
                         "-f lavfi -i testsrc2=size=64x64:rate=10:duration=1 -c:v libx264 -preset ultrafast "
                         "-pix_fmt yuv420p '" +
                         video + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_EQ(
      std::system((ff + "-i '" + video + "' -frames:v 1 -f mjpeg '" + thumb + "' >/dev/null 2>&1").c_str()),
      0);

  // Nothing listens on port 1 of the loopback.
  const std::string storage = base::Settings::shared().get("kit_storage_host");
  base::Settings::shared().set("kit_storage_host", "127.0.0.1:1");
  auto& queue = services::RecordingKit::shared().uploads();
  auto task = queue.createTask(video, thumb);
  bool failed = false;
  // The third callback reports failure; the second, used below, receives the remote id.
  queue.start(task, {nullptr, nullptr, [&](const std::string&) { failed = true; }});
  ASSERT_TRUE(waitFor([&] { return failed; }));
  EXPECT_FALSE(task->isFinished());

  services::RecordingKit::reset();
  base::Settings::shared().set("kit_storage_host", storage);
  auto& again = services::RecordingKit::shared().uploads();
  // The restarted kit must list exactly one task, the one that failed.
  ASSERT_EQ(again.tasks().size(), 1u);
  auto back = again.tasks()[0];
  EXPECT_FALSE(back->isFinished());
  std::string id;
  again.start(back, {nullptr, [&](const std::string& remote) { id = remote; }, nullptr});
  ASSERT_TRUE(waitFor([&] { return !id.empty(); }));
  EXPECT_TRUE(back->isFinished());
  // Finishing means the storage now serves the cover under the new id.
  EXPECT_TRUE(fetch("/v/" + id + ".jpg").has_value());
}

}  // namespace
