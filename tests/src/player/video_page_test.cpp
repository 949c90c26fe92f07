// The video page: loading and its details, like and follow, the end view and recommendations, and the
// comments (paging, likes, posting, deleting) against the scripted server.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/EventGenerator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/player/ComplaintController.h"
#include "src/player/PlayerViewController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

base::Json comment(long id, const std::string& content, long likes = 4, long liked = 0, long author = 7) {
  return {{"com_id", id},        {"content", content}, {"author_id", author}, {"author_name", "评论者"},
          {"author_avatar", ""}, {"like_nums", likes}, {"is_like", liked},    {"create_time", 0}};
}

// A list, not a JSON value: `{one}` would make a one-element array with one compiler and a copy of
// `one` with another.
base::Json details(const std::vector<base::Json>& comments = {}) {
  return {{"status", 1},
          {"msg", ""},
          {"video_id", 42},
          {"author_id", 9},
          {"author_name", "作者"},
          {"author_avatar", ""},
          {"video_cover", "http://c/42.jpg"},
          {"video_describe", "#话题#描述"},
          {"video_nontag_desc", "描述"},
          {"create_time", 0},
          {"play_nums", 100},
          {"like_nums", 12},
          {"comment_nums", 3},
          {"is_like", 0},
          {"is_concern", 1},
          {"comment_list", comments},
          {"video_list",
           {{{"video_id", 51}, {"video_url", "http://v/51.mp4"}, {"video_cover", "c51"}},
            {{"video_id", 52}, {"video_url", "http://v/52.mp4"}, {"video_cover", "c52"}}}}};
}

class VideoPageTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sim = media::SimulatedEngine::install();
    services::Analytics::shared().start("http://127.0.0.1:1/sa", "http://127.0.0.1:1/config", false);
    root = std::make_shared<ui::ViewController>();
    setRoot(root);
  }
  void TearDown() override {
    page.reset();
    window.reset();
    nav.reset();
    root.reset();
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }

  void open() {
    auto vc = ui::Storyboard("Main").instantiate("player");
    vc->setValue("url", base::Value("http://v/42.mp4"));
    vc->setValue("video_id", base::Value("42"));
    page = std::dynamic_pointer_cast<PlayerViewController>(vc);
    ASSERT_NE(page, nullptr);
    nav->pushViewController(vc, false);
  }
  void openWithDetails(const base::Json& reply = details()) {
    open();
    ASSERT_TRUE(server->respondJsonTo("queryDetails", reply));
  }
  std::string barText() const { return page->inputBar->textView()->text(); }
  // A finger on comment row `i` (its text, away from the row's buttons).
  testing::AssertionResult tapComment(int i) {
    page->tableView->layoutIfNeeded();
    return touch().tap(page->tableView->cellForRowAtIndexPath(ui::IndexPath{0, i}));
  }
  // Typed into the bar (its box touched first when the keyboard is down) and sent, as a person does.
  void sendComment(const std::string& text) {
    if (!page->inputBar->textView()->isFirstResponder()) EXPECT_TRUE(touch().tap(page->inputBar->textView()));
    EXPECT_TRUE(touch().typeText(text));
    EXPECT_TRUE(touch().tap(page->inputBar->sendButton()));
  }
  // A finger on the like button of comment row `i`.
  testing::AssertionResult likeComment(int i) {
    page->tableView->layoutIfNeeded();
    auto cell =
        std::dynamic_pointer_cast<commentCell>(page->tableView->cellForRowAtIndexPath(ui::IndexPath{0, i}));
    if (!cell) return testing::AssertionFailure() << "comment row " << i << " is not on screen";
    return touch().tap(cell->like_num);
  }
  // A finger on the comment sheet's button `tag`, once the sheet has risen.
  testing::AssertionResult pressSheet(int tag) {
    advance(0.3);
    return touch().tap(page->commentview->viewWithTag(tag));
  }
  // A finger on the share panel's button `tag`.
  testing::AssertionResult press(int tag) {
    return touch().tap(page->share->photoshentView()->buttonWithTag(tag));
  }
  // A touch on the picture brings the player's controls up, as a person does before switching size.
  void showPlayerControls() {
    if (page->player->switchButton()->alpha() > 0.5) return;
    const auto f = page->player->frame();
    EXPECT_TRUE(touch().tapAt({f.maxX() - 60, f.midY()}));
    advance(0.5);
  }

  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<PlayerViewController> page;
};

