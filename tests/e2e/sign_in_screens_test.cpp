// The sign-in screens against devserver, driven as a person does: register a new number with the
// development code, complete the profile with a picked picture, sign out and in with the password,
// reset the password, and sign in twice through WeChat with one kit account.
#include "E2eFixture.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/Scenes.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"

namespace {

using base::Value;
using velmor::AddDateViewController;
using velmor::LoginViewController;
using velmor::RegisterViewController;

// Fixture driving the sign-in screens in a fresh navigation window, one screen pushed per step.
class SignInScreensE2e : public e2e::E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    // The screen size is set before the window opens.
    ui::Application::shared().setScreenSize({375, 667});
    velmor::registerScenes();
    auto shown = testsupport::openNavigationWindow();
    window = shown.window;
    nav = shown.nav;
    // The picker's library reads the bundled photos, so it has items to tap.
    ui::ImagePickerController::setLibraryFolder(VELMOR_RESOURCES_DIR "/photos");
  }
  void TearDown() override {
    // The window and stack are dropped before the base teardown.
    window.reset();
    nav.reset();
    E2eTest::TearDown();
  }

  std::shared_ptr<LoginViewController> openLogin() {
    auto login = ui::Storyboard("Mine").instantiateAs<LoginViewController>("Login");
    nav->pushViewController(login, false);
    return login;
  }
  template <class T>
  T* topAs() {
    return dynamic_cast<T*>(nav->topViewController());
  }
  // Compares pointers: true only when `vc` itself is on top again.
  bool waitForTop(const ui::ViewController* vc) {
    return waitFor([&] { return nav->topViewController() == vc; });
  }
  std::vector<std::string> toasts() const { return testsupport::toastsOn(*window); }
  bool waitForToast() {
    return waitFor([&] { return !toasts().empty(); });
  }

  // Phone login through the screen; true when it signed in and left the screen.
  bool phoneLogin(const std::string& phone, const std::string& pwd) {
    // A fresh login screen each time; the `EXPECT`s let a failed tap carry on to the wait rather
    // than return early.
    auto login = openLogin();
    EXPECT_TRUE(touch().tap(login->phone_num_field));
    EXPECT_TRUE(touch().typeText(phone));
    EXPECT_TRUE(touch().tap(login->code_field));
    EXPECT_TRUE(touch().typeText(pwd));
    EXPECT_TRUE(touch().tap(login->loginBtn));
    // Ends when the screen leaves or a toast explains a refusal; a timeout gives `done` false.
    const bool done = waitFor([&] { return nav->topViewController() != login.get() || !toasts().empty(); });
    const bool in = done && nav->topViewController() != login.get();
    // After a refusal the screen is popped, so the next `openLogin` starts from the root.
    if (!in) nav->popToRootViewController(false);
    // Waiting out the toast keeps it from answering the next caller's toast check.
    advance(1);  // the toast goes
    return in;
  }

  // Gets the code and confirms on a registration screen in its mode.
  void getCodeAndConfirm(RegisterViewController& reg, const std::string& phone, const std::string& pwd) {
    EXPECT_TRUE(touch().tap(reg.phone_num_field));
    EXPECT_TRUE(touch().typeText(phone));
    EXPECT_TRUE(touch().tap(reg.getBtn));
    // The "60秒" countdown starts only after the code request succeeded; otherwise the toasts are
    // printed.
    ASSERT_TRUE(waitFor([&] { return reg.getCode_lb->text() == "60秒"; }))
        << ::testing::PrintToString(toasts());
    EXPECT_TRUE(touch().tap(reg.code_field));
    // "666666" is the development code from the file's header.
    EXPECT_TRUE(touch().typeText("666666"));
    EXPECT_TRUE(touch().tap(reg.passw_field));
    EXPECT_TRUE(touch().typeText(pwd));
    EXPECT_TRUE(touch().tap(reg.register_btn));
  }

  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
};

