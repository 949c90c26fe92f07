// The report screen: the reasons of the kind asked for, choosing one, the text and its toolbar, and
// the one report a screen sends, against a scripted server on the manual clock.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/common/OpenComplaint.h"
#include "src/common/VideoShare.h"
#include "src/player/ComplaintController.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// Operation names for the reasons request and the report send of each kind; respondJsonTo and
// sent() match them against request URLs.
constexpr const char* kVideoInit = "addVideoAccuseInit";
constexpr const char* kCommentInit = "addCommentAccuseInit";
constexpr const char* kVideoReport = "addVideoAccuse.action";
constexpr const char* kCommentReport = "addCommentAccuse.action";

// Entries carry ids from firstId upward, e.g. reasons(3) gives ids 11, 12 and 13 with names 理由0 to
// 理由2.
base::Json reasons(int n, int firstId = 11) {
  base::Json list = base::Json::array();
  for (int i = 0; i < n; ++i) list.push_back({{"id", firstId + i}, {"name", "理由" + std::to_string(i)}});
  return list;
}
// True when r lies wholly inside outer, shared edges counting as inside.
bool inside(const gfx::Rect& outer, const gfx::Rect& r) {
  return r.minX() >= outer.minX() && r.maxX() <= outer.maxX() && r.minY() >= outer.minY() &&
         r.maxY() <= outer.maxY();
}
// Adds a string status "1" and a msg to extra, keeping its other fields, e.g. ok({{"list", L}})
// carries the reasons list.
base::Json ok(base::Json extra = base::Json::object()) {
  extra["status"] = "1";
  extra["msg"] = "成功";
  return extra;
}

class ComplaintTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Signs in as user 7 so openComplaint passes its sign-in test and the report carries user_id
    // 7.
    signIn("7");
    root = std::make_shared<ui::ViewController>();
    setRoot(root);
  }
  void TearDown() override {
    screen.reset();
    window.reset();
    nav.reset();
    root.reset();
    ScreenTest::TearDown();
  }

  // Opens the screen through the one way in and answers its reasons request with `list`.
  void open(const std::string& type, const base::Json& list, const std::string& comment_id = "") {
    // The screen is taken as the top of the stack; the cast gives null if anything else was
    // pushed.
    ASSERT_TRUE(openComplaint(*root, type, "42", comment_id));
    screen = std::dynamic_pointer_cast<ComplaintController>(nav->viewControllers().back());
    ASSERT_NE(screen, nullptr);
    // Type "1" is answered as a video and any other type as a comment; the answer builds the
    // reason buttons.
    ASSERT_TRUE(server->respondJsonTo(type == "1" ? kVideoInit : kCommentInit, ok({{"list", list}})));
  }
  void type(const std::string& text) {
    // Taps the text view only when it is not already editing, so a second call appends in the same
    // session.
    if (!screen->textview->isFirstResponder()) ASSERT_TRUE(touch().tap(screen->textview));
    ASSERT_TRUE(touch().typeText(text));
  }
  // The bar's "提交" and back button, as a person presses them.
  void submit() { EXPECT_TRUE(touch().tap(nav->navigationBar()->rightButton())); }
  void goBack() { EXPECT_TRUE(touch().tap(nav->navigationBar()->leftButton())); }
  // at() fails the test on a missing button instead of reading past the end.
  void choose(size_t i) { EXPECT_TRUE(touch().tap(screen->reasonButtons().at(i))) << i; }
  // Background colours in button order, compared with chosenColor and unchosenColor.
  std::vector<gfx::Color> colours() const {
    std::vector<gfx::Color> out;
    for (auto& b : screen->reasonButtons()) out.push_back(b->backgroundColor());
    return out;
  }

  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ComplaintController> screen;
};

