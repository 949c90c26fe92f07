// The search bar view, the video search, the tag and user results and the user search: typing and
// paging, replies in any order, row actions without a login test, span taps, the "@" follow toggle
// and replies a server should not send.
#include "platform/graphics/RecordingContext.h"
#include "platform/ui/Responder.h"
#include "tests/src/search/search_fixture.h"

namespace searchtest {
namespace {

using velmor::FindFriendViewController;
using velmor::FindResultCell;
using velmor::HZSearchView;
using velmor::MarkViewController;
using velmor::PraiseCell;
using velmor::SearchVideoViewController;

// The accent colour that the tests expect for the search view while editing, for a liked count and
// for the "加关注" label.
const gfx::Color kAccent = gfx::Color::rgb(244, 186, 11);
// The label colour that the tests expect for a row already followed ("已关注").
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

// ---- the search bar view ----

struct Owner : velmor::HZSearchViewDelegate, ui::TableViewDataSource {
  // Each text the search view reports to its delegate, in order, so the tests can tell which
  // keystrokes were reported and that an emptied text was not.
  std::vector<std::string> heard;
  void searchBar(ui::SearchBar&, const std::string& text) override { heard.push_back(text); }
  // No rows: the owner serves as a data source only so the tests can check which source the
  // results table keeps.
  int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return nullptr;
  }
};

// The view is created 100 by 30 yet is expected at full width W and 44 tall, so its frame is
// imposed on it rather than taken from the rect passed in.
TEST_F(SearchTest, SearchViewEntersAndLeavesEditingOnTheClock) {
  auto host = std::make_shared<ui::ViewController>();
  nav->pushViewController(host, false);
  auto owner = std::make_shared<Owner>();
  auto s = HZSearchView::create({0, 64, 100, 30});
  s->setDelegate(owner);
  s->setSearchResultsDataSource(owner);
  s->setShowsCancelButton(true);
  s->setPlaceholder("昵称/手机号");
  host->view()->addSubview(s);
  EXPECT_EQ(s->frame(), gfx::Rect(0, 64, W, 44));
  EXPECT_EQ(s->searchBar()->frame().width(), W - 44);  // narrower at rest, with no cancel button shown
  EXPECT_EQ(s->searchBar()->placeholder(), "昵称/手机号");
  EXPECT_EQ(s->searchBar()->backgroundColor(), gfx::Color::rgb(246, 246, 246));

  // Starting to edit hides the navigation bar and grows the view to 64 tall from y 0, with the bar
  // at y 20 and the cancel button in the freed 44 points on the right.
  tapBar(*s);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(s->frame(), gfx::Rect(0, 0, W, 64));
  EXPECT_EQ(s->searchBar()->frame(), gfx::Rect(0, 20, W - 40, 44));
  EXPECT_EQ(s->cancelBtn()->superview(), s.get());
  EXPECT_EQ(s->cancelBtn()->frame(), gfx::Rect(W - 44, 20, 44, 44));
  EXPECT_EQ(s->backgroundColor(), kAccent);
  EXPECT_EQ(s->maskView()->superview(), host->view().get());
  EXPECT_EQ(s->maskView()->frame(), gfx::Rect(0, 64, W, 667));
  EXPECT_EQ(s->searchResultTableView()->superview(), nullptr);  // no text yet

  // Typing "a" then deleting it: the owner hears "a" only and the table stays.
  keys("a\b");
  // Deleting back to an empty text reports nothing, yet the results table added on the first
  // letter stays on the mask.
  EXPECT_EQ(owner->heard, std::vector<std::string>{"a"});
  EXPECT_EQ(s->searchResultTableView()->superview(), s->maskView().get());
  // The table fills the mask below the 64-point header: 667 - 64 = 603 tall.
  EXPECT_EQ(s->searchResultTableView()->frame(), gfx::Rect(0, 0, W, 667 - 64));
  keys("b");

  // A data source set after the table's first access does not reach it.
  auto other = std::make_shared<Owner>();
  // The results table was already created by the calls above, so this second owner never becomes
  // its source.
  s->setSearchResultsDataSource(other);
  EXPECT_EQ(s->searchResultTableView()->dataSource(), owner);

  // Cancelling restores the frames, removes the cancel button and clears the background at once;
  // the text, mask and table wait for the animation.
  EXPECT_TRUE(touch().tap(s->cancelBtn()));
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_EQ(s->frame(), gfx::Rect(0, 64, W, 44));
  EXPECT_EQ(s->searchBar()->frame().width(), W - 44);
  EXPECT_EQ(s->cancelBtn()->superview(), nullptr);
  EXPECT_EQ(s->backgroundColor(), gfx::Color::clear());
  // At 0.1 s the text is still "b"; by 0.25 s in all it is cleared and the mask and table are
  // gone, so the hide ends in between.
  advance(0.1);
  EXPECT_EQ(s->searchBar()->text(), "b");  // cleared when the animation ends
  advance(0.15);
  EXPECT_EQ(s->searchBar()->text(), "");
  EXPECT_EQ(s->maskView()->superview(), nullptr);
  EXPECT_EQ(s->searchResultTableView()->superview(), nullptr);
  // "b" was reported, but neither cancelling nor clearing the text reported an empty string.
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"a", "b"}));

  // A search begun again before a hide ends keeps its mask. A person cannot touch the bar then (the
  // mask lies over it until the hide ends): the search is begun from code.
  tapBar(*s);
  // A tap on the mask starts a hide; while it runs the mask covers the bar, so the field cannot be
  // reached by touch and editing is restarted from code. 0.3 s later the mask and hidden bar
  // remain.
  EXPECT_TRUE(touch().tap(s->maskView()));
  s->searchBar()->searchField()->resignFirstResponder();
  EXPECT_FALSE(touch().reach(*s->searchBar()->searchField()));
  s->searchBar()->searchField()->becomeFirstResponder();
  advance(0.3);
  EXPECT_EQ(s->maskView()->superview(), host->view().get());
  EXPECT_TRUE(nav->isNavigationBarHidden());
}

