// The follow lists and their follow toggle: the operations and pages of the three lists, the copies
// table, the unfollow confirmation kept by user, one request per user, replies in any order, bar
// buttons, and replies a server should not send.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Refresh.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/social/FollowLists.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using base::Json;

// mutual_concern is set to whatever flag holds, null included; only a discarded value leaves the
// key out.
Json user(Json id, Json flag, const std::string& nick = "") {
  Json u = {
      {"user_id", id}, {"nick_name", nick}, {"signature", "s"}, {"user_avatar", "http://127.0.0.1:1/a.png"}};
  if (!flag.is_discarded()) u["mutual_concern"] = flag;
  return u;
}
// A page is a successful reply with status 1 and the given list; kOk is the same reply without a
// list, used to answer follow and unfollow.
Json page(Json list) {
  return {{"status", 1}, {"msg", ""}, {"list", std::move(list)}};
}
const Json kOk = {{"status", 1}, {"msg", ""}};

class FollowListsTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The tint starts as blue, so the later check for the yellow tint shows that it changed.
    ui::Application::shared().tintColor = gfx::Color::rgb(0, 122, 255);
    signIn("7");
  }

  // guest and type are set by key before the push, so the first list request, made when the page
  // opens, already carries them.
  template <class T>
  std::shared_ptr<T> open(const char* scene, const char* guest = nullptr, const char* type = nullptr) {
    auto vc = ui::Storyboard("Mine").instantiateAs<T>(scene);
    EXPECT_NE(vc, nullptr) << scene;
    if (guest) vc->setValue("user_id", base::Value(std::string(guest)));
    if (type) vc->setValue("concern_type", base::Value(std::string(type)));
    nav->pushViewController(vc, false);
    return vc;
  }
  std::shared_ptr<CareTableViewController> care(Json list) {
    auto vc = open<CareTableViewController>("Care");
    // The list request just made is the last one, so that request is answered with the given rows.
    EXPECT_TRUE(server->respondJson(server->last(), page(std::move(list))));
    return vc;
  }
  template <class Cell>
  std::shared_ptr<Cell> cell(ui::TableView& t, int row) {
    return std::dynamic_pointer_cast<Cell>(t.cellForRowAtIndexPath({0, row}));
  }
  // A tap on row `row`'s follow button as a person makes it.
  template <class Cell>
  void tapFollow(ui::TableView& t, int row) {
    auto c = cell<Cell>(t, row);
    ASSERT_NE(c, nullptr) << row;
    EXPECT_TRUE(touch().tap(c->carebtn)) << row;
  }
};

TEST_F(FollowListsTest, EachListAsksItsOperation) {
  open<CareTableViewController>("Care");
  auto r = server->lastRequest();
  // My follows use concern_type 1 and my fans use 2; the friend list sends the guest and type it
  // was given, and type 2 is titled as a fans list.
  EXPECT_NE(r.url.find("appConcernAction!queryConcern.action"), std::string::npos);
  EXPECT_EQ(r.field("user_id"), "7");
  EXPECT_EQ(r.field("concern_type"), "1");
  EXPECT_EQ(r.field("page_no"), "1");
  open<FansTableViewController>("Fans");
  EXPECT_EQ(server->lastRequest().field("concern_type"), "2");
  auto friendCare = open<FriendCareTableViewController>("FriendCare", "12", "2");
  r = server->lastRequest();
  EXPECT_NE(r.url.find("queryConcernByMutual"), std::string::npos);
  EXPECT_EQ(r.field("user_id"), "7");
  EXPECT_EQ(r.field("guest_id"), "12");
  EXPECT_EQ(r.field("concern_type"), "2");
  EXPECT_EQ(friendCare->title(), "粉丝");

  // No stored id: the requests still go, without parameters.
  base::UserDefaults::standard().setObject("", "user_id");
  open<CareTableViewController>("Care");
  // With the empty id no field is sent at all, not even page_no.
  EXPECT_TRUE(server->lastRequest().fields.empty());
  open<FriendCareTableViewController>("FriendCare", "12", "1");
  EXPECT_TRUE(server->lastRequest().fields.empty());
}

