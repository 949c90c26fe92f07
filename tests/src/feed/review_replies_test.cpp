// Hostile server replies on the home screen's feeds: nothing crashes, a page that cannot be read
// leaves the shown list as it was, and odd items are shown with safe values.
#include <cctype>
#include <string>
#include <vector>

#include "src/feed/HotCell.h"
#include "src/feed/HotCollectionViewCell.h"
#include "tests/src/feed/find_follow_fixture.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

// One server reply body used as a test parameter; `name` also becomes the generated test name
// through caseName.
struct Hostile {
  const char* name;
  const char* body;
  // When false, the tests only require that nothing crashes and that the loading hint is gone,
  // since a readable but odd reply may change the list.
  bool keepsList;  // the reply is unreadable: what is shown stays
};

// The first nine bodies cannot be used: they are not JSON, not an object, or have no usable
// status. The last six carry status 1 or "1" with a missing, wrong-kind or odd list, so the string
// "1" is expected to pass as a status like the number.
const Hostile kPages[] = {
    {"not json", "<html>502</html>", true},
    {"empty body", "", true},
    {"array", "[1, 2]", true},
    {"null", "null", true},
    {"number", "42", true},
    {"text", "\"ok\"", true},
    {"no status", R"({"video_list": []})", true},
    {"status as junk", R"({"status": "x", "video_list": []})", true},
    {"status null", R"({"status": null})", true},
    {"list missing", R"({"status": 1})", false},
    {"list null", R"({"status": 1, "video_list": null})", false},
    {"list object", R"({"status": 1, "video_list": {"a": 1}})", false},
    {"list of junk", R"({"status": "1", "video_list": [1, "x", null, [], {}]})", false},
    {"fields of wrong kinds",
     R"({"status": 1, "video_list": [{"video_id": [1], "author_id": {}, "video_describe": 5,
        "cover_width": "wide", "cover_hieght": null, "create_time": "soon", "play_nums": "many",
        "is_concern": "yes", "like_nums": -1, "video_url": 7}]})",
     false},
    {"zero and huge sizes",
     R"({"status": 1, "video_list": [{"video_id": 1, "cover_width": 0, "cover_hieght": 0},
        {"video_id": 2, "cover_width": 1e308, "cover_hieght": -5, "create_time": 1e300},
        {"video_id": 3, "cover_width": "0", "cover_hieght": "1e999", "play_nums": 99999999999999999999},
        {"video_id": 4, "cover_width": 1, "cover_hieght": 1e300}]})",
     false},
};

// Test names may hold only letters, digits and underscores, so each other character becomes '_',
// e.g. "status as junk" gives "status_as_junk"; the cast keeps isalnum defined for bytes above
// 127.
std::string caseName(const ::testing::TestParamInfo<Hostile>& i) {
  std::string n;
  for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

// ---- the hot page ----

class ReviewHotReplies : public HomeFixture, public ::testing::WithParamInterface<Hostile> {
 protected:
  HotFeed& feed() { return *home->hotFeed; }
  // Null when the row has no cell or the cell is not a HotCell, as dynamic_pointer_cast returns an
  // empty pointer then.
  std::shared_ptr<HotCell> page(int row) {
    return std::dynamic_pointer_cast<HotCell>(feed().tableView->cellForRowAtIndexPath({0, row}));
  }
  // Minimal items holding only an id, cover sizes and a description; ids run from first to
  // first+n-1, e.g. cards(3, 100) gives 100, 101, 102.
  static base::Json cards(int n, int first) {
    base::Json list = base::Json::array();
    for (int i = 0; i < n; ++i) {
      list.push_back(
          {{"video_id", first + i}, {"cover_width", 400}, {"cover_hieght", 300}, {"video_describe", "好"}});
    }
    return list;
  }
  // Video ids in collectionArr order, so comparing two snapshots checks both content and order.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& m : feed().collectionArr) out.push_back(m.video_id);
    return out;
  }
  // Lays out and taps every card the page shows now.
  void exercise() {
    feed().tableView->layoutIfNeeded();
    auto p = page(0);
    // A bad type reply can leave row 0 without a HotCell; then there are no cards to lay out.
    if (!p) return;
    p->collection->layoutIfNeeded();
    for (auto* card : p->collection->descendants<HotCollectionViewCell>()) card->layoutIfNeeded();
  }
};