TEST_F(ComplaintTest, AVideoAndACommentReportAskAndSendTheirOwnOperations) {
  struct Case {
    std::string type, comment_id, init, report;
    base::Json id;
    std::string report_type;
  };
  // A numeric id 12 is sent as "12" and a string id as it stands; only the comment report adds
  // comment_id.
  const std::vector<Case> cases = {
      {"1", "", kVideoInit, kVideoReport, 12, "12"},
      {"2", "900", kCommentInit, kCommentReport, "c-2", "c-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Clears earlier requests so request(0) is this case's reasons request.
    server->clear();
    base::Json list = reasons(3);
    // Replaces the second reason's id, so choosing button 1 shows how the id is written into
    // report_type.
    list[1]["id"] = c.id;
    open(c.type, list, c.comment_id);
    ASSERT_EQ(screen->reasonButtons().size(), 3u);
    EXPECT_EQ(screen->reasonButtons()[1]->currentTitle(), "理由1");
    EXPECT_EQ(sent(kVideoInit) + sent(kCommentInit), 1u);
    // The reasons request carries no fields.
    EXPECT_TRUE(server->request(0).fields.empty());
    choose(1);
    // An emoji and a line break must reach the content field unchanged.
    type("不良内容😀\n第二行");
    ASSERT_TRUE(touch().tap(nav->navigationBar()->rightButton()));
    ASSERT_EQ(sent(c.report), 1u);
    const auto& r = server->lastRequest();
    EXPECT_NE(r.url.find(c.report), std::string::npos);
    EXPECT_EQ(r.field("user_id"), "7");
    EXPECT_EQ(r.field("video_id"), "42");
    EXPECT_EQ(r.field("report_type"), c.report_type);
    EXPECT_EQ(r.field("content"), "不良内容😀\n第二行");
    // user_id, video_id, report_type and content, plus comment_id for a comment report.
    EXPECT_EQ(r.fields.size(), c.comment_id.empty() ? 4u : 5u);
    if (!c.comment_id.empty()) {
      EXPECT_EQ(r.field("comment_id"), c.comment_id);
    }
    // Back to root so the next case opens a fresh screen.
    nav->popToRootViewController(false);
  }
}

// The reason is checked before the text: text without a reason asks for a reason, a reason without
// text asks for content.
TEST_F(ComplaintTest, NothingIsSentWithoutAReasonOrAText) {
  open("1", reasons(3));
  type("有问题");
  submit();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择举报类型"});
  advance(1);
  // Empties the text directly, without the keyboard.
  screen->textview->setText("");
  choose(0);
  submit();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输入举报内容"});
  EXPECT_EQ(sent(kVideoReport), 0u);
}

TEST_F(ComplaintTest, ReasonsThatCannotBeChosenAreLeftOut) {
  // A list that is not an array: no buttons, and a submit asks for a reason.
  open("1", base::Json{{"id", 1}, {"name", "x"}});
  EXPECT_TRUE(screen->reasonButtons().empty());
  type("有问题");
  submit();
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择举报类型"});
  EXPECT_EQ(sent(kVideoReport), 0u);
  nav->popToRootViewController(false);
  advance(1);  // the notice takes the screen's touches while it shows

  // Entries without an id or a name are not offered; button k sends kept entry k.
  base::Json list = base::Json::array({{{"name", "无编号"}},
                                       {{"id", 3}, {"name", "色情"}},
                                       {{"id", nullptr}, {"name", "空编号"}},
                                       {{"id", 4}},
                                       "not an object",
                                       {{"id", "5"}, {"name", "广告"}}});
  open("1", list);
  // Only object entries with both an id and a non-null name survive, a string id "5" included;
  // buttons follow the kept order, so button 1 is 广告 and sends "5".
  ASSERT_EQ(screen->reasonButtons().size(), 2u);
  EXPECT_EQ(screen->reasonButtons()[1]->currentTitle(), "广告");
  choose(1);
  type("x");
  submit();
  EXPECT_EQ(server->lastRequest().field("report_type"), "5");
}

TEST_F(ComplaintTest, ChoosingMovesTheHighlight) {
  open("1", reasons(3));
  const auto grey = ComplaintController::unchosenColor();
  const auto yellow = ComplaintController::chosenColor();
  EXPECT_EQ(colours(), (std::vector<gfx::Color>{grey, grey, grey}));
  choose(2);
  EXPECT_EQ(colours(), (std::vector<gfx::Color>{grey, grey, yellow}));
  choose(0);
  EXPECT_EQ(colours(), (std::vector<gfx::Color>{yellow, grey, grey}));
  // count holds the last chosen index: 0 here after choosing 2 then 0, and 2 in the refusal test.
  EXPECT_EQ(screen->count, 0);
}

TEST_F(ComplaintTest, SevenReasonsAllShowAboveTheText) {
  open("1", reasons(7));
  const auto screenBounds = ui::Application::shared().screenBounds();
  ASSERT_EQ(screen->reasonButtons().size(), 7u);
  double lowest = 0;
  // Buttons sit in rows of three, 48 apart from y 72: button k is at 72 + 48 * (k / 3), so button
  // 6 starts row 2 at y 168 and x 16.
  for (size_t k = 0; k < 7; ++k) {
    const auto f = screen->reasonButtons()[k]->frame();
    EXPECT_TRUE(inside(screenBounds, f)) << k;
    EXPECT_EQ(f.y(), 72 + 48 * static_cast<double>(k / 3)) << k;
    lowest = std::max(lowest, f.maxY());
  }
  EXPECT_EQ(screen->reasonButtons()[6]->frame().x(), 16);
  EXPECT_GE(screen->textview->frame().y(), lowest);
  EXPECT_TRUE(inside(screenBounds, screen->textview->frame()));
  // The placeholder sits 8 points below the top of the text view.
  EXPECT_EQ(screen->miaoshu_label->frame().y(), screen->textview->frame().y() + 8);
}

TEST_F(ComplaintTest, TheToolbarKeepsOrDiscardsTheText) {
  open("1", reasons(3));
  EXPECT_FALSE(screen->miaoshu_label->isHidden());
  type("保留");
  // Typing hides the placeholder.
  EXPECT_TRUE(screen->miaoshu_label->isHidden());
  ASSERT_EQ(screen->textview->inputAccessoryView(), screen->keyboardtools);
  const auto& items = screen->keyboardtools->items();
  ASSERT_EQ(items.size(), 4u);
  // Toolbar buttons are pressed through the keyboard's own touch helper once show() succeeds.
  testsupport::KeyboardTouch keyboard;
  ASSERT_TRUE(keyboard.show());
  EXPECT_TRUE(keyboard.touch().tap(items[3].button));  // 确定
  // Lets the keyboard finish hiding before editing state is read.
  advance(0.3);
  EXPECT_EQ(screen->textview->text(), "保留");
  EXPECT_FALSE(screen->textview->isFirstResponder());
  EXPECT_TRUE(screen->miaoshu_label->isHidden());

  type("再写");
  ASSERT_TRUE(keyboard.show());
  EXPECT_TRUE(keyboard.touch().tap(items[0].button));  // 取消
  advance(0.3);
  // Item 0 discards the text, ends editing and brings the placeholder back; item 3 kept it above.
  EXPECT_EQ(screen->textview->text(), "");
  EXPECT_FALSE(screen->textview->isFirstResponder());
  EXPECT_FALSE(screen->miaoshu_label->isHidden());
}

// The pop comes between 0.45 s and 0.55 s after the success toast and happens once.
TEST_F(ComplaintTest, ASuccessPopsThisScreenOnceAfterHalfASecond) {
  open("1", reasons(3));
  choose(0);
  type("内容");
  submit();
  ASSERT_TRUE(server->respondJsonTo(kVideoReport, ok()));
  EXPECT_EQ(toasts(), std::vector<std::string>{"举报成功"});
  advance(0.45);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  advance(0.1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // Back within the half second: the timer pops nothing else.
  auto middle = std::make_shared<ui::ViewController>();
  nav->pushViewController(middle, false);
  // No comment id is given, so this opens a video report above middle.
  ASSERT_TRUE(openComplaint(*middle, "1", "42"));
  screen = std::dynamic_pointer_cast<ComplaintController>(nav->viewControllers().back());
  ASSERT_TRUE(server->respondJsonTo(kVideoInit, ok({{"list", reasons(3)}})));
  choose(1);
  type("内容");
  submit();
  ASSERT_TRUE(server->respondJsonTo(kVideoReport, ok()));
  // Back is pressed before the half second ends; the pending pop must leave middle on top.
  goBack();
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController(), middle.get());
}

TEST_F(ComplaintTest, TheNavigationBarCarriesTheTitleBackAndSubmit) {
  // The pushing screen (the video page) hides the bars; the report screen shows them.
  nav->setNavigationBarHidden(true, false);
  ui::Application::shared().statusBarHidden = true;
  open("1", reasons(3));
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_FALSE(ui::Application::shared().statusBarHidden);
  EXPECT_EQ(screen->title(), "举报");
  auto* bar = nav->navigationBar();
  ASSERT_NE(bar->rightButton(), nullptr);
  ASSERT_NE(bar->leftButton(), nullptr);
  EXPECT_EQ(bar->rightButton()->currentTitle(), "提交");
  // The screen draws no bar of its own: its first controls lie below the bar.
  for (auto* b : screen->view()->descendants<ui::Button>())
    EXPECT_GE(b->convertPointToView({0, 0}, window.get()).y, bar->frame().maxY()) << b->currentTitle();

  choose(0);
  type("内容");
  testsupport::KeyboardTouch keyboard;
  ASSERT_TRUE(keyboard.show());
  ASSERT_TRUE(keyboard.touch().tap(screen->keyboardtools->items()[3].button));  // 确定
  ASSERT_TRUE(touch().tap(*bar->rightButton()));
  EXPECT_EQ(sent(kVideoReport), 1u);
  // The bar's back button pops straight to root.
  ASSERT_TRUE(touch().tap(*bar->leftButton()));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// A refusal shows the server's msg and keeps the screen, the chosen reason and the text, so a
// second submit sends again.
TEST_F(ComplaintTest, ARefusalKeepsTheChoiceAndTheTextAndAllowsAnotherTry) {
  open("1", reasons(3));
  choose(2);
  type("内容");
  submit();
  ASSERT_TRUE(server->respondJsonTo(kVideoReport, {{"status", "0"}, {"msg", "举报过了"}}));
  EXPECT_EQ(toasts(), std::vector<std::string>{"举报过了"});
  EXPECT_EQ(screen->count, 2);
  EXPECT_EQ(screen->reasonButtons()[2]->backgroundColor(), ComplaintController::chosenColor());
  EXPECT_EQ(screen->textview->text(), "内容");
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  submit();
  EXPECT_EQ(sent(kVideoReport), 2u);
}

// While the report is under way, and after it succeeds, further presses send nothing.
TEST_F(ComplaintTest, OneReportPerScreen) {
  open("1", reasons(3));
  choose(0);
  type("内容");
  submit();
  touch().tap(nav->navigationBar()->rightButton());  // under way: nothing more
  EXPECT_EQ(sent(kVideoReport), 1u);
  ASSERT_TRUE(server->respondJsonTo(kVideoReport, ok()));
  touch().tap(nav->navigationBar()->rightButton());  // reported: nothing more, wherever the press lands
  EXPECT_EQ(sent(kVideoReport), 1u);
}

TEST_F(ComplaintTest, TheWayInTestsSignInFirstAndTheSharePanelUsesIt) {
  // An empty user_id counts as signed out, so the way in pushes Login and sends no reasons
  // request.
  base::UserDefaults::standard().setObject("", "user_id");
  EXPECT_FALSE(openComplaint(*root, "1", "42"));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "Login");
  EXPECT_EQ(sent(kVideoInit), 0u);
  nav->popToRootViewController(false);

  // The plain share copy opens its panel signed out; its report still asks for sign-in.
  auto share = VideoShare::create(root, ShareCopy::reference());
  ASSERT_TRUE(share->open({"42", "http://v/42.mp4", "", "描述", "描述"}));
  advance(0.3);  // the panel rises; its 举报 is pressed
  // Tag 7 is the panel's report button.
  ASSERT_TRUE(touch().tap(share->photoshentView()->buttonWithTag(7)));
  EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "Login");
  nav->popToRootViewController(false);

  base::UserDefaults::standard().setObject("7", "user_id");
  ASSERT_TRUE(share->open({"43", "http://v/43.mp4", "", "描述", "描述"}));
  advance(0.3);
  ASSERT_TRUE(touch().tap(share->photoshentView()->buttonWithTag(7)));
  // Signed in, the panel opens a video report for the video it was opened with, 43.
  auto report = std::dynamic_pointer_cast<ComplaintController>(nav->viewControllers().back());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->type, "1");
  EXPECT_EQ(report->video_id, "43");
  EXPECT_EQ(sent(kVideoInit), 1u);
  advance(0.3);
}

}  // namespace
}  // namespace velmor
