// The home screen frame: start-up, the title bar and its pages, the drawer and its routes, the
// messages badge, the profile counts (kept when a reply holds none) and the tab strip.
#include <array>

#include "src/app/MineHesderCell.h"
#include "src/model/DefaultsKeys.h"
#include "tests/src/feed/bad_pages.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

// Adds nothing to HomeFixture: every case drives the fixture's helpers (signIn, launch,
// answerTypes, tapTitle, sent, lastSent, advance) and reads its home, nav and server.
class HomeTest : public HomeFixture {};

// The seven defaults keys that hold the profile values; the signed-out case seeds each with "old"
// and expects every one emptied, so a key left out here goes unchecked.
constexpr std::array<const char*, 7> kProfileKeys = {
    "user_avatar", "nick_name", "praise_num", "video_num", "attention_num", "followed_num", "newInfo"};

TEST_F(HomeTest, StartShowsTheHotPageAndAsksForTheBadgeAndTheTypes) {
  signIn("7");
  launch();
  EXPECT_EQ(events("hotPage"), 1u);
  // Launch alone sends the badge query (a GET carrying the user id) and the type list (a POST);
  // the hot list is asked for only after the types are answered, with the first type's id and page
  // 1.
  ASSERT_GE(sent("infoApi!queryNewInfo.action"), 1u);
  EXPECT_EQ(lastSent("queryNewInfo").method, net::Method::Get);
  EXPECT_EQ(lastSent("queryNewInfo").field("user_id"), "7");
  EXPECT_EQ(lastSent("typeList").method, net::Method::Post);
  EXPECT_EQ(loadingHint(), "数据加载中");
  // currentPage is text: tag 2 gives "1", tag 3 gives "2" and tag 4 gives "3", and the tapped
  // title button takes the orange pill while the others keep the theme yellow.
  EXPECT_EQ(home->currentPage(), "1");
  EXPECT_EQ(home->titleBar->buttonWithTag(2)->backgroundColor(), titleView::pillOrange());
  EXPECT_TRUE(nav->isNavigationBarHidden());

  answerTypes({4, 9, 2});
  EXPECT_EQ(loadingHint(), "");
  ASSERT_NE(home->mainScrollView, nullptr);
  // Each type tab is W/6 wide, so three types make a strip W/2 wide; eight types make it 8*W/6,
  // wider than the screen, which the strip case below relies on.
  EXPECT_EQ(home->mainScrollView->contentSize().width, 3 * W / 6);
  std::vector<std::string> titles;
  for (auto* tab : home->mainScrollView->descendants<ui::Button>()) titles.push_back(tab->currentTitle());
  EXPECT_EQ(titles, (std::vector<std::string>{"类型4", "类型9", "类型2"}));
  // The first page is the first type's.
  const auto& hot = lastSent("hotList");
  EXPECT_EQ(hot.field("page_no"), "1");
  EXPECT_EQ(hot.field("type_id"), "4");
  EXPECT_EQ(hot.field("user_id"), "7");
  EXPECT_TRUE(home->btn->isVisibleOnScreen());
  EXPECT_TRUE(home->search_btn->isVisibleOnScreen());
}

TEST_F(HomeTest, WithTheDrawerOpenMessagesAndSearchOnlyCloseIt) {
  signIn("7");
  launch();
  answerTypes({1, 2, 3});
  // The same steps run twice, closing once by the messages button (tag 5) and once by search, to
  // show that either only closes the open drawer.
  for (bool messages : {true, false}) {
    tapTitle(1);
    EXPECT_TRUE(home->is_open);
    EXPECT_TRUE(home->btn->isHidden());
    // is_open and the hidden btn change at the tap, while sideSlipView reports open only once its
    // animation has run, hence the wait.
    advance(0.3);
    ASSERT_TRUE(home->sideSlipView->isOpen());
    // The open drawer's picture of the screen lies over both buttons: a touch there only closes it.
    EXPECT_FALSE(touch().reach(messages ? *home->titleBar->buttonWithTag(5) : *home->search_btn));
    if (messages) {
      touchWhereTitleIs(5);
    } else {
      // Search is touched at its centre in window coordinates, so whichever view lies on top there
      // receives the touch.
      EXPECT_TRUE(touch().tapAt(home->search_btn->convertPointToView(
          {home->search_btn->bounds().midX(), home->search_btn->bounds().midY()}, nullptr)));
    }
    advance(0.3);
    EXPECT_FALSE(home->sideSlipView->isOpen());
    EXPECT_FALSE(home->is_open);
    // A depth of 1 means nothing was pushed: neither the message centre nor search opened.
    EXPECT_EQ(depth(), 1u);
    EXPECT_FALSE(home->btn->isHidden());  // back on the hot page
  }

  // Closed, they lead on: the search page with the bar shown, the message centre with the user.
  ASSERT_TRUE(touch().tap(home->search_btn));
  EXPECT_EQ(topScene(), "search");
  // The search scene shows the navigation bar, and popping back to home hides it again.
  EXPECT_FALSE(nav->isNavigationBarHidden());
  nav->popViewController(false);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  tapTitle(5);
  EXPECT_EQ(topScene(), "Comment");
  // The message centre is handed the signed-in id as a value, read back through description().
  EXPECT_EQ(nav->topViewController()->value("user_id").description(), "7");
}

