// Pictures of the sign-in screens as the window draws them: the login screen with its yellow button,
// the registration screen in both modes with the countdown running, and the profile screen with a
// picked avatar. VELMOR_SCREENSHOT_DIR, when set, keeps the PNGs for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ScreenshotFixture.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/Scenes.h"
#include "support/Fixture.h"

namespace {

using gfx::Color;
using gfx::Rect;

using testsupport::inkIn;
using testsupport::near;

gfx::Point left(gfx::Point p, double dx) {
  return {p.x + dx, p.y};
}

class SignInScreenshots : public testsupport::ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    base::UserDefaults::standard().removeObjectForKey("user_id");  // nobody has signed in
  }
  std::unique_ptr<gfx::CairoContext> shoot(const std::string& name) { return picture(name); }
  // The centre of `v` in window points.
  static gfx::Point centre(ui::View& v) {
    return v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr);
  }

  const Color yellow = Color::rgb(244, 186, 11);
  const Color white = Color::whiteColor();
};

TEST_F(SignInScreenshots, Login) {
  auto login = ui::Storyboard("Mine").instantiateAs<velmor::LoginViewController>("Login");
  nav->pushViewController(login, false);
  login->phone_num_field->setText("13800000001");
  auto c = shoot("login.png");
  const auto button = centre(*login->loginBtn);
  EXPECT_TRUE(near(c->colorAt(left(button, -100)), yellow));
  EXPECT_GT(inkIn(*c, login->loginBtn->frame(), yellow), 50);  // the title
  // Rounded ends: the corner of the button's frame is the white screen.
  const Rect f = login->loginBtn->frame();
  EXPECT_TRUE(near(c->colorAt({f.minX() + 1, f.minY() + 1}), white));
  EXPECT_GT(inkIn(*c, Rect(0, 20, 375, 44), white), 50);             // the title "登录"
  EXPECT_GT(inkIn(*c, login->phone_num_field->frame(), white), 50);  // the typed number
  EXPECT_GT(inkIn(*c, login->weixinBtn->frame(), white), 200);       // the WeChat button
}

TEST_F(SignInScreenshots, RegisterInBothModesWithTheCountdown) {
  for (long index : {1L, 2L}) {
    SCOPED_TRACE(index);
    auto reg = ui::Storyboard("Mine").instantiateAs<velmor::RegisterViewController>("Register");
    reg->setValue("index", base::Value(base::Json(index)));
    nav->pushViewController(reg, false);
    auto before = shoot(index == 1 ? "register.png" : "reset.png");
    const int titleInk = inkIn(*before, Rect(0, 20, 375, 44), white);
    EXPECT_GT(titleInk, 50);

    ASSERT_TRUE(touch().tap(reg->phone_num_field));
    ASSERT_TRUE(touch().typeText("13912345678"));
    ASSERT_TRUE(touch().tap(reg->getBtn));
    ASSERT_TRUE(server->respondJsonTo("sendCode", {{"status", "1"}}));
    ASSERT_EQ(reg->getCode_lb->text(), "60秒");
    auto counting = shoot(index == 1 ? "register-60s.png" : "reset-60s.png");
    const auto getCentre = centre(*reg->getBtn);
    // The button is greyed while counting, and shows its text.
    EXPECT_FALSE(near(counting->colorAt(left(getCentre, -45)), yellow));
    EXPECT_GT(inkIn(*counting, reg->getBtn->frame(), counting->colorAt(left(getCentre, -45))), 20);
    EXPECT_TRUE(near(counting->colorAt(left(centre(*reg->register_btn), -100)), yellow));
    nav->popToRootViewController(false);
  }
}

TEST_F(SignInScreenshots, AddDateWithAnAvatar) {
  ui::ImagePickerController::setLibraryFolder(VELMOR_RESOURCES_DIR "/photos");
  auto page = ui::Storyboard("Mine").instantiateAs<velmor::AddDateViewController>("AddDate");
  page->setValue("user_id", base::Value("314"));
  nav->pushViewController(page, false);
  ASSERT_TRUE(touch().tap(page->photo_btn));
  auto sheets = page->view()->descendants<velmor::photosView>();
  ASSERT_EQ(sheets.size(), 1u);
  advance(velmor::photosView::kSlideDuration);
  shoot("photo-sheet.png");
  ASSERT_TRUE(touch().tap(sheets.front()->libraryButton()));
  shoot("picker.png");
  auto* picker = dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_FALSE(picker->itemButtons().empty());
  ASSERT_TRUE(touch().tap(picker->itemButtons().front()));  // the first sample picture
  ASSERT_TRUE(touch().tap(page->nick_name));
  ASSERT_TRUE(touch().typeText("小明"));
  ASSERT_TRUE(touch().tap(page->boy_btn));
  runUntilIdle();
  auto c = shoot("adddate.png");
  // The avatar circle shows the picture, not the white screen or the default avatar's grey.
  const auto avatar = centre(*page->user_photo);
  EXPECT_GT(inkIn(*c, Rect(avatar.x - 20, avatar.y - 20, 40, 40), white), 1000);
  // Round: the corner of its frame is the screen.
  const Rect f = page->user_photo->frame();
  EXPECT_TRUE(near(c->colorAt({f.minX() + 2, f.minY() + 2}), white));
  EXPECT_TRUE(near(c->colorAt(left(centre(*page->login_btn), -100)), yellow));
}

}  // namespace
