// The search pages against devserver: a video search for "美食" and a follow of a result's author, the
// "@" results unfollowing that author, and the user search finding one user by a Chinese nick name and
// one by a Latin nick name typed in another case; each change seen in the server's follow list.
#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "src/social/FindFriendViewController.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

using velmor::FindResultCell;

// Fixture for the search pages: each test starts signed in on the home screen, with every
// analytics event recorded, and checks each follow change against user 1's follow list on the
// server.
class SearchE2e : public e2e::SignedInAppTest {
 protected:
  void SetUp() override {
    SignedInAppTest::SetUp();
    // The base SetUp can fail fatally before `home` is usable, so nothing below may run then.
    if (HasFatalFailure()) return;
    // The sink is installed before any tap, so `events` counts every event these tests cause.
    sink = std::make_shared<services::RecordingAnalyticsSink>();
    services::Analytics::shared().setSink(sink);
    // Both tests read `nav->topViewController()` after a tap to find the page it pushed.
    nav = home->navigationController();
    ASSERT_NE(nav, nullptr);
  }
  void TearDown() override {
    // `topAlert` is read again after each dismissal, so stacked alerts all go, topmost first,
    // before the base teardown.
    for (auto a = ui::AlertView::topAlert(); a; a = ui::AlertView::topAlert())
      a->dismissWithClickedButtonIndex(0, false);
    SignedInAppTest::TearDown();
  }

  // Reads user 1's follow list page by page, at most 10 pages, and stops early on a failed reply
  // or an empty or non-array list; a user who first appears on page 11 counts as not followed.
  bool serverFollows(const std::string& id) {
    for (long page = 1; page <= 10; ++page) {
      auto reply = call(velmor::api::queryConcern("1", "1", page));
      if (!reply) break;
      const auto list = base::Value::at(*reply, "list").json();
      if (!list.is_array() || list.empty()) break;
      for (const auto& u : list)
        if (base::Value::at(u, "user_id").text() == id) return true;
    }
    return false;
  }
  size_t events(const std::string& name) const {
    size_t n = 0;
    // The comparison adds 1 for a matching name and 0 otherwise.
    for (const auto& e : sink->events) n += e.name == name;
    return n;
  }
  // Typed into the search bar, which a touch gives the keyboard.
  void type(velmor::HZSearchView& s, const std::string& text) {
    // The tap gives the field focus, which `typeText` needs.
    ASSERT_TRUE(touch().tap(s.searchBar()->searchField()));
    ASSERT_TRUE(touch().typeText(text));
  }
  // Taps the follow button of a found user's row and, for an unfollow, "确定".
  template <class List>
  void toggle(ui::TableView& table, const List& list, size_t row, bool confirm) {
    // The row is scrolled into view and laid out first, so `cellForRowAtIndexPath` has a cell to
    // return.
    table.scrollToRowAtIndexPath({0, static_cast<int>(row)}, ui::TableViewScrollPosition::None, false);
    table.layoutIfNeeded();
    auto c =
        std::dynamic_pointer_cast<FindResultCell>(table.cellForRowAtIndexPath({0, static_cast<int>(row)}));
    ASSERT_NE(c, nullptr);
    // `list` serves only as this bound check on `row`.
    ASSERT_LT(row, list.size());
    ASSERT_TRUE(touch().tap(c->carebtn));
    // Button 1 of the confirmation alert is "确定"; a follow shows no alert, so callers pass false
    // for it.
    if (confirm) ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  }

  std::shared_ptr<services::RecordingAnalyticsSink> sink;
  ui::NavigationController* nav = nullptr;
};