TEST_F(HomeTest, FollowWhileSignedOutSwitchesThePageAndPushesLogin) {
  launch();
  answerTypes({1, 2, 3});
  // Signed out, tag 4 still switches to page "3" and moves the pill, but it pushes Login and
  // neither sends concernList nor logs focusPage.
  tapTitle(4);
  EXPECT_EQ(home->titleBar->buttonWithTag(4)->backgroundColor(), titleView::pillOrange());
  EXPECT_EQ(home->titleBar->buttonWithTag(2)->backgroundColor(), titleView::themeYellow());
  EXPECT_EQ(home->currentPage(), "3");
  EXPECT_EQ(topScene(), "Login");
  EXPECT_EQ(sent("concernList"), 0u);
  EXPECT_EQ(events("focusPage"), 0u);

  nav->popViewController(false);
  ASSERT_NE(home->feeds->focus_tableView(), nullptr);
  EXPECT_TRUE(home->feeds->focus_tableView()->isVisibleOnScreen());
  EXPECT_EQ(home->feeds->focus_tableView()->numberOfRowsInSection(0), 0);
  // After Login is popped, the empty follow table is on screen and every hot-page view is off it;
  // the accessibility identifier names any view that fails.
  for (ui::View* hotView :
       std::initializer_list<ui::View*>{home->hotFeed->tableView.get(), home->mainScrollView.get(),
                                        home->search_btn.get(), home->btn.get()}) {
    EXPECT_FALSE(hotView->isVisibleOnScreen()) << hotView->accessibilityIdentifier();
  }
}

TEST_F(HomeTest, FollowAsksOnceWhileHotAndFindCountEveryTap) {
  signIn("7");
  launch();
  answerTypes({1, 2, 3});
  // Clearing the events drops launch's hotPage, so the counts below cover these taps only: the two
  // hotPage events are the two later taps on tag 2, and the two findPage events include the
  // repeated tap on tag 3.
  sink->events.clear();

  tapTitle(4);
  EXPECT_EQ(events("focusPage"), 1u);
  ASSERT_EQ(sent("concernList"), 1u);
  ASSERT_TRUE(server->respondJsonTo("concernList", {{"status", 1}, {"video_list", base::Json::array()}}));
  tapTitle(2);
  tapTitle(4);
  // A second visit to follow after concernList was answered neither asks again nor logs focusPage.
  EXPECT_EQ(sent("concernList"), 1u);
  EXPECT_EQ(events("focusPage"), 1u);

  tapTitle(2);
  tapTitle(3);
  tapTitle(3);
  EXPECT_EQ(events("hotPage"), 2u);
  EXPECT_EQ(events("findPage"), 2u);
  EXPECT_EQ(home->currentPage(), "2");
}

TEST_F(HomeTest, OpeningTheDrawerSignedOutEmptiesTheProfileValues) {
  for (const char* key : kProfileKeys) defaults().setObject("old", key);
  launch();
  answerTypes({1});  // the loading hint over the screen goes
  tapTitle(1);
  // Signed out, opening the drawer overwrites every profile key with an empty string and sends no
  // getUserInfo.
  for (const char* key : kProfileKeys) EXPECT_EQ(defaults().objectForKey(key), "") << key;
  EXPECT_EQ(sent("getUserInfo"), 0u);
}

