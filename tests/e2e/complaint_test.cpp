// Reporting against devserver, signed in: a video from the find feed's share panel, and a comment
// posted through the API from its sheet on the video page; the server stores each report as sent.
#include "SignedInApp.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/KeyboardHost.h"
#include "src/app/AppDelegate.h"
#include "src/common/VideoShare.h"
#include "src/common/PraiseCell.h"
#include "src/feed/ViewController.h"
#include "src/player/ComplaintController.h"
#include "src/player/PlayerViewController.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

using velmor::ComplaintController;

class ComplaintE2e : public e2e::SignedInAppTest {
 protected:
  void SetUp() override {
    SignedInAppTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so this stops before its
    // state is used.
    if (HasFatalFailure()) return;
    // The report screen is pushed on this stack, and reportScreen reads its top.
    nav = dynamic_cast<ui::NavigationController*>(delegate->window->rootViewController());
    ASSERT_NE(nav, nullptr);
  }

  std::shared_ptr<ComplaintController> reportScreen() {
    return std::dynamic_pointer_cast<ComplaintController>(nav->viewControllers().back());
  }
  // Waits for the reasons, chooses the second, writes `text` and submits.
  void fillAndSubmit(ComplaintController& screen, const std::string& text) {
    // Reasons may arrive from the server after the screen opens. Index 1 is tapped, and
    // chosenReasonId reads the same index back.
    ASSERT_TRUE(waitFor([&] { return screen.reasonButtons().size() >= 2; })) << "no reasons arrived";
    ASSERT_TRUE(touch().tap(screen.reasonButtons()[1]));
    ASSERT_TRUE(touch().tap(screen.textview));
    ASSERT_TRUE(touch().typeText(text));
    // 确定, on the bar that rides on the keyboard.
    shell::KeyboardHost keyboard;
    // update() finds the keyboard's window. The bar's button is tapped through a generator bound
    // to that window rather than through touch().
    keyboard.update();
    ASSERT_NE(keyboard.window(), nullptr) << "no keyboard came up";
    testsupport::EventGenerator onKeyboard(keyboard.window());
    ASSERT_TRUE(onKeyboard.tap(screen.keyboardtools->items()[3].button));
    // Confirming on the bar must dismiss the keyboard before the navigation bar's submit button is
    // tapped.
    EXPECT_FALSE(ui::Responder::isKeyboardVisible());
    ASSERT_TRUE(touch().tap(nav->navigationBar()->rightButton()));  // 提交
  }
  // Only the window's direct subviews are scanned, for a visible ProgressHud whose label matches
  // exactly.
  bool noticeShown(const std::string& text) {
    for (auto& v : delegate->window->subviews()) {
      auto* h = dynamic_cast<ui::ProgressHud*>(v.get());
      if (h && h->isVisibleOnScreen() && h->labelText() == text) return true;
    }
    return false;
  }
  std::int64_t chosenReasonId(const ComplaintController& screen) {
    // Video reports list their reasons in arr1 and comment reports in arr2. at(1) throws if fewer
    // than two arrived.
    const auto& list = screen.isVideoReport() ? screen.arr1 : screen.arr2;
    return base::Value::at(list.at(1), "id").integerValue();
  }

  ui::NavigationController* nav = nullptr;
};

TEST_F(ComplaintE2e, AVideoReportedFromTheSharePanelIsStoredAndTheFeedComesBack) {
  // Title bar item 3 opens the find feed. Its table has the strips' row at 0, so row 1 shows
  // findArr().front().
  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 3));
  ASSERT_TRUE(waitFor([&] { return !home->feeds->findArr().empty(); })) << "the find feed never arrived";
  const std::string videoId = home->feeds->findArr().front().video_id;
  auto& table = *home->feeds->find_tableView();
  const auto ip = ui::IndexPath::forRow(1, 0);
  // Scrolling without animation and then laying out makes the row's cell exist before its share
  // button is tapped.
  table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
  table.layoutIfNeeded();
  auto row = std::dynamic_pointer_cast<velmor::PraiseCell>(table.cellForRowAtIndexPath(ip));
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(touch().tap(row->share_btn));
  // Lets the share panel finish appearing; its button tagged 7 then opens the report screen.
  advance(0.3);
  ASSERT_TRUE(touch().tap(home->photoshentView->buttonWithTag(7)));
  auto screen = reportScreen();
  ASSERT_NE(screen, nullptr);
  fillAndSubmit(*screen, "这个视频有不良内容");
  ASSERT_TRUE(waitFor([&] { return server().reports().size() == 1; }));
  const auto stored = server().reports()[0];
  // Kind 1 is a video report, which carries no comment id (0); the comment test expects kind 2.
  EXPECT_EQ(stored.kind, 1);
  EXPECT_EQ(std::to_string(stored.videoId), videoId);
  EXPECT_EQ(stored.commentId, 0);
  EXPECT_EQ(stored.reasonId, chosenReasonId(*screen));
  EXPECT_EQ(stored.content, "这个视频有不良内容");

  // After success a notice shows, and half a second later the report screen has been popped back
  // to home.
  ASSERT_TRUE(waitFor([&] { return noticeShown("举报成功"); }));
  advance(0.5);
  EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(ComplaintE2e, ACommentReportCarriesTheCommentsId) {
  // The comment is posted through the API as user 1, the id SignedInAppTest stores before launch.
  auto feed = call(velmor::api::findList(1, "1"));
  ASSERT_TRUE(feed);
  const base::Json video = base::Value::at(*feed, "video_list").json().at(0);
  const std::string videoId = base::Value::at(video, "video_id").text();
  auto posted = call(velmor::api::addComment(videoId, "1", "", "一条评论", ""));
  ASSERT_TRUE(posted);
  const auto commentId = base::Value::at(*posted, "com_id").integerValue();
  ASSERT_GT(commentId, 0);

  // The video's page, as a list pushes it; the comment's sheet offers 举报.
  auto page = std::dynamic_pointer_cast<velmor::PlayerViewController>(
      ui::Storyboard("Main").instantiate("player"));
  ASSERT_NE(page, nullptr);
  // The page is built from the storyboard and given its url and video_id by key, as a list would
  // before pushing it.
  page->setValue("url", base::Value::at(video, "video_url"));
  page->setValue("video_id", base::Value(videoId));
  nav->pushViewController(page, false);
  // Finds the posted comment's index once the page's comment list has loaded.
  auto row = [&]() -> std::optional<int> {
    for (size_t i = 0; i < page->dataArr.size(); ++i)
      if (page->dataArr[i].content == "一条评论") return static_cast<int>(i);
    return std::nullopt;
  };
  ASSERT_TRUE(waitFor([&] { return row().has_value(); })) << "the comment never showed";
  ASSERT_TRUE(testsupport::tapRow(touch(), *page->tableView, *row()));
  // Waits out the comment sheet's animation so its button tagged 4 can be reached.
  advance(velmor::VideoShare::kAnimation);
  ASSERT_TRUE(touch().tap(page->commentview->viewWithTag(4)));  // 举报
  auto screen = reportScreen();
  ASSERT_NE(screen, nullptr);
  fillAndSubmit(*screen, "评论骂人");
  ASSERT_TRUE(waitFor([&] { return server().reports().size() == 1; }));
  const auto stored = server().reports()[0];
  EXPECT_EQ(stored.kind, 2);
  EXPECT_EQ(std::to_string(stored.videoId), videoId);
  EXPECT_EQ(stored.commentId, commentId);
  EXPECT_EQ(stored.reasonId, chosenReasonId(*screen));
  EXPECT_EQ(stored.content, "评论骂人");
}

}  // namespace
