// Pictures of the message centre and the system notices as the window draws them: the tab bar in the
// navigation bar with the underline under the current tab and a badge, 80-point rows with a round
// avatar, the cover and the time; the notices' rounded blocks with wrapped text and "以前" times. A
// leftward drag on a row shows "删除", and a click on it deletes. VELMOR_SCREENSHOT_DIR, when set,
// keeps the PNGs for a person to look at.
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
#include "platform/ui/TouchDispatcher.h"
#include "src/app/Scenes.h"
#include "src/messages/CommentViewController.h"
#include "src/messages/SystemNotesViewController.h"
#include "src/ui/ToolClassController.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

using testsupport::inkIn;
using testsupport::near;

class MessageScreenshots : public testsupport::ScreenshotTest {};

TEST_F(MessageScreenshots, TheCentreWithItsTabsBadgeAndRows) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::CommentViewController>("Comment");
  ASSERT_NE(vc, nullptr);
  nav->pushViewController(vc, false);
  const int64_t now = velmor::ToolClassController::getnowtime();
  base::Json rows = base::Json::array();
  for (int i = 0; i < 3; ++i) {
    rows.push_back({{"info_id", i + 1},
                    {"com_user_id", 5},
                    {"com_user_name", "小明"},
                    {"com_user_avatar", ""},
                    {"info_content", "太好看了！"},
                    {"info_time", now - 120 * (i + 1)},
                    {"video_id", 3},
                    {"video_cover", ""},
                    {"video_url", "http://127.0.0.1:1/v.mp4"}});
  }
  ASSERT_TRUE(server->respondJsonTo("queryNewInfo", {{"status", 1}, {"is_new_like", 1}}));
  ASSERT_TRUE(server->respondJsonTo("queryCommentInfo", {{"status", 1}, {"info_list", rows}}));
  auto c = shoot("message-centre.png");
  const Color barGrey = Color::rgb(247, 247, 247), white = Color::whiteColor();
  const Rect bar = vc->barView->convertRectToView(vc->barView->bounds(), window.get());
  EXPECT_GT(inkIn(*c, Rect(bar.minX(), 24, bar.width() / 3, 30), barGrey), 50);  // "评论"
  EXPECT_GT(inkIn(*c, Rect(bar.minX() + bar.width() * 2 / 3, 24, bar.width() / 3, 30), barGrey),
            30);  // "@我"
  // The underline under the first tab, dark so that it reads on the app's yellow bar too; the first
  // tab's title is the selected one.
  EXPECT_TRUE(near(c->colorAt({bar.minX() + 30 + 21, 20 + 41}), Color::rgb(51, 51, 51), 0.1));
  EXPECT_FALSE(
      near(c->colorAt({bar.minX() + bar.width() / 3 + 25 + 21, 20 + 41}), Color::rgb(51, 51, 51), 0.1));
  EXPECT_TRUE(vc->commentBtn->isSelected());
  EXPECT_FALSE(vc->praiseBtn->isSelected() || vc->atBtn->isSelected());
  ASSERT_TRUE(touch().tap(vc->praiseBtn));
  EXPECT_TRUE(vc->praiseBtn->isSelected());
  EXPECT_FALSE(vc->commentBtn->isSelected() || vc->atBtn->isSelected());
  ASSERT_TRUE(touch().tap(vc->commentBtn));
  // The likes badge: red.
  const Rect badge = vc->pra_Lb->convertRectToView(vc->pra_Lb->bounds(), window.get());
  EXPECT_TRUE(near(c->colorAt({badge.midX(), badge.midY()}), Color::rgb(255, 0, 0), 0.1));
  EXPECT_TRUE(vc->com_Lb->isHidden());
  // 80-point rows from 64 + 20 down.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const double top = 84 + 80.0 * row;
    EXPECT_GT(inkIn(*c, Rect(15, top + 17.5, 45, 45), white), 500);  // the avatar
    EXPECT_TRUE(near(c->colorAt({16, top + 18.5}), white));          // round
    EXPECT_GT(inkIn(*c, Rect(300, top + 10, 60, 60), white), 1000);  // the cover
    EXPECT_GT(inkIn(*c, Rect(70, top + 55, 60, 14), white), 20);     // the time
  }
  EXPECT_EQ(inkIn(*c, Rect(0, 380, 375, 40), Color::rgb(231, 231, 231)), 0);  // below the rows and footer
  auto first =
      std::dynamic_pointer_cast<velmor::MineNoticeCell>(vc->comment_tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->time_Lb->text(), "2分钟前");
}

