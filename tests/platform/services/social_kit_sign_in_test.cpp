// The social kit's sign-in in the window: a sheet of its own asks the person, "授权" answers 200
// with the configured account and "取消" answers the cancel code with no account.
#include <gtest/gtest.h>

#include "platform/services/SocialKit.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

using services::SocialKit;
using services::SocialPlatform;

class SocialKitSignInTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    kit().asksInSheet = true;
    kit().nextLoginAccount = {"wx-dev-1", "tok-dev", "", "", ""};
  }
  void TearDown() override {
    window.reset();
    PlatformTest::TearDown();
  }
  static SocialKit& kit() { return SocialKit::shared(); }
  // Starts a sign-in and clicks the sheet's button titled `title`; the answer code.
  int answer(const std::string& title) {
    int code = -1;
    kit().login(SocialPlatform::WechatSession, screen.get(),
                [&](const services::SocialResponse& r) { code = r.responseCode; });
    auto sheet = ui::ActionSheet::topSheet();
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return code;
    EXPECT_EQ(code, -1) << "answered before the person chose";
    for (int i = 0; i < sheet->numberOfButtons(); ++i) {
      if (sheet->buttonTitleAtIndex(i) == title) sheet->clickButtonAtIndex(i);
    }
    runUntilIdle();
    EXPECT_EQ(ui::ActionSheet::topSheet(), nullptr);
    return code;
  }

  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window;
};

TEST_F(SocialKitSignInTest, CancelAnswersTheCancelCodeAndKeepsNoAccount) {
  EXPECT_EQ(answer("取消"), SocialKit::kCancelledCode);
  EXPECT_FALSE(kit().account(SocialPlatform::WechatSession));
}

TEST_F(SocialKitSignInTest, AuthoriseAnswers200WithTheConfiguredAccount) {
  EXPECT_EQ(answer("授权"), 200);
  auto account = kit().account(SocialPlatform::WechatSession);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->usid, "wx-dev-1");
  EXPECT_EQ(account->accessToken, "tok-dev");
  EXPECT_EQ(kit().loginCount(), 1);
}

}  // namespace
