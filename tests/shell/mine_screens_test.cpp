// Pictures of my videos, my liked videos and a user's page as the window draws them: a card with its
// cover, counts and "刚刚", a liked row, and a user's header with its round avatar, counts and "关注".
// VELMOR_SCREENSHOT_DIR, when set, keeps the PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/Scenes.h"
#include "src/mine/FriendPageViewController.h"
#include "src/mine/MyVideoViewController.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

// The manual clock is set to this instant and every video's create_time is the same value, so each
// card is zero seconds old and its time label reads "刚刚".
constexpr int64_t kNow = 1'700'000'000;
// The accent yellow; colourIn looks for it in the liked count and in the follow button.
const Color kAccent = Color::rgb(244, 186, 11);

using testsupport::inkIn;
using testsupport::near;

// Counts the device pixels inside `r` within 0.08 of `colour`. The rectangle is in points and is
// scaled to pixels, so at scale 2 a 10×10 point box covers 20×20 = 400 pixels.
int colourIn(const gfx::CairoContext& c, const Rect& r, Color colour) {
  int n = 0;
  const double s = c.scale();
  // Both ends are truncated to whole pixels, and the upper ends are exclusive, so a fractional
  // edge drops its partial pixel.
  for (int y = static_cast<int>(r.minY() * s); y < static_cast<int>(r.maxY() * s); ++y)
    for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
      if (near(c.pixel(x, y), colour, 0.08)) ++n;
  return n;
}

// Every id gets the same fields: liked (is_like 1), an author not followed (is_concern 0), an
// empty cover address and a fixed creation time.
base::Json video(int id) {
  return {{"video_id", id},
          {"video_url", "http://v/1.mp4"},
          {"video_cover", ""},
          {"video_describe", "今天的风景 #{Cat}"},
          {"video_nontag_desc", "今天的风景"},
          {"create_time", kNow},
          {"play_nums", 12},
          {"like_nums", 5},
          {"comment_nums", 2},
          {"is_like", 1},
          {"is_concern", 0},
          {"author_id", 8},
          {"author_name", "小八"},
          {"author_avatar", ""}};
}

class MineScreenshots : public testsupport::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    // Set after the base SetUp, so the cells built later measure their age against kNow.
    loop().manualClock()->set(kNow);
  }

  // Two cards, answered as the reply to whichever list request a screen makes when it is pushed.
  const base::Json list = {{"status", 1}, {"video_list", base::Json::array({video(1), video(2)})}};
};

TEST_F(MineScreenshots, MyVideoCard) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::MyVideoViewController>("MyVideo");
  nav->pushViewController(vc, false);
  // The screen asks for its list when it is pushed, so the last request is the one to answer.
  ASSERT_TRUE(server->respondJson(server->last(), list));
  auto c = shoot("my-videos.png");
  // The cover spans the width less an 8-point margin on each side, at 16:9. With W 375 that is 359
  // × 9 / 16 ≈ 201.9 points.
  const double cover = (W - 16) * 9 / 16;
  const double top = 64;  // the table starts under the bar
  const Color white = Color::whiteColor();
  auto card = std::dynamic_pointer_cast<velmor::VideoViewCell>(vc->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->TimeLabel->text(), "刚刚");
  EXPECT_GT(inkIn(*c, Rect(18, top + 14, 60, 18), white), 30);            // "刚刚"
  EXPECT_GT(inkIn(*c, Rect(8, top + 46, W - 16, cover), white), 5000);    // the cover
  EXPECT_GT(inkIn(*c, Rect(16, top + cover + 60, 200, 30), white), 100);  // the description
  EXPECT_GT(inkIn(*c, Rect(8, top + cover + 100, 120, 30), white), 50);   // plays
  const Rect likes = card->PraiseLabel->convertRectToView(card->PraiseLabel->bounds(), nullptr);
  // The card's video has is_like 1, so its like count is expected in the accent colour.
  EXPECT_GT(colourIn(*c, likes, kAccent), 10);  // liked count
  // The delete's "⋯" at the card's bottom right, under the cover.
  const Rect dots = card->delete_btn->convertRectToView(card->delete_btn->bounds(), nullptr);
  // The "⋯" must sit below the cover (46 points of header plus its height) and within 40 points of
  // the right margin.
  EXPECT_GE(dots.minY(), top + 46 + cover);
  EXPECT_GE(dots.minX(), W - 8 - 40);
  EXPECT_GT(inkIn(*c, dots, white), 10);
  // x = 2 lies left of the card's 8-point margin, so it shows the list's background.
  EXPECT_TRUE(near(c->colorAt({2, top + 20}), Color::rgb(246, 246, 246)));  // the list's grey
}

TEST_F(MineScreenshots, LikedRow) {
  auto vc = ui::Storyboard("Mine").instantiate("Praise");
  nav->pushViewController(vc, false);
  ASSERT_TRUE(server->respondJson(server->last(), list));
  auto c = shoot("liked.png");
  const double cover = (W - 16) * 9 / 16;
  const double top = 64;
  const Color white = Color::whiteColor();
  EXPECT_GT(inkIn(*c, Rect(16, top + 13, 40, 40), white), 300);         // the author's avatar
  EXPECT_GT(inkIn(*c, Rect(64, top + 14, 80, 18), white), 30);          // the author's name
  // The liked row's cover starts 20 points lower than my video card's (66 against 46), below the
  // author's avatar and name.
  EXPECT_GT(inkIn(*c, Rect(8, top + 66, W - 16, cover), white), 5000);  // the cover
  EXPECT_GT(inkIn(*c, Rect(W - 76, top + 20, 60, 26), white), 100);     // the follow image
}

TEST_F(MineScreenshots, UserHeader) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::FriendPageViewController>("FriendPage");
  // Set before the push, so the page's requests are made for user 8.
  vc->setValue("user_id", base::Value("8"));
  nav->pushViewController(vc, false);
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", {{"status", 1},
                                                    {"map",
                                                     {{"user_avatar", ""},
                                                      {"nick_name", "小八"},
                                                      {"video_num", 2},
                                                      {"praise_num", 31},
                                                      {"attention_num", 4},
                                                      {"followed_num", 9},
                                                      {"is_concern", 0}}}}));
  ASSERT_TRUE(server->respondJsonTo("queryMyVideo", list));
  auto c = shoot("user-page.png");
  const double top = 64;
  const Color white = Color::whiteColor();
  // A 65-point square centred on the width, 16 points under the bar.
  const Rect avatar(W / 2 - 32.5, top + 16, 65, 65);
  EXPECT_GT(inkIn(*c, avatar, white), 1500);                                     // the avatar
  // A point 2 points inside the square's corner lies outside the inscribed circle, so it stays
  // white only if the avatar is clipped round.
  EXPECT_TRUE(near(c->colorAt({avatar.minX() + 2, avatar.minY() + 2}), white));  // round: the corner
  EXPECT_GT(inkIn(*c, Rect(100, top + 88, W - 200, 22), white), 50);             // the nick name
  for (int i = 0; i < 4; ++i)
    EXPECT_GT(inkIn(*c, Rect(W / 4 * i + 20, top + 118, W / 4 - 40, 38), white), 30) << i;  // counts
  EXPECT_EQ(vc->care_btn->titleForState(ui::StateNormal), "关注");
  // A 90-point box centred under the counts, 166 points below the bar, is expected to contain
  // accent-coloured pixels.
  EXPECT_GT(colourIn(*c, Rect(W / 2 - 45, top + 166, 90, 30), kAccent), 30);  // "关注" with its image
}

}  // namespace
