// Pictures of the video page as the window draws it: the page with its details, comments and input
// bar; the comment sheet over the dimmed page; and the end view with the two recommendations over the
// player. VELMOR_SCREENSHOT_DIR, when set, keeps the PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/Scenes.h"
#include "src/common/VideoShare.h"
#include "src/player/PlayerViewController.h"
#include "support/Fixture.h"
#include "support/TouchSteps.h"

namespace {

using gfx::Color;
using gfx::Rect;

bool near(Color a, Color b, double tol = 0.04) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

double lum(Color c) {
  return (c.r + c.g + c.b) / 3;
}

using testsupport::inkIn;

// Share of the pixels in `r` darker than `below`.
double darkShare(const gfx::CairoContext& c, const Rect& r, double below = 0.2) {
  int dark = 0, all = 0;
  for (double y = r.minY() + 0.5; y < r.maxY(); y += 1)
    for (double x = r.minX() + 0.5; x < r.maxX(); x += 1) {
      dark += lum(c.colorAt({x, y})) < below;
      ++all;
    }
  return all ? static_cast<double>(dark) / all : 0;
}

base::Json comment(long id, const std::string& content, long author, long liked) {
  return {{"com_id", id},        {"content", content},  {"author_id", author}, {"author_name", "评论者"},
          {"author_avatar", ""}, {"like_nums", 3 + id}, {"is_like", liked},    {"create_time", 1700000000}};
}

class VideoPageScreenshot : public testsupport::ScreenshotTest {
 protected:
  static constexpr double W = 375, H = 667, P = W * 9 / 16;

  void SetUp() override {
    ScreenshotTest::SetUp();
    services::Analytics::shared().setSink(std::make_shared<services::RecordingAnalyticsSink>());
    sim = media::SimulatedEngine::install();
    base::UserDefaults::standard().setObject("7", "user_id");
    root = nav->viewControllers().front();

    auto vc = ui::Storyboard("Main").instantiate("player");
    vc->setValue("url", base::Value("http://127.0.0.1:1/42.mp4"));
    vc->setValue("video_id", base::Value("42"));
    page = std::dynamic_pointer_cast<velmor::PlayerViewController>(vc);
    ASSERT_NE(page, nullptr);
    nav->pushViewController(vc, false);
    base::Json details = {
        {"status", "1"},
        {"video_id", 42},
        {"author_id", 9},
        {"author_name", "作者名字"},
        {"author_avatar", ""},
        {"video_cover", ""},
        {"video_describe", "#话题#今天的视频[微笑]"},
        {"video_nontag_desc", "今天的视频"},
        {"create_time", 1700000000},
        {"play_nums", 1234},
        {"like_nums", 13},
        {"comment_nums", 3},
        {"is_like", 1},
        {"is_concern", 0},
        {"comment_list",
         {comment(1, "第一条评论", 7, 1),
          comment(2, "很长的一条评论，写得足够长，要占两行的地方才放得下。", 8, 0), comment(3, "短", 8, 0)}},
        {"video_list",
         {{{"video_id", 51}, {"video_url", "http://127.0.0.1:1/51.mp4"}, {"video_cover", ""}},
          {{"video_id", 52}, {"video_url", "http://127.0.0.1:1/52.mp4"}, {"video_cover", ""}}}}};
    ASSERT_TRUE(server->respondJsonTo("queryDetails", details));
    runUntilIdle();
  }
  void TearDown() override {
    page.reset();
    window.reset();
    nav.reset();
    root.reset();
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenshotTest::TearDown();
  }

  std::unique_ptr<gfx::CairoContext> shot(const char* name) { return picture(name); }
  // A view's frame in window points.
  static Rect inWindow(const ui::View& v) {
    const auto o = v.convertPointToView({0, 0}, nullptr);
    return Rect(o.x, o.y, v.frame().width(), v.frame().height());
  }

  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<velmor::PlayerViewController> page;
};

TEST_F(VideoPageScreenshot, ThePage) {
  auto c = shot("video_page.png");
  EXPECT_GT(darkShare(*c, {0, 40, W, P - 80}), 0.9);  // the player
  const Color white = Color::whiteColor();
  EXPECT_GT(inkIn(*c, inWindow(*page->author_name), white), 50);
  EXPECT_GT(inkIn(*c, inWindow(*page->like_nums), white), 20);
  EXPECT_GT(inkIn(*c, inWindow(*page->textDisplayView), white), 200);  // the description
  // The like symbol of a liked video in yellow.
  int yellow = 0;
  const Rect likes = inWindow(*page->like_img);
  for (double y = likes.minY(); y < likes.maxY(); y += 0.5)
    for (double x = likes.minX(); x < likes.maxX(); x += 0.5)
      yellow += near(c->colorAt({x, y}), Color::rgb(244, 186, 11), 0.15);
  EXPECT_GT(yellow, 5);
  // Three comment rows with their texts, the header and the input bar at the bottom edge.
  page->tableView->layoutIfNeeded();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<velmor::commentCell>(
        page->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    ASSERT_NE(cell, nullptr);
    const Rect text = inWindow(*cell->title);
    ASSERT_LT(text.maxY(), H - page->inputBar->frame().height());
    EXPECT_LE(text.maxY(), inWindow(*cell).maxY());  // a two-line comment stays within its row
    EXPECT_GT(inkIn(*c, text, white), 30);
  }
  EXPECT_GT(inkIn(*c, inWindow(*page->inputBar), white), 100);
  // The header's count, after the rows: the details set it after their comments.
  auto header = page->tableView->headerViewForSection(0);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->subviews().size(), 2u);
  EXPECT_EQ(dynamic_cast<ui::Label*>(header->subviews()[1].get())->text(), "(3)");
}