TEST_F(SignInScreensE2e, RegisterCompleteTheProfileSignOutInAndResetThePassword) {
  const std::string phone = "13900012345";
  // Register.
  auto login = openLogin();
  EXPECT_TRUE(touch().tap(login->registerBtn));
  auto* reg = topAs<RegisterViewController>();
  ASSERT_NE(reg, nullptr);
  getCodeAndConfirm(*reg, phone, "first-pw1");
  ASSERT_TRUE(waitFor([&] { return topAs<AddDateViewController>() != nullptr; }))
      << ::testing::PrintToString(toasts());
  // Registration alone does not sign in; completing the profile does.
  EXPECT_FALSE(velmor::isLoggedIn());

  // Complete the profile with a picked picture.
  auto* profile = topAs<AddDateViewController>();
  EXPECT_TRUE(touch().tap(profile->photo_btn));
  // The photo button must open exactly one picture sheet.
  auto sheets = profile->view()->descendants<velmor::photosView>();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(touch().tap(sheets.front()->libraryButton()));
  auto* picker = dynamic_cast<ui::ImagePickerController*>(window->topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_FALSE(picker->itemButtons().empty());
  ASSERT_TRUE(touch().tap(picker->itemButtons().front()));
  // `img_type` becomes 2 once a picture is picked from the library.
  ASSERT_EQ(profile->img_type, 2);
  EXPECT_TRUE(touch().tap(profile->nick_name));
  EXPECT_TRUE(touch().typeText("小明同学"));
  EXPECT_TRUE(touch().tap(profile->boy_btn));
  EXPECT_TRUE(touch().tap(profile->login_btn));
  // Completing the profile returns the stack to its root and signs in.
  ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; }))
      << ::testing::PrintToString(toasts());
  ASSERT_TRUE(velmor::isLoggedIn());
  const std::string uid = velmor::currentUserId();

  auto user = call(velmor::api::getUserById(uid));
  ASSERT_TRUE(user && velmor::statusIsSuccess(*user));
  const auto u = Value::at(*user, "user").json();
  EXPECT_EQ(Value::at(u, "nick_name").text(), "小明同学");
  // `boy_btn` is stored as sex "1".
  EXPECT_EQ(Value::at(u, "sex").description(), "1");
  const std::string avatar = Value::at(u, "user_avatar").text();
  // An uploaded avatar is stored with a ".jpg" path.
  EXPECT_NE(avatar.find(".jpg"), std::string::npos) << avatar;

  // Sign out, then in with the password.
  velmor::signOut();
  EXPECT_FALSE(velmor::isLoggedIn());
  ASSERT_TRUE(phoneLogin(phone, "first-pw1"));
  EXPECT_EQ(velmor::currentUserId(), uid);

  // Reset the password: signed in with the login screen on top.
  velmor::signOut();
  login = openLogin();
  // The forget button opens the registration screen in its reset mode.
  EXPECT_TRUE(touch().tap(login->forgetBtn));
  reg = topAs<RegisterViewController>();
  ASSERT_NE(reg, nullptr);
  getCodeAndConfirm(*reg, phone, "second-pw2");
  // A successful reset returns to the login screen and signs in as the same user.
  ASSERT_TRUE(waitForTop(login.get())) << ::testing::PrintToString(toasts());
  EXPECT_EQ(velmor::currentUserId(), uid);
  nav->popToRootViewController(false);

  velmor::signOut();
  // After the reset the old password is refused and the new one accepted.
  EXPECT_FALSE(phoneLogin(phone, "first-pw1"));
  EXPECT_FALSE(velmor::isLoggedIn());
  EXPECT_TRUE(phoneLogin(phone, "second-pw2"));
  EXPECT_EQ(velmor::currentUserId(), uid);
}

TEST_F(SignInScreensE2e, TwoWeChatSignInsWithOneKitAccountGiveOneUser) {
  // Both rounds sign in with this one account, so the server must map it to one user.
  services::SocialKit::shared().nextLoginAccount = {"wx-e2e-account", "tok-e2e", "", "", ""};
  std::string first;
  for (int round = 0; round < 2; ++round) {
    velmor::signOut();
    EXPECT_TRUE(touch().tap(openLogin()->weixinBtn));
    // A round is done when the user is signed in and the stack is back at its root.
    ASSERT_TRUE(waitFor([&] { return velmor::isLoggedIn() && nav->viewControllers().size() == 1; }))
        << ::testing::PrintToString(toasts());
    if (round == 0) first = velmor::currentUserId();
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(velmor::currentUserId(), first);
}

}  // namespace
