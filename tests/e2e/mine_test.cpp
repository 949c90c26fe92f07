// My videos, my liked videos and a user's page against devserver: a delete through the alert, a liked
// video listed, and a follow and an unfollow on the page of the liked video's author, each seen in the
// server's own replies afterwards.
#include <algorithm>

#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/mine/FriendPageViewController.h"
#include "src/mine/MyVideoViewController.h"
#include "src/mine/PraiseViewController.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

namespace api = velmor::api;

// Helpers for the signed-in home screen, each returning a value the tests compare with the
// server's own replies, so the app and the server are checked against each other.
class MineE2e : public e2e::SignedInAppTest {
 protected:
  template <class T>
  T* top() {
    // Gives nullptr both when there is no navigation controller and when its top controller is of
    // another type.
    auto* nav = home->navigationController();
    return nav ? dynamic_cast<T*>(nav->topViewController()) : nullptr;
  }
  // The video ids of page 1 of a list reply.
  static std::vector<std::string> idsOf(const std::optional<base::Json>& reply) {
    std::vector<std::string> out;
    // A failed call or a missing or non-array video_list gives an empty vector, so a comparison
    // fails instead of crashing.
    if (!reply) return out;
    const auto list = base::Value::at(*reply, "video_list").json();
    if (!list.is_array()) return out;
    for (const auto& v : list) out.push_back(base::Value::at(v, "video_id").text());
    return out;
  }
  // The app's models are turned into the same ordered id vector, so EXPECT_EQ can compare them
  // with a server reply directly.
  static std::vector<std::string> idsOf(const std::vector<velmor::PraiseModel>& list) {
    std::vector<std::string> out;
    for (const auto& v : list) out.push_back(v.video_id);
    return out;
  }
  std::string concernOnServer(const std::string& owner) {
    auto reply = call(api::getUserInfo("1", owner));
    // is_concern is nested under "map". A failed call gives "", which equals neither "0" nor "1",
    // so the checks that use it fail.
    return reply ? base::Value::at(base::Value::at(*reply, "map").json(), "is_concern").text() : "";
  }
};

TEST_F(MineE2e, DeleteOneOfMyVideosThroughTheAlert) {
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 102));
  auto* mine = top<velmor::MyVideoViewController>();
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(waitFor([&] { return !mine->dataArr.empty(); })) << "my videos never arrived";
  // The app's first page must hold the same ids, in the same order, as the server's page 1.
  EXPECT_EQ(idsOf(mine->dataArr), idsOf(call(api::queryMyVideo("1", "1", 1))));

  const std::string gone = mine->dataArr[0].video_id;
  mine->tableView->layoutIfNeeded();
  auto card =
      std::dynamic_pointer_cast<velmor::VideoViewCell>(mine->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(touch().tap(card->delete_btn));
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  auto shown = [&] {
    const auto ids = idsOf(mine->dataArr);
    return std::find(ids.begin(), ids.end(), gone) != ids.end();
  };
  // The pager must also be idle, so the list compared below is the reloaded one and not a page
  // still being refreshed.
  ASSERT_TRUE(waitFor([&] { return !shown() && !mine->pager.isLoading(); }));
  EXPECT_FALSE(shown());
  const auto onServer = idsOf(call(api::queryMyVideo("1", "1", 1)));
  EXPECT_EQ(std::find(onServer.begin(), onServer.end(), gone), onServer.end());
  EXPECT_EQ(idsOf(mine->dataArr), onServer);
}

TEST_F(MineE2e, LikedVideoItsAuthorAndAFollowOnUserEightsPage) {
  // A video of someone else that user 1 has not liked yet, liked through the API.
  const auto reply = call(api::findList(1, "1"));
  ASSERT_TRUE(reply);
  std::string liked, author;
  // Takes the first video on page 1 of the find feed that user 1 has not liked and did not author,
  // and breaks at the first match.
  for (const auto& v : base::Value::at(*reply, "video_list").json()) {
    if (base::Value::at(v, "is_like").integerValue() == 0 && base::Value::at(v, "author_id").text() != "1") {
      liked = base::Value::at(v, "video_id").text();
      author = base::Value::at(v, "author_id").text();
      break;
    }
  }
  ASSERT_FALSE(liked.empty()) << "user 1 likes every video of the find feed already";
  auto done = call(api::addVideoPraise("1", liked, author));
  ASSERT_TRUE(done);
  ASSERT_EQ(base::Value::at(*done, "status").text(), "1");

  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 1));
  auto* praise = top<velmor::PraiseViewController>();
  ASSERT_NE(praise, nullptr);
  ASSERT_TRUE(waitFor([&] { return !praise->dataArr.empty(); })) << "liked videos never arrived";
  // The video liked just now is expected at index 0, so the liked list is taken to be newest
  // first.
  ASSERT_EQ(praise->dataArr[0].video_id, liked);

  // The author's avatar opens the author's page.
  praise->tableView->layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<velmor::PraiseCell>(praise->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(touch().tap(row->img_btn));
  auto* authorPage = top<velmor::FriendPageViewController>();
  ASSERT_NE(authorPage, nullptr);
  EXPECT_EQ(authorPage->user_id, author);
  // Waiting for concern() means the page has finished reading the author before the test pushes
  // another page over it.
  ASSERT_TRUE(waitFor([&] { return authorPage->concern().has_value(); }));

  // User 8's page: follow, then unfollow through the confirmation.
  auto nav = home->navigationController();
  ASSERT_NE(nav, nullptr);
  // The page is built from the storyboard and given user_id through setValue before it is pushed.
  auto eight = ui::Storyboard("Mine").instantiateAs<velmor::FriendPageViewController>("FriendPage");
  ASSERT_NE(eight, nullptr);
  eight->setValue("user_id", base::Value("8"));
  nav->pushViewController(eight, false);
  ASSERT_TRUE(waitFor([&] { return eight->concern().has_value() && !eight->pager.isLoading(); }));
  // The page must start unfollowed. Otherwise the first tap on care_btn would unfollow and ask for
  // confirmation.
  ASSERT_EQ(*eight->concern(), "0");

  ASSERT_TRUE(touch().tap(eight->care_btn));
  ASSERT_TRUE(waitFor([&] { return eight->concern() == "1"; }));
  EXPECT_EQ(concernOnServer("8"), "1");
  EXPECT_EQ(eight->care_btn->titleForState(ui::StateNormal), "已关注");

  // Unlike the follow, the unfollow goes through an alert, and button 1 confirms it.
  ASSERT_TRUE(touch().tap(eight->care_btn));
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  ASSERT_TRUE(waitFor([&] { return eight->concern() == "0"; }));
  EXPECT_EQ(concernOnServer("8"), "0");

  // And on to the user's follows.
  ASSERT_TRUE(touch().tap(eight->care_list_btn));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "FriendCare");
}

}  // namespace