TEST_F(VideoPageTest, SignedOutLoadShowsDetailsAndActionsAskForLogin) {
  open();
  EXPECT_EQ(events("videoPage"), 1u);
  EXPECT_EQ(sim->last()->url(), "http://v/42.mp4");
  const auto& req = server->request(*server->find("queryDetails"));
  EXPECT_EQ(req.field("video_id"), "42");
  EXPECT_FALSE(req.field("user_id").has_value());
  ASSERT_TRUE(server->respondJsonTo("queryDetails", details({comment(1, "第一"), comment(2, "第二")})));

  EXPECT_EQ(page->like_nums->text(), "12");
  EXPECT_EQ(page->play_nums->text(), "100");
  EXPECT_EQ(page->author_name->text(), "作者");
  EXPECT_EQ(page->focus_btn->currentImageName(), "已关注-1");
  EXPECT_EQ(page->like_img->imageName(), "点赞");
  EXPECT_EQ(page->reply_id, "9");
  EXPECT_EQ(page->comment_num, "3");
  EXPECT_EQ(page->dataArr.size(), 2u);
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 2);

  const size_t before = server->count();
  advance(1);  // the loading hint goes
  ASSERT_TRUE(touch().tap(page->like_btn));
  EXPECT_EQ(topScene(), "Login");
  EXPECT_EQ(server->count(), before);
  // Coming back resumes the same page and counts the appearance again.
  nav->popViewController(false);
  EXPECT_EQ(events("videoPage"), 2u);
  EXPECT_NE(page->player, nullptr);
}

TEST_F(VideoPageTest, TheSharePanelSharesThePageItselfWithQQGivenTheVideoAddress) {
  using services::SocialPlatform;
  signIn("7");
  services::SocialKit::reset();
  openWithDetails();
  advance(1);  // the loading hint goes
  ASSERT_TRUE(touch().tap(page->share_btn));
  advance(0.3);
  const std::string pageLink = "/velmor/video/videoAction!sharePage.action?user_id=7&&video_id=42";
  struct Case {
    int button;
    SocialPlatform platform;
    std::string title, content, link;  // link "" for none; a page link ends with pageLink
  };
  const Case cases[] = {
      {1, SocialPlatform::WechatTimeline, "描述", "", pageLink},
      {2, SocialPlatform::WechatSession, "描述", "", pageLink},
      {3, SocialPlatform::Sina, "", "描述", ""},
      {4, SocialPlatform::Qzone, "描述", "", pageLink},
      {5, SocialPlatform::QQ, "描述", "", "http://v/42.mp4"},
  };
  auto& kit = services::SocialKit::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const size_t before = kit.shares().size();
    ASSERT_TRUE(press(c.button));
    EXPECT_FALSE(toastShown("暂未开启"));
    ASSERT_TRUE(loop().runUntil(
        [&] {
          if (auto i = server->findPending("c/42.jpg")) server->fail(*i);  // posted without the picture
          return kit.shares().size() > before;
        },
        5.0));
    const auto& posted = kit.shares().back();
    EXPECT_EQ(posted.platform, c.platform);
    EXPECT_EQ(posted.title, c.title);
    EXPECT_EQ(posted.content, c.content);
    if (c.link == pageLink) {
      ASSERT_GE(posted.url.size(), pageLink.size());
      EXPECT_EQ(posted.url.substr(posted.url.size() - pageLink.size()), pageLink);
    } else {
      EXPECT_EQ(posted.url, c.link);
    }
  }

  // Copy: the video's address, never the share page; the panel stays.
  services::Pasteboard::general().setString("");
  ASSERT_TRUE(press(6));
  EXPECT_EQ(services::Pasteboard::general().string(), "http://v/42.mp4");
  EXPECT_FALSE(page->share->photoshentView()->isHidden());
  // Report: this page's video.
  ASSERT_TRUE(press(7));
  auto report = std::dynamic_pointer_cast<ComplaintController>(nav->viewControllers().back());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->video_id, "42");
  EXPECT_EQ(report->type, "1");
}

