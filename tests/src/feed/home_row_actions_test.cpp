// The row buttons of the home screen's find and follow feeds, through the real screen: the like
// marks and count of a row on screen and of one scrolled away, a follow marking every row of its
// author, and the share button opening the home copy of the share panel for its row.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "home_fixture.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "src/common/PraiseCell.h"

namespace velmor::testing {
namespace {

base::Json row(int id, int author, int likes = 2) {
  return {{"video_id", id},
          {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
          {"video_cover", ""},
          {"video_describe", "描述"},
          {"video_nontag_desc", "描述"},
          {"create_time", 0},
          {"play_nums", 5},
          {"like_nums", likes},
          {"comment_nums", 1},
          {"is_like", 0},
          {"is_concern", 0},
          {"author_id", author},
          {"author_name", "作者"},
          {"author_avatar", ""}};
}

class HomeRowActionsTest : public HomeFixture {
 protected:
  void openFind(const base::Json& list) {
    signIn("7");
    launch();
    answerTypes({1});  // the loading hint over the screen goes
    tapTitle(3);
    ASSERT_TRUE(server->respondJsonTo(
        "topList", {{"status", 1}, {"week_top", base::Json::array()}, {"month_top", base::Json::array()}}));
    ASSERT_TRUE(server->respondJsonTo("findList", {{"status", 1}, {"video_list", list}}));
    table().layoutIfNeeded();
  }
  ui::TableView& table() { return *home->feeds->find_tableView(); }
  // The row of find item i, when it is on screen.
  std::shared_ptr<PraiseCell> cell(int i) {
    table().layoutIfNeeded();
    return std::dynamic_pointer_cast<PraiseCell>(
        table().cellForRowAtIndexPath(ui::IndexPath::forRow(i + 1, 0)));
  }
  void scrollTo(int i) {
    table().setContentOffset({0, table().rectForRowAtIndexPath(ui::IndexPath::forRow(i + 1, 0)).y()}, false);
    table().layoutIfNeeded();
  }
  const PraiseModel& item(size_t i) { return home->feeds->findArr()[i]; }
};

TEST_F(HomeRowActionsTest, LikeAndUnlikeOnARowOnScreenAndOnOneScrolledAway) {
  openFind({row(100, 9), row(101, 8, 7), row(102, 9)});
  auto c = cell(0);
  ASSERT_TRUE(c);
  ASSERT_TRUE(touch().tap(c->PraiseBut));
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(c->PraiseBut->currentImageName(), "已点赞");
  EXPECT_EQ(c->PraiseNumberLb->text(), "3");
  EXPECT_EQ(c->PraiseNumberLb->textColor(), gfx::Color::rgb(244, 186, 11));
  EXPECT_EQ(events("like"), 1u);

  ASSERT_TRUE(touch().tap(c->PraiseBut));
  ASSERT_TRUE(server->respondJsonTo("delVideoPraise", {{"status", 1}}));
  EXPECT_EQ(c->PraiseBut->currentImageName(), "点赞");
  EXPECT_EQ(c->PraiseNumberLb->text(), "2");
  EXPECT_EQ(c->PraiseNumberLb->textColor(), gfx::Color::rgb(98, 98, 98));
  EXPECT_EQ(events("like"), 1u);

  // Liked from its row, answered after the row scrolled away: the item holds the count, and the row
  // shows it when it comes back.
  scrollTo(1);
  ASSERT_TRUE(cell(1));
  ASSERT_TRUE(touch().tap(cell(1)->PraiseBut));
  table().setContentOffset({0, 0}, false);
  ASSERT_FALSE(cell(1));
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(item(1).like_nums, "8");
  scrollTo(1);
  ASSERT_TRUE(cell(1));
  EXPECT_EQ(cell(1)->PraiseNumberLb->text(), "8");
  EXPECT_EQ(cell(1)->PraiseBut->currentImageName(), "已点赞");
}

TEST_F(HomeRowActionsTest, FollowMarksEveryRowOfItsAuthor) {
  openFind({row(100, 9), row(101, 8), row(102, 9)});
  ASSERT_TRUE(touch().tap(cell(0)->fucos_btn));
  touch().tap(cell(0)->fucos_btn);  // under way: nothing more is sent
  EXPECT_EQ(sent("addConcern"), 1u);
  ASSERT_TRUE(server->respondJsonTo("addConcern", {{"status", 1}}));
  EXPECT_EQ(cell(0)->fucos_btn->currentImageName(), "已关注-1");
  EXPECT_EQ(item(1).is_concern, "0");
  EXPECT_EQ(item(2).is_concern, "1");
  scrollTo(2);
  EXPECT_EQ(cell(2)->fucos_btn->currentImageName(), "已关注-1");
  EXPECT_EQ(events("focus"), 1u);
}

TEST_F(HomeRowActionsTest, TheShareButtonOpensThePanelForItsRow) {
  openFind({row(100, 9), row(101, 8)});
  ASSERT_TRUE(touch().tap(cell(0)->share_btn));
  advance(0.3);
  EXPECT_FALSE(home->photoshentView->isHidden());
  EXPECT_FALSE(home->coverButton->isHidden());
  // The row's own address is the link; the home copy records nothing.
  ASSERT_TRUE(touch().tap(home->photoshentView->buttonWithTag(5)));
  ASSERT_TRUE(loop().runUntil([] { return !services::SocialKit::shared().shares().empty(); }, 5));
  runUntilIdle();
  EXPECT_EQ(services::SocialKit::shared().shares()[0].url, "http://v/100.mp4");
  EXPECT_EQ(sent("recordShare"), 0u);
  ASSERT_TRUE(touch().tap(home->photoshentView->buttonWithTag(6)));
  EXPECT_EQ(services::Pasteboard::general().string(), "http://v/100.mp4");
  ASSERT_TRUE(touch().tap(home->coverButton));
  advance(0.3);
  EXPECT_TRUE(home->photoshentView->isHidden());
}

}  // namespace
}  // namespace velmor::testing
