// The find feed: first visit, the strip row, row heights, paging and its failures, strip taps, and
// replies dropped for a changed user.
#include <algorithm>

#include "platform/ui/Refresh.h"
#include "tests/src/feed/bad_pages.h"
#include "tests/src/feed/find_follow_fixture.h"

namespace feedtest {
namespace {

using velmor::FindCell;
using velmor::PraiseCell;

class FindFeedTest : public FeedsTest {
 protected:
  // Every visible row exists in the list, and the row count matches it.
  void expectConsistent() {
    auto& t = findTable();
    const auto& list = feeds->findArr();
    ASSERT_EQ(rows(t), list.empty() ? 0 : static_cast<int>(list.size()) + 1);
    for (const auto& ip : t.indexPathsForVisibleRows()) EXPECT_LT(ip.row, rows(t));
  }
  std::string lastFindPage() { return server->lastRequest().field("page_no").value_or("-"); }
};

TEST_F(FindFeedTest, FirstVisitLoadsTheTopListsThenPageOne) {
  signIn("7");
  feeds->showFind();
  ASSERT_NE(feeds->find_tableView(), nullptr);
  EXPECT_EQ(findTable().tag(), 2);
  EXPECT_EQ(findTable().frame(), gfx::Rect(0, 64, W, 667 - 64));
  EXPECT_TRUE(findTable().isDescendantOf(host->view().get()));
  EXPECT_EQ(requestsTo("topList").size(), 1u);
  EXPECT_TRUE(hints().empty()) << "the top lists load without a hint";

  ASSERT_TRUE(server->respondJsonTo("topList", tops(5, 3)));
  ASSERT_EQ(requestsTo("findList"), std::vector<std::string>{"page_no=1&user_id=7"});
  EXPECT_EQ(hints(), std::vector<std::string>{"数据加载中"});

  ASSERT_TRUE(server->respondJsonTo("findList", page(100, 3)));
  EXPECT_TRUE(hints().empty());
  EXPECT_EQ(rows(findTable()), 4);
  EXPECT_EQ(feeds->find_is_click(), 2);
  findTable().layoutIfNeeded();
  EXPECT_NE(std::dynamic_pointer_cast<FindCell>(findTable().cellForRowAtIndexPath({0, 0})), nullptr);
  auto row = std::dynamic_pointer_cast<PraiseCell>(findTable().cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->NameLb->text(), "作者");
  EXPECT_EQ(row->comment_btn->tag(), 10000);

  // Later visits send nothing.
  feeds->showFind();
  EXPECT_EQ(requestsTo("topList").size(), 1u);
  EXPECT_EQ(requestsTo("findList").size(), 1u);
}

TEST_F(FindFeedTest, AVisitBeforeAnyReplyWithDataAsksAgain) {
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(1, 1)));
  ASSERT_TRUE(server->fail(*server->findPending("findList")));
  EXPECT_EQ(feeds->find_is_click(), 1);
  feeds->showFind();
  EXPECT_EQ(requestsTo("topList").size(), 2u);
  EXPECT_EQ(requestsTo("findList").back(), "page_no=1") << "signed out: no user_id";
}

TEST_F(FindFeedTest, AnEmptyFeedShowsNoStripRow) {
  loadFind(0, 5, 3);
  EXPECT_EQ(rows(findTable()), 0);
  EXPECT_TRUE(findTable().visibleCells().empty());
}

TEST_F(FindFeedTest, RowHeightsFollowTheCoverAndTheDescription) {
  feeds->showFind();
  ASSERT_TRUE(server->respondJsonTo("topList", tops(5, 3)));
  base::Json list = {video(1, "有字"), video(2, "")};
  ASSERT_TRUE(server->respondJsonTo("findList", {{"status", 1}, {"video_list", list}}));
  const double a = (W - 24) / 3.5, c = (W - 16) * 9 / 16;
  EXPECT_DOUBLE_EQ(feeds->heightForRowAtIndexPath(findTable(), {0, 0}), a * 2 + 24 + 51);
  EXPECT_DOUBLE_EQ(feeds->heightForRowAtIndexPath(findTable(), {0, 1}), c + 149);
  EXPECT_DOUBLE_EQ(feeds->heightForRowAtIndexPath(findTable(), {0, 2}), c + 125);

  findTable().setContentOffset({0, 300});
  auto withText = std::dynamic_pointer_cast<PraiseCell>(findTable().cellForRowAtIndexPath({0, 1}));
  auto empty = std::dynamic_pointer_cast<PraiseCell>(findTable().cellForRowAtIndexPath({0, 2}));
  ASSERT_TRUE(withText && empty);
  EXPECT_EQ(withText->lab_heigth, 36);
  EXPECT_EQ(empty->lab_heigth, 12);
  EXPECT_EQ(withText->descriptionView()->frame(), gfx::Rect(16, c + 76, W - 32, 36));
  EXPECT_EQ(empty->descriptionView()->frame().height(), 0);
}

