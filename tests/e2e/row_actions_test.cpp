// The find feed's row buttons against devserver: like and unlike with the server's count, follow,
// sharing (the home copy records nothing, the reference copy records one) and the share page.
#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/common/PraiseCell.h"
#include "src/common/VideoShare.h"
#include "src/feed/ViewController.h"
#include "support/HomeTouches.h"

namespace {

using velmor::PraiseCell;
using velmor::PraiseModel;

class RowActionsE2e : public e2e::SignedInAppTest {
 protected:
  void SetUp() override {
    SignedInAppTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 3));
    ASSERT_TRUE(waitFor([&] { return !home->feeds->findArr().empty(); })) << "the find feed never arrived";
  }
  ui::TableView& table() { return *home->feeds->find_tableView(); }
  const PraiseModel& item(size_t i) { return home->feeds->findArr().at(i); }
  // The row of find item i, scrolled into view.
  std::shared_ptr<PraiseCell> rowOf(size_t i) {
    const auto ip = ui::IndexPath::forRow(static_cast<int>(i) + 1, 0);
    table().scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
    table().layoutIfNeeded();
    return std::dynamic_pointer_cast<PraiseCell>(table().cellForRowAtIndexPath(ip));
  }
  // The first find item by another user that user 1 neither likes nor follows.
  std::optional<size_t> someoneElses() {
    const auto& list = home->feeds->findArr();
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& v = list[i];
      if (v.author_id != "1" && base::integerValueOfText(v.is_concern) == 0 &&
          base::integerValueOfText(v.is_like) == 0)
        return i;
    }
    return std::nullopt;
  }
  // The server's like count of a video, as user 1's find feed reports it.
  std::optional<std::string> serverLikes(const std::string& video_id) {
    auto reply = call(velmor::api::findList(1, "1"));
    if (!reply) return std::nullopt;
    for (const auto& v : base::Value::at(*reply, "video_list").json()) {
      if (base::Value::at(v, "video_id").text() == video_id) return base::Value::at(v, "like_nums").text();
    }
    return std::nullopt;
  }
};

TEST_F(RowActionsE2e, LikeThenUnlikeAndTheServersCountReturns) {
  auto i = someoneElses();
  ASSERT_TRUE(i);
  const std::string id = item(*i).video_id;
  const auto before = serverLikes(id);
  ASSERT_TRUE(before);
  ASSERT_TRUE(touch().tap(rowOf(*i)->PraiseBut));
  ASSERT_TRUE(waitFor([&] { return item(*i).is_like == "1"; }));
  EXPECT_EQ(item(*i).like_nums, std::to_string(std::stoll(*before) + 1));
  EXPECT_EQ(serverLikes(id), std::to_string(std::stoll(*before) + 1));

  ASSERT_TRUE(touch().tap(rowOf(*i)->PraiseBut));
  ASSERT_TRUE(waitFor([&] { return item(*i).is_like == "0"; }));
  EXPECT_EQ(item(*i).like_nums, *before);
  EXPECT_EQ(serverLikes(id), *before);
}

TEST_F(RowActionsE2e, FollowIsWhatGetUserInfoShows) {
  auto i = someoneElses();
  ASSERT_TRUE(i);
  const std::string author = item(*i).author_id;
  ASSERT_TRUE(touch().tap(rowOf(*i)->fucos_btn));
  ASSERT_TRUE(waitFor([&] { return item(*i).is_concern == "1"; }));
  for (const auto& v : home->feeds->findArr()) {
    if (v.author_id == author) {
      EXPECT_EQ(v.is_concern, "1");
    }
  }
  auto info = call(velmor::api::getUserInfo("1", author));
  ASSERT_TRUE(info);
  EXPECT_EQ(base::Value::at(base::Value::at(*info, "map").json(), "is_concern").integerValue(), 1);
}

TEST_F(RowActionsE2e, AFeedShareLinksTheVideoAndRecordsNothingTheReferenceCopyRecordsOne) {
  auto& kit = services::SocialKit::shared();
  const PraiseModel v = item(0);
  const auto videoId = base::integerValueOfText(v.video_id);
  ASSERT_TRUE(touch().tap(rowOf(0)->share_btn));
  advance(0.3);  // the panel's movement, on the test's clock
  ASSERT_FALSE(home->photoshentView->isHidden());
  ASSERT_FALSE(home->coverButton->isHidden());
  ASSERT_TRUE(touch().tap(home->photoshentView->buttonWithTag(1)));
  ASSERT_TRUE(waitFor([&] { return !kit.shares().empty(); }));
  EXPECT_EQ(kit.shares()[0].url, v.video_url);
  waitFor([] { return false; }, 0.3);  // a record, were there one, would have gone by now
  EXPECT_TRUE(server().sharesOf(videoId).empty());

  // The reference copy on the same screen: the share page as the link, and one record.
  auto* nav = dynamic_cast<ui::NavigationController*>(delegate->window->rootViewController());
  ASSERT_NE(nav, nullptr);
  auto reference = velmor::VideoShare::create(nav->viewControllers().front(), velmor::ShareCopy::reference());
  ASSERT_TRUE(reference->open(velmor::ShareItem::from(v)));
  advance(velmor::VideoShare::kAnimation);
  ASSERT_TRUE(touch().tap(reference->photoshentView()->buttonWithTag(1)));
  ASSERT_TRUE(waitFor([&] { return server().sharesOf(videoId).size() == 1; }));
  const auto records = server().sharesOf(videoId);
  EXPECT_EQ(records[0].userId, 1);
  EXPECT_EQ(records[0].platform, "weixin");
  const std::string link = kit.shares().back().url;
  EXPECT_EQ(link, velmor::VideoShare::sharePageLink("1", v.video_id));

  // The link opens the video's share page.
  const auto page = fetch(link);
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<video"), std::string::npos);
}

}  // namespace
