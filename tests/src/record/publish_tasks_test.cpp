// The publish screen's upload-task list: its own task made from copies in "Test", rows that start an
// upload or open the finished video, swipe delete and delete-all that spare the task being published
// and ask before an upload or an unpublished video is given up, and the sample recorder.
#include <filesystem>
#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/Settings.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/Alert.h"
#include "src/model/DefaultsKeys.h"
#include "src/record/CustomNavigationController.h"
#include "src/record/PublishViewController.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

class PublishTasksTest : public HomeFixture {
 protected:
  fs::path dir() const { return testsupport::PlatformTest::home(); }
  void SetUp() override {
    HomeFixture::SetUp();
    launch();
  }
  std::string file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path test() const { return PublishViewController::testFolder(); }
  services::UploadQueue& uploads() { return services::RecordingKit::shared().uploads(); }
  // The screen opened as the hand-over opens it, for the given recording.
  std::shared_ptr<PublishViewController> open(const std::string& video, const std::string& thumb) {
    defaults().setObject(video, defaults::videoPath);
    defaults().setObject(thumb, defaults::thumbnailPath);
    auto p = std::make_shared<PublishViewController>();
    nav->pushViewController(p, false);
    p->tableView->layoutIfNeeded();
    return p;
  }
  std::shared_ptr<UploadTaskCell> row(PublishViewController& p, int r) {
    return std::dynamic_pointer_cast<UploadTaskCell>(
        p.tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
  }
  // Shows row r on screen (the list lies below the form) and opens its actions with a swipe.
  ::testing::AssertionResult swipe(PublishViewController& p, int r) {
    p.tableview->setContentOffset({0, p.tableview->maximumContentOffset().y}, false);
    p.tableView->scrollToRowAtIndexPath(ui::IndexPath::forRow(r, 0), ui::TableViewScrollPosition::Top, false);
    p.view()->layoutIfNeeded();
    return touch().swipeLeft(row(p, r));
  }
  // A tap on the open row's action, then on the button of the alert it may show.
  ::testing::AssertionResult tapAction(PublishViewController& p, size_t i) {
    if (p.tableView->rowActionButtons().size() <= i)
      return ::testing::AssertionFailure() << "no action " << i;
    return touch().tap(p.tableView->rowActionButtons()[i]);
  }
  ::testing::AssertionResult answerAlert(int button) {
    auto alert = ui::AlertView::topAlert();
    if (!alert || alert->buttonViews().size() <= static_cast<size_t>(button))
      return ::testing::AssertionFailure() << "no alert button " << button;
    return touch().tap(alert->buttonViews()[static_cast<size_t>(button)]);
  }
  std::vector<size_t> uploadsSent() const { return sentTo("/v/upload"); }
};

TEST_F(PublishTasksTest, TheRecordingIsCopiedIntoTestAndListedLastAfterTheKitsTasks) {
  // A task stored while the documents folder was elsewhere comes back pointing into "Test".
  auto old = uploads().createTask("/elsewhere/Documents/Test/old.mp4", "");
  // A taken name in "Test" gets another name, never the other file.
  file(test() / "rec.mp4", "OTHER");
  const std::string video = file(dir() / "rec" / "rec.mp4", "MINE");
  const std::string thumb = file(dir() / "rec" / "rec.jpg", "JPEG");
  auto p = open(video, thumb);
  ASSERT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(p->taskArray[0], old);
  EXPECT_EQ(old->videoPath(), (test() / "old.mp4").string());
  ASSERT_EQ(p->taskArray[1], p->ownTask);
  EXPECT_EQ(p->ownTask->videoPath(), (test() / "rec-1.mp4").string());
  EXPECT_EQ(base::readFile(p->ownTask->videoPath()), "MINE");
  EXPECT_EQ(base::readFile(test() / "rec.mp4"), "OTHER");
  EXPECT_EQ(p->ownTask->thumbnailPath(), (test() / "rec.jpg").string());
  EXPECT_EQ(p->ownTask->videoLength(), 4);

  // A copy that fails leaves the task on the recorder's own file, never on another one.
  nav->popViewController(false);
  file(test() / "gone.jpg", "SOMEONE ELSE'S");
  const std::string other = file(dir() / "rec" / "other.mp4", "V2");
  auto q = open(other, (dir() / "rec" / "gone.jpg").string());
  EXPECT_EQ(q->ownTask->thumbnailPath(), (dir() / "rec" / "gone.jpg").string());
  EXPECT_EQ(q->ownTask->videoPath(), (test() / "other.mp4").string());
}

TEST_F(PublishTasksTest, ARowStartsItsUploadShowsProgressAndOpensTheFinishedVideo) {
  defaults().setObject("a&b=c d", defaults::accessToken);
  auto p = open(file(dir() / "r.mp4", "V"), file(dir() / "r.jpg", "J"));
  ASSERT_EQ(p->tableView->numberOfRowsInSection(0), 1);
  auto cell = row(*p, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->filePathLabel->text(), p->ownTask->taskId());
  EXPECT_EQ(cell->actionButton->currentTitle(), "上传");
  EXPECT_EQ(cell->statusLabel->text(), "0.000000");
  EXPECT_EQ(p->tableView->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 120);

  EXPECT_TRUE(touch().tap(cell->actionButton));
  ASSERT_EQ(sent("/v/upload"), 1u);
  const size_t upload = *server->find("/v/upload");
  EXPECT_EQ(server->request(upload).url, "http://" + services::RecordingKit::storageHost() + "/v/upload");
  server->progress(upload, 1, 2);
  EXPECT_EQ(row(*p, 0)->statusLabel->text(), "0.500000");
  // A second press while it runs makes no second transfer.
  EXPECT_TRUE(touch().tap(row(*p, 0)->actionButton));
  EXPECT_EQ(sent("/v/upload"), 1u);

  server->respondJson(upload, {{"status", "1"}, {"id", "id/1 2"}});
  runUntilIdle();
  cell = row(*p, 0);
  EXPECT_EQ(cell->actionButton->currentTitle(), "打开视频");
  EXPECT_EQ(cell->cidLabel->text(), "id/1 2");
  EXPECT_EQ(cell->statusLabel->text(), "1.000000");
  EXPECT_TRUE(touch().tap(cell->actionButton));
  const std::string address =
      "http://" + services::RecordingKit::storageHost() + "/v/id%2F1%202.mp4?token=a%26b%3Dc%20d";
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), address);
  EXPECT_FALSE(toastShown(address));
  EXPECT_EQ(PublishViewController::videoAddress(""), "");

  // Where nothing can open it, the address is shown for a person to go to.
  ui::Application::shared().urlOpener = [](const std::string&) { return false; };
  EXPECT_TRUE(touch().tap(row(*p, 0)->actionButton));
  EXPECT_TRUE(toastShown(address));
  ui::Application::shared().urlOpener = nullptr;
}

