// The recording screens drawn as a person sees them: the kit's recorder over the home screen with its
// music, the more-music screen, and the publish screen's task row ("上传", "0.000000"), which a
// leftward drag opens to its delete action. VELMOR_SCREENSHOT_DIR keeps the pictures as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/RecordingKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/common/MusicList.h"
#include "src/feed/ViewController.h"
#include "src/record/MoreMusicViewController.h"
#include "src/record/PublishViewController.h"
#include "support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using gfx::Color;

bool near(Color a, Color b, double tol = 0.03) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class RecordScreensTest : public testsupport::ScreenTest {
 protected:
  RecordScreensTest() : ScreenTest(NoWindow) {}  // the app makes its own
  void SetUp() override {
    ScreenTest::SetUp();
    const fs::path bundle = home() / "bundle";
    fs::create_directories(bundle);
    std::ofstream(bundle / "music1.json") << R"({"music": [{"resourceUrl": "m/1", "name": "晨光", "id": 1},
                                                           {"resourceUrl": "m/2", "name": "海风", "id": 2}]})";
    velmor::setAppBundlePath(bundle);
    signIn("7");
    delegate = launchApp();
    homeScreen = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
  }
  void TearDown() override {
    velmor::setAppBundlePath({});
    ScreenTest::TearDown();
  }
  // The window on top: the recorder's while it shows.
  static ui::Window& keyWindow() { return *ui::Application::shared().keyWindow(); }
  std::unique_ptr<gfx::CairoContext> shoot(const char* name) {
    auto canvas = shell::renderView(keyWindow(), 2);
    if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR"); dir && *dir)
      canvas->writePng((fs::path(dir) / name).string());
    return canvas;
  }
  // Ink (pixels off the background) in a band of the canvas.
  static int ink(gfx::CairoContext& c, gfx::Rect band, Color background) {
    int n = 0;
    for (double x = band.x(); x < band.maxX(); x += 1)
      for (double y = band.y(); y < band.maxY(); y += 1) n += !near(c.colorAt({x, y}), background, 0.1);
    return n;
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<velmor::ViewController> homeScreen;
};

TEST_F(RecordScreensTest, TheKitScreenTheMoreMusicScreenAndATaskRow) {
  // The first load's hint takes the screen's touches until its answer is in.
  server->respondJsonTo("typeList", {{"status", "1"}, {"type_list", base::Json::array()}});
  runUntilIdle();
  server->respondJsonTo("hotList", {{"status", "1"}, {"video_list", base::Json::array()}});
  runUntilIdle();
  ASSERT_TRUE(touch().tap(homeScreen->btn));
  ASSERT_NE(homeScreen->navigation, nullptr);
  auto recorder = std::dynamic_pointer_cast<services::RecorderViewController>(
      homeScreen->navigation->viewControllers().front());
  ASSERT_NE(recorder, nullptr);
  recorder->view()->layoutIfNeeded();
  ASSERT_TRUE(touch().tap(recorder->musicButtons[1]));
  auto kit = shoot("kit-screen.png");
  EXPECT_TRUE(near(kit->colorAt({200, 300}), Color::rgb(20, 20, 20)));  // the recorder covers the home screen
  const auto chosen = recorder->musicButtons[1]->convertPointToView({42, 18}, nullptr);
  EXPECT_TRUE(near(kit->colorAt({chosen.x - 30, chosen.y}), Color::rgb(244, 186, 11)));
  EXPECT_GT(ink(*kit, gfx::Rect(10, 667 - 150, 100, 44), Color::rgb(60, 60, 60)), 30);  // "测试视频"

  ASSERT_TRUE(touch().tap(recorder->moreMusicButton));
  auto more = shoot("more-music.png");
  EXPECT_TRUE(near(more->colorAt({10, 40}), Color::rgb(244, 186, 11)));
  EXPECT_GT(ink(*more, gfx::Rect(300, 27, 60, 30), Color::rgb(244, 186, 11)), 20);  // "关闭"
  auto moreMusic = std::dynamic_pointer_cast<velmor::MoreMusicViewController>(
      homeScreen->navigation->presentedViewControllerRef());
  ASSERT_NE(moreMusic, nullptr);
  ASSERT_TRUE(touch().tap(moreMusic->closeButton));
  advance(1);

  // The finished clip's task row on the publish screen.
  const fs::path clip = home() / "rec.mp4", thumb = home() / "rec.jpg";
  std::ofstream(clip) << "V";
  std::ofstream(thumb) << "J";
  recorder->finish(clip.string(), thumb.string());
  runUntilIdle();
  auto publish = std::dynamic_pointer_cast<velmor::PublishViewController>(
      homeScreen->navigation->viewControllers().back());
  ASSERT_NE(publish, nullptr);
  auto other = services::RecordingKit::shared().uploads().createTask((home() / "old.mp4").string(), "");
  publish->taskArray.insert(publish->taskArray.begin(), other);
  publish->tableView->reloadData();
  keyWindow().layoutIfNeeded();
  auto row = shoot("task-row.png");
  auto cell = std::dynamic_pointer_cast<velmor::UploadTaskCell>(
      publish->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->actionButton->currentTitle(), "上传");
  EXPECT_EQ(cell->statusLabel->text(), "0.000000");
  const auto button = cell->actionButton->convertPointToView({4, 4}, nullptr);
  EXPECT_TRUE(near(row->colorAt(button), Color::rgb(244, 186, 11)));
  const auto status = cell->statusLabel->convertPointToView({0, 0}, nullptr);
  EXPECT_GT(ink(*row, gfx::Rect(status.x, status.y, 80, 22), Color::whiteColor()), 30);

  // A leftward drag over the other task's row shows its delete action; a tap on it deletes the task.
  const auto start = publish->tableView->convertPointToView({250, 100}, nullptr);
  ASSERT_TRUE(touch().drag(start, {start.x - 150, start.y}, 5));
  ASSERT_EQ(publish->tableView->rowActionButtons().size(), 1u);
  settle();  // the row slides open: the picture shows it once it stands open
  auto opened = shoot("task-row-delete.png");
  {
    const auto& action = publish->tableView->rowActionButtons()[0];
    const gfx::Rect shown = action->convertRectToView(action->bounds(), nullptr);
    EXPECT_EQ(action->currentTitle(), "删除");
    EXPECT_TRUE(testsupport::showsRedButton(*opened, shown));
  }
  ASSERT_TRUE(touch().tap(publish->tableView->rowActionButtons()[0]));
  EXPECT_EQ(publish->taskArray.size(), 1u);
  EXPECT_EQ(services::RecordingKit::shared().uploads().tasks().size(), 1u);
}

}  // namespace