TEST_P(ReviewHotReplies, APageReplyNeverCrashesAndAnUnreadableOneKeepsTheList) {
  signIn("7");
  launch();
  answerTypes({11, 12});
  // The first page is answered directly with three cards, so `before` holds ids 100, 101 and 102.
  server->respondJson(*server->findPending("hotList"), {{"status", 1}, {"video_list", cards(3, 100)}});
  const auto before = shown();
  ASSERT_EQ(before.size(), 3u);

  // The pull-down opens a fresh hotList request, and the hostile body answers it with HTTP 200 so
  // only the body decides the outcome.
  ASSERT_TRUE(page(0)->collection->pullDown());
  auto i = server->findPending("hotList");
  ASSERT_TRUE(i.has_value());
  ASSERT_TRUE(server->respond(*i, 200, GetParam().body));
  exercise();
  // Only an unreadable reply must keep the list and raise exactly one toast; a readable one may
  // replace the cards.
  if (GetParam().keepsList) {
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(toasts().size(), 1u);
  }
  // In every case the request's loading hint must be cleared.
  EXPECT_EQ(loadingHint(), "");
  // The pager can still page afterwards.
  ASSERT_TRUE(page(0)->collection->pullDown());
  EXPECT_TRUE(server->findPending("hotList").has_value());
}

TEST_P(ReviewHotReplies, ATypeReplyNeverCrashes) {
  launch();
  auto i = server->findPending("typeList");
  ASSERT_TRUE(i.has_value());
  ASSERT_TRUE(server->respond(*i, 200, GetParam().body));
  exercise();
  // Whatever type_list ends up holding after the reply, the table must show one row per entry.
  EXPECT_EQ(static_cast<size_t>(feed().tableView->numberOfRowsInSection(0)), feed().type_list.size());
}

// One instance per kPages entry, named by caseName.
INSTANTIATE_TEST_SUITE_P(Replies, ReviewHotReplies, ::testing::ValuesIn(kPages), caseName);

// ---- find and follow ----

class ReviewFindReplies : public feedtest::FeedsTest, public ::testing::WithParamInterface<Hostile> {};

// Each feed is refreshed while it is the one shown, and both get the same hostile body.
TEST_P(ReviewFindReplies, FindAndFollowPagesNeverCrashAndAnUnreadableOneKeepsTheRows) {
  signIn();
  loadFind(4);
  loadFollow(2);
  // Row counts are taken before the hostile replies so unreadable ones can be checked to leave
  // them unchanged.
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

TEST_P(ReviewFindReplies, ATopListReplyNeverCrashes) {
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
    for (const auto& hint : shownHints()) EXPECT_NE(hint, "数据加载中");
    return;
  }
  // Accepted with no usable lists: the first page is asked for, and shown under an empty top row.
  ASSERT_TRUE(server->findPending("findList").has_value());
  EXPECT_EQ(shownHints(), std::vector<std::string>{"数据加载中"});
  // page(100, 2) gives two items, so three rows means the empty top row plus both items.
  ASSERT_TRUE(server->respondJsonTo("findList", page(100, 2)));
  findTable().layoutIfNeeded();
  EXPECT_EQ(rows(findTable()), 3);
  // Advancing time gives the hint its chance to go away after the page is shown.
  advance(1);
  EXPECT_TRUE(shownHints().empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, ReviewFindReplies, ::testing::ValuesIn(kPages), caseName);

// ---- the profile behind the drawer ----

class ReviewProfileReplies : public HomeFixture {};

TEST_F(ReviewProfileReplies, AProfileReplyWithoutUsableValuesKeepsTheStoredOnes) {
  // The keepsList flag is not read here; every case must leave the three stored values untouched.
  const Hostile cases[] = {
      {"not json", "<html>", true},
      {"array", "[{\"map\": {}}]", true},
      {"no map", R"({"status": 1})", true},
      {"map null", R"({"status": 1, "map": null})", true},
      {"map array", R"({"status": 1, "map": [1, 2]})", true},
      {"map text", R"({"status": 1, "map": "x"})", true},
      {"map empty", R"({"status": 1, "map": {}})", true},
      {"map of others", R"({"status": 1, "map": {"other": 1}})", true},
  };
  signIn("7");
  launch();
  // Each case stores known values, then opens the drawer, which sends getUserInfo.
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    defaults().setObject("小明", "nick_name");
    defaults().setObject("12", "praise_num");
    defaults().setObject("3", "video_num");
    tapTitle(1);
    auto i = server->findPending("getUserInfo");
    ASSERT_TRUE(i.has_value());
    ASSERT_TRUE(server->respond(*i, 200, c.body));
    EXPECT_EQ(defaults().objectForKey("nick_name"), "小明");
    EXPECT_EQ(defaults().objectForKey("praise_num"), "12");
    EXPECT_EQ(defaults().objectForKey("video_num"), "3");
    // Laying out the drawer's table makes it read the kept values.
    home->menu->myTableView()->layoutIfNeeded();
    // Time advances before and after the second tap so each case starts with the drawer closed.
    advance(0.3);
    tapTitle(1);  // closes the drawer again
    advance(0.3);
  }
}

}  // namespace
}  // namespace velmor::testing