TEST_F(PublishTasksTest, SwipeDeleteAndDeleteAllSpareTheTaskBeingPublished) {
  base::Settings::shared().set("developer_samples", "1");
  const std::string keep = file(test() / "kept.mp4", "K");
  auto other = uploads().createTask(keep, "");
  auto second = uploads().createTask(file(test() / "second.mp4", "S"), "");
  auto p = open(file(dir() / "mine.mp4", "M"), file(dir() / "mine.jpg", "J"));
  ASSERT_EQ(p->taskArray.size(), 3u);

  // The screen's own row has no delete.
  EXPECT_TRUE(swipe(*p, 2));
  EXPECT_EQ(p->tableView->rowWithOpenActions(), std::nullopt);
  ASSERT_TRUE(swipe(*p, 0));
  ASSERT_EQ(p->tableView->rowActionButtons().size(), 1u);
  EXPECT_EQ(p->tableView->rowActionButtons()[0]->currentTitle(), "删除");
  EXPECT_TRUE(tapAction(*p, 0));
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);  // nothing under way: no question
  ASSERT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(p->taskArray[0], second);
  EXPECT_EQ(uploads().tasks().size(), 2u);
  EXPECT_TRUE(fs::exists(keep));  // the copy stays

  // Delete-all asks first; "取消" deletes nothing.
  EXPECT_TRUE(touch().tap(p->deleteButton));
  auto ask = ui::AlertView::topAlert();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->message(), "是否删除全部任务和视频");
  ASSERT_EQ(ask->buttonTitleAtIndex(0), "取消");
  EXPECT_TRUE(answerAlert(0));
  EXPECT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(uploads().tasks().size(), 2u);
  EXPECT_TRUE(fs::exists(test() / "second.mp4"));

  EXPECT_TRUE(touch().tap(p->deleteButton));
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  ASSERT_EQ(ui::AlertView::topAlert()->buttonTitleAtIndex(1), "确定");
  EXPECT_TRUE(answerAlert(1));
  ASSERT_EQ(p->taskArray.size(), 1u);
  EXPECT_EQ(p->taskArray[0], p->ownTask);
  ASSERT_EQ(uploads().tasks().size(), 1u);
  EXPECT_FALSE(fs::exists(keep));
  EXPECT_FALSE(fs::exists(test() / "second.mp4"));
  EXPECT_TRUE(fs::exists(p->ownTask->videoPath()));
  EXPECT_TRUE(fs::exists(p->ownTask->thumbnailPath()));
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 1);
}

