// Publishing against devserver: a clip recorded through the app, described with a hot tag and a
// mention picked in the friend picker, published with two quick presses, becomes one video that the
// feeds list, whose cover the storage serves, and that the mentioned friend finds among @ messages.
// A publish whose screen is left while the clip uploads still becomes a video, and one whose process
// is killed before the registration's answer becomes one video at the next start.
#include <algorithm>

#include "RecorderFixture.h"
#include "platform/base/Folders.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/net/Reply.h"
#include "src/record/FriendSearchController.h"
#include "src/record/PublishViewController.h"
#include "src/record/VideoRegistration.h"

namespace {

using base::Value;

class PublishE2e : public e2e::RecorderE2eTest {
 protected:
  // The ids of a list reply's items under `key`.
  static std::vector<std::string> ids(const std::optional<base::Json>& reply, const char* key) {
    std::vector<std::string> out;
    if (!reply) return out;
    for (const auto& item : Value::at(*reply, key).json()) out.push_back(Value::at(item, "video_id").text());
    return out;
  }
  static bool has(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }
};

TEST_F(PublishE2e, ADescribedTaggedMentionedClipIsPublishedOnceAndListedEverywhere) {
  auto login = call(velmor::api::validatePhoneLogin("13800000001", "123456"));
  ASSERT_TRUE(login && velmor::statusIsSuccess(*login));
  const std::string me = Value::at(*login, "user_id").description();
  base::UserDefaults::standard().setObject(me, "user_id");
  const auto before = ids(call(velmor::api::findList(1, me)), "video_list");

  launchAndRecord();
  auto publish =
      std::dynamic_pointer_cast<velmor::PublishViewController>(homeScreen->navigation->viewControllers().back());
  ASSERT_NE(publish, nullptr);

  // A hot tag, then a followed friend from the picker.
  ASSERT_TRUE(waitFor([&] { return publish->tagButtons.size() > 1; }));
  publish->textview->setText("端到端 ");
  ASSERT_TRUE(touch().tap(publish->tagButtons[0]));
  ASSERT_TRUE(touch().tap(publish->friends));
  std::shared_ptr<velmor::FriendSearchController> picker;
  ASSERT_TRUE(waitFor([&] {
    picker =
        std::dynamic_pointer_cast<velmor::FriendSearchController>(homeScreen->navigation->viewControllers().back());
    return picker && !picker->rowArr.empty();
  }));
  const velmor::ContactModel chosen = picker->rowArr[0][0];
  picker->view()->layoutIfNeeded();
  ASSERT_TRUE(touch().tap(picker->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))));
  advance(1);
  ASSERT_EQ(homeScreen->navigation->topViewController(), publish.get());
  const std::string description = publish->textview->text();
  EXPECT_EQ(description, "端到端 " + publish->dataArr[0] + "@" + chosen.nick_name.value_or(""));

  ASSERT_TRUE(touch().tap(publish->uploadButton));
  EXPECT_TRUE(touch().tap(publish->uploadButton));
  ASSERT_TRUE(
      waitFor([&] { return publish->phase() == velmor::PublishViewController::PublishPhase::Published; }));
  advance(1);  // the pop half a second after success
  EXPECT_EQ(homeScreen->navigation->viewControllers().size(), 1u);

  // One new video, first in the find feed, with the description as typed.
  auto find = call(velmor::api::findList(1, me));
  ASSERT_TRUE(find);
  const auto after = ids(find, "video_list");
  ASSERT_FALSE(after.empty());
  const std::string id = after[0];
  EXPECT_FALSE(has(before, id));
  if (!before.empty() && after.size() > 1) {
    EXPECT_EQ(after[1], before[0]);  // one new, not two
  }
  const base::Json item = Value::at(*find, "video_list").json()[0];
  EXPECT_EQ(Value::at(item, "video_nontag_desc").text(), description);
  const std::string cover = Value::at(item, "video_cover").text();
  EXPECT_NE(cover.find("/v/" + publish->ownTask->remoteId() + ".jpg"), std::string::npos) << cover;
  auto picture = fetch(cover);
  ASSERT_TRUE(picture);
  EXPECT_NE(gfx::decodeImage(*picture), nullptr);

  EXPECT_TRUE(has(ids(call(velmor::api::queryMyVideo(me, me, 1)), "video_list"), id));
  bool hot = false;
  for (long page = 1; page <= 40 && !hot; ++page) {
    const auto list = ids(call(velmor::api::hotList(page, 1, me)), "video_list");
    if (list.empty()) break;
    hot = has(list, id);
  }
  EXPECT_TRUE(hot);
  base::UserDefaults::standard().setObject(chosen.friend_id.value_or(""), "user_id");
  EXPECT_TRUE(has(ids(call(velmor::api::queryAitInfo(chosen.friend_id.value_or(""), 1)), "info_list"), id));
}

