// The message centre and the system notices against devserver, as the first sample user: the home
// badge, reading the likes and @ tabs, deleting a like notice, and the badge gone once all is read.
#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/messages/CommentViewController.h"
#include "src/messages/SystemNotesViewController.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

class MessagesE2e : public e2e::SignedInAppTest {
 protected:
  // The server's flag `key` for user 1.
  int64_t flag(const char* key) {
    auto reply = call(velmor::api::queryNewInfo("1"));
    return reply ? base::Value::at(*reply, key).integerValue() : -1;
  }
  bool badgeShown() const { return home->red_lb && !home->red_lb->isHidden(); }
};

TEST_F(MessagesE2e, ReadingTheTabsAndDeletingALikeClearTheBadges) {
  ASSERT_TRUE(waitFor([&] { return badgeShown(); })) << "the home badge never showed";
  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 5));
  auto* nav = home->navigationController();
  auto* centre = dynamic_cast<velmor::CommentViewController*>(nav->topViewController());
  ASSERT_NE(centre, nullptr);
  ASSERT_TRUE(waitFor([&] { return centre->index_com == 1; })) << "the comments never arrived";
  EXPECT_FALSE(centre->comArr.empty());

  ASSERT_TRUE(touch().tap(centre->praiseBtn));
  ASSERT_TRUE(waitFor([&] { return centre->index_pra == 1; })) << "the likes never arrived";
  ASSERT_FALSE(centre->praArr.empty());
  ASSERT_TRUE(touch().tap(centre->atBtn));
  ASSERT_TRUE(waitFor([&] { return centre->index_at == 1; })) << "the mentions never arrived";
  ASSERT_FALSE(centre->atArr.empty());
  EXPECT_EQ(centre->atArr[0].ait_user_id, "2");
  // Each tap asked the flags after the list before it was read; the last tab's own flag comes with
  // the next tap, once its page 1 has been read.
  ASSERT_TRUE(touch().tap(centre->praiseBtn));
  const size_t likes = centre->praArr.size();
  const std::string gone = centre->praArr[0].info_id;
  auto& table = *centre->praise_tableView;
  table.layoutIfNeeded();
  ASSERT_TRUE(testsupport::swipeLeft(touch(), *table.cellForRowAtIndexPath({0, 0})));
  ASSERT_FALSE(table.rowActionButtons().empty());
  advance(0.25);  // the row slides aside
  ASSERT_TRUE(touch().tap(table.rowActionButtons()[0]));
  ASSERT_TRUE(waitFor([&] { return centre->praArr.size() == likes - 1; })) << "the delete never came back";
  for (const auto& m : centre->praArr) EXPECT_NE(m.info_id, gone);
  auto again = call(velmor::api::queryPraiseInfo("1", 1));
  ASSERT_TRUE(again);
  for (const auto& item : base::Value::at(*again, "info_list").json())
    EXPECT_NE(base::Value::at(item, "info_id").text(), gone);
  ASSERT_TRUE(waitFor([&] {
    return centre->com_Lb->isHidden() && centre->pra_Lb->isHidden() && centre->at_Lb->isHidden();
  })) << "a tab badge stayed";

  nav->popViewController(false);
  ASSERT_TRUE(waitFor([&] { return !badgeShown(); })) << "the home badge stayed";
  EXPECT_EQ(flag("is_new_comment"), 0);
  EXPECT_EQ(flag("is_new_like"), 0);
  EXPECT_EQ(flag("is_new_ait"), 0);

  // The drawer's "系统通知" opens the notices.
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 2));
  auto* notes = dynamic_cast<velmor::SystemNotesViewController*>(nav->topViewController());
  ASSERT_NE(notes, nullptr);
  ASSERT_TRUE(waitFor([&] { return !notes->dataArr.empty(); })) << "the notices never arrived";
}

}  // namespace