TEST_F(HomeTest, ProfileCountsOfASignedInUserAreStoredAsText) {
  signIn("7");
  launch();
  answerTypes({1});  // the loading hint over the screen goes
  tapTitle(1);
  ASSERT_EQ(lastSent("getUserInfo").field("user_id"), "7");
  // Values of any JSON kind are stored as text: 12 becomes "12", 0 becomes "0", a null avatar
  // becomes "", the text "3" stays "3", and a status of "1" as text counts as success.
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", {{"status", "1"},
                                                    {"map",
                                                     {{"user_avatar", nullptr},
                                                      {"nick_name", "小明"},
                                                      {"praise_num", 12},
                                                      {"video_num", "3"},
                                                      {"attention_num", 0},
                                                      {"followed_num", 5},
                                                      {"newInfo", 1}}}}));
  EXPECT_EQ(defaults().objectForKey("user_avatar"), "");
  EXPECT_EQ(defaults().objectForKey("nick_name"), "小明");
  EXPECT_EQ(defaults().objectForKey("praise_num"), "12");
  EXPECT_EQ(defaults().objectForKey("attention_num"), "0");
  EXPECT_EQ(defaults().objectForKey("newInfo"), "1");
  // The header shows them at once.
  auto table = menu()->myTableView();
  table->layoutIfNeeded();
  // Row 0 of the menu table is the MineHesderCell header, and it shows the stored name and praise
  // count right after the reply, without reopening the drawer.
  auto header = std::dynamic_pointer_cast<MineHesderCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->name->text(), "小明");
  EXPECT_EQ(header->count->text(), "12");

  // A refusal shows the server's text and keeps the values.
  advance(0.3);
  // The drawer is closed and reopened to send a second getUserInfo, whose status-0 reply is
  // answered below.
  closeDrawer();
  tapTitle(1);
  ASSERT_TRUE(server->respondJsonTo("getUserInfo", {{"status", 0}, {"msg", "用户不存在"}}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"用户不存在"});
  EXPECT_EQ(defaults().objectForKey("nick_name"), "小明");
}

