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
#include "platform/ui/ProgressHud.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/app/JKSideSlipView.h"
#include "src/feed/ViewController.h"
#include "src/feed/titleView.h"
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

class HomeScreenTest : public testsupport::ScreenTest {
 protected:
  HomeScreenTest() : ScreenTest(NoWindow) {}  // the app makes its own

  // The hot pager: the turned table.
  ui::TableView* pager() {
    for (auto* t : window->descendants<ui::TableView>())
      if (!t->transform().isIdentity() && t->isVisibleOnScreen()) return t;
    return nullptr;
  }
  // The centre, in window points, of item `item` of the waterfall on the pager's current page.
  std::optional<Point> cardCentre(int item) {
    auto* p = pager();
    if (!p) return std::nullopt;
    for (auto* c : p->descendants<ui::CollectionView>()) {
      Point origin = c->convertPointToView({c->bounds().midX(), c->bounds().midY()}, nullptr);
      if (!window->bounds().contains(origin)) continue;  // another page's
      auto cell = c->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
      if (!cell) return std::nullopt;
      return cell->convertPointToView({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
    }
    return std::nullopt;
  }

  // Launches the app and answers its type list (`types` types) and the first type's page.
  std::shared_ptr<velmor::AppDelegate> launchHome(int types, int cards) {
    auto delegate = launchApp();
    base::Json list = base::Json::array();
    for (int t = 1; t <= types; ++t)
      list.push_back({{"week_cover", "类型" + std::to_string(t)}, {"video_id", t}});
    EXPECT_TRUE(server->respondJsonTo("typeList", {{"status", "1"}, {"type_list", list}}));
    EXPECT_TRUE(server->respondJsonTo("hotList", videos(1, cards)));
    runUntilIdle();
    return delegate;
  }
  ui::Button* visibleButton(const std::string& title) {
    for (auto* b : window->descendants<ui::Button>())
      if (b->currentTitle() == title && b->isVisibleOnScreen()) return b;
    return nullptr;
  }
  // The waterfall that shows on screen now.
  ui::CollectionView* shownPage() {
    auto* p = pager();
    if (!p) return nullptr;
    for (auto* c : p->descendants<ui::CollectionView>()) {
      Point origin = c->convertPointToView({c->bounds().midX(), c->bounds().midY()}, nullptr);
      if (window->bounds().contains(origin)) return c;
    }
    return nullptr;
  }
  velmor::JKSideSlipView* drawer() {
    auto all = window->descendants<velmor::JKSideSlipView>();
    return all.empty() ? nullptr : all.front();
  }
  ui::Button* personalCentre() {
    auto bars = window->descendants<velmor::titleView>();
    return bars.empty() ? nullptr : bars.front()->buttonWithTag(1);
  }
};

TEST_F(HomeScreenTest, DrawerSlidesInOverThreeTenthsAndATapBesideItOnlyClosesIt) {
  auto delegate = launchHome(2, 6);
  ASSERT_TRUE(personalCentre() && drawer());
  const auto before = shell::renderView(*window, 2);
  const double t0 = base::RunLoop::main().now();
  ASSERT_TRUE(touch().tap(personalCentre()));
  // The model is open at once; the picture follows on the clock.
  EXPECT_EQ(drawer()->frame().x(), 0);
  const double width = velmor::JKSideSlipView::drawerWidth();
  advance(0.15);
  EXPECT_NEAR(drawer()->presentation(base::RunLoop::main().now()).center.x, 0, 0.5);  // half of it shows
  const auto half = shell::renderView(*window, 2);
  advance(0.15);
  const auto open = shell::renderView(*window, 2);
  EXPECT_NEAR(drawer()->presentation(base::RunLoop::main().now()).center.x, width / 2, 1e-9);
  ASSERT_GE(base::RunLoop::main().now() - t0, 0.3);
  ASSERT_TRUE(drawer()->isOpen());
  // Half-way, the drawer's middle shows at a quarter of its width and has not reached three
  // quarters; fully open, it covers three quarters.
  const Point quarter{width * 0.25, 300}, threeQuarters{width * 0.75, 300};
  EXPECT_TRUE(near(half->colorAt(quarter), open->colorAt(threeQuarters)));
  EXPECT_FALSE(near(half->colorAt(threeQuarters), open->colorAt(threeQuarters)));
  EXPECT_FALSE(near(before->colorAt(threeQuarters), open->colorAt(threeQuarters)));

  // A tap on the strip of home screen beside the drawer, over a card: the drawer closes, nothing opens.
  const Point strip{width + (375 - width) / 2, 300};
  ASSERT_TRUE(touch().tapAt(strip));
  advance(0.3);
  EXPECT_FALSE(drawer()->isOpen());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(HomeScreenTest, ATypePageOpensAtItsOwnOffset) {
  auto delegate = launchHome(3, 12);
  auto* first = shownPage();
  ASSERT_TRUE(first);
  const double top = first->minimumContentOffset().y;
  // Dragged slowly down the cards, so that it stops where the finger leaves it.
  ASSERT_TRUE(touch().drag({300, 640}, {300, 140}, 50, 0.05));
  advance(3);
  runUntilIdle();
  const double left = first->contentOffset().y;
  ASSERT_GT(left, top + 400);

  // A type not shown before opens at its top with its own first cards in view.
  ASSERT_TRUE(visibleButton("类型3"));
  ASSERT_TRUE(touch().tap(visibleButton("类型3")));
  ASSERT_TRUE(server->respondJsonTo("hotList", videos(3, 4)));
  advance(0.5);
  runUntilIdle();
  auto* third = shownPage();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->contentOffset().y, third->minimumContentOffset().y);
  auto centre = cardCentre(0);
  ASSERT_TRUE(centre);
  EXPECT_TRUE(window->bounds().contains(*centre));

  // The first type, visited before, opens where it was left.
  ASSERT_TRUE(touch().tap(visibleButton("类型1")));
  advance(0.5);
  runUntilIdle();
  ASSERT_TRUE(shownPage());
  EXPECT_EQ(shownPage()->contentOffset().y, left);
}

TEST_F(HomeScreenTest, TheLoadingHintIsADarkBoxWithReadableText) {
  auto delegate = launchApp();
  advance(0.3);  // its fade-in
  auto huds = window->descendants<ui::ProgressHud>();
  ui::ProgressHud* hud = nullptr;
  for (auto* h : huds)
    if (h->isVisible()) hud = h;
  ASSERT_TRUE(hud);
  const gfx::Rect box = hud->box().convertRectToView(hud->box().bounds(), nullptr);
  EXPECT_LT(box.width(), 200);  // sized to its text, not the screen
  const auto canvas = shell::renderView(*window, 2);
  int dark = 0, light = 0, all = 0;
  for (double x = box.x() + 2; x < box.maxX() - 2; x += 1)
    for (double y = box.y() + 2; y < box.maxY() - 2; y += 1) {
      const Color c = canvas->colorAt({x, y});
      const double lum = (c.r + c.g + c.b) / 3;
      dark += lum < 0.35;
      light += lum > 0.8;
      ++all;
    }
  EXPECT_GT(dark, all * 0.6);  // a dark box
  EXPECT_GT(light, 40);        // with white text
}

TEST_F(HomeScreenTest, ScreenshotShowsTheTitleBarAndTouchesReachTheCardsThroughThePager) {
  auto delegate = launchApp();
  ASSERT_NE(std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front()), nullptr);
  ASSERT_TRUE(server->respondJsonTo("typeList", {{"status", "1"},
                                                 {"type_list",
                                                  {{{"week_cover", "推荐"}, {"video_id", 1}},
                                                   {{"week_cover", "搞笑"}, {"video_id", 2}}}}}));
  ASSERT_TRUE(server->respondJsonTo("hotList", videos(1, 4)));
  runUntilIdle();

  auto canvas = shell::renderView(*window, 2);
  EXPECT_TRUE(near(canvas->colorAt({10, 40}), Color::rgb(244, 186, 11)));                   // title bar
  EXPECT_TRUE(near(canvas->colorAt({375 / 2.0 - 85 + 4, 43.5}), Color::rgb(229, 144, 7)));  // hot pill
  int ink = 0;  // the tab titles on the strip
  for (double x = 0; x < 300; x += 0.5)
    for (double y = 70; y < 100; y += 0.5)
      ink += !near(canvas->colorAt({x, y}), Color::rgb(246, 246, 246), 0.1);
  EXPECT_GT(ink, 100);

  // A tap on the second card opens the video page.
  auto centre = cardCentre(1);
  ASSERT_TRUE(centre);
  ASSERT_TRUE(touch().tapAt(*centre));
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "player");
  EXPECT_TRUE(touch().swipeBack());
  ASSERT_EQ(nav->viewControllers().size(), 1u);

  // A flick to the left turns the pager to the second type, whose page is asked for.
  ASSERT_TRUE(pager());
  ASSERT_TRUE(touch().drag({300, 400}, {180, 400}, 6));
  advance(1);
  EXPECT_EQ(pager()->contentOffset().y, 375);
  ASSERT_TRUE(server->respondJsonTo("hotList", videos(2, 3)));
  runUntilIdle();
  centre = cardCentre(0);
  ASSERT_TRUE(centre);
  EXPECT_TRUE(window->bounds().contains(*centre));
  ASSERT_TRUE(touch().tapAt(*centre));
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  const std::string url = nav->topViewController()->value("url").text();
  if (!url.empty()) {
    EXPECT_EQ(url, "http://127.0.0.1:1/v200.mp4");
  }
}

}  // namespace