TEST_F(MessageScreenshots, ALeftwardDragShowsDeleteAndAClickDeletes) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::CommentViewController>("Comment");
  nav->pushViewController(vc, false);
  base::Json rows = base::Json::array({{{"info_id", 8}, {"com_user_name", "小明"}, {"info_content", "好"}},
                                       {{"info_id", 9}, {"com_user_name", "小红"}, {"info_content", "赞"}}});
  ASSERT_TRUE(server->respondJsonTo("queryNewInfo", {{"status", 1}}));
  ASSERT_TRUE(server->respondJsonTo("queryCommentInfo", {{"status", 1}, {"info_list", rows}}));
  window->layoutIfNeeded();
  ui::TouchDispatcher router(window);
  router.touchBegan({250, 84 + 40});
  router.touchMoved({200, 84 + 41});
  router.touchMoved({120, 84 + 42});
  router.touchEnded({120, 84 + 42});
  auto& table = *vc->comment_tableView;
  ASSERT_EQ(table.rowWithOpenActions(), (ui::IndexPath{0, 0}));
  settle();  // the row slides open: the picture shows it once it stands open
  auto c = shoot("message-centre-delete.png");
  const Rect button =
      table.rowActionButtons()[0]->convertRectToView(table.rowActionButtons()[0]->bounds(), window.get());
  EXPECT_EQ(table.rowActionButtons()[0]->currentTitle(), "删除");
  EXPECT_TRUE(testsupport::showsRedButton(*c, button));
  router.touchBegan({button.midX(), button.midY()});
  router.touchEnded({button.midX(), button.midY()});
  EXPECT_EQ(server->lastRequest().field("info_id"), "8");
  ASSERT_TRUE(server->respondJson(server->last(), {{"status", 1}}));
  ASSERT_EQ(vc->comArr.size(), 1u);
  EXPECT_EQ(vc->comArr[0].info_id, "9");
}

TEST_F(MessageScreenshots, TheNoticesInRoundedBlocks) {
  auto vc = ui::Storyboard("Mine").instantiateAs<velmor::SystemNotesViewController>("SystemNotes");
  ASSERT_NE(vc, nullptr);
  nav->pushViewController(vc, false);
  const int64_t now = velmor::ToolClassController::getnowtime();
  base::Json notes = base::Json::array(
      {{{"info_id", 1},
        {"info_time", std::to_string(now - 7200)},
        {"info_content",
         "社区公约更新：请文明评论，共同维护良好的社区氛围。系统将于本周六凌晨2点进行维护，届时服务可能短暂中"
         "断。"}},
       {{"info_id", 2}, {"info_time", std::to_string(now - 600)}, {"info_content", "欢迎来到短视频社区！"}}});
  ASSERT_TRUE(server->respondJsonTo("querySysInfo", {{"status", 1}, {"info_list", notes}}));
  auto c = shoot("system-notes.png");
  auto& table = *vc->systemtableView;
  auto first = std::dynamic_pointer_cast<velmor::SystemNotesViewCell>(table.cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->info_time->text(), "2小时以前");
  EXPECT_GT(first->newsLb->frame().height(), 40);  // wrapped onto more than one line
  const Rect block = first->newsview->convertRectToView(first->newsview->bounds(), window.get());
  const Color grey = Color::rgb(238, 238, 238);
  EXPECT_TRUE(near(c->colorAt({block.midX(), block.maxY() - 3}), Color::whiteColor()));
  EXPECT_TRUE(near(c->colorAt({block.minX() + 1, block.minY() + 1}), grey, 0.05));  // rounded corner
  EXPECT_GT(inkIn(*c, Rect(block.minX() + 13, block.minY() + 9, block.width() - 26, block.height() - 18),
                  Color::whiteColor()),
            500);                                                                            // the text
  EXPECT_GT(inkIn(*c, Rect(block.minX(), block.minY() - 18, block.width(), 16), grey), 30);  // the time
  auto second = std::dynamic_pointer_cast<velmor::SystemNotesViewCell>(table.cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->info_time->text(), "10分钟以前");
}

}  // namespace
