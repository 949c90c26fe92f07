// The row-actions component on a plain host with two lists: the tag dispatch with its drawer and
// sign-in tests, likes and follows with their replies, one request at a time per video or author,
// and replies that arrive after the list changed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/common/VideoRowActions.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using Action = VideoRowActions::Action;

PraiseModel video(const std::string& id, const std::string& author, const std::string& is_like = "0",
                  const std::string& like_nums = "2", const std::string& is_concern = "0") {
  PraiseModel v;
  v.video_id = id;
  v.video_url = "http://v/" + id + ".mp4";
  v.author_id = author;
  v.is_like = is_like;
  v.like_nums = like_nums;
  v.is_concern = is_concern;
  return v;
}

// List 0 holds author "9" at rows 0 and 2 and author "8" at row 1, with row 2 already liked (5
// likes) and followed; list 1 holds two more videos of author "9", so the follow tests can check
// that another list is left alone.
class RowActionsTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Analytics is started with its addresses on a local port before any tap, so the like and
    // focus events the tests count through events() can be recorded.
    services::Analytics::shared().start("http://127.0.0.1:1/sa", "http://127.0.0.1:1/config", false);
    host = std::make_shared<ui::ViewController>();
    setRoot(host);
    lists[0] = {video("100", "9"), video("101", "8"), video("102", "9", "1", "5", "1")};
    lists[1] = {video("200", "9"), video("201", "9")};
    makeActions();
  }
  void TearDown() override {
    // The component is released first, before the window, the navigation stack and the host screen
    // it was given.
    actions.reset();
    window.reset();
    nav.reset();
    host.reset();
    ScreenTest::TearDown();
  }

  // Each call replaces `actions` with a fresh component wired to this fixture's lists and
  // counters; the dispatch table calls it once per case, after changing the sign-in and drawer
  // state.
  void makeActions() {
    VideoRowActions::Host h;
    h.screen = host;
    // Returns the live vectors, not copies, so a test can reload a list between a tap and its
    // reply; any list other than 0 or 1 gets nullptr, which the tap on list 5 relies on.
    h.items = [this](int list) { return list == 0 || list == 1 ? &lists[list] : nullptr; };
    // Records each (list, row) the component asks to repaint, in order, so tests can check both
    // which rows were repainted and how many.
    h.repaintRow = [this](int list, size_t i) { repainted.emplace_back(list, i); };
    h.isDrawerOpen = [this] { return drawerOpen; };
    // Closing the drawer is counted and also clears `drawerOpen`, so a second tap in the same case
    // would see it closed.
    h.hideDrawer = [this] {
      ++drawerHidden;
      drawerOpen = false;
    };
    // Only the video id is kept, which is all the dispatch table compares.
    h.share = [this](int, const PraiseModel& v) { shared.push_back(v.video_id); };
    actions = VideoRowActions::create(std::move(h));
  }

  static void signIn(const std::string& id = "7") { ScreenTest::signIn(id); }
  // Goes through the same tag encoding a real row button carries, so each test exercises tagFor,
  // the decoding and the dispatch together.
  void tap(int list, Action a, long index) { actions->rowButton(list, VideoRowActions::tagFor(a, index)); }
  std::shared_ptr<ui::ViewController> host;
  std::shared_ptr<VideoRowActions> actions;
  std::vector<PraiseModel> lists[2];
  std::vector<std::pair<int, size_t>> repainted;
  std::vector<std::string> shared;
  bool drawerOpen = false;
  int drawerHidden = 0;
};

