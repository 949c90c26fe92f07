// The publish screen's upload-task list: its own task made from copies in "Test", rows that start an
// upload or open the finished video, swipe delete and delete-all that spare the task being published,
// and the sample recorder.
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

  cell->actionButton->tap();
  ASSERT_EQ(sent("/v/upload"), 1u);
  const size_t upload = *server->find("/v/upload");
  EXPECT_EQ(server->request(upload).url, "http://" + services::RecordingKit::storageHost() + "/v/upload");
  server->progress(upload, 1, 2);
  EXPECT_EQ(row(*p, 0)->statusLabel->text(), "0.500000");
  // A second press while it runs makes no second transfer.
  row(*p, 0)->actionButton->tap();
  EXPECT_EQ(sent("/v/upload"), 1u);

  server->respondJson(upload, {{"status", "1"}, {"id", "id/1 2"}});
  runUntilIdle();
  cell = row(*p, 0);
  EXPECT_EQ(cell->actionButton->currentTitle(), "打开视频");
  EXPECT_EQ(cell->cidLabel->text(), "id/1 2");
  EXPECT_EQ(cell->statusLabel->text(), "1.000000");
  cell->actionButton->tap();
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(),
            "http://" + services::RecordingKit::storageHost() + "/v/id%2F1%202.mp4?token=a%26b%3Dc%20d");
  EXPECT_EQ(PublishViewController::videoAddress(""), "");
}

TEST_F(PublishTasksTest, SwipeDeleteAndDeleteAllSpareTheTaskBeingPublished) {
  base::Settings::shared().set("developer_samples", "1");
  const std::string keep = file(test() / "kept.mp4", "K");
  auto other = uploads().createTask(keep, "");
  auto second = uploads().createTask(file(test() / "second.mp4", "S"), "");
  auto p = open(file(dir() / "mine.mp4", "M"), file(dir() / "mine.jpg", "J"));
  ASSERT_EQ(p->taskArray.size(), 3u);

  // The screen's own row has no delete.
  EXPECT_FALSE(p->tableView->swipeRow(ui::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(p->tableView->swipeRow(ui::IndexPath::forRow(0, 0)));
  ASSERT_EQ(p->tableView->rowActionButtons().size(), 1u);
  EXPECT_EQ(p->tableView->rowActionButtons()[0]->currentTitle(), "删除");
  p->tableView->rowActionButtons()[0]->tap();
  ASSERT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(p->taskArray[0], second);
  EXPECT_EQ(uploads().tasks().size(), 2u);
  EXPECT_TRUE(fs::exists(keep));  // the copy stays

  // Delete-all asks first; "取消" deletes nothing.
  p->deleteButton->tap();
  auto ask = ui::AlertView::topAlert();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->message(), "是否删除全部任务和视频");
  ASSERT_EQ(ask->buttonTitleAtIndex(0), "取消");
  ask->clickButtonAtIndex(0);
  EXPECT_EQ(p->taskArray.size(), 2u);
  EXPECT_EQ(uploads().tasks().size(), 2u);
  EXPECT_TRUE(fs::exists(test() / "second.mp4"));

  p->deleteButton->tap();
  ASSERT_NE(ui::AlertView::topAlert(), nullptr);
  ASSERT_EQ(ui::AlertView::topAlert()->buttonTitleAtIndex(1), "确定");
  ui::AlertView::topAlert()->clickButtonAtIndex(1);
  ASSERT_EQ(p->taskArray.size(), 1u);
  EXPECT_EQ(p->taskArray[0], p->ownTask);
  ASSERT_EQ(uploads().tasks().size(), 1u);
  EXPECT_FALSE(fs::exists(keep));
  EXPECT_FALSE(fs::exists(test() / "second.mp4"));
  EXPECT_TRUE(fs::exists(p->ownTask->videoPath()));
  EXPECT_TRUE(fs::exists(p->ownTask->thumbnailPath()));
  EXPECT_EQ(p->tableView->numberOfRowsInSection(0), 1);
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
  p->testButton->tap();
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

  p->testButton->tap();
  ASSERT_NE(nav->presentedViewController(), nullptr);
  auto again = std::dynamic_pointer_cast<services::RecorderViewController>(
      std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewControllerRef())
          ->viewControllers()
          .front());
  again->cancel();
  runUntilIdle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(p->taskArray.size(), 2u);
}

}  // namespace
}  // namespace velmor::testing
