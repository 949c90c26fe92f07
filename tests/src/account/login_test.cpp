// The login screen: phone login, WeChat through the kit, and the ways on to registration.
#include "account_fixture.h"
#include "platform/base/Log.h"
#include "platform/services/SocialKit.h"

namespace velmor::testing {
namespace {

// The fixture pushes an ordinary screen before the login, so tests can check where a successful
// login returns to. `asker` keeps that screen alive, and `login` holds the login screen above it.
class LoginTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    asker = open<ui::ViewController>("MyDate");  // the screen that asked for a login
    server->clear();                             // its own load is none of the login's requests
    login = openLogin();
  }
  // Both fields are set directly, without the touch layer, so a test can put in empty text or text
  // that is not a valid number.
  void type(const std::string& phone, const std::string& pwd) {
    login->phone_num_field->setText(phone);
    login->code_field->setText(pwd);
  }

  std::shared_ptr<ui::ViewController> asker;
  std::shared_ptr<LoginViewController> login;
};

// The phone check comes first: with both fields empty, only the phone hint shows. The password
// hint appears only once a phone is filled in, and neither refusal reaches the server.
TEST_F(LoginTest, EmptyFieldsAreRefusedPhoneFirstAndNothingIsSent) {
  EXPECT_TRUE(touch().tap(login->loginBtn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输入手机号"});
  clearToasts();
  type("13800000001", "");
  EXPECT_TRUE(touch().tap(login->loginBtn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输密码"});
  EXPECT_EQ(server->count(), 0u);
}

TEST_F(LoginTest, RefusalShowsTheServersTextAndKeepsTheFields) {
  // The number contains spaces and a letter, which shows that phone login does no format check of
  // its own before sending.
  type("138 0000 000a", "pw");
  EXPECT_TRUE(touch().tap(login->loginBtn));
  ASSERT_EQ(sent("validatePhoneLogin"), 1u);
  // Sent as typed; the server decides.
  EXPECT_EQ(server->lastRequest().field("phone"), "138 0000 000a");
  EXPECT_EQ(server->lastRequest().field("user_pwd"), "pw");
  // The loading hint is checked while the request is still unanswered.
  EXPECT_EQ(login->HUD->labelText(), "数据加载中");
  // The toast repeats the message carried in the server's refusal word for word.
  ASSERT_TRUE(server->respondJsonTo("validatePhoneLogin", refused("手机号或密码错误")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"手机号或密码错误"});
  EXPECT_FALSE(login->HUD->isVisible());
  EXPECT_EQ(top(), login.get());
  EXPECT_EQ(login->phone_num_field->text(), "138 0000 000a");
  EXPECT_EQ(login->code_field->text(), "pw");
  EXPECT_FALSE(storedUserId());

  clearToasts();
  EXPECT_TRUE(touch().tap(login->loginBtn));
  // A transport failure, unlike a refusal, shows the generic load-failure toast instead of a
  // server message.
  ASSERT_TRUE(server->fail(server->last()));
  EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
  EXPECT_EQ(top(), login.get());
}

TEST_F(LoginTest, SuccessStoresTheIdAsTextSendsLoginAndReturnsToTheAsker) {
  type("13800000001", "123456");
  EXPECT_TRUE(touch().tap(login->loginBtn));
  // user_id arrives as the number 1024 and is stored as the text "1024".
  ASSERT_TRUE(server->respondJsonTo("validatePhoneLogin", ok({{"user_id", 1024}})));
  EXPECT_EQ(storedUserId(), "1024");
  EXPECT_EQ(events("login"), 1u);
  EXPECT_EQ(top(), asker.get());
  // A depth of two means the root plus the asker: only the login screen is popped.
  EXPECT_EQ(depth(), 2u);
}

TEST_F(LoginTest, OtherPlatformsAreNotOpenAndTheLinksOpenRegistrationInTheirMode) {
  EXPECT_TRUE(touch().tap(login->qqBtn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"暂未开启"});
  clearToasts();
  EXPECT_TRUE(touch().tap(login->weiboBtn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"暂未开启"});
  EXPECT_EQ(server->count(), 0u);
  clearToasts();  // a notice takes the screen's touches while it shows

  // Both links open RegisterViewController. The index, 1 for register and 2 for reset, picks the
  // mode and the title shown.
  for (auto [button, index, title] :
       {std::tuple{login->registerBtn, 1L, "注册"}, std::tuple{login->forgetBtn, 2L, "更改密码"}}) {
    EXPECT_TRUE(touch().tap(button));
    auto* reg = dynamic_cast<RegisterViewController*>(top());
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->index, index);
    EXPECT_EQ(reg->Register_lb->text(), title);
    // Going back pops the registration screen, so the next pass starts from the login screen
    // again.
    reg->backAction();
    EXPECT_EQ(top(), login.get());
  }
}

// The next* fields of the shared kit script what its login callback reports for the next press.
class WeChatLoginTest : public LoginTest {
 protected:
  services::SocialKit& kit() { return services::SocialKit::shared(); }
};

TEST_F(WeChatLoginTest, AnAnswerOtherThan200OrNoStoredAccountSendsNothing) {
  // A code other than 200 ends the flow in the kit callback with no request, no toast and no
  // navigation.
  for (int code : {0, 2009, 500}) {
    kit().nextLoginResponseCode = code;
    EXPECT_TRUE(touch().tap(login->weixinBtn));
    // The kit's callback runs asynchronously, so it is drained before the next press.
    runUntilIdle();
  }
  // 200, but the kit kept no account for the platform.
  kit().nextLoginResponseCode = 200;
  kit().nextLoginAccount = {};
  EXPECT_TRUE(touch().tap(login->weixinBtn));
  runUntilIdle();
  // Four presses mean four kit logins: three with codes other than 200 and one with 200 but no
  // account.
  EXPECT_EQ(kit().loginCount(), 4);
  EXPECT_EQ(server->count(), 0u);
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(top(), login.get());
}

TEST_F(WeChatLoginTest, SuccessSendsTheAccountReturnsHomeAndLogsNothingOfIt) {
  kit().nextLoginAccount = {"wx-uid-5531", "tok-7f3a9c", "某人", "http://icon.example/a.png", "union-88"};
  // At Debug level with stderr captured, every log line is searched, so a leak at any level fails
  // the check below.
  base::setLogLevel(base::LogLevel::Debug);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(touch().tap(login->weixinBtn));
  runUntilIdle();
  ASSERT_EQ(sent("getAccessToken"), 1u);
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.field("u_id"), "wx-uid-5531");
  // loginWay and type are fixed values, whatever the account.
  EXPECT_EQ(r.field("loginWay"), "ios");
  EXPECT_EQ(r.field("type"), "weixin");
  EXPECT_EQ(r.field("access_token"), "tok-7f3a9c");
  // An id given as the string "77" is stored as it is.
  ASSERT_TRUE(server->respondJsonTo("getAccessToken", ok({{"user_id", "77"}})));
  const std::string log = ::testing::internal::GetCapturedStderr();
  base::setLogLevel(base::LogLevel::Error);
  for (const char* secret : {"wx-uid-5531", "tok-7f3a9c", "某人", "icon.example", "union-88"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(storedUserId(), "77");
  EXPECT_EQ(events("login"), 1u);
  // Unlike phone login, a WeChat success pops to the root, so the asker below the login is gone
  // too.
  EXPECT_EQ(depth(), 1u);  // home, whatever asked for the login
}

TEST_F(LoginTest, PasswordsNeverReachTheLog) {
  base::setLogLevel(base::LogLevel::Debug);
  ::testing::internal::CaptureStderr();
  type("13800000001", "pw-s3cret-91");
  EXPECT_TRUE(touch().tap(login->loginBtn));
  // The request is failed so that the failure path's logging is searched as well.
  ASSERT_TRUE(server->fail(server->last()));
  const std::string log = ::testing::internal::GetCapturedStderr();
  base::setLogLevel(base::LogLevel::Error);
  EXPECT_EQ(log.find("pw-s3cret-91"), std::string::npos) << log;
}

}  // namespace
}  // namespace velmor::testing