// ---- typing and paging on both search pages ----

// What the typing tests need of a search page.
template <class Page>
struct PageOps;
// The video search's scene, the URL fragment of its query and the form field that carries the
// typed text.
template <>
struct PageOps<SearchVideoViewController> {
  static constexpr const char* scene = "search";
  static constexpr const char* op = "queryLabelName";
  static constexpr const char* textKey = "search_val";
  // Builds n items with ids first to first+n-1, e.g. reply(10, 2) gives ids 10 and 11.
  static Json reply(int first, int n) {
    std::vector<Json> l;
    for (int i = 0; i < n; ++i) l.push_back(SearchTest::video(first + i));
    return SearchTest::videos(l);
  }
  // Ids are compared as strings, so ids() yields "200" rather than 200.
  static std::string idOf(const SearchVideoViewController& p, size_t i) { return p.searchResult[i].video_id; }
};
template <>
struct PageOps<FindFriendViewController> {
  // The user search's scene, query fragment and text field; its items are users rather than
  // videos.
  static constexpr const char* scene = "Findfriend";
  static constexpr const char* op = "searchUserByNickName";
  static constexpr const char* textKey = "nick_name";
  static Json reply(int first, int n) {
    std::vector<Json> l;
    for (int i = 0; i < n; ++i) l.push_back(SearchTest::user(first + i, 0));
    return SearchTest::users(l);
  }
  static std::string idOf(const FindFriendViewController& p, size_t i) { return p.searchResult[i].user_id; }
};

// Signs in as "7" through SearchTest::SetUp, then opens the page's scene; no request is sent until
// something is typed.
template <class Page>
class TypingTest : public SearchTest {
 protected:
  using Ops = PageOps<Page>;
  std::shared_ptr<Page> page;
  void SetUp() override {
    SearchTest::SetUp();
    page = open<Page>(Ops::scene);
  }
  // Results show in the search view's own table, not in a table of the page.
  ui::TableView& table() { return *page->search->searchResultTableView(); }
  // The ids of the page's result list in order, read through the per-page accessor.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (size_t i = 0; i < page->searchResult.size(); ++i) out.push_back(Ops::idOf(*page, i));
    return out;
  }
};
using Pages = ::testing::Types<SearchVideoViewController, FindFriendViewController>;
// Every TYPED_TEST below runs once for each of the two pages.
TYPED_TEST_SUITE(TypingTest, Pages);