// The action is chosen by the tag's range and the index is the offset from that range's start: for
// example 99999 falls in 10000..99999, so it is Author with index 99999 - 10000 = 89999, and
// tagFor must give the same tag back.
TEST_F(RowActionsTest, TagsCarryTheActionAndTheIndex) {
  const struct {
    long tag;
    Action action;
    long index;
  } cases[] = {{0, Action::Like, 0},           {9999, Action::Like, 9999},  {10000, Action::Author, 0},
               {99999, Action::Author, 89999}, {100000, Action::Share, 0},  {999999, Action::Share, 899999},
               {1000000, Action::Follow, 0},   {1000003, Action::Follow, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(VideoRowActions::actionOfTag(c.tag), c.action) << c.tag;
    EXPECT_EQ(VideoRowActions::indexOfTag(c.tag), c.index) << c.tag;
    EXPECT_EQ(VideoRowActions::tagFor(c.action, c.index), c.tag);
  }
}

// What each button does with the drawer open or closed, signed in or out.
TEST_F(RowActionsTest, TheTagDispatchTable) {
  struct Case {
    Action action;
    bool signedIn, drawer;
    const char* request;  // the operation sent, or nullptr
    const char* pushed;   // the scene pushed, or nullptr
    bool shares;          // the host's share ran
    bool drawerClosed;
  };
  // A drawer that is open turns a Share or Follow tap into just closing the drawer, whether signed
  // in or not, while Like and Author ignore it; signed out, Like and Follow push the login scene
  // instead of sending anything.
  const Case cases[] = {
      {Action::Like, false, false, nullptr, "Login", false, false},
      {Action::Like, true, false, "addVideoPraise", nullptr, false, false},
      {Action::Like, true, true, "addVideoPraise", nullptr, false, false},
      {Action::Author, false, true, nullptr, "FriendPage", false, false},
      {Action::Share, true, true, nullptr, nullptr, false, true},
      {Action::Share, false, false, nullptr, nullptr, true, false},  // the share copy tests the login
      {Action::Share, true, false, nullptr, nullptr, true, false},
      {Action::Follow, true, true, nullptr, nullptr, false, true},
      {Action::Follow, false, true, nullptr, nullptr, false, true},
      {Action::Follow, false, false, nullptr, "Login", false, false},
      {Action::Follow, true, false, "addConcern", nullptr, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    // The user id is written directly: "7" in the signed-in cases and empty in the others, which
    // these cases treat as signed out.
    base::UserDefaults::standard().setObject(c.signedIn ? "7" : "", "user_id");
    drawerOpen = c.drawer;
    drawerHidden = 0;
    shared.clear();
    // The server log and the component are both reset, so each case's request counts and in-flight
    // state start from nothing.
    server->clear();
    makeActions();
    // Row 1 of list 0 is video 101 by author "8", the id the share check expects.
    tap(0, c.action, 1);
    // The author's page loads its own data; only the row's own requests count here.
    EXPECT_EQ(sent("VideoPraise") + sent("Concern"), c.request ? 1u : 0u);
    if (c.request) {
      EXPECT_EQ(sent(c.request), 1u);
    }
    // One controller means only the root host is on the stack; two means exactly one scene was
    // pushed.
    EXPECT_EQ(nav->viewControllers().size(), c.pushed ? 2u : 1u);
    if (c.pushed) {
      EXPECT_EQ(topScene(), c.pushed);
    }
    EXPECT_EQ(shared, c.shares ? std::vector<std::string>{"101"} : std::vector<std::string>{});
    EXPECT_EQ(drawerHidden, c.drawerClosed ? 1 : 0);
    // Returning to the root keeps one case's pushed scene out of the next case's stack count.
    nav->popToRootViewController(false);
  }
  // The author's page is given the author's id; an index past the list does nothing.
  tap(1, Action::Author, 1);
  // Row 1 of list 1 is video 201 by author "9".
  EXPECT_EQ(nav->topViewController()->value("user_id").text(), "9");
  nav->popToRootViewController(false);
  server->clear();
  // Index 3 is one past list 0's three rows, -1 is below any row, and list 5 makes the items
  // callback return nullptr; none of these may send a request or push a scene.
  for (Action a : {Action::Like, Action::Author, Action::Share, Action::Follow}) tap(0, a, 3);
  tap(0, Action::Like, -1);
  tap(5, Action::Like, 0);
  EXPECT_EQ(server->count(), 0u);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// The like request names both the video and its author; the count changes only when the reply
// arrives, and a reply status given as a number or as text is accepted alike.
TEST_F(RowActionsTest, LikeAndUnlikeStepTheCountFromTheItem) {
  signIn();
  tap(0, Action::Like, 0);
  ASSERT_EQ(sent("addVideoPraise"), 1u);
  const auto& like = server->lastRequest();
  EXPECT_EQ(like.method, net::Method::Post);
  EXPECT_EQ(like.field("user_id"), "7");
  EXPECT_EQ(like.field("video_id"), "100");
  EXPECT_EQ(like.field("by_user_id"), "9");
  EXPECT_EQ(lists[0][0].is_like, "0") << "nothing changes before the reply";
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(lists[0][0].is_like, "1");
  EXPECT_EQ(lists[0][0].like_nums, "3");
  EXPECT_EQ(events("like"), 1u);
  EXPECT_EQ(repainted, (std::vector<std::pair<int, size_t>>{{0, 0}}));

  // Row 2 is already liked with 5 likes, so the tap sends the delete, which carries no author
  // field, and its reply steps the count from 5 down to 4.
  tap(0, Action::Like, 2);  // liked already: an unlike
  ASSERT_EQ(sent("delVideoPraise"), 1u);
  EXPECT_EQ(server->lastRequest().field("video_id"), "102");
  EXPECT_FALSE(server->lastRequest().field("by_user_id"));
  ASSERT_TRUE(server->respondJsonTo("delVideoPraise", {{"status", "1"}}));
  EXPECT_EQ(lists[0][2].is_like, "0");
  EXPECT_EQ(lists[0][2].like_nums, "4");
  EXPECT_EQ(events("like"), 1u) << "no event for an unlike";

  // Counts and flags as text or number, or missing.
  const struct {
    std::string is_like, like_nums, after;
  } counts[] = {{"0", "(null)", "1"}, {"<null>", "17", "18"}, {"1", "0", "0"}, {"1.0", "3", "2"}};
  for (const auto& c : counts) {
    lists[1][0] = video("200", "9", c.is_like, c.like_nums);
    tap(1, Action::Like, 0);
    // Each reply ends its request, so the next iteration's tap on the same video is not blocked.
    ASSERT_TRUE(server->respondJson(server->last(), {{"status", 1}}));
    EXPECT_EQ(lists[1][0].like_nums, c.after) << c.is_like << " " << c.like_nums;
  }
}

// The follow request names the signed-in user and the row's author as guest.
TEST_F(RowActionsTest, FollowMarksEveryRowOfTheAuthorInTheTappedListOnly) {
  signIn();
  tap(0, Action::Follow, 0);
  ASSERT_EQ(sent("addConcern"), 1u);
  EXPECT_EQ(server->lastRequest().field("user_id"), "7");
  EXPECT_EQ(server->lastRequest().field("guest_id"), "9");
  // Row 1 was author "8" and now reads as author 9 when the reply lands, and it is marked too; so
  // the rows to mark are chosen at reply time, by the author's value and not by its exact text.
  lists[0][1].author_id = "09";  // the same author, written otherwise
  ASSERT_TRUE(server->respondJsonTo("addConcern", {{"status", 1}}));
  EXPECT_EQ(lists[0][0].is_concern, "1");
  EXPECT_EQ(lists[0][1].is_concern, "1");
  EXPECT_EQ(lists[0][2].is_concern, "1");
  EXPECT_EQ(lists[1][0].is_concern, "0") << "the other list keeps its rows";
  // Three repaints are the three rows of list 0; the other list gets none.
  EXPECT_EQ(repainted.size(), 3u);
  EXPECT_EQ(events("focus"), 1u);

  // Row 2 now shows followed, so the tap sends the delete at once; the focus count staying at 1
  // shows that unfollowing records no event.
  tap(0, Action::Follow, 2);  // followed: unfollow, with no confirmation
  ASSERT_EQ(sent("deleteConcern"), 1u);
  ASSERT_TRUE(server->respondJsonTo("deleteConcern", {{"status", 1}}));
  EXPECT_EQ(lists[0][0].is_concern, "0");
  EXPECT_EQ(events("focus"), 1u);
}

// Requests are kept to one at a time per video and per author; a second Follow is blocked even
// from row 2 or from the other list, because both show the same author "9".
TEST_F(RowActionsTest, ATapWhileItsRequestIsUnderWaySendsNothing) {
  signIn();
  tap(0, Action::Like, 0);
  tap(0, Action::Like, 0);
  tap(0, Action::Follow, 0);
  tap(0, Action::Follow, 2);  // same author
  tap(1, Action::Follow, 0);  // same author, other list
  EXPECT_EQ(sent("addVideoPraise"), 1u);
  // The substring matches both the add and the delete follow operations, so this checks that only
  // one follow request of either kind went out.
  EXPECT_EQ(sent("Concern"), 1u);
  tap(0, Action::Like, 1);  // another video goes
  EXPECT_EQ(sent("addVideoPraise"), 2u);

  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  // Two like taps gave one request, so the count steps once, from 2 to 3.
  EXPECT_EQ(lists[0][0].like_nums, "3") << "one step for one request";
  tap(0, Action::Like, 0);  // answered: the next tap unlikes
  EXPECT_EQ(sent("delVideoPraise"), 1u);
}

// The first pending like is video 100's. After the reload it sits at row 1, so that row is changed
// and repainted while the new row 0 (video 99) is left as it was.
TEST_F(RowActionsTest, AReplyFindsItsVideoInTheListAsItStandsNow) {
  signIn();
  tap(0, Action::Like, 0);
  tap(0, Action::Like, 1);
  // A page-1 reload meanwhile: video 100 moved down, video 101 is gone.
  lists[0] = {video("99", "3"), video("100", "9")};
  ASSERT_TRUE(server->respond(*server->findPending("addVideoPraise"), 200, R"({"status":1})"));
  EXPECT_EQ(lists[0][0].is_like, "0");
  EXPECT_EQ(lists[0][1].is_like, "1");
  EXPECT_EQ(lists[0][1].like_nums, "3");
  EXPECT_EQ(repainted, (std::vector<std::pair<int, size_t>>{{0, 1}}));
  // Video 101 is no longer in the list, so its reply changes nothing and repaints nothing.
  ASSERT_TRUE(server->respond(*server->findPending("addVideoPraise"), 200, R"({"status":1})"));
  EXPECT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(repainted.size(), 1u);

  // A reload that already brought the server's like is not stepped again.
  tap(1, Action::Like, 0);
  // The reload already shows the video liked with 3 likes, so the reply must not step the count to
  // 4.
  lists[1][0] = video("200", "9", "1", "3");
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(lists[1][0].like_nums, "3");

  // A host gone before the reply: nothing happens.
  tap(1, Action::Follow, 1);
  // With the component released before the reply, the follow flag in the list stays unchanged.
  actions.reset();
  ASSERT_TRUE(server->respondJsonTo("addConcern", {{"status", 1}}));
  EXPECT_EQ(lists[1][1].is_concern, "0");
}

// A refusal with a message shows that message; an array body, a non-JSON body or a transport
// failure show the fixed failure text; in every case the row keeps its values.
TEST_F(RowActionsTest, ARefusedOrUnreadableReplyToastsAndTheItemStays) {
  signIn();
  const struct {
    int status;
    const char* body;
    const char* toast;
  } cases[] = {{200, R"({"status":0,"msg":"已点赞过"})", "已点赞过"},
               {200, R"([1,2])", "数据加载失败"},
               {200, "<html>", "数据加载失败"},
               {500, "", "数据加载失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    for (Action a : {Action::Like, Action::Follow}) {
      tap(0, a, 0);
      // The request the tap just sent, whichever operation it was.
      const size_t i = server->last();
      if (c.status == 500) {
        ASSERT_TRUE(server->fail(i));
      } else {
        ASSERT_TRUE(server->respond(i, c.status, c.body));
      }
      // Only the newest toast is compared, since earlier ones may still be listed.
      EXPECT_EQ(hints().empty() ? std::string() : hints().back(), c.toast);
      EXPECT_EQ(lists[0][0].is_like, "0");
      EXPECT_EQ(lists[0][0].like_nums, "2");
      EXPECT_EQ(lists[0][0].is_concern, "0");
      // Waiting three seconds lets the toast go before the next tap.
      advance(3);  // the toast goes
    }
  }
  EXPECT_TRUE(repainted.empty());
  EXPECT_EQ(events("like") + events("focus"), 0u);
  // Four like taps were made in the loop, so a fifth request proves that none of them was left
  // marked as in flight.
  tap(0, Action::Like, 0);  // nothing is left in flight
  EXPECT_EQ(sent("addVideoPraise"), 5u);
}

}  // namespace
}  // namespace velmor