TEST_F(HomeTest, TheStripFollowsThePagerOnlyInItsMiddleRange) {
  launch();
  answerTypes({1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    double p;
    double strip;  // offset of the strip afterwards
  } cases[] = {{1.5, 0}, {2, 0}, {3, W / 6}, {4.5, 2.5 * W / 6}, {5, 2.5 * W / 6}, {6, 2.5 * W / 6}};
  for (const Case& c : cases) {
    // The pager moves in steps of W along y, so p * W with a fractional p puts it between two
    // pages.
    home->hotFeed->tableView->setContentOffset({0, c.p * W});
    EXPECT_DOUBLE_EQ(home->mainScrollView->contentOffset().x, c.strip) << c.p;
    // The underline's x is the centring margin (W/6 - 30)/2 plus p tab widths, so it moves
    // continuously, e.g. halfway between the second and third tabs at p = 1.5.
    EXPECT_DOUBLE_EQ(home->lab->frame().x(), (W / 6 - 30) / 2 + c.p * W / 6) << c.p;
  }

  // The strip's own scrolling is not the pager's, though it carries a tag of the other tables.
  const double underline = home->lab->frame().x();
  const size_t hotRequests = sent("hotList");
  // Flinging the strip to W/6 must leave the underline where it was, send no hotList and show no
  // loading hint.
  home->mainScrollView->flingTo({W / 6, 0});
  EXPECT_EQ(home->lab->frame().x(), underline);
  EXPECT_EQ(sent("hotList"), hotRequests);
  EXPECT_EQ(loadingHint(), "");
}

TEST_F(HomeTest, TheBadgeShowsForAnyOneOfItsFlags) {
  signIn("7");
  launch();
  // Launch's own queryNewInfo is answered first with no flags, so each case below answers the
  // request that requestNewInfo has just sent.
  for (size_t i : server->pending()) {
    if (server->request(i).url.find("queryNewInfo") != std::string::npos)
      server->respondJson(i, {{"status", 1}});
  }
  struct Case {
    base::Json reply;
    bool shown;
  } cases[] = {
      {{{"status", 1}, {"is_new_comment", 0}, {"is_new_like", 0}, {"is_new_ait", 1}}, true},
      {{{"status", 1}, {"is_new_comment", 0}, {"is_new_like", 0}, {"is_new_ait", 0}}, false},
      {{{"status", "1"}, {"is_new_comment", "0"}, {"is_new_like", "2"}}, true},
      {{{"status", 0}, {"msg", "忙"}}, true},  // a refusal changes nothing and says nothing
      {{{"status", 1}, {"is_new_comment", 1}}, true},
  };
  for (const Case& c : cases) {
    home->requestNewInfo();
    ASSERT_TRUE(server->respondJsonTo("queryNewInfo", c.reply));
    ASSERT_NE(home->red_lb, nullptr);
    EXPECT_EQ(home->red_lb->isVisibleOnScreen(), c.shown) << c.reply.dump();
    // The dot keeps a fixed 6 x 6 frame at (W - 15, 30) whether shown or not.
    EXPECT_EQ(home->red_lb->frame(), gfx::Rect(W - 15, 30, 6, 6));
  }
  EXPECT_TRUE(toasts().empty());

  // Signed out, nothing is asked.
  signIn("");
  const size_t before = sent("queryNewInfo");
  home->requestNewInfo();
  EXPECT_EQ(sent("queryNewInfo"), before);
}

// Signed out ("") and signed in ("7").
class MenuRouteTest : public HomeFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuRouteTest, RowsTestTheSignInWhereTheyNeedIt) {
  struct Case {
    int tag;
    const char* scene;
    bool gated;
  } cases[] = {{1, "Praise", true},    {2, "SystemNotes", true}, {4, "UsageMethods", false},
               {5, "Setter", false},   {100, "MyDate", true},    {101, "Findfriend", true},
               {102, "MyVideo", true}, {103, "Care", true},      {104, "Fans", true}};
  const std::string user = GetParam();
  signIn(user);
  launch();
  answerTypes({1});  // the loading hint over the screen goes
  auto table = menu()->myTableView();
  table->layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<MineHesderCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(header, nullptr);
  // Taps the first header button carrying the tag; when none carries it, the case fails without a
  // tap.
  auto tap = [&](int tag) {
    for (auto* b : header->descendants<ui::Button>()) {
      if (b->tag() == tag) {
        EXPECT_TRUE(touch().tap(b)) << tag;
        return;
      }
    }
    FAIL() << "no button " << tag;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    tapTitle(1);  // the drawer opens over the home screen
    advance(0.3);
    // Signed out, tags 102 to 104 are only checked as unreachable, and the drawer is closed by
    // hand because no row closed it.
    if (user.empty() && c.tag >= 102) {
      // Signed out, the header shows no counts: their buttons are not there to touch.
      for (auto* b : header->descendants<ui::Button>())
        if (b->tag() == c.tag) EXPECT_FALSE(touch().reach(*b));
      closeDrawer();
      continue;
    }
    tap(c.tag);
    advance(0.3);
    // Gated rows push Login only when signed out; ungated rows (4 and 5) push their own scene for
    // either user.
    const bool login = c.gated && user.empty();
    EXPECT_EQ(topScene(), login ? "Login" : c.scene);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // Tags 103 and 104 are also handed the user id.
    if (!login && (c.tag == 103 || c.tag == 104)) {
      EXPECT_EQ(nav->topViewController()->value("user_id").description(), user);
    }
    nav->popViewController(false);
  }
  // The store page needs nobody and pushes nothing; every row closes the drawer first.
  tapTitle(1);
  advance(0.3);
  tap(3);
  advance(0.3);
  EXPECT_FALSE(home->sideSlipView->isOpen());
  EXPECT_EQ(depth(), 1u);
  // Tag 3 opens exactly one URL through the application, containing "/app/id", while depth stays
  // 1.
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
  EXPECT_NE(ui::Application::shared().openedURLs()[0].find("/app/id"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SignedOutAndIn, MenuRouteTest, ::testing::Values("", "7"));

// A user change while the message centre is on top takes effect on the pop: the badge hides,
// queryNewInfo and concernList go out again with the new id, and home->user_id holds it.
TEST_F(HomeTest, AnotherUserOnReturnGetsTheirOwnFollowFeedAndBadge) {
  signIn("7");
  launch();
  answerTypes({1, 2});
  home->requestNewInfo();
  ASSERT_TRUE(server->respondJsonTo("queryNewInfo", {{"status", 1}, {"is_new_ait", 1}}));
  ASSERT_TRUE(home->red_lb->isVisibleOnScreen());
  tapTitle(4);
  ASSERT_EQ(lastSent("concernList").field("user_id"), "7");
  ASSERT_TRUE(server->respondJsonTo("concernList", {{"status", 1}, {"video_list", base::Json::array()}}));

  tapTitle(5);
  ASSERT_EQ(topScene(), "Comment");
  signIn("8");  // log-out and another sign-in while away
  nav->popViewController(false);
  EXPECT_FALSE(home->red_lb->isVisibleOnScreen());
  EXPECT_EQ(lastSent("queryNewInfo").field("user_id"), "8");
  EXPECT_EQ(lastSent("concernList").field("user_id"), "8");
  EXPECT_EQ(home->user_id, "8");
}

TEST_F(HomeTest, AProfileReplyWithoutUsableValuesKeepsTheStoredOnes) {
  // Each body comes with status 200 but carries no usable map, and each must leave the three
  // seeded values untouched.
  const feedreplies::Hostile cases[] = {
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
  answerTypes({1});  // the loading hint over the screen goes
  for (const feedreplies::Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    // The values are seeded again every round, so each case is checked against the same starting
    // values.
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
    menu()->myTableView()->layoutIfNeeded();
    advance(3);  // the drawer has opened and the notice of a failed reply has gone
    // Closing here lets the next tapTitle(1) open the drawer again and send a fresh getUserInfo.
    closeDrawer();
  }
}

}  // namespace
}  // namespace velmor::testing