TEST_F(FollowListsTest, TheCopiesTable) {
  const struct {
    const char* name;
    FollowToggle::Copy copy;
    const char* toast;
  } copies[] = {{"care", FollowToggle::careCopy(), ""},
                {"fans", FollowToggle::fansCopy(), "已关注"},
                {"friendCare", FollowToggle::friendCareCopy(), ""},
                {"findFriend", FollowToggle::findFriendCopy(), ""}};
  for (const auto& c : copies) {
    // Every copy takes "1" and "01" as followed and "0", "", "2" and "abc" as not; all four flag
    // the same way, and only the fans copy has a follow toast.
    for (const char* yes : {"1", "01"}) EXPECT_TRUE(c.copy.isFollowed(yes)) << c.name << yes;
    for (const char* no : {"0", "", "2", "abc"}) EXPECT_FALSE(c.copy.isFollowed(no)) << c.name << no;
    EXPECT_EQ(c.copy.followedFlag, "1") << c.name;
    EXPECT_EQ(c.copy.unfollowedFlag, "0") << c.name;
    EXPECT_EQ(c.copy.followToast, c.toast) << c.name;
  }
}

TEST_F(FollowListsTest, FollowAtOnceThenTheRowAndTheExtrasChange) {
  // Rows 0 and 2 are the same user "5"; row 1 has a numeric id and a null flag.
  auto vc = care(Json::array({user("5", "0", "a"), user(6, nullptr, "b"), user("5", "0", "a again")}));
  auto& t = *vc->tableView;
  ASSERT_EQ(t.numberOfRowsInSection(0), 3);
  EXPECT_EQ(cell<CareCell>(t, 0)->btnLb->text(), "加关注");
  EXPECT_EQ(cell<CareCell>(t, 0)->carebtn->tag(), 1);
  tapFollow<CareCell>(t, 0);
  tapFollow<CareCell>(t, 0);  // the request is under way: nothing more
  EXPECT_EQ(sent("addConcern"), 1u);
  EXPECT_EQ(server->lastRequest().field("guest_id"), "5");
  // Following asks nothing first; only an unfollow shows an alert.
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
  server->respondJson(server->last(), kOk);
  EXPECT_EQ(vc->dataArr[0].mutual_concern, "1");
  // The row's cell is read again after the reply, so the grey "已关注" on row 2 comes from the change
  // to the data.
  EXPECT_EQ(vc->dataArr[2].mutual_concern, "1");  // every row of that user
  EXPECT_EQ(cell<CareCell>(t, 2)->btnLb->text(), "已关注");
  EXPECT_EQ(cell<CareCell>(t, 2)->btnLb->textColor(), gfx::Color::rgb(98, 98, 98));
  // Each accepted follow is counted once as a "focus" event.
  EXPECT_EQ(events("focus"), 1u);

  // A refused follow changes nothing.
  tapFollow<CareCell>(t, 1);
  server->respondJson(server->last(), Json{{"status", 0}, {"msg", "不行"}});
  // A null flag reads as an empty text, and the refusal's msg becomes the toast.
  EXPECT_EQ(vc->dataArr[1].mutual_concern, "");
  EXPECT_EQ(cell<CareCell>(t, 1)->btnLb->text(), "加关注");
  EXPECT_EQ(toasts(), std::vector<std::string>{"不行"});
  EXPECT_EQ(events("focus"), 1u);
}

TEST_F(FollowListsTest, MyFansToastTheFollow) {
  auto vc = open<FansTableViewController>("Fans");
  // User 5 has a numeric 0 flag and user 6 has the text "1".
  server->respondJson(server->last(), page(Json::array({user(5, 0), user(6, "1")})));
  tapFollow<FansCell>(*vc->tableView, 0);
  server->respondJson(server->last(), kOk);
  EXPECT_EQ(vc->dataArr[0].mutual_concern, "1");
  EXPECT_EQ(toasts(), std::vector<std::string>{"已关注"});
  advance(1);  // the notice, which takes the screen's touches, goes
  // A flag sent as text counts as followed too.
  tapFollow<FansCell>(*vc->tableView, 1);
  // An alert shows that row 1 was read as followed, since only an unfollow asks first.
  EXPECT_NE(ui::AlertView::topAlert(), nullptr);
}

