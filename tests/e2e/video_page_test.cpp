// The video page against devserver: a comment mixing Chinese, emoji and spaces comes back exactly as
// typed, is answered, liked and deleted; the video is liked and shared from the page; and a comment
// refused by the comment switches shows its notice and stays in the bar.
#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/common/VideoShare.h"
#include "src/player/PlayerViewController.h"
#include "src/ui/PhotosShentView.h"

namespace {

class VideoPageE2e : public e2e::E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    base::UserDefaults::standard().setObject("1", "user_id");
    delegate = velmor::launchApp();
  }
  void TearDown() override {
    page.reset();
    delegate.reset();
    E2eTest::TearDown();
  }

  // Opens the page of the first find-feed video by someone else that user 1 does not like, as a list
  // pushes it.
  void open() {
    auto list = call(velmor::api::findList(1, "1"));
    ASSERT_TRUE(list);
    const auto& videos = base::Value::at(*list, "video_list").json();
    ASSERT_TRUE(videos.is_array());
    const base::Json* pick = nullptr;
    for (const auto& v : videos)
      if (!pick && base::Value::at(v, "author_id").text() != "1" &&
          base::Value::at(v, "is_like").integerValue() == 0)
        pick = &v;
    ASSERT_NE(pick, nullptr);
    id = base::Value::at(*pick, "video_id").text();
    auto vc = ui::Storyboard("Main").instantiate("player");
    vc->setValue("url", base::Value::at(*pick, "video_url"));
    vc->setValue("video_id", base::Value(id));
    page = std::dynamic_pointer_cast<velmor::PlayerViewController>(vc);
    ASSERT_NE(page, nullptr);
    nav()->pushViewController(vc, false);
    ASSERT_TRUE(waitFor([&] { return !page->author_id.empty(); })) << "the details never arrived";
  }
  ui::NavigationController* nav() {
    return dynamic_cast<ui::NavigationController*>(
        ui::Application::shared().keyWindow()->rootViewController());
  }
  // The server's comments of the video, newest first.
  base::Json serverComments() {
    auto reply = call(velmor::api::queryCommentList(id, 1));
    return reply ? base::Value::at(*reply, "comment_list").json() : base::Json::array();
  }
  std::optional<size_t> rowOf(const std::string& text) {
    for (size_t i = 0; i < page->dataArr.size(); ++i)
      if (page->dataArr[i].content == text) return i;
    return std::nullopt;
  }
  bool toastShown(const std::string& t) {
    for (auto* h : ui::Application::shared().keyWindow()->descendants<ui::ProgressHud>())
      if (h->isVisibleOnScreen() && h->labelText() == t) return true;
    return false;
  }
  // A finger on the row (brought into view first), as a person opens its sheet.
  void tapRow(size_t row) {
    const auto ip = ui::IndexPath::forRow(static_cast<int>(row), 0);
    page->tableView->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::None, false);
    page->tableView->layoutIfNeeded();
    ASSERT_TRUE(touch().tap(page->tableView->cellForRowAtIndexPath(ip)));
    advance(velmor::VideoShare::kAnimation);
  }
  // Typed into the input bar and sent with its button.
  void sendComment(const std::string& text) {
    ASSERT_TRUE(touch().tap(page->inputBar->textView()));
    ASSERT_TRUE(touch().typeText(text));
    ASSERT_TRUE(touch().tap(page->inputBar->sendButton()));
    advance(velmor::VideoShare::kAnimation);  // the keyboard and the cover go away
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<velmor::PlayerViewController> page;
  std::string id;
};

