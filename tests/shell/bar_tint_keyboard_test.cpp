// The window after a confirmation alert and after a push, drawn as a person sees it: a field editor's
// "保存" stays white on the yellow bar although the alert turned the app-wide tint yellow, and a
// screen pushed over a field with the keyboard up shows without the keyboard. VELMOR_SCREENSHOT_DIR
// keeps the pictures.
#include <gtest/gtest.h>

#include <memory>

#include "ScreenshotFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "shell/KeyboardHost.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "src/settings/SetterTableViewController.h"
#include "support/HomeTouches.h"
#include "support/TouchSteps.h"

namespace {

using gfx::Color;
using gfx::Rect;
using testsupport::near;

const Color kAccent = Color::rgb(244, 186, 11);

class BarTintKeyboardTest : public testsupport::LaunchedAppTest {
 protected:
  void SetUp() override {
    LaunchedAppTest::SetUp();
    base::UserDefaults::standard().setObject("3", "user_id");
    answerHomeLoad();
  }
  // The nickname editor, reached from the drawer's avatar through my profile.
  std::shared_ptr<velmor::NickNameViewController> openNicknameEditor() {
    EXPECT_TRUE(testsupport::tapMenu(touch(), *home, 100));
    auto page = top<velmor::MyDateTableViewController>();
    if (!page) return nullptr;
    server->respondJsonTo("getUserById", {{"status", "1"}, {"user", {{"nick_name", "小明"}}}});
    advance(1);  // the push
    page->tableView()->layoutIfNeeded();
    if (!touch().tap(page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0)))) return nullptr;
    return top<velmor::NickNameViewController>();
  }
  static Rect onScreen(const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); }
  static int whitePixels(gfx::CairoContext& c, Rect r) {
    int n = 0;
    for (double x = r.x(); x < r.maxX(); x += 0.5)
      for (double y = r.y(); y < r.maxY(); y += 0.5) n += near(c.colorAt({x, y}), Color::whiteColor(), 0.15);
    return n;
  }
};

TEST_F(BarTintKeyboardTest, SaveStaysWhiteOnTheYellowBarAfterAConfirmationAlert) {
  // The sign-out question, answered "取消", turns the app-wide tint to the accent.
  ASSERT_TRUE(testsupport::tapMenu(touch(), *home, 5));
  auto settings = top<velmor::SetterTableViewController>();
  ASSERT_NE(settings, nullptr);
  advance(1);  // the push
  ASSERT_TRUE(touch().tap(settings->OutButton));
  ASSERT_TRUE(testsupport::tapAlertButton(touch(), 0));
  EXPECT_EQ(ui::Application::shared().tintColor, kAccent);
  nav->popViewController(false);

  auto editor = openNicknameEditor();
  ASSERT_NE(editor, nullptr);
  auto canvas = render("save_after_alert");
  auto* save = nav->navigationBar()->rightButton().get();
  ASSERT_NE(save, nullptr);
  ASSERT_EQ(save->currentTitle(), "保存");
  const Rect button = onScreen(*save);
  EXPECT_TRUE(near(canvas->colorAt({button.x() + 1, button.y() + 2}), kAccent));  // the yellow bar
  EXPECT_GT(whitePixels(*canvas, button), 20);  // the title reads
  // Views outside bars keep the app-wide rule: a new alert's buttons take the accent.
  auto next = std::make_shared<ui::AlertView>("", "m", std::weak_ptr<ui::AlertViewDelegate>{}, "取消");
  next->show();
  ASSERT_EQ(next->buttonViews().size(), 1u);
  EXPECT_EQ(next->buttonViews()[0]->currentTitleColor(), kAccent);
  EXPECT_TRUE(testsupport::tapAlertButton(touch(), 0));
}

TEST_F(BarTintKeyboardTest, APushedScreenShowsWithoutTheKeyboardOfTheScreenBelow) {
  auto editor = openNicknameEditor();
  ASSERT_NE(editor, nullptr);
  shell::KeyboardHost keyboard;
  ASSERT_TRUE(touch().tap(editor->nick_nameField));
  keyboard.update();
  ASSERT_NE(keyboard.window(), nullptr);
  const Rect band(0, 667 - ui::kKeyboardHeight, 375, ui::kKeyboardHeight);
  auto withKeyboard = render("keyboard_before_push");
  keyboard.draw(*withKeyboard);
  EXPECT_TRUE(near(withKeyboard->colorAt({2, band.y() + 2}), Color::rgb(209, 212, 217)));

  auto next = std::make_shared<ui::ViewController>();
  next->view()->setBackgroundColor(Color::whiteColor());
  nav->pushViewController(next, true);
  EXPECT_FALSE(editor->nick_nameField->isFirstResponder());
  EXPECT_FALSE(ui::Responder::isKeyboardVisible());
  keyboard.update();
  EXPECT_EQ(keyboard.window(), nullptr);
  auto canvas = render("keyboard_after_push");
  keyboard.draw(*canvas);
  EXPECT_GT(whitePixels(*canvas, band.insetBy(4, 4)), 0.95 * 4 * (375 - 8) * (ui::kKeyboardHeight - 8));
}

}  // namespace