TEST_F(SearchE2e, FollowFromTheVideoSearchAndUnfollowFromTheAtResults) {
  // `search_btn` is set only once the hot page has loaded.
  ASSERT_TRUE(waitFor([&] { return home->search_btn != nullptr; })) << "the hot page never arrived";
  ASSERT_TRUE(touch().tap(home->search_btn));
  auto* page = dynamic_cast<velmor::SearchVideoViewController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  type(*page->search, "美食");
  ASSERT_TRUE(waitFor([&] { return !page->searchResult.empty(); })) << "no videos for 美食";
  // `row` starts at the list size, meaning none found, and the loop ends at the first match: with
  // authors "1", "7" (followed) and "9", it stops with row 2.
  size_t row = page->searchResult.size();
  for (size_t i = 0; i < page->searchResult.size() && row == page->searchResult.size(); ++i) {
    const auto& v = page->searchResult[i];
    if (v.author_id != "1" && base::integerValueOfText(v.is_concern) == 0) row = i;
  }
  ASSERT_LT(row, page->searchResult.size()) << "every author is followed already";
  const std::string author = page->searchResult[row].author_id;
  const std::string name = page->searchResult[row].author_name;
  // The server must not follow this author yet, so a follow seen afterwards comes from the tap.
  ASSERT_FALSE(serverFollows(author));

  auto& table = *page->search->searchResultTableView();
  table.scrollToRowAtIndexPath({0, static_cast<int>(row)}, ui::TableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto cell =
      std::dynamic_pointer_cast<velmor::PraiseCell>(table.cellForRowAtIndexPath({0, static_cast<int>(row)}));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(touch().tap(cell->fucos_btn));
  // The row's model flips to "1" once the server has accepted the follow.
  ASSERT_TRUE(waitFor([&] { return page->searchResult[row].is_concern == "1"; }));
  for (const auto& v : page->searchResult) {
    // Ids are compared by integer value rather than as text, and every result by that author must
    // now show the follow.
    if (base::integerValueOfText(v.author_id) == base::integerValueOfText(author)) {
      EXPECT_EQ(v.is_concern, "1");
    }
  }
  // The single tap must record exactly one "focus" event.
  EXPECT_EQ(events("focus"), 1u);
  EXPECT_TRUE(serverFollows(author));

  // The "@" results for that name show the follow; "确定" drops it on the server.
  auto mark = ui::Storyboard("Mine").instantiateAs<velmor::MarkViewController>("Mark");
  ASSERT_NE(mark, nullptr);
  // The search type and text are set before the push, so they are in place when the page appears.
  mark->setValue("searchType", base::Value(std::string("@")));
  mark->setValue("searchText", base::Value(name));
  mark->setTitle(name);
  nav->pushViewController(mark, false);
  // Returns the list size when the author is not in the results.
  auto rowOf = [&] {
    for (size_t i = 0; i < mark->dataArr.size(); ++i)
      if (mark->dataArr[i].user_id == author) return i;
    return mark->dataArr.size();
  };
  ASSERT_TRUE(waitFor([&] { return rowOf() < mark->dataArr.size(); })) << "no user named " << name;
  const size_t r = rowOf();
  EXPECT_EQ(mark->dataArr[r].is_concern, "1");
  // Unfollowing asks for confirmation, hence `true`.
  toggle(*mark->tableView, mark->dataArr, r, true);
  ASSERT_TRUE(waitFor([&] { return mark->dataArr[r].is_concern == "0"; }));
  EXPECT_FALSE(serverFollows(author));
}

TEST_F(SearchE2e, TheUserSearchFindsChineseAndLatinNickNames) {
  // Menu entry 101 pushes the user search page.
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 101));
  auto* page = dynamic_cast<velmor::FindFriendViewController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  auto& table = *page->search->searchResultTableView();
  auto find = [&](const std::string& nick) {
    for (size_t i = 0; i < page->searchResult.size(); ++i)
      if (page->searchResult[i].nick_name == nick) return i;
    return page->searchResult.size();
  };
  const struct {
    const char* typed;
    const char* nick;
  } searches[] = {{"小红", "小红"}, {"lUCK", "Lucky"}};
  for (const auto& s : searches) {
    SCOPED_TRACE(s.typed);
    // The last search is deleted as a person deletes it.
    ASSERT_TRUE(touch().tap(page->search->searchBar()->searchField()));
    // Up to 40 backspaces, stopping as soon as the bar is empty; the check below fails if text is
    // left.
    for (int k = 0; k < 40 && !page->search->searchBar()->text().empty(); ++k)
      ASSERT_TRUE(touch().typeText("\b"));
    ASSERT_EQ(page->search->searchBar()->text(), "");
    type(*page->search, s.typed);
    ASSERT_TRUE(waitFor([&] { return find(s.nick) < page->searchResult.size(); }));
    const size_t i = find(s.nick);
    const std::string id = page->searchResult[i].user_id;
    // The row's follow state decides the direction, and the server must agree with it before
    // anything is toggled.
    const bool followed = base::integerValueOfText(page->searchResult[i].is_concern) == 1;
    EXPECT_EQ(serverFollows(id), followed);
    // Confirmation is needed only when the row is currently followed, since that tap unfollows.
    toggle(table, page->searchResult, i, followed);
    ASSERT_TRUE(waitFor([&] { return page->searchResult[i].is_concern == (followed ? "0" : "1"); }));
    EXPECT_EQ(serverFollows(id), !followed);
    // And back.
    toggle(table, page->searchResult, i, !followed);
    ASSERT_TRUE(waitFor([&] { return page->searchResult[i].is_concern == (followed ? "1" : "0"); }));
    EXPECT_EQ(serverFollows(id), followed);
  }
}

}  // namespace