TEST_F(PublishTasksTest, GivingUpAnUploadOrAnUnpublishedVideoIsAskedFirst) {
  base::Settings::shared().set("developer_samples", "1");
  // Two publishes left while their clips upload; a third recording lists both above its own.
  std::vector<services::UploadTaskRef> left;
  for (const char* name : {"kept", "dropped"}) {
    auto p = open(file(dir() / (std::string(name) + ".mp4"), name),
                  file(dir() / (std::string(name) + ".jpg"), "J"));
    server->respondJsonTo("hotLabel", {{"status", "1"}, {"list", base::Json::array()}});
    runUntilIdle();
    p->textview->setText(name);
    EXPECT_TRUE(touch().tap(p->uploadButton));
    left.push_back(p->ownTask);
    EXPECT_TRUE(touch().swipeBack());
    advance(1);
  }
  const auto transfers = uploadsSent();
  ASSERT_EQ(transfers.size(), 2u);
  auto p = open(file(dir() / "mine.mp4", "M"), file(dir() / "mine.jpg", "J"));
  ASSERT_EQ(p->taskArray.size(), 3u);
  ASSERT_EQ(p->taskArray[0], left[0]);

  // The first: asked, and "取消" keeps it.
  ASSERT_TRUE(swipe(*p, 0));
  EXPECT_TRUE(tapAction(*p, 0));
  auto ask = ui::AlertView::topAlert();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->title(), "温馨提示");
  EXPECT_EQ(ask->message(), "该视频正在上传或尚未发布，删除后不会发布，是否删除");
  EXPECT_TRUE(answerAlert(0));
  EXPECT_EQ(p->taskArray.size(), 3u);
  EXPECT_EQ(uploads().tasks().size(), 3u);

  // Delete-all spares both, with their copies.
  EXPECT_TRUE(touch().tap(p->deleteButton));
  EXPECT_TRUE(answerAlert(1));
  EXPECT_EQ(p->taskArray.size(), 3u);
  for (const auto& t : left) EXPECT_TRUE(fs::exists(t->videoPath())) << t->videoPath();

  // The second: "确定" gives up its upload and its registration, and its copies go.
  ASSERT_TRUE(swipe(*p, 1));
  EXPECT_TRUE(tapAction(*p, 0));
  EXPECT_TRUE(answerAlert(1));
  ASSERT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(p->taskArray[0], left[0]);
  EXPECT_EQ(uploads().tasks().size(), 2u);
  EXPECT_FALSE(fs::exists(left[1]->videoPath()));
  EXPECT_FALSE(fs::exists(left[1]->thumbnailPath()));

  // Both uploads end: the kept one is published once, the deleted one never.
  server->respondJson(transfers[0], {{"status", "1"}, {"id", "k1"}});
  server->respondJson(transfers[1], {{"status", "1"}, {"id", "d1"}});
  runUntilIdle();
  ASSERT_EQ(sent("addVideo.action"), 1u);
  EXPECT_EQ(lastSent("addVideo.action").field("description"), "kept");
  server->respondJsonTo("addVideo", {{"status", "1"}});
  runUntilIdle();
  p->tableView->reloadData();
  EXPECT_EQ(row(*p, 0)->actionButton->currentTitle(), "打开视频");
  // Published, it is no longer asked about.
  ASSERT_TRUE(swipe(*p, 0));
  EXPECT_TRUE(tapAction(*p, 0));
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
  EXPECT_EQ(p->taskArray.size(), 1u);
  EXPECT_EQ(sent("addVideo.action"), 1u);
}

