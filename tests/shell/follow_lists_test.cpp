// Pictures of the three follow lists as the window draws them: the title in the bar with its back
// button, 60-point rows with round avatars, and the follow pill with its word and (in my follows)
// its label.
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
#include "src/social/FollowLists.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

using testsupport::inkIn;
using testsupport::near;

class FollowListScreenshots : public testsupport::ScreenshotTest {};

TEST_F(FollowListScreenshots, TheThreeLists) {
  const struct {
    const char* scene;
    const char* png;
    bool label;  // my follows' button label
  } lists[] = {
      {"Care", "care.png", true}, {"Fans", "fans.png", false}, {"FriendCare", "friend-care.png", false}};
  const base::Json rows = base::Json::array(
      {{{"user_id", 5},
        {"nick_name", "小明"},
        {"signature", "你好"},
        {"user_avatar", ""},
        {"mutual_concern", 1}},
       {{"user_id", "6"}, {"nick_name", "小红"}, {"signature", ""}, {"user_avatar", "bad address"}},
       {{"user_id", 7}, {"nick_name", "小刚"}, {"signature", "再见"}, {"mutual_concern", "0"}}});
  for (const auto& l : lists) {
    SCOPED_TRACE(l.scene);
    auto vc = ui::Storyboard("Mine").instantiate(l.scene);
    if (std::string(l.scene) == "FriendCare") {
      vc->setValue("user_id", base::Value(std::string("5")));
      vc->setValue("concern_type", base::Value(std::string("1")));
    }
    nav->pushViewController(vc, false);
    ASSERT_TRUE(server->respondJson(server->last(), {{"status", 1}, {"list", rows}}));
    auto c = shoot(l.png);
    const Color white = Color::whiteColor();
    const Color barGrey = Color::rgb(247, 247, 247);
    EXPECT_GT(inkIn(*c, Rect(120, 24, 135, 36), barGrey), 50);  // the title
    EXPECT_GT(inkIn(*c, Rect(4, 20, 44, 44), barGrey), 10);     // the back button
    // Rows of 60 points from 64 + 20 down; the third ends at 264, then the footer and the empty table.
    for (int row = 0; row < 3; ++row) {
      const double top = 84 + 60.0 * row;
      SCOPED_TRACE(row);
      EXPECT_GT(inkIn(*c, Rect(15, top + 7.5, 45, 45), white), 500);  // the avatar
      EXPECT_TRUE(near(c->colorAt({16, top + 8.5}), white));          // round: its corner is the row
      EXPECT_GT(inkIn(*c, Rect(70, top + 10, 100, 20), white), 30);   // the nick name
      EXPECT_GT(inkIn(*c, Rect(290, top + 16, 70, 28), white), 100);  // the follow image
      // Its word, inside the pill's outline, in every list (those without a label too).
      EXPECT_GT(inkIn(*c, Rect(305, top + 23, 40, 14), white), 60);
    }
    EXPECT_EQ(inkIn(*c, Rect(0, 330, 375, 100), Color::rgb(246, 246, 246)), 0);  // under the footer
    if (l.label) {
      auto* care = dynamic_cast<velmor::CareTableViewController*>(vc.get());
      ASSERT_NE(care, nullptr);
      auto cell = std::dynamic_pointer_cast<velmor::CareCell>(care->tableView->cellForRowAtIndexPath({0, 0}));
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->btnLb->text(), "已关注");
    }
    nav->popViewController(false);
  }
}

TEST_F(FollowListScreenshots, TheBarButtonsTakeAClick) {
  auto vc = ui::Storyboard("Mine").instantiate("Care");
  nav->pushViewController(vc, false);
  server->respondJson(server->last(), {{"status", 1}, {"list", base::Json::array()}});
  // The right button opens the user search (a placeholder screen for now).
  ASSERT_TRUE(touch().tapAt({350, 42}));
  ASSERT_EQ(nav->topViewController()->storyboardIdentifier(), "Findfriend");
  nav->popViewController(false);
  ASSERT_EQ(nav->topViewController(), vc.get());
  ASSERT_TRUE(touch().tapAt({26, 42}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