TEST_F(VideoPageTest, SignedInLikeStepsTheCountAndFollowToggles) {
  signIn("5");
  open();
  EXPECT_EQ(server->request(*server->find("queryDetails")).field("user_id"), "5");
  // Before the details name the author nothing can be sent, wherever the presses land.
  touch().tap(page->like_btn);
  touch().tap(page->focus_btn);
  EXPECT_EQ(sent("addVideoPraise") + sent("Concern"), 0u);
  ASSERT_TRUE(server->respondJsonTo("queryDetails", details()));
  advance(1);  // the loading hint goes

  ASSERT_TRUE(touch().tap(page->like_btn));
  EXPECT_EQ(server->request(*server->find("addVideoPraise")).field("by_user_id"), "9");
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(page->like_nums->text(), "13");
  EXPECT_EQ(page->like_nums->textColor(), gfx::Color::rgb(244, 186, 11));
  EXPECT_EQ(page->like_img->imageName(), "已点赞");
  EXPECT_EQ(events("like"), 1u);
  ASSERT_TRUE(touch().tap(page->like_btn));
  ASSERT_TRUE(server->respondJsonTo("delVideoPraise", {{"status", 1}}));
  EXPECT_EQ(page->like_nums->text(), "12");
  EXPECT_EQ(page->like_img->imageName(), "点赞");

  ASSERT_TRUE(touch().tap(page->focus_btn));  // following already: unfollow
  EXPECT_EQ(server->request(*server->find("deleteConcern")).field("guest_id"), "9");
  ASSERT_TRUE(server->respondJsonTo("deleteConcern", {{"status", 1}}));
  EXPECT_EQ(page->focus_btn->currentImageName(), "关注-1");
  EXPECT_EQ(events("focus"), 0u);
}

TEST_F(VideoPageTest, BadDetailsShowEmptyLabelsNeverNull) {
  const std::vector<base::Json> replies = {
      {{"status", 1}},
      {{"status", 1}, {"comment_list", "x"}, {"video_list", {1, "a"}}, {"author_name", nullptr}},
      {{"status", 1}, {"comment_list", {1, comment(3, "好"), nullptr}}, {"like_nums", "7"}},
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.dump());
    openWithDetails(reply);
    for (auto* l :
         {page->like_nums.get(), page->play_nums.get(), page->author_name.get(), page->create_time.get()})
      EXPECT_EQ(l->text().find("null"), std::string::npos);
    EXPECT_TRUE(page->author_name->text().empty());
    EXPECT_FALSE(page->like_nums->text().empty());
    EXPECT_LE(page->dataArr.size(), 1u);
    // A missing recommendation does nothing.
    page->img_btn(2);
    EXPECT_EQ(sent("queryDetails"), 1u);
    nav->popViewController(false);
    server->clear();
  }
  open();
  ASSERT_TRUE(server->respondTo("queryDetails", 200, "not json"));
  EXPECT_TRUE(toastShown("数据加载失败"));
}