TEST_F(FollowListsTest, UnfollowAsksFirstAndActsOnTheUserTapped) {
  auto vc = care(Json::array({user("5", "1", "a"), user("6", "1", "b")}));
  auto& t = *vc->tableView;
  tapFollow<CareCell>(t, 0);
  auto alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), "是否确认取消关注");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
  EXPECT_EQ(ui::Application::shared().tintColor, gfx::Color::rgb(244, 186, 11));
  // Button 0 cancels, and no unfollow is sent.
  ASSERT_TRUE(tapAlertButton(0));
  EXPECT_EQ(sent("deleteConcern"), 0u);

  // Tap row 0 (user 5); a pull-down meanwhile puts user 5 in row 1; "确定" still unfollows user 5.
  tapFollow<CareCell>(t, 0);
  alert = ui::AlertView::topAlert();
  ASSERT_NE(alert, nullptr);
  // The pull-down asks page 1 again, and its reply swaps the two users.
  t.refreshHeader()->beginRefreshing();
  server->respondJson(server->last(), page(Json::array({user("6", "1", "b"), user("5", "1", "a")})));
  ASSERT_TRUE(tapAlertButton(1));
  ASSERT_EQ(sent("deleteConcern"), 1u);
  // The pending alert keeps the user id, not the row index, so the unfollow goes for user 5, now
  // in row 1.
  EXPECT_EQ(server->lastRequest().field("guest_id"), "5");
  server->respondJson(server->last(), kOk);
  EXPECT_EQ(vc->dataArr[0].mutual_concern, "1");
  // Only user 5's flag becomes "0"; user 6, now in row 0, keeps "1".
  EXPECT_EQ(vc->dataArr[1].mutual_concern, "0");
  EXPECT_EQ(cell<CareCell>(t, 1)->btnLb->text(), "加关注");
  // An unfollowed row's label is yellow, while a followed one is grey.
  EXPECT_EQ(cell<CareCell>(t, 1)->btnLb->textColor(), gfx::Color::rgb(244, 186, 11));
  EXPECT_EQ(cell<CareCell>(t, 0)->btnLb->text(), "已关注");
  // An unfollow is not counted as a "focus" event.
  EXPECT_EQ(events("focus"), 0u);
  // The tint is not set back.
  EXPECT_EQ(ui::Application::shared().tintColor, gfx::Color::rgb(244, 186, 11));
}

TEST_F(FollowListsTest, UnfollowRepliesInReverseOrderEachChangeTheirUser) {
  auto vc = open<FriendCareTableViewController>("FriendCare", "12", "1");
  server->respondJson(server->last(), page(Json::array({user(5, 1), user(6, 1)})));
  auto& t = *vc->tableView;
  for (int row : {0, 1}) {
    tapFollow<FriendCareCell>(t, row);
    ASSERT_NE(ui::AlertView::topAlert(), nullptr);
    ASSERT_TRUE(tapAlertButton(1));
  }
  // find gives the first unfollow request, for row 0 (user 5), and last gives the second, for row
  // 1 (user 6).
  const auto first = *server->find("deleteConcern");
  const auto second = server->last();
  // A tap on a user whose unfollow is under way sends and asks nothing.
  tapFollow<FriendCareCell>(t, 1);
  // With user 6's unfollow under way, the tap shows no alert.
  EXPECT_EQ(ui::AlertView::topAlert(), nullptr);
  // The second request is answered first, and only user 6 changes.
  server->respondJson(second, kOk);
  EXPECT_EQ(vc->dataArr[0].mutual_concern, "1");
  EXPECT_EQ(vc->dataArr[1].mutual_concern, "0");
  // The earlier request is refused after that, and user 5 stays followed.
  server->respondJson(first, Json{{"status", 0}, {"msg", "失败"}});
  EXPECT_EQ(vc->dataArr[0].mutual_concern, "1");
  // The tap made while the unfollow was under way added no request.
  EXPECT_EQ(sent("deleteConcern"), 2u);
}

