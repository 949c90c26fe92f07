// The home screen's share panel in the window: a screenshot shows the eight buttons over the find
// feed with the dimming cover above the rows, and a share asks send or cancel in the kit's sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/DesktopServices.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/common/PraiseCell.h"
#include "src/feed/ViewController.h"
#include "support/Fixture.h"
#include "support/HomeTouches.h"

namespace {

using gfx::Color;

base::Json rows(int count) {
  base::Json list = base::Json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"video_id", 300 + i},
                    {"video_url", "http://127.0.0.1:1/v" + std::to_string(i) + ".mp4"},
                    {"video_cover", ""},
                    {"video_describe", "视频" + std::to_string(i)},
                    {"video_nontag_desc", "视频" + std::to_string(i)},
                    {"create_time", 0},
                    {"play_nums", 10},
                    {"like_nums", 3},
                    {"comment_nums", 1},
                    {"is_like", 0},
                    {"is_concern", 0},
                    {"author_id", 5},
                    {"author_name", "作者"},
                    {"author_avatar", ""}});
  }
  return {{"status", "1"}, {"video_list", list}};
}

double brightness(Color c) {
  return (c.r + c.g + c.b) / 3;
}

class SharePanelTest : public testsupport::ScreenTest {
 protected:
  SharePanelTest() : ScreenTest(NoWindow) {}  // the app makes its own
  void SetUp() override {
    ScreenTest::SetUp();
    signIn("7");
    delegate = launchApp();
    ASSERT_NE(nav, nullptr);
    home = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
    ASSERT_NE(home, nullptr);
    // The first load's hint lies over the screen until its types come.
    ASSERT_TRUE(server->respondJsonTo("typeList", {{"status", "1"}, {"type_list", base::Json::array()}}));
    runUntilIdle();
    ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 3));
    ASSERT_TRUE(server->respondJsonTo(
        "topList", {{"status", 1}, {"week_top", base::Json::array()}, {"month_top", base::Json::array()}}));
    ASSERT_TRUE(server->respondJsonTo("findList", rows(3)));
    runUntilIdle();
  }
  void TearDown() override {
    shell::removeKitSheet();
    home.reset();
    delegate.reset();
    ScreenTest::TearDown();
  }
  // The first video row, scrolled to the top of the feed.
  std::shared_ptr<velmor::PraiseCell> firstRow() {
    auto& table = *home->feeds->find_tableView();
    table.setContentOffset({0, table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).y()}, false);
    table.layoutIfNeeded();
    return std::dynamic_pointer_cast<velmor::PraiseCell>(
        table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<velmor::ViewController> home;
};

TEST_F(SharePanelTest, ScreenshotShowsTheEightButtonsOverTheFeedWithTheCover) {
  auto row = firstRow();
  ASSERT_TRUE(row);
  const auto before = shell::renderView(*ui::Application::shared().keyWindow(), 2);
  ASSERT_TRUE(touch().tap(row->share_btn));
  advance(0.3);
  const auto canvas = shell::renderView(*ui::Application::shared().keyWindow(), 2);
  if (const char* out = std::getenv("VELMOR_SHOT_DIR"))
    canvas->writePng(std::string(out) + "/share-panel.png");

  // The cover dims the feed above the panel to about half.
  const gfx::Point feed{30, 200};
  EXPECT_NEAR(brightness(canvas->colorAt(feed)), brightness(before->colorAt(feed)) / 2, 0.06);
  // The panel lies on top of the cover: its light background along the bottom 322 points.
  EXPECT_GT(brightness(canvas->colorAt({4, 667 - 322 + 6})), 0.9);
  // Each of the eight buttons is on screen, inside the panel, and draws something of its own.
  int shown = 0;
  for (int tag = 1; tag <= 8; ++tag) {
    auto* b = home->photoshentView->buttonWithTag(tag);
    ASSERT_NE(b, nullptr) << tag;
    if (!b->isVisibleOnScreen()) continue;
    const gfx::Point o = b->convertPointToView({0, 0}, nullptr);
    EXPECT_GE(o.y, 667 - 322 - 0.5) << tag;
    const gfx::Rect r{o.x, o.y, b->bounds().width(), b->bounds().height()};
    const Color paper = canvas->colorAt({r.x() + 1, r.y() + 1});
    int ink = 0;
    for (double x = r.x(); x < r.maxX(); x += 1)
      for (double y = r.y(); y < r.maxY(); y += 1)
        ink += std::fabs(brightness(canvas->colorAt({x, y})) - brightness(paper)) > 0.15;
    EXPECT_GT(ink, 20) << "button " << tag << " draws nothing";
    ++shown;
  }
  EXPECT_EQ(shown, 8);
}

TEST_F(SharePanelTest, AShareAsksSendOrCancelInTheKitsSheet) {
  shell::installKitSheet();
  ASSERT_TRUE(touch().tap(firstRow()->share_btn));
  advance(0.3);
  // WeChat chat; the empty cover needs no fetch.
  ASSERT_TRUE(touch().tap(home->photoshentView->buttonWithTag(2)));
  runUntilIdle();
  auto sheet = ui::ActionSheet::topSheet();
  ASSERT_TRUE(sheet);
  EXPECT_NE(sheet->title().find("微信好友"), std::string::npos);
  EXPECT_NE(sheet->title().find("http://127.0.0.1:1/v0.mp4"), std::string::npos);
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex()), "发送");
  ASSERT_TRUE(touch().tap(sheet->buttonViews().at(static_cast<size_t>(sheet->firstOtherButtonIndex()))));
  runUntilIdle();
  EXPECT_FALSE(ui::ActionSheet::topSheet());
  EXPECT_EQ(services::SocialKit::shared().shares().size(), 1u);
  EXPECT_FALSE(home->photoshentView->isHidden()) << "the panel stays after a share";
}

}  // namespace
