// The kit's sample screens, reached from no screen of the app: the demo upload reports its progress,
// its result and a failure, and opens only an uploaded video.
#include <filesystem>
#include <fstream>

#include "platform/services/RecordingKit.h"
#include "platform/ui/Window.h"
#include "src/common/MusicList.h"
#include "src/record/DemoUploadViewController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;

class SampleScreensTest : public testsupport::ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    setAppBundlePath(home());
  }
  void TearDown() override {
    setAppBundlePath({});
    ScriptedServerTest::TearDown();
  }
  // The screen's button titled `title`, tapped as a person taps it.
  ::testing::AssertionResult press(ui::ViewController& screen, const std::string& title) {
    for (auto* b : screen.view()->descendants<ui::Button>())
      if (b->currentTitle() == title) return touch().tap(*b);
    return ::testing::AssertionFailure() << "no button " << title;
  }
};

TEST_F(SampleScreensTest, DemoUploadShowsProgressThenTheRemoteIdAndOpensIt) {
  auto demo = std::make_shared<DemoUploadViewController>();
  const auto shown = testsupport::openNavigationWindow(demo);
  EXPECT_TRUE(press(*demo, "打开视频"));  // nothing uploaded yet: nothing opens
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

  // Without the shipped files the upload fails.
  EXPECT_TRUE(press(*demo, "上传"));
  runUntilIdle();
  EXPECT_EQ(demo->percentLabel->text(), "upload failed");

  std::ofstream(home() / "Default.mp4") << "V";
  std::ofstream(home() / "Default.jpg") << "J";
  EXPECT_TRUE(press(*demo, "上传"));
  const size_t upload = *server->findPending("/v/upload");
  server->progress(upload, 1, 4);
  EXPECT_EQ(demo->percentLabel->text(), "0.250000");
  server->respondJson(upload, {{"id", "c0ffee"}});
  EXPECT_EQ(demo->percentLabel->text(), "upload success");
  EXPECT_EQ(demo->remoteIdLabel->text(), "c0ffee");
  EXPECT_TRUE(press(*demo, "打开视频"));
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  // No token of the user's: the address carries none (never the storage's own).
  EXPECT_EQ(ui::Application::shared().openedURLs()[0],
            "http://" + services::RecordingKit::storageHost() + "/v/c0ffee.mp4");
}

}  // namespace
}  // namespace velmor
