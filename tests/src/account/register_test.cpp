// Registration and password reset: the code countdown on the manual clock, the confirm checks, and
// where each mode goes.
#include "account_fixture.h"
#include "src/net/Session.h"

namespace velmor::testing {
namespace {

// fill writes all three fields directly. sendCode uses a valid eleven-digit number and answers
// with success so that the countdown starts.
class RegisterTest : public AccountTest {
 protected:
  void fill(RegisterViewController& r, const std::string& phone, const std::string& code,
            const std::string& pwd) {
    r.phone_num_field->setText(phone);
    r.code_field->setText(code);
    r.passw_field->setText(pwd);
  }
  // Sends the code for a valid number and answers the request.
  void sendCode(RegisterViewController& r) {
    r.phone_num_field->setText("13912345678");
    EXPECT_TRUE(touch().tap(r.getBtn));
    ASSERT_TRUE(server->respondJsonTo("sendCode", ok()));
  }
};

TEST_F(RegisterTest, CountdownShows60AtOnceThenOneASecondAndNeverZero) {
  auto reg = openRegister(1);
  EXPECT_EQ(reg->getCode_lb->text(), "获取验证码");
  sendCode(*reg);
  EXPECT_EQ(server->lastRequest().field("phone"), "13912345678");
  // The label shows 60 as soon as the reply lands, before any second has passed on the manual
  // clock.
  EXPECT_EQ(reg->getCode_lb->text(), "60秒");
  EXPECT_FALSE(reg->getBtn->isEnabled());
  // A press while counting sends nothing: the button takes no touch.
  EXPECT_FALSE(touch().tap(reg->getBtn));
  EXPECT_EQ(sent("sendCode"), 1u);

  std::vector<std::string> shown;
  // Fifty-nine one-second steps take the label from 59 down to 1. Only the step after the loop
  // restores the button.
  for (int s = 1; s <= 59; ++s) {
    advance(1);
    shown.push_back(reg->getCode_lb->text());
  }
  EXPECT_EQ(shown.front(), "59秒");
  EXPECT_EQ(shown.back(), "1秒");
  EXPECT_FALSE(reg->getBtn->isEnabled());
  advance(1);
  EXPECT_EQ(reg->getCode_lb->text(), "获取验证码");
  EXPECT_TRUE(reg->getBtn->isEnabled());
  // When the countdown ends, the screen drops its timer.
  EXPECT_EQ(reg->timer(), nullptr);
  // The label goes from 1 straight back to its original text.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "0秒"), 0);
}

TEST_F(RegisterTest, AFreedScreenLeavesNoTimer) {
  auto reg = openRegister(1);
  sendCode(*reg);
  // A copy of the timer reference is kept so its state can be checked after the screen is freed.
  base::TimerRef timer = reg->timer();
  ASSERT_TRUE(timer && timer->isValid());
  // Popping removes the stack's reference, which leaves reg as the last owner.
  nav->popViewController(false);
  std::weak_ptr<RegisterViewController> weak = reg;
  reg.reset();
  // The weak pointer expiring shows that the running timer holds no strong reference to the
  // screen.
  EXPECT_TRUE(weak.expired()) << "the countdown keeps the screen alive";
  EXPECT_FALSE(timer->isValid());
  advance(2);  // nothing fires into the freed screen
}

TEST_F(RegisterTest, ABadNumberOrAFailedSendStartsNoCountdown) {
  auto reg = openRegister(1);
  // Five digits fail the client's format check, so nothing is sent and no countdown starts.
  reg->phone_num_field->setText("12345");
  EXPECT_TRUE(touch().tap(reg->getBtn));
  EXPECT_EQ(toasts(), std::vector<std::string>{"手机号码格式不正确"});
  EXPECT_EQ(server->count(), 0u);
  clearToasts();

  reg->phone_num_field->setText("8613912345678");  // a country prefix passes
  EXPECT_TRUE(touch().tap(reg->getBtn));
  // A refused send shows the server's message and leaves the label, the button and the timer as
  // they were.
  ASSERT_TRUE(server->respondJsonTo("sendCode", refused("发送太频繁")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"发送太频繁"});
  EXPECT_EQ(reg->getCode_lb->text(), "获取验证码");
  EXPECT_TRUE(reg->getBtn->isEnabled());
  EXPECT_EQ(reg->timer(), nullptr);
}

TEST_F(RegisterTest, ConfirmChecksPhoneCodeAndPasswordInOrder) {
  auto reg = openRegister(1);
  struct Case {
    const char *phone, *code, *pwd, *hint;
  };
  // Each case fills one field more than the one before, so the hint names the first empty field:
  // phone, then code, then password.
  for (const Case& c : {Case{"", "", "", "请输入手机号"}, Case{"1", "", "", "请输入验证码"},
                        Case{"1", "2", "", "请输入密码"}}) {
    fill(*reg, c.phone, c.code, c.pwd);
    EXPECT_TRUE(touch().tap(reg->register_btn));
    EXPECT_EQ(toasts(), std::vector<std::string>{c.hint});
    clearToasts();
  }
  EXPECT_EQ(server->count(), 0u);
}

TEST_F(RegisterTest, ATakenNumberStaysAndANewOneGoesOnToTheProfileWithoutSigningIn) {
  auto reg = openRegister(1);
  fill(*reg, "13912345678", "666666", "secret1");
  // is_reg as the number 1 and as the string "1" both mean the number is already registered.
  for (base::Json isReg : {base::Json(1), base::Json("1")}) {
    EXPECT_TRUE(touch().tap(reg->register_btn));
    ASSERT_TRUE(server->respondJsonTo("validatePhoneCode", ok({{"is_reg", isReg}})));
    EXPECT_EQ(toasts(), std::vector<std::string>{"改手机号码已注册"});
    EXPECT_EQ(top(), reg.get());
    clearToasts();
  }
  // The fields keep their text after the refusal, so the person can try again.
  EXPECT_EQ(reg->phone_num_field->text(), "13912345678");
  EXPECT_EQ(reg->passw_field->text(), "secret1");

  EXPECT_TRUE(touch().tap(reg->register_btn));
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.field("phone"), "13912345678");
  EXPECT_EQ(r.field("code"), "666666");
  EXPECT_EQ(r.field("user_pwd"), "secret1");
  // With is_reg 0, the reply's numeric user_id reaches the profile screen as text, but nothing is
  // stored until the profile step ends.
  ASSERT_TRUE(server->respondJsonTo("validatePhoneCode", ok({{"is_reg", 0}, {"user_id", 314}})));
  auto* next = dynamic_cast<AddDateViewController*>(top());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->user_id, "314");
  EXPECT_EQ(events("RegistrationNumber"), 1u);
  EXPECT_FALSE(isLoggedIn());
}

TEST_F(RegisterTest, AResetSignsInWithTheLoginScreenOnTop) {
  auto login = openLogin();
  EXPECT_TRUE(touch().tap(login->forgetBtn));
  auto* reg = dynamic_cast<RegisterViewController*>(top());
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->Register_lb->text(), "更改密码");
  fill(*reg, "13912345678", "666666", "newpass1");
  // In reset mode the confirm button sends UpdatePhonePwd instead of validatePhoneCode.
  EXPECT_TRUE(touch().tap(reg->register_btn));
  ASSERT_EQ(sent("UpdatePhonePwd"), 1u);
  ASSERT_TRUE(server->respondJsonTo("UpdatePhonePwd", ok({{"user_id", 9}})));
  EXPECT_EQ(storedUserId(), "9");
  // A successful reset pops back to the login screen without a toast.
  EXPECT_EQ(top(), login.get());
  EXPECT_TRUE(toasts().empty());
}

}  // namespace
}  // namespace velmor::testing