TYPED_TEST(TypingTest, ANewTextStartsAtPageOneAndAnEmptyTextSendsNothing) {
  using Ops = typename TestFixture::Ops;
  auto& s = *this->page->search;
  // Opening the page sends nothing.
  EXPECT_EQ(this->server->count(), 0u);  // nothing until the user types
  this->type(s, "美");
  auto r = this->server->lastRequest();
  EXPECT_NE(r.url.find(Ops::op), std::string::npos);
  EXPECT_EQ(r.field(Ops::textKey), "美");
  EXPECT_EQ(r.field("page_no"), "1");
  // Only the user search sends the signed-in user's id, "7" from the sign-in in SetUp.
  if (r.url.find("searchUserByNickName") != std::string::npos) {
    EXPECT_EQ(r.field("user_id"), "7");
  }
  // Page 1 holds ids 1 and 2; pages 2 and 3 add 20, 21 and 30, 31, for six rows in all.
  ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(1, 2)));
  for (int p = 2; p <= 3; ++p) {
    this->page->refreshData_more();
    EXPECT_EQ(this->server->lastRequest().field("page_no"), std::to_string(p));
    ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(p * 10, 2)));
  }
  EXPECT_EQ(this->page->searchResult.size(), 6u);

  // A letter added to "美" sends page 1 for "美食" and clears the rows before the answer comes.
  this->keys("食");
  EXPECT_EQ(this->server->lastRequest().field(Ops::textKey), "美食");
  EXPECT_EQ(this->server->lastRequest().field("page_no"), "1");
  EXPECT_EQ(this->table().numberOfRowsInSection(0), 0);  // the old rows went with the old text
  ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(40, 3)));
  EXPECT_EQ(this->table().numberOfRowsInSection(0), 3);

  // Emptying the text sends nothing and keeps the rows; a pull-down asks the last text again.
  this->keys("\b");
  // Deleting one character searches again for the shorter text "美".
  EXPECT_EQ(this->server->lastRequest().field(Ops::textKey), "美");
  ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(50, 2)));
  const size_t before = this->server->count();
  // Deleting the last character sends no request and leaves the two rows from reply(50, 2).
  this->keys("\b");
  EXPECT_EQ(this->server->count(), before);
  EXPECT_EQ(this->table().numberOfRowsInSection(0), 2);
  // With the bar empty, a pull-down asks again for the last text sent, from page 1.
  this->page->refreshData_new();
  EXPECT_EQ(this->server->lastRequest().field(Ops::textKey), "美");
  EXPECT_EQ(this->server->lastRequest().field("page_no"), "1");
}

TYPED_TEST(TypingTest, OnlyTheNewestTextsRowsShowHoweverRepliesArrive) {
  using Ops = typename TestFixture::Ops;
  auto& s = *this->page->search;
  // Each round types "a" then "ab" and answers the two requests in one of the two orders; only the
  // reply for the newest text may fill the list.
  for (bool newestFirst : {true, false}) {
    SCOPED_TRACE(newestFirst);
    this->type(s, "a");
    const size_t a = this->server->last();
    this->keys("b");
    const size_t ab = this->server->last();
    ASSERT_NE(a, ab);
    if (newestFirst) {
      // Whichever order the replies come in, the three items for "a" are dropped and only id 200
      // remains.
      ASSERT_TRUE(this->server->respondJson(ab, Ops::reply(200, 1)));
      ASSERT_TRUE(this->server->respondJson(a, Ops::reply(100, 3)));
    } else {
      ASSERT_TRUE(this->server->respondJson(a, Ops::reply(100, 3)));
      ASSERT_TRUE(this->server->respondJson(ab, Ops::reply(200, 1)));
    }
    EXPECT_EQ(this->ids(), std::vector<std::string>{"200"});
    EXPECT_EQ(this->table().numberOfRowsInSection(0), 1);
    // A page asked for the old text and answered late does not land in the new list either.
    this->keys("\b\b");
  }
  // The loop left the bar empty, yet a pull-up asks page 2 of the last text sent.
  this->page->refreshData_more();  // page 2 of "ab"
  const size_t more = this->server->last();
  // Typing into the empty bar starts a new search for "x".
  this->keys("x");  // a new text meanwhile
  const size_t x = this->server->last();
  // The late page 2 reply for "ab" (ids 300, 301) must not be appended; only id 400 shows.
  ASSERT_TRUE(this->server->respondJson(more, Ops::reply(300, 2)));
  ASSERT_TRUE(this->server->respondJson(x, Ops::reply(400, 1)));
  EXPECT_EQ(this->ids(), std::vector<std::string>{"400"});
}