TEST_F(PublishE2e, LeavingTheScreenWhileTheClipUploadsStillPublishesIt) {
  auto login = call(velmor::api::validatePhoneLogin("13800000002", "123456"));
  ASSERT_TRUE(login && velmor::statusIsSuccess(*login));
  const std::string me = Value::at(*login, "user_id").description();
  base::UserDefaults::standard().setObject(me, "user_id");

  launchAndRecord();
  std::weak_ptr<velmor::PublishViewController> screen =
      std::dynamic_pointer_cast<velmor::PublishViewController>(homeScreen->navigation->viewControllers().back());
  services::UploadTaskRef task;
  {
    auto publish = screen.lock();
    ASSERT_NE(publish, nullptr);
    publish->textview->setText("半路离开 " + me);
    ASSERT_TRUE(touch().tap(publish->uploadButton));
    task = publish->ownTask;
    ASSERT_TRUE(task->isUploading());
    // Back to the recorder before the upload's end reaches the app.
    ASSERT_TRUE(touch().swipeBack());
    advance(1);
  }
  ASSERT_TRUE(waitFor([&] {
    return task->state() == services::UploadTask::State::Failed ||
           velmor::VideoRegistration::state(*task) == velmor::VideoRegistration::State::Registered;
  }));
  EXPECT_TRUE(screen.expired());
  ASSERT_EQ(velmor::VideoRegistration::state(*task), velmor::VideoRegistration::State::Registered);

  auto find = call(velmor::api::findList(1, me));
  ASSERT_TRUE(find);
  const base::Json list = Value::at(*find, "video_list").json();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(Value::at(list[0], "video_nontag_desc").text(), "半路离开 " + me);
  // The address it was registered under carries no secret of the storage.
  const std::string address = Value::at(list[0], "video_url").text();
  EXPECT_NE(address.find("/v/" + task->remoteId() + ".mp4"), std::string::npos) << address;
  EXPECT_EQ(address.find(services::RecordingKit::storageToken()), std::string::npos) << address;
}

TEST_F(PublishE2e, APublishKilledBeforeItsAnswerIsOneVideoAfterTheNextStart) {
  auto login = call(velmor::api::validatePhoneLogin("13800000002", "123456"));
  ASSERT_TRUE(login && velmor::statusIsSuccess(*login));
  const std::string me = Value::at(*login, "user_id").description();
  base::UserDefaults::standard().setObject(me, "user_id");
  const std::string description = "断线之后 " + me;

  launchAndRecord();
  std::string taskId;
  std::optional<std::string> atKill;
  {
    auto screen = publish();
    ASSERT_NE(screen, nullptr) << recordError;
    screen->textview->setText(description);
    ASSERT_TRUE(touch().tap(screen->uploadButton));
    taskId = screen->ownTask->taskId();
    // What a process killed right after its registration went out leaves on disk: the upload's end
    // reaches the screen first, which sends the registration, then this.
    auto& queue = services::RecordingKit::shared().uploads();
    queue.start(screen->ownTask,
                {nullptr, [&](const std::string&) { atKill = base::readFile(queue.file()); }, nullptr});
    ASSERT_TRUE(
        waitFor([&] { return screen->phase() == velmor::PublishViewController::PublishPhase::Published; }));
    ASSERT_TRUE(atKill);
  }
  // The server took it; the process that sent it is gone before it heard so.
  const auto file = services::RecordingKit::shared().uploads().file();
  homeScreen.reset();
  delegate.reset();
  services::RecordingKit::reset();
  ASSERT_TRUE(base::writeFileAtomically(file, *atKill));

  // The next start sends it again by itself; the server takes it as the same video.
  delegate = velmor::launchApp();
  services::UploadTaskRef back;
  for (const auto& t : services::RecordingKit::shared().uploads().tasks())
    if (t->taskId() == taskId) back = t;
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(waitFor(
      [&] { return velmor::VideoRegistration::state(*back) == velmor::VideoRegistration::State::Registered; },
      10));
  auto find = call(velmor::api::findList(1, me));
  ASSERT_TRUE(find);
  int shown = 0;
  for (const auto& item : Value::at(*find, "video_list").json())
    shown += Value::at(item, "video_nontag_desc").text() == description ? 1 : 0;
  EXPECT_EQ(shown, 1);
}

}  // namespace
