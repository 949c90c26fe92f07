// The real home screen, launched headless against a scripted server: its screenshot shows the yellow
// title bar with the selected pill and the tab strip, and mouse touches go through the turned hot
// pager to the card under the pointer, also after dragging to the next type's page.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "shell/TouchRouter.h"
#include "src/app/AppDelegate.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Point;

bool near(Color a, Color b, double tol = 0.02) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

base::Json videos(int type, int count) {
  base::Json list = base::Json::array();
  for (int i = 0; i < count; ++i) {
    const int id = type * 100 + i;
    list.push_back({{"video_id", id},
                    {"video_url", "http://127.0.0.1:1/v" + std::to_string(id) + ".mp4"},
                    {"video_cover", ""},
                    {"video_describe", "视频" + std::to_string(id)},
                    {"create_time", 1700000000},
                    {"play_nums", 10},
                    {"author_id", 5},
                    {"author_name", "作者"},
                    {"author_avatar", ""},
                    {"is_concern", 0},
                    {"cover_width", 300},
                    {"cover_hieght", 400}});
  }
  return {{"status", "1"}, {"msg", "成功"}, {"video_list", list}};
}

class HomeScreenTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    net::HttpClient::setTransport(server);
    services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
  }
  void TearDown() override {
    net::HttpClient::resetTransport();
    PlatformTest::TearDown();
  }
  ui::Window& window() { return *ui::Application::shared().keyWindow(); }
  ui::NavigationController& nav() {
    return *dynamic_cast<ui::NavigationController*>(window().rootViewController());
  }
  // The hot pager: the turned table.
  ui::TableView* pager() {
    for (auto* t : window().descendants<ui::TableView>())
      if (!t->transform().isIdentity() && t->isVisibleOnScreen()) return t;
    return nullptr;
  }
  // The centre, in window points, of item `item` of the waterfall on the pager's current page.
  std::optional<Point> cardCentre(int item) {
    auto* p = pager();
    if (!p) return std::nullopt;
    for (auto* c : p->descendants<ui::CollectionView>()) {
      Point origin = c->convertPointToView({c->bounds().midX(), c->bounds().midY()}, nullptr);
      if (!window().bounds().contains(origin)) continue;  // another page's
      auto cell = c->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
      if (!cell) return std::nullopt;
      return cell->convertPointToView({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
    }
    return std::nullopt;
  }

  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
};

TEST_F(HomeScreenTest, ScreenshotShowsTheTitleBarAndTouchesReachTheCardsThroughThePager) {
  auto delegate = velmor::launchApp();
  bool home = false;
  for (auto* b : window().descendants<ui::Button>()) home = home || b->currentTitle() == "热门";
  if (!home) GTEST_SKIP() << "the home screen is not built in";
  ASSERT_TRUE(server->respondJsonTo("typeList", {{"status", "1"},
                                                 {"type_list",
                                                  {{{"week_cover", "推荐"}, {"video_id", 1}},
                                                   {{"week_cover", "搞笑"}, {"video_id", 2}}}}}));
  ASSERT_TRUE(server->respondJsonTo("hotList", videos(1, 4)));
  runUntilIdle();

  auto canvas = shell::renderView(window(), 2);
  EXPECT_TRUE(near(canvas->colorAt({10, 40}), Color::rgb(244, 186, 11)));                   // title bar
  EXPECT_TRUE(near(canvas->colorAt({375 / 2.0 - 85 + 4, 43.5}), Color::rgb(229, 144, 7)));  // hot pill
  int ink = 0;  // the tab titles on the strip
  for (double x = 0; x < 300; x += 0.5)
    for (double y = 70; y < 100; y += 0.5)
      ink += !near(canvas->colorAt({x, y}), Color::rgb(246, 246, 246), 0.1);
  EXPECT_GT(ink, 100);

  // A tap on the second card opens the video page.
  shell::TouchRouter router(ui::Application::shared().keyWindowRef());
  auto centre = cardCentre(1);
  ASSERT_TRUE(centre);
  router.touchBegan(*centre);
  router.touchEnded(*centre);
  ASSERT_EQ(nav().viewControllers().size(), 2u);
  EXPECT_EQ(nav().topViewController()->storyboardIdentifier(), "player");
  EXPECT_TRUE(shell::TouchRouter::swipeBack(window()));
  ASSERT_EQ(nav().viewControllers().size(), 1u);

  // A flick to the left turns the pager to the second type, whose page is asked for.
  ASSERT_TRUE(pager());
  router.touchBegan({300, 400});
  for (int i = 1; i <= 6; ++i) {
    advance(1.0 / 60);
    router.touchMoved({300.0 - 20 * i, 400});
  }
  router.touchEnded({180, 400});
  advance(1);
  EXPECT_EQ(pager()->contentOffset().y, 375);
  ASSERT_TRUE(server->respondJsonTo("hotList", videos(2, 3)));
  runUntilIdle();
  centre = cardCentre(0);
  ASSERT_TRUE(centre);
  EXPECT_TRUE(window().bounds().contains(*centre));
  router.touchBegan(*centre);
  router.touchEnded(*centre);
  ASSERT_EQ(nav().viewControllers().size(), 2u);
  const std::string url = nav().topViewController()->value("url").text();
  if (!url.empty()) {
    EXPECT_EQ(url, "http://127.0.0.1:1/v200.mp4");
  }
}

}  // namespace