TYPED_TEST(TypingTest, ARefusedFirstPageKeepsListAndTableInStepAndAFailedPageIsAskedAgain) {
  using Ops = typename TestFixture::Ops;
  auto& s = *this->page->search;
  this->type(s, "a");
  // Page 1 holds ids 1 and 2 before the failed pull-up.
  ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(1, 2)));
  this->page->refreshData_more();
  // A failed transport call shows the load-failure notice.
  ASSERT_TRUE(this->server->fail(this->server->last()));
  EXPECT_EQ(this->toasts(), std::vector<std::string>{"数据加载失败"});
  // The page counter did not advance on the failure, so the retry asks page 2 again; its single
  // row makes three.
  this->page->refreshData_more();
  EXPECT_EQ(this->server->lastRequest().field("page_no"), "2");  // the failed page again
  ASSERT_TRUE(this->server->respondJson(this->server->last(), Ops::reply(10, 1)));
  EXPECT_EQ(this->page->searchResult.size(), 3u);

  // A refused pull-down keeps the three rows in the list and the table alike, and shows the
  // server's msg.
  this->page->refreshData_new();
  ASSERT_TRUE(this->server->respondJson(this->server->last(), {{"status", 0}, {"msg", "稍后再试"}}));
  EXPECT_EQ(this->page->searchResult.size(), 3u);
  EXPECT_EQ(this->table().numberOfRowsInSection(0), 3);
  EXPECT_NE(std::find(this->toasts().begin(), this->toasts().end(), "稍后再试"), this->toasts().end());

  // A new text refused: the emptied list and the table agree.
  this->keys("b");
  // A new text clears the list when it is sent, so a refused reply leaves both the list and the
  // table empty.
  ASSERT_TRUE(this->server->respondJson(this->server->last(), {{"status", 0}, {"msg", "no"}}));
  EXPECT_TRUE(this->page->searchResult.empty());
  EXPECT_EQ(this->table().numberOfRowsInSection(0), 0);
}

TYPED_TEST(TypingTest, RepliesAServerShouldNotSendGiveAHintOrFewerRows) {
  using Ops = typename TestFixture::Ops;
  // The two pages read their items from differently named lists.
  const std::string listKey = std::string(Ops::op) == "queryLabelName" ? "video_list" : "list";
  // One well-formed item, to show that junk around it in a list is skipped.
  const Json good = Ops::reply(5, 1)[listKey][0];
  // A hint of false means the notice is not checked, not that none may appear. The cases are:
  // non-JSON and a non-object body, which give a notice; a status with no list; a string status
  // with a list that is not an array; an array whose junk entries are skipped, leaving one row;
  // and null fields, which give a notice.
  const struct {
    std::string body;
    size_t rows;
    bool hint;
  } cases[] = {
      {"not json", 0, true},
      {"[1, 2]", 0, true},
      {R"({"status": 1})", 0, false},
      {Json{{"status", "1"}, {listKey, "x"}}.dump(), 0, false},
      {Json{{"status", "1"}, {listKey, Json::array({1, nullptr, "t", good})}}.dump(), 1, false},
      {Json{{"status", nullptr}, {"msg", nullptr}}.dump(), 0, true},
  };
  auto& s = *this->page->search;
  // The first case types "q0"; each later case swaps the last character for its index ("q1", "q2",
  // …), so every case is a new text and a new page 1 request.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].body);
    // Typed on while the last reply's notice shows.
    if (i == 0)
      this->type(s, "q0");
    else
      this->keys("\b" + std::to_string(i));
    // The raw body is sent with HTTP status 200, so only the body's contents make a reply bad.
    ASSERT_TRUE(this->server->respond(this->server->last(), 200, cases[i].body));
    EXPECT_EQ(this->page->searchResult.size(), cases[i].rows);
    EXPECT_EQ(this->table().numberOfRowsInSection(0), static_cast<int>(cases[i].rows));
    if (cases[i].hint) {
      EXPECT_FALSE(this->toasts().empty());
    }
  }
  // Tags past the list do nothing.
  this->page->click_btn(55);
  // 1000055 is row 0's follow-button tag, 1000000, plus 55; no such row exists, so nothing may
  // happen.
  this->page->click_btn(1000055);
}

// ---- the video search's rows ----