TEST_F(VideoPageTest, EndViewRecommendationReplacesTheVideoAndDropsOldReplies) {
  signIn("5");
  openWithDetails(details({comment(1, "旧")}));
  advance(1);                                // the loading hint goes
  ASSERT_TRUE(touch().tap(page->like_btn));  // under way for the old video
  sim->last()->reachEnd();
  EXPECT_FALSE(page->end_view->isHidden());
  // The end view leaves the back button reachable.
  const auto backCentre = page->back_btn->convertPointToView({15, 15}, page->view().get());
  EXPECT_EQ(page->view()->hitTest(backCentre), page->back_btn.get());

  ASSERT_TRUE(touch().tap(page->img_btn_2));
  EXPECT_TRUE(page->end_view->isHidden());
  EXPECT_TRUE(page->dataArr.empty());
  EXPECT_EQ(sim->last()->url(), "http://v/52.mp4");
  EXPECT_EQ(server->request(*server->findPending("queryDetails")).field("video_id"), "52");
  ASSERT_TRUE(server->respondJsonTo("addVideoPraise", {{"status", 1}}));
  EXPECT_EQ(page->like, 0);
  auto next = details({comment(8, "新")});
  next["video_id"] = 52;
  next["like_nums"] = 3;
  ASSERT_TRUE(server->respondJsonTo("queryDetails", next));
  EXPECT_EQ(page->video_id, "52");
  EXPECT_EQ(page->like_nums->text(), "3");
  ASSERT_EQ(page->dataArr.size(), 1u);
  EXPECT_EQ(page->dataArr[0].content, "新");
  EXPECT_EQ(events("videoPage"), 1u);
}

TEST_F(VideoPageTest, PlayerSizeSwitchesToggleTheInputBar) {
  openWithDetails();
  for (int i = 0; i < 3; ++i) {
    page->player->switchClick();
    advance(0.5);
    EXPECT_TRUE(page->inputBar->isHidden());
    page->player->switchClick();
    advance(0.5);
    EXPECT_FALSE(page->inputBar->isHidden());
  }
}

// The page is asked through its navigation controller, as the window asks it.
TEST_F(VideoPageTest, NoRotationWhileThePlayerSwitchesSize) {
  openWithDetails();
  ASSERT_NE(page->player, nullptr);
  EXPECT_TRUE(nav->shouldAutorotate());
  page->player->switchClick();
  EXPECT_FALSE(nav->shouldAutorotate());
  advance(1);
  EXPECT_TRUE(nav->shouldAutorotate());
}

TEST_F(VideoPageTest, CommentPagesGoOneAtATimeAndAFailedPageIsAskedAgain) {
  openWithDetails(details({comment(1, "一")}));
  page->refreshData();
  page->refreshData();  // one request at a time
  ASSERT_EQ(sent("queryCommentList"), 1u);
  EXPECT_EQ(server->request(*server->find("queryCommentList")).field("page_no"), "2");
  ASSERT_TRUE(server->respondTo("queryCommentList", 500, ""));
  page->refreshData();
  ASSERT_EQ(sent("queryCommentList"), 2u);
  EXPECT_EQ(server->lastRequest().field("page_no"), "2");
  ASSERT_TRUE(server->respondJsonTo(
      "queryCommentList", {{"status", 1}, {"comment_num", 2}, {"comment_list", {comment(2, "二")}}}));
  EXPECT_EQ(page->dataArr.size(), 2u);
  // All comments shown: nothing more to ask for.
  page->refreshData();
  EXPECT_EQ(sent("queryCommentList"), 2u);
}

TEST_F(VideoPageTest, OneLineCommentsGetSixtySixPointsLongerOnesEighty) {
  const std::string twoLines = "很长的一条评论，写得足够长，要占两行的地方才放得下。";
  openWithDetails(details({comment(1, ""), comment(2, "短"), comment(3, twoLines),
                           comment(4, twoLines + twoLines + twoLines + twoLines)}));
  const double expected[] = {66, 66, 80, 80};
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(page->heightForRowAtIndexPath(*page->tableView, ui::IndexPath::forRow(row, 0)), expected[row])
        << row;
  // The header counts the details' comments.
  auto header = page->tableView->headerViewForSection(0);
  ASSERT_TRUE(header && header->subviews().size() == 2);
  EXPECT_EQ(dynamic_cast<ui::Label&>(*header->subviews()[1]).text(), "(3)");
}