TEST_F(PublishTasksTest, TheSampleControlsAreOnlyForDevelopers) {
  auto p = open(file(dir() / "mine.mp4", "M"), "");
  EXPECT_EQ(p->testButton, nullptr);
  EXPECT_EQ(p->deleteButton, nullptr);
  EXPECT_EQ(p->minDurationTextField, nullptr);
  for (auto* b : p->view()->descendants<ui::Button>())
    EXPECT_TRUE(b->currentTitle() != "测试" && b->currentTitle() != "全部删除") << b->currentTitle();
  nav->popViewController(false);
  base::Settings::shared().set("developer_samples", "1");
  auto dev = open(file(dir() / "mine2.mp4", "M"), "");
  ASSERT_NE(dev->testButton, nullptr);
  EXPECT_EQ(dev->testButton->superview(), dev->view().get());
}

TEST_F(PublishTasksTest, TheSampleRecorderTakesTypedParametersAndAddsItsVideo) {
  base::Settings::shared().set("developer_samples", "1");
  auto p = open(file(dir() / "mine.mp4", "M"), "");
  p->minDurationTextField->setText("abc");
  p->maxDurationTextField->setText("20");
  p->bitRateTextField->setText("-7");
  EXPECT_TRUE(touch().tap(p->testButton));
  auto shown = std::dynamic_pointer_cast<CustomNavigationController>(nav->presentedViewControllerRef());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->supportedInterfaceOrientations(), ui::OrientationPortrait);
  auto recorder =
      std::dynamic_pointer_cast<services::RecorderViewController>(shown->viewControllers().front());
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->params().minDuration, 5);  // the kit's default for a bad minimum
  EXPECT_EQ(recorder->params().maxDuration, 20);
  EXPECT_EQ(recorder->params().bitRate, 1000000);
  EXPECT_EQ(services::RecordingKit::shared().waterMaskImage, "watermask");

  recorder->finish(file(dir() / "s.mp4", "S"), file(dir() / "s.jpg", "T"));
  runUntilIdle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  ASSERT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(p->taskArray[1]->videoPath(), (test() / "s.mp4").string());
  EXPECT_NE(p->ownTask, p->taskArray[1]);

  EXPECT_TRUE(touch().tap(p->testButton));
  ASSERT_NE(nav->presentedViewController(), nullptr);
  auto again = std::dynamic_pointer_cast<services::RecorderViewController>(
      std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewControllerRef())
          ->viewControllers()
          .front());
  again->view()->layoutIfNeeded();
  EXPECT_TRUE(touch().tap(again->cancelButton));
  runUntilIdle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(p->taskArray.size(), 2u);
}

}  // namespace
}  // namespace velmor::testing