TEST_F(VideoPageE2e, ACommentIsPostedUnchangedAnsweredLikedAndDeleted) {
  open();
  const std::string text = "评论 😀 测试👍🏽 ok";
  sendComment(text);
  ASSERT_TRUE(waitFor([&] { return rowOf(text).has_value(); })) << "the comment never came back";
  auto stored = serverComments();
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(base::Value::at(stored[0], "content").text(), text);
  const std::string comId = base::Value::at(stored[0], "com_id").text();

  // The own comment's sheet offers delete; cancelled, the next comment still answers it.
  tapRow(*rowOf(text));
  EXPECT_EQ(page->commentview->delete_btn->tag(), 100);
  ASSERT_TRUE(touch().tap(*page->commentview->viewWithTag(5)));
  advance(velmor::VideoShare::kAnimation);
  sendComment("回复一下");
  ASSERT_TRUE(waitFor([&] { return rowOf("回复一下").has_value(); }));
  stored = serverComments();
  EXPECT_EQ(base::Value::at(stored[0], "by_content").text(), text);
  EXPECT_EQ(base::Value::at(stored[0], "reply_id").text(), "1");

  const size_t row = *rowOf(text);
  page->tableView->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<velmor::commentCell>(
      page->tableView->cellForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(row), 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(touch().tap(cell->like_num));
  ASSERT_TRUE(waitFor([&] { return page->dataArr[row].is_like == "1"; }));
  EXPECT_EQ(page->dataArr[row].like_nums, "1");
  for (const auto& c : serverComments()) {
    if (base::Value::at(c, "com_id").text() == comId) {
      EXPECT_EQ(base::Value::at(c, "like_nums").text(), "1");
    }
  }

  tapRow(row);
  ASSERT_TRUE(touch().tap(page->commentview->delete_btn));
  ASSERT_TRUE(waitFor([&] { return !rowOf(text); })) << "the comment stayed";
  EXPECT_TRUE(toastShown("删除成功"));
  for (const auto& c : serverComments()) EXPECT_NE(base::Value::at(c, "com_id").text(), comId);
}

TEST_F(VideoPageE2e, TheVideoIsLikedAndAWeChatShareRecordsOneShare) {
  open();
  const auto before = base::integerValueOfText(page->like_nums->text());
  ASSERT_TRUE(touch().tap(page->like_btn));
  ASSERT_TRUE(waitFor([&] { return page->like == 1; }));
  EXPECT_EQ(base::integerValueOfText(page->like_nums->text()), before + 1);
  auto details = call(velmor::api::queryDetails(id, "1"));
  ASSERT_TRUE(details);
  EXPECT_EQ(base::Value::at(*details, "is_like").integerValue(), 1);
  EXPECT_EQ(base::Value::at(*details, "like_nums").integerValue(), before + 1);

  ASSERT_TRUE(touch().tap(page->share_btn));
  advance(velmor::VideoShare::kAnimation);
  ASSERT_FALSE(page->share->photoshentView()->isHidden());
  ASSERT_TRUE(touch().tap(*page->share->photoshentView()->buttonWithTag(1)));
  const auto video = base::integerValueOfText(id);
  ASSERT_TRUE(waitFor([&] { return server().sharesOf(video).size() == 1; }));
  EXPECT_EQ(server().sharesOf(video)[0].platform, "weixin");
  EXPECT_EQ(services::SocialKit::shared().shares().back().url, velmor::VideoShare::sharePageLink("1", id));
  waitFor([] { return false; }, 0.3);  // a second record, were there one, would have come by now
  EXPECT_EQ(server().sharesOf(video).size(), 1u);
}

TEST_F(VideoPageE2e, WithCommentsClosedTheNoticeShowsAndTheTextStays) {
  open();
  const struct {
    bool videoClosed;
    const char* notice;
  } cases[] = {{true, "视频禁止评论"}, {false, "用户禁止评论"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    server().setVideoCommentsClosed(base::integerValueOfText(id), c.videoClosed);
    server().setUserCommentsBanned(1, !c.videoClosed);
    const size_t before = serverComments().size();
    ASSERT_TRUE(touch().tap(page->inputBar->textView()));
    ASSERT_TRUE(touch().typeText("还想说😀"));
    ASSERT_TRUE(touch().tap(page->inputBar->sendButton()));
    ASSERT_TRUE(waitFor([&] { return toastShown(c.notice); }));
    EXPECT_EQ(page->inputBar->textView()->text(), "还想说😀");
    EXPECT_EQ(serverComments().size(), before);
    // Deleted as a person deletes it, for the next case.
    ASSERT_TRUE(touch().tap(page->inputBar->textView()));
    for (int k = 0; k < 20 && !page->inputBar->textView()->text().empty(); ++k)
      ASSERT_TRUE(touch().typeText("\b"));
    advance(3);  // the notice goes
  }
}

}  // namespace