TEST_F(VideoPageTest, CommentLikeOneAtATimeFoundByIdAfterAReload) {
  signIn("5");
  openWithDetails(details({comment(1, "一", 4), comment(2, "二", 4)}));
  advance(1);  // the loading hint goes
  ASSERT_TRUE(likeComment(1));
  likeComment(1);  // under way: nothing more
  ASSERT_EQ(sent("addCommentPraise"), 1u);
  EXPECT_EQ(server->lastRequest().field("comment_id"), "2");
  page->dataArr.erase(page->dataArr.begin());  // the list changed meanwhile
  ASSERT_TRUE(server->respondJsonTo("addCommentPraise", {{"status", 1}}));
  ASSERT_EQ(page->dataArr.size(), 1u);
  EXPECT_EQ(page->dataArr[0].like_nums, "5");
  EXPECT_EQ(page->dataArr[0].is_like, "1");
  EXPECT_EQ(events("like"), 1u);
  ASSERT_TRUE(likeComment(0));  // the row still shows comment 2 until the table reloads
  ASSERT_TRUE(server->respondJsonTo("delCommentPraise", {{"status", 1}}));
  EXPECT_EQ(page->dataArr[0].like_nums, "4");
}

TEST_F(VideoPageTest, PostedCommentIsNeverLost) {
  signIn("5");
  openWithDetails(details({comment(1, "一", 4, 0, 7)}));
  const std::string text = "你好 😀 world";
  advance(1);
  ASSERT_TRUE(tapComment(0));
  ASSERT_TRUE(pressSheet(1));  // 回复
  sendComment(text);
  const auto& req = server->request(*server->findPending("addComment"));
  EXPECT_EQ(req.field("content"), text);
  EXPECT_EQ(req.field("reply_id"), "7");
  EXPECT_EQ(req.field("by_content"), "一");
  ASSERT_TRUE(server->respondJsonTo("addComment", {{"status", 1}, {"comment_status", 2}}));
  EXPECT_TRUE(toastShown("视频禁止评论"));
  EXPECT_EQ(barText(), text);
  EXPECT_EQ(page->reply_id, "7");
  EXPECT_EQ(page->by_content, "一");
  EXPECT_EQ(sent("queryCommentList"), 0u);

  // Sent again; something typed meanwhile is kept, and the refused text does not overwrite it.
  advance(3);  // the notice goes
  ASSERT_TRUE(touch().tap(page->inputBar->sendButton()));
  ASSERT_TRUE(server->findPending("addComment"));
  ASSERT_TRUE(touch().tap(page->inputBar->textView()));
  ASSERT_TRUE(touch().typeText("新的"));  // not sent
  ASSERT_TRUE(server->respondTo("addComment", 500, ""));
  EXPECT_EQ(barText(), "新的");

  // Without comment_status the status decides.
  advance(3);  // the notice goes
  ASSERT_TRUE(touch().tap(page->inputBar->textView()));
  ASSERT_TRUE(touch().typeText("\b\b"));
  ASSERT_EQ(barText(), "");
  sendComment(text);
  ASSERT_TRUE(server->respondJsonTo("addComment", {{"status", 1}}));
  EXPECT_TRUE(toastShown("评论成功"));
  EXPECT_EQ(events("comment"), 1u);
  EXPECT_EQ(page->reply_id, "9");
  EXPECT_EQ(page->by_content, "");
  EXPECT_EQ(server->lastRequest().field("page_no"), "1");
  ASSERT_TRUE(server->respondJsonTo(
      "queryCommentList", {{"status", 1}, {"comment_num", 2}, {"comment_list", {comment(3, text)}}}));
  ASSERT_EQ(page->dataArr.size(), 1u);
  EXPECT_EQ(page->dataArr[0].content, text);
}

