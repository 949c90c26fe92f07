// The settings, feedback and help screens reached from the drawer of the launched app and drawn as the
// window draws them: the cache size and the sign-out button, the open type list, the topic titles and
// a topic's text. VELMOR_SCREENSHOT_DIR keeps the pictures for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/settings/FeedbackViewController.h"
#include "src/settings/SetterTableViewController.h"
#include "src/settings/UsageDetailViewController.h"
#include "src/settings/UsageMethodsTableViewController.h"
#include "support/Fixture.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

using gfx::Color;

bool near(Color a, Color b, double tol = 0.02) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class SettingsScreensTest : public testsupport::LaunchedAppTest {
 protected:
  void SetUp() override {
    LaunchedAppTest::SetUp();
    answerHomeLoad();
  }
};

TEST_F(SettingsScreensTest, SettingsAndFeedbackFromTheDrawer) {
  // A user_id is stored before the drawer tap, so the settings screen is opened with someone
  // signed in and has a sign-out button to check.
  base::UserDefaults::standard().setObject("3", "user_id");
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 5));
  auto settings = top<velmor::SetterTableViewController>();
  ASSERT_NE(settings, nullptr);
  auto canvas = render("settings");
  // The cache label is read straight after the first render, so it shows whatever size the screen
  // worked out as it opened.
  EXPECT_EQ(settings->cacheSizeLabel->text(), "0.00MB");
  EXPECT_EQ(settings->OutButton->currentTitle(), "退出当前账号");
  // The sign-out button in the accent colour with its title, below the three rows.
  const gfx::Rect button = settings->OutButton->convertRectToView(settings->OutButton->bounds(), nullptr);
  // The 64-point top bar plus three rows of 50 points puts the button's top below y = 214 in
  // window points.
  EXPECT_GT(button.y(), 64 + 3 * 50);
  // The probe sits 6 points in from the left edge at mid height: inside the button, but clear of
  // its centred title.
  EXPECT_TRUE(near(canvas->colorAt({button.x() + 6, button.midY()}), Color::rgb(244, 186, 11)));
  // Insetting the frame by 40 and 8 drops the edges, so only the title is left to stand out from
  // the accent colour.
  EXPECT_GT(ink(*canvas, button.insetBy(40, 8), Color::rgb(244, 186, 11)), 50);
  const gfx::Rect label =
      settings->cacheSizeLabel->convertRectToView(settings->cacheSizeLabel->bounds(), nullptr);
  EXPECT_GT(ink(*canvas, label, Color::whiteColor()), 50);

  // Row 11 opens feedback; its type list opens over the fields.
  ASSERT_TRUE(testsupport::tapRow(touch(), *settings->tableView(), 11));
  auto feedback = top<velmor::FeedbackViewController>();
  ASSERT_NE(feedback, nullptr);
  // One second lets the push finish, so the tap below lands on the feedback screen's button where
  // it is drawn.
  advance(1);  // the push
  ASSERT_TRUE(touch().tap(feedback->type_btn));
  // The type list only fills after this answer; the status is sent as the string "1", and three
  // types are listed.
  ASSERT_TRUE(server->respondJsonTo("getEchoMessageType", {{"status", "1"},
                                                           {"list",
                                                            {{{"type_id", 1}, {"name", "功能建议"}},
                                                             {{"type_id", 2}, {"name", "播放问题"}},
                                                             {{"type_id", 3}, {"name", "其他"}}}}}));
  canvas = render("feedback");
  // Only the first 3 × 30 = 90 points of the table are measured: the three rows that the answer
  // fills.
  const gfx::Rect list = feedback->tableView->convertRectToView(
      gfx::Rect(0, 0, feedback->tableView->bounds().width(), 3 * 30), nullptr);
  EXPECT_GT(ink(*canvas, list, Color::whiteColor()), 100);
}

TEST_F(SettingsScreensTest, HelpListAndATopicFromTheDrawer) {
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 4));
  auto help = top<velmor::UsageMethodsTableViewController>();
  ASSERT_NE(help, nullptr);
  auto canvas = render("help");
  // The first topic row is row 2 of section 0; its top must be at or below the 64-point bar.
  const gfx::Rect first = help->tableView()->convertRectToView(
      help->tableView()->rectForRowAtIndexPath(ui::IndexPath::forRow(2, 0)), nullptr);
  EXPECT_GE(first.y(), 64);
  EXPECT_GT(ink(*canvas, first, Color::whiteColor()), 50);

  ASSERT_TRUE(testsupport::tapRow(touch(), *help->tableView(), 10));
  auto topic = top<velmor::UsageDetailViewController>();
  ASSERT_NE(topic, nullptr);
  canvas = render("topic");
  const gfx::Rect text = topic->content_Lb->convertRectToView(topic->content_Lb->bounds(), nullptr);
  // A height over 100 points shows that the label grew to hold the topic's text on several lines.
  EXPECT_GT(text.height(), 100);
  EXPECT_GT(ink(*canvas, text, Color::whiteColor()), 500);
}

}  // namespace