class VideoSearchTest : public SearchTest {
 protected:
  // Opens the video search after SearchTest's sign-in.
  void SetUp() override {
    SearchTest::SetUp();
    page = open<SearchVideoViewController>("search");
  }
  // Types "美食" and answers the page 1 request with the given items.
  void load(std::vector<Json> list) {
    type(*page->search, "美食");
    ASSERT_TRUE(server->respondJson(server->last(), videos(std::move(list))));
  }
  ui::TableView& table() { return *page->search->searchResultTableView(); }
  // Row r, dragged into view.
  std::shared_ptr<PraiseCell> row(int r) { return cell<PraiseCell>(table(), r); }
  // Touches the first span of the row's description, as drawn.
  void tapSpan(PraiseCell& cell) {
    // Drawing fills keyRectDict with the drawn spans' rects; before that the dictionary cannot be
    // used.
    auto view = cell.descriptionView();
    ASSERT_NE(view, nullptr);
    gfx::RecordingContext drawn;
    view->drawRect(drawn, view->bounds());
    ASSERT_FALSE(view->keyRectDict().empty());
    // Takes the begin() entry of the dictionary as the span to touch.
    const gfx::Rect r = view->keyRectDict().begin()->second;
    // The rect's y is measured from the bottom, so it is flipped against the view height and then
    // converted to window coordinates for the touch.
    ASSERT_TRUE(touch().tapAt(view->convertPointToView({r.midX(), view->bounds().height() - r.midY()}, nullptr)));
  }
  std::shared_ptr<SearchVideoViewController> page;
};

TEST_F(VideoSearchTest, FollowMarksEveryRowOfTheAuthorWithOneEventAndNoLoginTest) {
  // No user_id is stored, so the user counts as signed out.
  base::UserDefaults::standard().removeObjectForKey("user_id");
  // Author 9 is given once as a number and once as the string "9"; both count as the same author.
  // Row 2 has author 10 and an empty description.
  load({video(1, 9), video(2, "9"), video(3, 10, "")});
  // A row with a description is 24 points taller than one without.
  EXPECT_EQ(page->heightForRowAtIndexPath(table(), {0, 0}) - page->heightForRowAtIndexPath(table(), {0, 2}),
            24);
  // (375 - 16) * 9 / 16 + 151 = 201.9375 + 151 = 352.9375.
  EXPECT_EQ(page->heightForRowAtIndexPath(table(), {0, 0}), (W - 16) * 9 / 16 + 151);
  auto r0 = row(0);
  ASSERT_NE(r0, nullptr);
  // Row 0's follow and share buttons carry these tags.
  EXPECT_EQ(r0->fucos_btn->tag(), 1000000);
  EXPECT_EQ(r0->share_btn->tag(), 100000);
  // While signed out, a follow still goes out, with an empty user_id and the author as guest_id,
  // and no login screen is pushed.
  EXPECT_TRUE(touch().tap(r0->fucos_btn));
  EXPECT_EQ(top(), page);  // no login screen
  auto r = server->lastRequest();
  EXPECT_NE(r.url.find("addConcern"), std::string::npos);
  EXPECT_EQ(r.field("user_id"), "");
  EXPECT_EQ(r.field("guest_id"), "9");
  // A second tap while the first request is pending sends nothing more.
  EXPECT_TRUE(touch().tap(r0->fucos_btn));  // under way: nothing more
  EXPECT_EQ(sentTo("Concern").size(), 1u);
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  // Success marks every row by author 9, in number or string form, as followed, leaves author 10's
  // row alone and logs "focus" once.
  EXPECT_EQ(page->searchResult[0].is_concern, "1");
  EXPECT_EQ(page->searchResult[1].is_concern, "1");
  EXPECT_EQ(page->searchResult[2].is_concern, "0");
  EXPECT_EQ(events("focus"), 1u);
  EXPECT_EQ(row(1)->fucos_btn->currentImageName(), row(0)->fucos_btn->currentImageName());

  // A refused unfollow changes nothing.
  EXPECT_TRUE(touch().tap(row(1)->fucos_btn));
  // Row 1 is followed now, so a tap unfollows at once; this list asks for no confirmation.
  EXPECT_NE(server->lastRequest().url.find("deleteConcern"), std::string::npos);
  ASSERT_TRUE(server->respondJson(server->last(), {{"status", 0}, {"msg", "关注失败"}}));
  EXPECT_EQ(page->searchResult[0].is_concern, "1");
  EXPECT_EQ(page->searchResult[1].is_concern, "1");
  // Lets the refusal notice pass before the like steps.
  advance(2);  // the notice goes

  // Like and unlike: the count steps from the item, "like" only for a like.
  base::UserDefaults::standard().setObject("7", "user_id");
  // Signed in as "7" now; the like names row 2's author, 10, as by_user_id.
  EXPECT_TRUE(touch().tap(row(2)->PraiseBut));
  r = server->lastRequest();
  EXPECT_NE(r.url.find("addVideoPraise"), std::string::npos);
  EXPECT_EQ(r.field("by_user_id"), "10");
  EXPECT_EQ(r.field("user_id"), "7");
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  // like_nums 2 becomes 3 and the label turns accent-coloured.
  EXPECT_EQ(row(2)->PraiseNumberLb->text(), "3");
  EXPECT_EQ(row(2)->PraiseNumberLb->textColor(), kAccent);
  EXPECT_TRUE(touch().tap(row(2)->PraiseBut));
  EXPECT_NE(server->lastRequest().url.find("delVideoPraise"), std::string::npos);
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  EXPECT_EQ(row(2)->PraiseNumberLb->text(), "2");
  // Only the like logged an event; the unlike did not.
  EXPECT_EQ(events("like"), 1u);
}