TEST_F(VideoPageTest, SignedOutSendKeepsTheTextAndDeleteRemovesEveryCopy) {
  openWithDetails(details({comment(1, "一")}));
  advance(1);  // the loading hint goes
  sendComment("留着");
  EXPECT_EQ(topScene(), "Login");
  EXPECT_EQ(barText(), "留着");
  EXPECT_EQ(sent("addComment"), 0u);
  nav->popViewController(false);

  signIn("7");
  server->clear();
  openWithDetails(details({comment(1, "一", 4, 0, 7), comment(2, "二"), comment(1, "一", 4, 0, 7)}));
  advance(1);
  ASSERT_TRUE(tapComment(0));
  EXPECT_EQ(page->delete_comment, "1");
  ASSERT_TRUE(pressSheet(100));  // 删除
  EXPECT_EQ(server->lastRequest().field("comment_id"), "1");
  ASSERT_TRUE(server->respondJsonTo("deleteComment", {{"status", 1}}));
  ASSERT_EQ(page->dataArr.size(), 1u);
  EXPECT_EQ(page->comment_num, "3");
  EXPECT_TRUE(toastShown("删除成功"));
}

TEST_F(VideoPageTest, CommentSheetOffersDeleteForOwnCommentsAndReportsTheComment) {
  signIn("7");
  openWithDetails(details({comment(1, "我的", 4, 0, 7), comment(2, "别人的", 4, 0, 8)}));
  advance(1);
  ASSERT_TRUE(tapComment(0));
  EXPECT_EQ(page->commentview->delete_btn->currentTitle(), "删除");
  EXPECT_EQ(page->commentview->delete_btn->tag(), 100);
  advance(0.3);
  EXPECT_FALSE(page->commentview->isHidden());
  ASSERT_TRUE(pressSheet(5));
  advance(0.3);
  EXPECT_TRUE(page->commentview->isHidden());

  advance(1);
  ASSERT_TRUE(tapComment(1));
  EXPECT_EQ(page->commentview->delete_btn->currentTitle(), "回复");
  EXPECT_EQ(page->commentview->delete_btn->tag(), 1);
  ASSERT_TRUE(pressSheet(3));
  EXPECT_EQ(services::Pasteboard::general().string(), "别人的");
  advance(0.3);  // the sheet goes with the copy; the row opens it again
  ASSERT_TRUE(tapComment(1));
  ASSERT_TRUE(pressSheet(4));
  ASSERT_EQ(topScene(), "complaint");
  EXPECT_EQ(nav->topViewController()->value("type").text(), "2");
  EXPECT_EQ(nav->topViewController()->value("video_id").text(), "42");
  EXPECT_EQ(nav->topViewController()->value("comment_id").text(), "2");
  // The player only pauses under the pushed screen.
  EXPECT_NE(page->player, nullptr);
}

// ---- as a person touches the page ----

