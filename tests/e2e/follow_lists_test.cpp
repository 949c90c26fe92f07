// My follows and my fans against devserver: opened from the drawer's counts, an unfollow through its
// confirmation and a follow back, each seen in the server's follow list afterwards.
#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/social/FollowLists.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

// Pages are read from 1 and the loop stops at the first failed reply or at a list that is missing,
// not an array or empty. The cap of ten pages ends the loop even if the server never sends an
// empty page. The ids come out in page order, then in list order.
class FollowListsE2e : public e2e::SignedInAppTest {
 protected:
  // The ids of the users the server says user 1 follows, page by page until an empty one.
  std::vector<std::string> serverFollows() {
    std::vector<std::string> out;
    for (long page = 1; page <= 10; ++page) {
      auto reply = call(velmor::api::queryConcern("1", "1", page));
      if (!reply) break;
      const auto list = base::Value::at(*reply, "list").json();
      if (!list.is_array() || list.empty()) break;
      for (const auto& u : list) out.push_back(base::Value::at(u, "user_id").text());
    }
    return out;
  }
  template <class T>
  T* opened(int tag) {
    // EXPECT rather than ASSERT, because gtest allows fatal assertions only in functions returning
    // void. A failed tap is recorded, and the caller still gets nullptr when there is no
    // navigation controller or its top is not a T.
    EXPECT_TRUE(testsupport::tapMenu(touch(), *home, tag));
    auto* nav = home->navigationController();
    return nav ? dynamic_cast<T*>(nav->topViewController()) : nullptr;
  }
  template <class Cell>
  void tapFollow(ui::TableView& t, int row) {
    // The table is laid out first so the row has a cell to hand back before the follow button is
    // tapped.
    t.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<Cell>(t.cellForRowAtIndexPath({0, row}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(touch().tap(cell->carebtn));
  }
  static bool has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

TEST_F(FollowListsE2e, UnfollowMyFirstFollowAndFollowAFanBack) {
  auto* care = opened<velmor::CareTableViewController>(103);
  ASSERT_NE(care, nullptr);
  ASSERT_TRUE(waitFor([&] { return !care->dataArr.empty(); })) << "my follows never arrived";
  const std::string gone = care->dataArr[0].user_id;
  // Checking the server's list before the tap makes the later absence evidence of the unfollow,
  // not of a user who was never followed.
  ASSERT_TRUE(has(serverFollows(), gone));
  tapFollow<velmor::CareCell>(*care->tableView, 0);
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 1));
  // The row stays in the list after the unfollow; only its mutual_concern flips to "0".
  ASSERT_TRUE(waitFor([&] { return care->dataArr[0].mutual_concern == "0"; }));
  EXPECT_FALSE(has(serverFollows(), gone));

  home->navigationController()->popViewController(false);
  auto* fans = opened<velmor::FansTableViewController>(104);
  ASSERT_NE(fans, nullptr);
  ASSERT_TRUE(waitFor([&] { return !fans->dataArr.empty(); })) << "my fans never arrived";
  int row = -1;
  // The first fan whose mutual_concern does not read as 1 is taken. For values "1", "0", "0" the
  // loop stops with row 1. If every fan reads 1, row stays -1.
  for (size_t i = 0; i < fans->dataArr.size() && row < 0; ++i) {
    if (base::integerValueOfText(fans->dataArr[i].mutual_concern) != 1) row = static_cast<int>(i);
  }
  ASSERT_GE(row, 0) << "every fan is followed back already";
  const std::string back = fans->dataArr[static_cast<size_t>(row)].user_id;
  EXPECT_FALSE(has(serverFollows(), back));
  // The row is scrolled to the top so tapFollow can get its cell even when it lies below the first
  // screen.
  fans->tableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
  tapFollow<velmor::FansCell>(*fans->tableView, row);
  ASSERT_TRUE(waitFor([&] { return fans->dataArr[static_cast<size_t>(row)].mutual_concern == "1"; }));
  EXPECT_TRUE(has(serverFollows(), back));
}

}  // namespace