TEST_F(VideoSearchTest, ASpanTapOpensMarkAndNeverPlaysWhileCancelClosesThePlayer) {
  // Only row 0 has a "#{Cat}" span; row 1 has the plain default description.
  load({video(1, 9, "#{Cat} 好看"), video(2)});
  auto c = row(0);
  ASSERT_NE(c, nullptr);
  // The touch on the span also selects the row, yet no media is opened.
  tapSpan(*c);  // the same touch selects the row, which must not play
  EXPECT_TRUE(sim->opened().empty());
  auto m = std::dynamic_pointer_cast<MarkViewController>(top());
  ASSERT_NE(m, nullptr);
  // The span pushes Mark with type "#" and text "Cat", which at once runs the label query for
  // "Cat".
  EXPECT_EQ(m->searchType, "#");
  EXPECT_EQ(m->searchText, "Cat");
  EXPECT_EQ(m->title(), "Cat");
  EXPECT_NE(server->lastRequest().url.find("queryLabelName"), std::string::npos);
  EXPECT_EQ(server->lastRequest().field("search_val"), "Cat");

  // Back while the search shows its header: the bar stays hidden, never over "取消".
  EXPECT_TRUE(touch().swipeBack());
  // Back on the search, which is still editing, so the navigation bar stays hidden and does not
  // cover the cancel button.
  advance(1);
  EXPECT_TRUE(nav->isNavigationBarHidden());

  // Tapping row 1, which has no span, opens one player and selects that row.
  EXPECT_TRUE(touch().tapRow(table(), 1));
  ASSERT_EQ(sim->opened().size(), 1u);
  EXPECT_EQ(page->select_index(), 1);
  // Cancel clears the selection to -1, closes the player and shows the navigation bar again.
  EXPECT_TRUE(touch().tap(page->search->cancelBtn()));
  EXPECT_EQ(page->select_index(), -1);
  EXPECT_FALSE(sim->opened()[0]->isOpen());
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

// Typed, then shared from a row without scrolling: the panel rises over the lower half of the screen,
// where the keyboard lay, so the keyboard goes first and each of the eight buttons can be touched.
TEST_F(VideoSearchTest, TheSharePanelFromARowEndsTypingAndEachButtonCanBeTouched) {
  // The bar still has the keyboard after typing.
  load({video(1), video(2)});
  ASSERT_TRUE(ui::Responder::isKeyboardVisible());
  EXPECT_TRUE(touch().tap(row(0)->share_btn));
  // Waits just past the panel's animation.
  advance(velmor::VideoShare::kAnimation + 0.01);
  auto& share = page->rows->share();
  ASSERT_NE(share, nullptr);
  // Sharing ended typing, so the keyboard no longer covers the panel.
  EXPECT_FALSE(ui::Responder::isKeyboardVisible());
  EXPECT_FALSE(share->photoshentView()->isHidden());
  // The panel holds row 0's item.
  EXPECT_EQ(share->item()->video_id, "1");
  for (int tag = 1; tag <= 8; ++tag) {
    SCOPED_TRACE(tag);
    auto* b = share->photoshentView()->buttonWithTag(tag);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(touch().reach(*b));
  }
  // 取消 puts the panel away; the search and its rows are as they were.
  EXPECT_TRUE(touch().tap(share->photoshentView()->buttonWithTag(8)));
  advance(velmor::VideoShare::kAnimation + 0.01);
  // Once the panel is away, row 1's share button can be reached again and the typed text is kept.
  EXPECT_TRUE(touch().reach(*row(1)->share_btn));
  EXPECT_EQ(page->search->searchBar()->text(), "美食");
}

// ---- "Mark" ----

TEST_F(SearchTest, MarkAsksUsersForAnAtAndVideosOtherwise) {
  // An "@" Mark runs the user search for its text as "7", from page 1.
  auto users = mark("@", "小明");
  auto r = server->lastRequest();
  EXPECT_NE(r.url.find("searchUserByNickName"), std::string::npos);
  EXPECT_EQ(r.field("nick_name"), "小明");
  EXPECT_EQ(r.field("user_id"), "7");
  EXPECT_EQ(r.field("page_no"), "1");
  // The follow flag is given once as the number 1 and once as the string "0".
  ASSERT_TRUE(server->respondJson(server->last(), this->users({user(5, 1), user(6, "0")})));
  // User rows are 60 tall.
  EXPECT_EQ(users->heightForRowAtIndexPath(*users->tableView, {0, 0}), 60);
  auto c0 = cell<FindResultCell>(*users->tableView, 0);
  auto c1 = cell<FindResultCell>(*users->tableView, 1);
  ASSERT_TRUE(c0 && c1);
  // Row 0's follow button carries tag 1.
  EXPECT_EQ(c0->carebtn->tag(), 1);
  EXPECT_EQ(c0->careLb->text(), "已关注");
  EXPECT_EQ(c0->careLb->textColor(), kGrey);
  EXPECT_EQ(c1->careLb->text(), "加关注");
  EXPECT_EQ(c1->careLb->textColor(), kAccent);

  // Following changes only that row; "focus" once.
  EXPECT_TRUE(touch().tap(c1->carebtn));
  // Following row 1 names user 6 and changes only that row's label and entry.
  EXPECT_EQ(server->lastRequest().field("guest_id"), "6");
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  EXPECT_EQ(c1->careLb->text(), "已关注");
  EXPECT_EQ(users->dataArr[1].is_concern, "1");
  EXPECT_EQ(events("focus"), 1u);

  // A row tap pushes the friend page for that row's user.
  ASSERT_TRUE(touch().tapRow(*users->tableView, 0));
  EXPECT_EQ(top()->storyboardIdentifier(), "FriendPage");
  EXPECT_EQ(top()->value("user_id").text(), "5");
  // Pops the friend page and then the Mark page.
  nav->popViewController(false);
  nav->popViewController(false);

  // Any type other than "@" runs the label query, with the text passed as is.
  auto tags = mark("U", "http://x/y");
  EXPECT_NE(server->lastRequest().url.find("queryLabelName"), std::string::npos);
  EXPECT_EQ(server->lastRequest().field("search_val"), "http://x/y");
  ASSERT_TRUE(server->respondJson(server->last(), videos({video(1, 9, "#{Cat}"), video(2, 9, "")})));
  EXPECT_EQ(tags->numberOfRowsInSection(*tags->tableView, 0), 2);
  // With the 201.9375-point cover, a row with a description is 352.9375 tall and one without is
  // 328.9375.
  EXPECT_EQ(tags->heightForRowAtIndexPath(*tags->tableView, {0, 0}), (W - 16) * 9 / 16 + 151);
  EXPECT_EQ(tags->heightForRowAtIndexPath(*tags->tableView, {0, 1}), (W - 16) * 9 / 16 + 127);
}

TEST_F(SearchTest, MarkKeepsItsRowsOnARefusedFirstPageAndDropsASupersededReply) {
  struct Case {
    const char* type;
    // Captureless lambdas convert to this pointer, so both cases share one table.
    Json (*reply)(int first, int n);
  };
  const Case cases[] = {
      {"#",
       [](int first, int n) {
         std::vector<Json> l;
         for (int i = 0; i < n; ++i) l.push_back(video(first + i));
         return videos(l);
       }},
      {"@",
       [](int first, int n) {
         std::vector<Json> l;
         for (int i = 0; i < n; ++i) l.push_back(user(first + i, 0));
         return users(l);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto m = mark(c.type, "猫");
    // Answers the page 1 request that opening the Mark page sent.
    ASSERT_TRUE(server->respondJson(server->last(), c.reply(1, 2)));
    ASSERT_EQ(m->tableView->numberOfRowsInSection(0), 2);

    // A pull-up, then a pull-down before its answer: the page 2 reply comes late and is dropped.
    m->refreshData_more();
    // Records page 2's request so it can be answered after the pull-down.
    const size_t page2 = server->last();
    EXPECT_EQ(server->request(page2).field("page_no"), "2");
    m->refreshData_new();
    const size_t page1 = server->last();
    EXPECT_EQ(server->request(page1).field("page_no"), "1");
    // The page 2 reply comes after a newer page 1 request, so its three rows are dropped.
    ASSERT_TRUE(server->respondJson(page2, c.reply(10, 3)));
    EXPECT_EQ(m->tableView->numberOfRowsInSection(0), 2);

    // The page 1 refusal keeps the rows shown, in step with the list.
    ASSERT_TRUE(server->respondJson(page1, {{"status", 0}, {"msg", "稍后再试"}}));
    // The refusal leaves the page's row count and the table's count agreeing at 2.
    EXPECT_EQ(m->numberOfRowsInSection(*m->tableView, 0), 2);
    EXPECT_EQ(m->tableView->numberOfRowsInSection(0), 2);

    // A pull-down that goes through replaces them.
    m->refreshData_new();
    ASSERT_TRUE(server->respondJson(server->last(), c.reply(20, 1)));
    EXPECT_EQ(m->tableView->numberOfRowsInSection(0), 1);
    // Pops the Mark page and lets the transition finish before the next case.
    nav->popViewController(false);
    advance(1);
  }
}

TEST_F(SearchTest, AtUnfollowActsOnTheUserTakenAtTheTap) {
  auto m = mark("@", "小");
  // Both users are already followed, so a tap asks to unfollow.
  ASSERT_TRUE(server->respondJson(server->last(), users({user(5, 1, "甲"), user(6, 1, "乙")})));
  // Drags the row into view before tapping its follow button.
  auto tapFollow = [&](int r) {
    auto c = cell<FindResultCell>(*m->tableView, r);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(touch().tap(c->carebtn));
  };
  tapFollow(0);
  // An unfollow here waits for a confirmation alert.
  auto alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "是否确认取消关注");
  const size_t before = server->count();
  // Declining the alert sends nothing.
  EXPECT_TRUE(touch().tapTitled("取消"));
  EXPECT_EQ(server->count(), before);

  tapFollow(0);
  alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  // The reversed list arrives while the alert is up, so user 5 moves to row 1.
  m->refreshData_new();  // a pull-down reorders the rows before the answer
  ASSERT_TRUE(server->respondJson(server->last(), users({user(6, 1, "乙"), user(5, 1, "甲")})));
  // Confirming unfollows the user in the row at tap time, 5, though another user now fills that
  // row.
  EXPECT_TRUE(touch().tapTitled("确定"));
  auto r = server->lastRequest();
  EXPECT_NE(r.url.find("deleteConcern"), std::string::npos);
  EXPECT_EQ(r.field("guest_id"), "5");
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  // The entry for user 5, now at index 1, is unfollowed; user 6 at index 0 is untouched. An
  // unfollow logs no "focus" event.
  EXPECT_EQ(m->dataArr[1].is_concern, "0");
  EXPECT_EQ(m->dataArr[0].is_concern, "1");
  EXPECT_EQ(cell<FindResultCell>(*m->tableView, 1)->careLb->text(), "加关注");
  EXPECT_EQ(cell<FindResultCell>(*m->tableView, 0)->careLb->text(), "已关注");
  EXPECT_EQ(events("focus"), 0u);
}

// ---- the user search ----

TEST_F(SearchTest, UserSearchOpensAResultAndComesBackWithTheBarHidden) {
  auto page = open<FindFriendViewController>("Findfriend");
  // On this page the bar sits at y 72.
  EXPECT_EQ(page->search->frame().y(), 72);
  EXPECT_EQ(page->search->searchBar()->placeholder(), "昵称/手机号");
  type(*page->search, "Lu");
  ASSERT_TRUE(server->respondJson(server->last(), users({user(23, 0, "Lucky")})));
  auto& table = *page->search->searchResultTableView();
  EXPECT_EQ(page->heightForRowAtIndexPath(table, {0, 0}), 60);
  // Tapping a result pushes the friend page for user 23.
  ASSERT_TRUE(touch().tapRow(table, 0));
  EXPECT_EQ(top()->storyboardIdentifier(), "FriendPage");
  EXPECT_EQ(top()->value("user_id").text(), "23");
  EXPECT_EQ(page->a, 1);
  nav->popViewController(false);
  // Coming back leaves the search editing, so the navigation bar stays hidden.
  EXPECT_TRUE(nav->isNavigationBarHidden());

  // Following from a result names user 23, relabels the row and logs "focus" once.
  EXPECT_TRUE(touch().tap(cell<FindResultCell>(table, 0)->carebtn));
  EXPECT_EQ(server->lastRequest().field("guest_id"), "23");
  ASSERT_TRUE(server->respondJson(server->last(), ok()));
  EXPECT_EQ(cell<FindResultCell>(table, 0)->careLb->text(), "已关注");
  EXPECT_EQ(events("focus"), 1u);
}

}  // namespace
}  // namespace searchtest