TEST_F(VideoPageTest, CommentsAndRepliesAreSentByTouchWhateverSheetWasOpenedBefore) {
  signIn("5");
  openWithDetails(details({comment(1, "一", 4, 0, 7), comment(2, "二", 4, 0, 8)}));
  advance(1);
  auto row = [&](int i) { return page->tableView->cellForRowAtIndexPath(ui::IndexPath{0, i}); };
  auto send = [&](const std::string& text) {
    EXPECT_TRUE(touch().tap(page->inputBar->textView()));
    EXPECT_TRUE(touch().typeText(text));
    EXPECT_TRUE(touch().tap(page->inputBar->sendButton()));
    advance(1);
  };

  // A sheet opened and put away by its "取消": a plain comment still goes out.
  ASSERT_TRUE(touch().tap(row(0)));
  advance(1);
  ASSERT_TRUE(touch().tap(*page->commentview->viewWithTag(5)));
  advance(1);
  send("看完了");
  ASSERT_TRUE(server->findPending("addComment"));
  EXPECT_EQ(server->request(*server->findPending("addComment")).field("content"), "看完了");
  ASSERT_TRUE(server->respondJsonTo("addComment", {{"status", 1}}));
  ASSERT_TRUE(server->respondJsonTo(
      "queryCommentList", {{"status", 1},
                           {"comment_num", 2},
                           {"comment_list", {comment(1, "一", 4, 0, 7), comment(2, "二", 4, 0, 8)}}}));
  advance(1);

  // "回复" on another's comment: the reply goes out answering it.
  ASSERT_TRUE(touch().tap(row(1)));
  advance(1);
  ASSERT_EQ(page->commentview->delete_btn->currentTitle(), "回复");
  ASSERT_TRUE(touch().tap(page->commentview->delete_btn));
  advance(1);
  EXPECT_TRUE(touch().typeText("同意"));
  EXPECT_TRUE(touch().tap(page->inputBar->sendButton()));
  const auto sentReply = server->findPending("addComment");
  ASSERT_TRUE(sentReply);
  EXPECT_EQ(server->request(*sentReply).field("content"), "同意");
  EXPECT_EQ(server->request(*sentReply).field("reply_id"), "8");
  EXPECT_EQ(server->request(*sentReply).field("by_content"), "二");
}

TEST_F(VideoPageTest, ThePlayerAtFullSizeLiesOverThePageAndTheSharePanelCancelsByTouch) {
  signIn("5");
  openWithDetails(details({comment(1, "一"), comment(2, "二")}));
  advance(1);
  // The share panel's "取消" lies over the input bar.
  ASSERT_TRUE(touch().tap(page->share_btn));
  advance(1);
  ASSERT_FALSE(page->share->photoshentView()->isHidden());
  ASSERT_TRUE(touch().tap(*page->share->photoshentView()->buttonWithTag(8)));
  advance(1);
  EXPECT_TRUE(page->share->photoshentView()->isHidden());

  // At full size a touch anywhere on the screen lands on the player or its controls; back at the
  // small size the comments take touches again.
  showPlayerControls();
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  advance(1);
  ASSERT_TRUE(page->player->isFullScreen());
  for (ui::Point p : {ui::Point{187, 333}, ui::Point{40, 300}, ui::Point{300, 600}, ui::Point{20, 20}}) {
    ui::View* hit = window->hitTest(p);
    EXPECT_TRUE(hit && (hit == page->player.get() || hit->isDescendantOf(page->player.get())))
        << "at (" << p.x << "," << p.y << "): " << ui::EventGenerator::describe(hit);
  }
  auto firstRow = page->tableView->cellForRowAtIndexPath(ui::IndexPath{0, 0});
  ASSERT_NE(firstRow, nullptr);
  EXPECT_FALSE(touch().reach(*firstRow));
  showPlayerControls();
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  advance(1);
  EXPECT_FALSE(page->player->isFullScreen());
  EXPECT_TRUE(touch().reach(*page->player->switchButton()));
  EXPECT_TRUE(touch().reach(*firstRow));
}

TEST_F(VideoPageTest, RotationIsAskedOfThePageThroughThePlatform) {
  openWithDetails();
  ui::ViewController& asked = *page;
  EXPECT_TRUE(asked.shouldAutorotate());
  showPlayerControls();
  ASSERT_TRUE(touch().tap(page->player->switchButton()));
  // During the size switch the page refuses to turn, and the navigation stack asks the page.
  EXPECT_FALSE(asked.shouldAutorotate());
  EXPECT_FALSE(nav->shouldAutorotate());
  advance(1);
  EXPECT_TRUE(nav->shouldAutorotate());
}

}  // namespace
}  // namespace velmor