TEST_F(VideoPageScreenshot, TheCommentSheetOverTheDimmedPage) {
  const auto before = shell::renderView(*window, 2);
  ASSERT_TRUE(testsupport::tapRow(touch(), *page->tableView, 1));
  advance(velmor::VideoShare::kAnimation + 0.05);
  auto c = shot("video_page_comment_sheet.png");
  const Rect sheet = inWindow(*page->commentview);
  EXPECT_NEAR(sheet.minY(), H - velmor::Commentview::kHeight, 0.5);
  // Five titled buttons on white.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(inkIn(*c, {0, sheet.minY() + i * 49.6 + 2, W, 45}, Color::whiteColor()), 40);
  }
  EXPECT_EQ(page->commentview->delete_btn->currentTitle(), "回复");
  // Above the sheet the page is dimmed by the cover.
  const gfx::Point probe{W / 2, P + 100};
  EXPECT_LT(lum(c->colorAt(probe)), lum(before->colorAt(probe)) - 0.3);
}

TEST_F(VideoPageScreenshot, TheEndViewOverThePlayer) {
  sim->last()->reachEnd();
  ASSERT_FALSE(page->end_view->isHidden());
  auto c = shot("video_page_end_view.png");
  // Two placeholder covers on black, side by side over the player.
  for (auto* img : {page->img_1.get(), page->img_2.get()}) {
    const Rect r = inWindow(*img);
    EXPECT_LT(r.maxY(), P);
    EXPECT_LT(darkShare(*c, r), 0.5);
  }
  EXPECT_GT(darkShare(*c, {0, 0, W, 18}), 0.9);  // the end view's black edge
  const double gap = inWindow(*page->img_1).maxX() + 4;
  EXPECT_GT(darkShare(*c, {gap, 30, 2, P - 60}), 0.9);
}

TEST_F(VideoPageScreenshot, TheEndViewAtFullSizeTurnsWithThePlayer) {
  advance(1);
  const auto f = page->player->frame();
  ASSERT_TRUE(touch().tapAt({f.maxX() - 60, f.midY()}));
  advance(0.5);
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  advance(1);
  ASSERT_TRUE(page->player->isFullScreen());
  sim->last()->reachEnd();
  ASSERT_FALSE(page->end_view->isHidden());
  auto c = shot("video_page_end_view_full_size.png");
  // The end view lies turned over the whole screen: black margins at the left and right edges and
  // between the covers, which stand upright on the screen as tall as the screen is wide, less the margins.
  EXPECT_GT(darkShare(*c, {0, 40, 18, H - 80}), 0.9);
  EXPECT_GT(darkShare(*c, {W - 18, 40, 18, H - 80}), 0.9);
  const Rect first = page->img_1->convertRectToView(page->img_1->bounds(), nullptr);
  const Rect second = page->img_2->convertRectToView(page->img_2->bounds(), nullptr);
  EXPECT_NEAR(first.width(), W - 40, 1);
  EXPECT_LT(first.maxY(), second.minY());
  EXPECT_GT(darkShare(*c, {40, first.maxY() + 2, W - 80, second.minY() - first.maxY() - 4}), 0.9);
  for (const Rect& r : {first, second}) EXPECT_LT(darkShare(*c, r.insetBy(4, 4)), 0.5);
  // Nothing of the page shows beside it: no comment bar at the bottom edge.
  EXPECT_GT(darkShare(*c, {0, H - 8, W, 8}), 0.9);
  // Its back button, the only one, at the turned top left: the screen's top right.
  const Rect back = page->back_btn->convertRectToView(page->back_btn->bounds(), nullptr);
  EXPECT_GT(back.minX(), W / 2);
  EXPECT_LT(back.maxY(), 60);
  EXPECT_GT(inkIn(*c, back, Color::black()), 20);
}

}  // namespace