TEST_F(FollowListsTest, PagesAndRefusals) {
  auto vc = care(Json::array({user("5", "1"), user("6", "0")}));
  auto& t = *vc->tableView;
  // A refused page 1 keeps list and table as they were.
  t.refreshHeader()->beginRefreshing();
  // The header stops refreshing once its request has gone, before any reply.
  EXPECT_FALSE(t.refreshHeader()->isRefreshing());
  server->respondJson(server->last(), Json{{"status", 0}, {"msg", "忙"}});
  EXPECT_EQ(vc->dataArr.size(), 2u);
  EXPECT_EQ(t.numberOfRowsInSection(0), 2);
  // Page 2 fails; the next pull-up asks page 2 again, then page 3.
  t.refreshFooter()->beginRefreshing();
  // After page 1, a pull-up asks page 2.
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
  server->fail(server->last());
  EXPECT_EQ(toasts().back(), "数据加载失败");
  t.refreshFooter()->beginRefreshing();
  // A failed page does not move the counter forward, so page 2 is asked again.
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
  server->respondJson(server->last(), page(Json::array({user("7", "0")})));
  EXPECT_EQ(t.numberOfRowsInSection(0), 3);
  t.refreshFooter()->beginRefreshing();
  // Only a page that arrives moves the next pull-up on to page 3.
  EXPECT_EQ(server->lastRequest().field("page_no"), "3");
}

TEST_F(FollowListsTest, BadRepliesGiveFewerRowsOrAHint) {
  // A list that is not an array, or an array with no objects in it, gives no rows.
  const Json lists[] = {Json("x"), Json(nullptr), Json::object(), Json::array({1, "a", nullptr})};
  for (const auto& list : lists) {
    auto vc = care(list);
    EXPECT_EQ(vc->tableView->numberOfRowsInSection(0), 0) << list.dump();
  }
  // An entry with a null id, and an entry with only a numeric nick_name, still each make a row;
  // the number shows as its text "3".
  auto vc = care(Json::array({user(nullptr, nullptr), Json{{"nick_name", 3}}}));
  auto& t = *vc->tableView;
  ASSERT_EQ(t.numberOfRowsInSection(0), 2);
  EXPECT_EQ(cell<CareCell>(t, 1)->NameLb->text(), "3");
  tapFollow<CareCell>(t, 0);  // no user id: nothing to follow
  EXPECT_EQ(sent("addConcern"), 0u);
  // count() is one past the last request, so nothing is waiting at that index.
  server->respond(server->count(), 200, "");  // nothing pending: no crash
  auto fans = open<FansTableViewController>("Fans");
  // A reply that is a JSON array instead of an object counts as a failed load: no rows, and the
  // load-failure toast.
  server->respond(server->last(), 200, "[1]");
  EXPECT_EQ(fans->dataArr.size(), 0u);
  EXPECT_EQ(toasts().back(), "数据加载失败");
}

TEST_F(FollowListsTest, BarButtonsGoBackAndFindFriends) {
  auto vc = care(Json::array());
  auto* bar = nav->navigationBar();
  ASSERT_NE(bar->leftButton(), nullptr);
  ASSERT_NE(bar->rightButton(), nullptr);
  ASSERT_TRUE(touch().tap(bar->rightButton()));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "Findfriend");
  // The search shows no buttons of my follows.
  EXPECT_EQ(bar->rightButton(), nullptr);
  nav->popViewController(false);
  ASSERT_EQ(nav->topViewController(), vc.get());
  ASSERT_NE(bar->leftButton(), nullptr);
  ASSERT_TRUE(touch().tap(bar->leftButton()));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The left button takes the stack back to its root, which has no left button.
  EXPECT_EQ(bar->leftButton(), nullptr);
}

TEST_F(FollowListsTest, ARowOpensThatUsersPage) {
  auto vc = open<FansTableViewController>("Fans");
  server->respondJson(server->last(), page(Json::array({user(5, 0)})));
  ASSERT_TRUE(touch().tap(vc->tableView->cellForRowAtIndexPath({0, 0})));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "FriendPage");
  // The user's page gets the id as the text "5", although the list gave it as a number.
  EXPECT_EQ(nav->topViewController()->value("user_id").text(), "5");
}

}  // namespace
}  // namespace velmor
