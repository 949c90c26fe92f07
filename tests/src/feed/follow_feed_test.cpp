// The follow feed: loading for the signed-in user, square rows, the signed-out pull, page switching and
// a change of the signed-in user.
#include "tests/src/feed/find_follow_fixture.h"

namespace feedtest {
namespace {

using velmor::PraiseCell;

class FollowFeedTest : public FeedsTest {};

TEST_F(FollowFeedTest, LoadsTheFollowedVideosOfTheSignedInUser) {
  signIn("7");
  feeds->showFollow();
  ASSERT_NE(feeds->focus_tableView(), nullptr);
  EXPECT_EQ(focusTable().tag(), 3);
  EXPECT_EQ(focusTable().frame(), gfx::Rect(0, 64, W, 667 - 64));
  EXPECT_EQ(server->count(), 0u) << "the home screen decides when to load";

  feeds->requestData_focus();
  EXPECT_EQ(requestsTo("concernList"), std::vector<std::string>{"user_id=7&page_no=1"});
  EXPECT_EQ(hints(), std::vector<std::string>{"数据加载中"});
  base::Json list = {video(1), video(2, "")};
  ASSERT_TRUE(server->respondJsonTo("concernList", {{"status", 1}, {"video_list", list}}));
  EXPECT_TRUE(hints().empty());
  EXPECT_EQ(rows(focusTable()), 2);
  EXPECT_EQ(feeds->focus_is_click(), 2);
  EXPECT_DOUBLE_EQ(feeds->heightForRowAtIndexPath(focusTable(), {0, 0}), W - 16 + 149);
  EXPECT_DOUBLE_EQ(feeds->heightForRowAtIndexPath(focusTable(), {0, 1}), W - 16 + 125);

  focusTable().layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<PraiseCell>(focusTable().cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->coverType(), PraiseCell::kSquareCover);
  EXPECT_EQ(row->descriptionView()->frame(), gfx::Rect(16, W - 16 + 76, W - 32, 36));

  // A follow row's comment button carries the list index and opens that item.
  focusTable().setContentOffset({0, 400});
  auto second = std::dynamic_pointer_cast<PraiseCell>(focusTable().cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->comment_btn->tag(), 1);
  ASSERT_TRUE(touch().tap(second->share_btn));
  EXPECT_EQ(rowButtons, std::vector<int>{100001});
  ASSERT_TRUE(touch().tap(second->comment_btn));
  EXPECT_EQ(top()->value("video_id").text(), "2");
}

TEST_F(FollowFeedTest, RefusedFirstPageKeepsTheRows) {
  signIn();
  loadFollow(3);
  ASSERT_TRUE(focusTable().pullDown());
  ASSERT_TRUE(server->respondJson(server->last(), {{"status", "0"}, {"msg", "稍后"}}));
  EXPECT_EQ(feeds->focusArr().size(), 3u);
  EXPECT_EQ(rows(focusTable()), 3);
  ASSERT_TRUE(focusTable().pullUp());
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
}

TEST_F(FollowFeedTest, SignedOutPullSendsNoParameters) {
  feeds->showFollow();
  ASSERT_TRUE(focusTable().pullDown());
  EXPECT_EQ(requestsTo("concernList"), std::vector<std::string>{""});
  ASSERT_TRUE(server->respondJsonTo("concernList", {{"status", 1}, {"video_list", base::Json::array()}}));
  EXPECT_EQ(rows(focusTable()), 0);
}

TEST_F(FollowFeedTest, PagesShowOneTableAtATime) {
  feeds->showFind();
  feeds->showFollow();
  EXPECT_TRUE(findTable().isHidden());
  EXPECT_FALSE(focusTable().isHidden());
  feeds->showFind();
  EXPECT_FALSE(findTable().isHidden());
  EXPECT_TRUE(focusTable().isHidden());
  feeds->hideTables();
  EXPECT_TRUE(findTable().isHidden());
  EXPECT_TRUE(focusTable().isHidden());
}

TEST_F(FollowFeedTest, ANewUserGetsTheirOwnFeeds) {
  signIn("7");
  loadFind(2);
  loadFollow(2);
  focusTable().layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<PraiseCell>(focusTable().cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(touch().tap(row->VideoImg));  // the cover: the row plays

  // The follow page shows: its rows go and it loads for the new user at once.
  signIn("8");
  feeds->userChanged();
  EXPECT_EQ(feeds->select_index(), -1);
  EXPECT_EQ(rows(focusTable()), 0);
  EXPECT_EQ(requestsTo("concernList").back(), "user_id=8&page_no=1");
  const size_t findRequests = requestsTo("findList").size();
  ASSERT_TRUE(server->respondJsonTo("concernList", page(300, 1)));
  EXPECT_EQ(rows(focusTable()), 1);

  // The find page, not showing, loads again on the next visit, top lists included.
  EXPECT_EQ(requestsTo("findList").size(), findRequests);
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(1, 1)));
  EXPECT_EQ(requestsTo("findList").back(), "page_no=1&user_id=8");

  // Signed out on the find page: the find feed reloads now, the follow feed waits.
  base::UserDefaults::standard().setObject("", "user_id");
  const size_t follows = requestsTo("concernList").size();
  feeds->userChanged();
  EXPECT_EQ(requestsTo("concernList").size(), follows);
  EXPECT_EQ(requestsTo("findList").back(), "page_no=1");
  EXPECT_EQ(feeds->focus_is_click(), 1);
}

TEST_F(FollowFeedTest, AReplyDroppedForAChangedUserHidesItsHint) {
  signIn();
  loadFollow(2);
  feeds->requestData_focus();
  ASSERT_EQ(hints(), std::vector<std::string>{"数据加载中"});
  signIn("");  // signed out
  feeds->userChanged();
  ASSERT_TRUE(server->respondJsonTo("concernList", page(300, 2)));
  advance(1);
  EXPECT_TRUE(hints().empty());
  EXPECT_EQ(rows(focusTable()), 0);
}

}  // namespace
}  // namespace feedtest