TEST_F(FindFeedTest, StripsHoldTheWeekAndMonthItems) {
  loadFind(2, 5, 3);
  auto cell = std::dynamic_pointer_cast<FindCell>(findTable().cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  const double a = (W - 24) / 3.5;
  EXPECT_DOUBLE_EQ(cell->week->contentSize().width, 5 * a + 30);
  EXPECT_DOUBLE_EQ(cell->mouth->contentSize().width, 3 * a + 18);
  EXPECT_DOUBLE_EQ(cell->weekview_constant, a + 12);
  EXPECT_DOUBLE_EQ(cell->mouthview_constant, a + 12);

  auto tags = [](ui::ScrollView& strip) {
    std::vector<int> out;
    for (auto* b : strip.descendants<ui::Button>()) out.push_back(b->tag());
    return out;
  };
  EXPECT_EQ(tags(*cell->week), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(tags(*cell->mouth), (std::vector<int>{101, 102, 103}));
  auto* third = cell->week->descendants<ui::Button>()[2];
  EXPECT_EQ(third->frame(), gfx::Rect(2 * a + 12, 6, a, a));

  // Reloading the same cell does not pile up items.
  findTable().reloadData();
  findTable().layoutIfNeeded();
  cell = std::dynamic_pointer_cast<FindCell>(findTable().cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(tags(*cell->week).size(), 5u);

  // A month item opens its video; with the drawer open the tap only closes it.
  ASSERT_TRUE(touch().tap(cell->mouth->descendants<ui::Button>()[1]));
  EXPECT_EQ(top()->storyboardIdentifier(), "player");
  EXPECT_EQ(top()->value("url").text(), "http://m/1");
  EXPECT_EQ(top()->value("video_id").text(), "601");
  nav->popViewController(false);
  drawerOpen = true;
  ASSERT_TRUE(touch().tap(cell->week->descendants<ui::Button>()[0]));
  EXPECT_EQ(drawerHidden, 1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(FindFeedTest, PagingKeepsTheListUntilAGoodReply) {
  loadFind(3);
  auto& t = findTable();

  // Pull-up: page 2 is appended; the pull control ends at once.
  ASSERT_TRUE(t.pullUp());
  EXPECT_FALSE(t.refreshFooter()->isRefreshing());
  EXPECT_EQ(lastFindPage(), "2");
  ASSERT_TRUE(server->respondJsonTo("findList", page(200, 2)));
  EXPECT_EQ(feeds->findArr().size(), 5u);
  expectConsistent();

  // A failed page is asked for again by the next pull-up.
  ASSERT_TRUE(t.pullUp());
  EXPECT_EQ(lastFindPage(), "3");
  ASSERT_TRUE(server->fail(server->last()));
  EXPECT_EQ(feeds->find_page(), 2);
  ASSERT_TRUE(t.pullUp());
  EXPECT_EQ(lastFindPage(), "3");
  ASSERT_TRUE(server->respondJson(server->last(), {{"status", 0}, {"msg", "忙"}}));
  EXPECT_EQ(feeds->findArr().size(), 5u);

  // A refused page 1 leaves the list and the table as they were.
  ASSERT_TRUE(t.pullDown());
  EXPECT_FALSE(t.refreshHeader()->isRefreshing());
  EXPECT_EQ(lastFindPage(), "1");
  ASSERT_TRUE(server->respondJson(server->last(), {{"status", 0}, {"msg", "忙"}}));
  EXPECT_EQ(feeds->findArr().size(), 5u);
  expectConsistent();

  // A good page 1 replaces the list.
  ASSERT_TRUE(t.pullDown());
  ASSERT_TRUE(server->respondJson(server->last(), page(300, 1)));
  ASSERT_EQ(feeds->findArr().size(), 1u);
  EXPECT_EQ(feeds->findArr()[0].video_id, "300");
  expectConsistent();
}

TEST_F(FindFeedTest, APullDownSupersedesThePageUnderWay) {
  loadFind(3);
  ASSERT_TRUE(findTable().pullUp());
  const size_t page2 = server->last();
  ASSERT_TRUE(findTable().pullDown());
  const size_t page1 = server->last();
  // The page-2 reply answers a list that is being replaced: it is dropped.
  ASSERT_TRUE(server->respondJson(page2, page(200, 4)));
  EXPECT_EQ(feeds->findArr().size(), 3u);
  ASSERT_TRUE(server->respondJson(page1, page(400, 2)));
  EXPECT_EQ(feeds->findArr().size(), 2u);
  expectConsistent();
  ASSERT_TRUE(findTable().pullUp());
  EXPECT_EQ(lastFindPage(), "2");
}

TEST_F(FindFeedTest, BadRepliesChangeNothing) {
  loadFind(2);
  for (const char* body : {"not json", "[1,2]", R"({"status":1,"video_list":"x"})"}) {
    ASSERT_TRUE(findTable().pullUp());
    ASSERT_TRUE(server->respond(server->last(), 200, body));
    EXPECT_EQ(feeds->findArr().size(), 2u) << body;
  }
  ASSERT_TRUE(findTable().pullDown());
  ASSERT_TRUE(server->respond(server->last(), 200, R"({"status":1,"video_list":[1,null,{"video_id":"8"}]})"));
  ASSERT_EQ(feeds->findArr().size(), 1u);
  EXPECT_EQ(feeds->findArr()[0].video_id, "8");
  expectConsistent();
}

// A find reply dropped because the user changed still takes away the loading hint its request showed.
TEST_F(FindFeedTest, AReplyDroppedForAChangedUserHidesItsHint) {
  signIn();
  loadFind(2);
  feeds->showFollow();
  feeds->refreshData_find_new();  // from the hidden find table
  ASSERT_EQ(hints(), std::vector<std::string>{"数据加载中"});
  signIn("");            // signed out
  feeds->userChanged();  // the find reply on its way is dropped
  ASSERT_TRUE(server->respondJsonTo("findList", page(300, 2)));
  advance(1);
  EXPECT_TRUE(hints().empty());
  EXPECT_EQ(rows(findTable()), 3);  // top row and the two rows from before
}

// Page replies a server should not send: nothing crashes, an unreadable page keeps the rows.
class FindFollowBadPageTest : public FeedsTest, public ::testing::WithParamInterface<feedreplies::Hostile> {};

TEST_P(FindFollowBadPageTest, FindAndFollowPagesNeverCrashAndAnUnreadableOneKeepsTheRows) {
  signIn();
  loadFind(4);
  loadFollow(2);
  const int findRows = rows(findTable()), focusRows = rows(focusTable());

  feeds->showFind();
  feeds->refreshData_find_new();
  ASSERT_TRUE(server->respondTo("findList", 200, GetParam().body));
  findTable().layoutIfNeeded();
  feeds->showFollow();
  feeds->refreshData_focus_new();
  ASSERT_TRUE(server->respondTo("concernList", 200, GetParam().body));
  focusTable().layoutIfNeeded();
  if (GetParam().keepsList) {
    EXPECT_EQ(rows(findTable()), findRows);
    EXPECT_EQ(rows(focusTable()), focusRows);
  }
}

TEST_P(FindFollowBadPageTest, ATopListReplyNeverCrashes) {
  signIn();
  feeds->showFind();
  ASSERT_TRUE(server->respondTo("topList", 200, GetParam().body));
  findTable().layoutIfNeeded();
  // Nothing is listed before the first find page; none of these replies holds a top video.
  EXPECT_EQ(rows(findTable()), 0);
  EXPECT_TRUE(feeds->week_top().empty());
  EXPECT_TRUE(feeds->month_top().empty());
  if (GetParam().keepsList) {
    // Refused or unreadable: no page is asked for and no spinner waits for one.
    EXPECT_FALSE(server->findPending("findList").has_value());
    for (const auto& hint : hints()) EXPECT_NE(hint, "数据加载中");
    return;
  }
  // Accepted with no usable lists: the first page is asked for, and shown under an empty top row.
  ASSERT_TRUE(server->findPending("findList").has_value());
  EXPECT_EQ(hints(), std::vector<std::string>{"数据加载中"});
  ASSERT_TRUE(server->respondJsonTo("findList", page(100, 2)));
  findTable().layoutIfNeeded();
  EXPECT_EQ(rows(findTable()), 3);
  advance(1);
  EXPECT_TRUE(hints().empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, FindFollowBadPageTest, ::testing::ValuesIn(feedreplies::kPages),
                         feedreplies::caseName);

}  // namespace
}  // namespace feedtest
