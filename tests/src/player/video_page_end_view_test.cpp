// The video page once its clip has ended, at either size, as a person touches it: the end view takes
// the player's place and turn, its back button leaves full size first and the page after, and a
// recommendation chosen at either size leaves a page whose comment bar sends for the new video; a
// comment sent signed out waits in the bar for the return from signing in.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "tests/src/player/video_page_fixture.h"

namespace velmor {
namespace {

base::Json details(long id) {
  return {{"status", 1},
          {"video_id", id},
          {"author_id", 9},
          {"author_name", "作者"},
          {"video_describe", "描述"},
          {"comment_nums", 0},
          {"comment_list", base::Json::array()},
          {"video_list",
           {{{"video_id", 51}, {"video_url", "http://v/51.mp4"}, {"video_cover", ""}},
            {{"video_id", 52}, {"video_url", "http://v/52.mp4"}, {"video_cover", ""}}}}};
}

void expectNear(const gfx::Rect& a, const gfx::Rect& b) {
  EXPECT_NEAR(a.x(), b.x(), 0.01);
  EXPECT_NEAR(a.y(), b.y(), 0.01);
  EXPECT_NEAR(a.width(), b.width(), 0.01);
  EXPECT_NEAR(a.height(), b.height(), 0.01);
}

class VideoPageEndTest : public VideoPageFixture {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    openWithDetails(details(42));
    advance(1);
  }
  // A touch on the picture brings the controls up; then the size switch.
  void goFullSize() {
    const auto f = page->player->frame();
    ASSERT_TRUE(touch().tapAt({f.maxX() - 60, f.midY()}));
    advance(0.5);
    ASSERT_TRUE(touch().tap(page->player->switchButton()));
    advance(1);
    ASSERT_TRUE(page->player->isFullScreen());
  }
  void expectSmallPageWithItsBar() {
    EXPECT_FALSE(page->player->isFullScreen());
    EXPECT_EQ(ui::Application::shared().statusBarOrientation, ui::InterfaceOrientation::Portrait);
    EXPECT_FALSE(page->inputBar->isHidden());
    EXPECT_TRUE(touch().reach(*page->inputBar->textView()));
    EXPECT_TRUE(touch().reach(*page->share_btn));
  }
};

TEST_F(VideoPageEndTest, AtFullSizeTheEndViewTurnsWithThePlayerAndItsBackButtonLeavesFullSizeThenThePage) {
  goFullSize();
  EXPECT_TRUE(page->inputBar->isHidden());
  sim->last()->reachEnd();
  ASSERT_FALSE(page->end_view->isHidden());
  // Turned as the player is, over the whole screen, with nothing of the page reachable beside it.
  EXPECT_EQ(page->end_view->transform(), page->player->transform());
  expectNear(page->end_view->frame(), page->player->frame());
  expectNear(page->end_view->frame(), window->bounds());
  EXPECT_EQ(page->img_1->bounds().width(), page->img_2->bounds().width());
  EXPECT_GT(page->img_1->bounds().width(), 300);  // laid out across the long side
  EXPECT_TRUE(touch().reach(*page->img_btn_1));
  EXPECT_TRUE(touch().reach(*page->img_btn_2));

  // The only back button on screen leaves full size; the end view follows the player back.
  ASSERT_TRUE(touch().tap(page->back_btn));
  advance(1);
  expectSmallPageWithItsBar();
  EXPECT_FALSE(page->end_view->isHidden());
  expectNear(page->end_view->frame(), page->player->frame());
  EXPECT_FALSE(touch().reach(*page->player->backButton()));  // one back button, not two

  // At small size it leaves the page.
  ASSERT_TRUE(touch().tap(page->back_btn));
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(VideoPageEndTest, ARecommendationChosenAtEitherSizeLeavesThePageReadyToComment) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "chosen at full size" : "chosen at small size");
    const std::string id = page->video_id;
    if (full) goFullSize();
    // While playing, the player's own back button is the only one.
    EXPECT_FALSE(touch().reach(*page->back_btn));
    sim->last()->reachEnd();
    ASSERT_TRUE(touch().tap(full ? page->img_btn_1 : page->img_btn_2));
    const std::string next = full ? "51" : "52";
    ASSERT_TRUE(server->findPending("queryDetails"));
    EXPECT_EQ(server->request(*server->findPending("queryDetails")).field("video_id"), next);
    ASSERT_TRUE(server->respondJsonTo("queryDetails", details(std::stol(next))));
    advance(1);
    EXPECT_TRUE(page->end_view->isHidden());
    EXPECT_EQ(page->player->frame(), gfx::Rect(0, 0, 375, 375.0 * 9 / 16));
    expectSmallPageWithItsBar();

    ASSERT_TRUE(touch().tap(page->inputBar->textView()));
    ASSERT_TRUE(touch().typeText("下一个也好看"));
    ASSERT_TRUE(touch().tap(page->inputBar->sendButton()));
    const auto sent = server->findPending("addComment");
    ASSERT_TRUE(sent);
    EXPECT_EQ(server->request(*sent).field("video_id"), next);
    ASSERT_TRUE(server->respondJsonTo("addComment", {{"status", 1}}));
    ASSERT_TRUE(
        server->respondJsonTo("queryCommentList", {{"status", 1}, {"comment_list", base::Json::array()}}));
    advance(1);
    EXPECT_NE(page->video_id, id);
  }
}

TEST_F(VideoPageEndTest, TheCommentBarFollowsThePlayersSizeWhenASwitchIsRefused) {
  const auto f = page->player->frame();
  ASSERT_TRUE(touch().tapAt({f.maxX() - 60, f.midY()}));
  advance(0.5);
  // A second press inside the switch's 0.3 seconds is refused by the player.
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  advance(1);
  ASSERT_TRUE(page->player->isFullScreen());
  EXPECT_TRUE(page->inputBar->isHidden());
  ASSERT_TRUE(touch().tap(page->player->backButton()));
  advance(1);
  expectSmallPageWithItsBar();
}

TEST_F(VideoPageEndTest, ACommentSentSignedOutWaitsInTheBarForTheReturnFromSigningIn) {
  base::UserDefaults::standard().removeObjectForKey("user_id");
  ASSERT_TRUE(touch().tap(page->inputBar->textView()));
  ASSERT_TRUE(touch().typeText("先登录"));
  ASSERT_TRUE(touch().tap(page->inputBar->sendButton()));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "Login");
  EXPECT_FALSE(server->findPending("addComment"));
  nav->popViewController(false);
  advance(1);
  EXPECT_EQ(page->inputBar->textView()->text(), "先登录");
}

}  // namespace
}  // namespace velmor
