// Pictures of the search pages as the window draws them: the video search while editing, with its
// yellow 64-point header, the cancel image and rows on the mask; "Mark" with video rows and with user
// rows under its title. A click on a row of the results selects it rather than closing the mask.
// VELMOR_SCREENSHOT_DIR, when set, keeps the PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/Scenes.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

using testsupport::inkIn;
using testsupport::near;

int pixelsOf(const gfx::CairoContext& c, const Rect& r, Color colour) {
  int n = 0;
  const double s = c.scale();
  for (int y = static_cast<int>(r.minY() * s); y < static_cast<int>(r.maxY() * s); ++y)
    for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
      if (near(c.pixel(x, y), colour, 0.06)) ++n;
  return n;
}

base::Json video(int id, const std::string& describe) {
  return {{"video_id", id},     {"video_url", "http://127.0.0.1:1/v.mp4"},
          {"video_cover", ""},  {"video_describe", describe},
          {"create_time", 0},   {"play_nums", 5},
          {"like_nums", 2},     {"comment_nums", 1},
          {"is_like", 1},       {"is_concern", 0},
          {"author_id", 9},     {"author_name", "小明"},
          {"author_avatar", ""}};
}

const Color kAccent = Color::rgb(244, 186, 11);
const Color kGrey = Color::rgb(98, 98, 98);

class SearchScreenshots : public testsupport::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    sim = media::SimulatedEngine::install();
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenshotTest::TearDown();
  }
  std::unique_ptr<gfx::CairoContext> shoot(const std::string& name) {
    advance(1);  // every animation has ended
    return ScreenshotTest::shoot(name);
  }

  std::shared_ptr<media::SimulatedEngine> sim;
};

TEST_F(SearchScreenshots, TheVideoSearchWhileEditing) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::SearchVideoViewController>("search");
  ASSERT_NE(vc, nullptr);
  nav->pushViewController(vc, false);
  // A click on the bar begins editing; the keys type.
  window->layoutIfNeeded();
  ASSERT_TRUE(touch().tapAt({100, 86}));
  ASSERT_TRUE(vc->search->isEditingState());
  ASSERT_TRUE(touch().typeText("美食"));
  ASSERT_TRUE(server->respondJson(server->last(),
                                  {{"status", 1}, {"video_list", {video(1, "#{美食} 好吃"), video(2, "")}}}));
  vc->search->searchBar()->searchField()->resignFirstResponder();
  auto c = shoot("search-editing.png");
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_GT(pixelsOf(*c, Rect(0, 0, 330, 20), kAccent), 1000);             // the yellow header from the top
  EXPECT_GT(pixelsOf(*c, Rect(0, 56, 375, 6), kAccent), 500);              // down to 64
  EXPECT_EQ(pixelsOf(*c, Rect(0, 66, 375, 10), kAccent), 0);               // and no further
  EXPECT_GT(inkIn(*c, Rect(331, 20, 44, 44), kAccent), 20);                // the cancel image
  EXPECT_GT(inkIn(*c, Rect(0, 70, 375, 200), Color::whiteColor()), 1000);  // the first row
  EXPECT_GT(inkIn(*c, Rect(0, 380, 375, 200), Color::whiteColor()), 500);  // the second

  // A click on a row plays it rather than closing the mask.
  ASSERT_TRUE(touch().tapAt({180, 180}));
  EXPECT_TRUE(vc->search->isEditingState());
  EXPECT_EQ(vc->select_index(), 0);
  // A click on the cancel image puts everything back.
  ASSERT_TRUE(touch().tapAt({353, 42}));
  advance(1);
  EXPECT_FALSE(vc->search->isEditingState());
  EXPECT_EQ(vc->select_index(), -1);
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(SearchScreenshots, MarkWithVideoRowsAndWithUserRows) {
  for (const char* type : {"#", "@"}) {
    SCOPED_TRACE(type);
    auto vc = ui::Storyboard("Mine").instantiateAs<velmor::MarkViewController>("Mark");
    ASSERT_NE(vc, nullptr);
    vc->setValue("searchType", base::Value(std::string(type)));
    vc->setValue("searchText", base::Value(std::string("美食")));
    vc->setTitle("美食");
    nav->pushViewController(vc, false);
    const bool users = std::string(type) == "@";
    if (users) {
      ASSERT_TRUE(server->respondJson(
          server->last(),
          {{"status", 1},
           {"list",
            {{{"user_id", 5}, {"nick_name", "小明"}, {"signature", "你好"}, {"mutual_concern", 1}},
             {{"user_id", 6}, {"nick_name", "Lucky"}, {"signature", ""}, {"mutual_concern", 0}}}}}));
    } else {
      ASSERT_TRUE(
          server->respondJson(server->last(), {{"status", 1}, {"video_list", {video(1, "#{美食} 好吃")}}}));
    }
    auto c = shoot(users ? "mark-users.png" : "mark-videos.png");
    const Color barGrey = Color::rgb(247, 247, 247);
    EXPECT_GT(inkIn(*c, Rect(150, 24, 75, 36), barGrey), 50);  // the title
    EXPECT_GT(inkIn(*c, Rect(4, 20, 44, 44), barGrey), 10);    // the back button
    if (users) {
      // Rows of 60 points from 64 + 20: the labels on the follow buttons in their colours.
      EXPECT_GT(pixelsOf(*c, Rect(290, 84 + 16, 70, 28), kGrey), 10);
      EXPECT_GT(pixelsOf(*c, Rect(290, 144 + 16, 70, 28), kAccent), 10);
      EXPECT_GT(inkIn(*c, Rect(70, 94, 100, 20), Color::whiteColor()), 30);  // a nick name
    } else {
      EXPECT_GT(inkIn(*c, Rect(0, 84, 375, 300), Color::whiteColor()), 1000);  // the video row
      EXPECT_GT(pixelsOf(*c, Rect(0, 84, 375, 400), kAccent), 5);              // the liked count
    }
    nav->popViewController(false);
  }
}

}  // namespace
