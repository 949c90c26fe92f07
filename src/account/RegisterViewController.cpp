/*
 * Runs registration and password reset on one screen, switched by `index`. getCodeAction checks
 * the number, asks for an SMS code, and only on a successful reply starts the countdown that keeps
 * the get-code button off. startCountdown, timeFireMethod and stopCountdown share `timer_` and
 * `timeTick`; the destructor stops the timer. registerAndUpdatePwd checks the three fields, then
 * sends either the registration request (which goes on to AddDate) or the reset request (which
 * signs in and pops). `sendingCode_` and `confirming_` each allow one request at a time.
 */
#include "src/account/RegisterViewController.h"

#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/AccountViews.h"
#include "src/common/SceneIds.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/VerifyUtitle.h"

namespace velmor {

namespace {
// The button text restored when the countdown ends.
constexpr const char* kGetCodeText = "获取验证码";
// The background of the get-code button while it is off.
const gfx::Color kDisabledGrey = gfx::Color::rgb(204, 204, 204);
}  // namespace

// Stopping here means no tick can reach a destroyed screen.
RegisterViewController::~RegisterViewController() {
  stopCountdown();
}

std::shared_ptr<RegisterViewController> RegisterViewController::self() {
  return sharedSelf(this);
}

// "index" is taken here and still passed on to the base class, like every other key.
void RegisterViewController::setValue(const std::string& key, const base::Value& v) {
  if (key == "index") index = static_cast<long>(v.integerValue());
  ViewController::setValue(key, v);
}

void RegisterViewController::viewDidLoad() {
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  v.setBackgroundColor(gfx::Color::whiteColor());
  std::weak_ptr<RegisterViewController> weak = self();
  auto act = [weak](void (RegisterViewController::*fn)()) {
    return [weak, fn](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*fn)();
    };
  };

  account::backButton(v, [weak] {
    if (auto s = weak.lock()) s->backAction();
  });
  // `index` is read when the view loads, so it has to be set before the push.
  Register_lb = account::titleLabel(v, index == 1 ? "注册" : "更改密码");

  phone_num_field = account::underlinedField(v, gfx::Rect(30, 130, W - 60, 44), "请输入手机号");
  phone_num_field->keyboardType = ui::KeyboardType::PhonePad;
  // The code field is 115 points narrower: on a 375-wide screen it ends at x=230, and the 105-wide
  // button starts at 240, leaving a 10-point gap.
  code_field = account::underlinedField(v, gfx::Rect(30, 190, W - 60 - 115, 44), "请输入验证码");
  code_field->keyboardType = ui::KeyboardType::NumberPad;
  passw_field =
      account::underlinedField(v, gfx::Rect(30, 250, W - 60, 44), index == 1 ? "请设置密码" : "请输入新密码");
  passw_field->setSecureTextEntry(true);

  // y=192 and height 40 centre the button on the 44-high field at y=190.
  getBtn = std::make_shared<ui::Button>(gfx::Rect(W - 30 - 105, 192, 105, 40));
  getBtn->setBackgroundColor(kAccent);
  getBtn->setCornerRadius(20);
  getBtn->setClipsToBounds(true);
  getBtn->addTarget(ui::ControlEvent::TouchUpInside, act(&RegisterViewController::getCodeAction));
  getCode_lb = std::make_shared<ui::Label>(gfx::Rect(0, 0, 105, 40));
  getCode_lb->setText(kGetCodeText);
  getCode_lb->setTextAlignment(ui::TextAlignment::Center);
  getCode_lb->setTextColor(gfx::Color::whiteColor());
  getCode_lb->setFont(text::Font::systemFont(14));
  // The label takes no touches, so taps on it reach the button beneath.
  getCode_lb->setUserInteractionEnabled(false);
  getBtn->addSubview(getCode_lb);
  v.addSubview(getBtn);

  register_btn = account::accentButton(gfx::Rect(30, 330, W - 60, 44), index == 1 ? "注册" : "确定");
  register_btn->setCornerRadius(22);
  register_btn->setClipsToBounds(true);
  register_btn->addTarget(ui::ControlEvent::TouchUpInside,
                          act(&RegisterViewController::registerAndUpdatePwd));
  v.addSubview(register_btn);

  account::onBackgroundTap(v, [weak] {
    if (auto s = weak.lock()) s->keyboardHide();
  });
}

void RegisterViewController::viewWillAppear(bool) {
  account::hideBars(*this, true);
}

void RegisterViewController::backAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void RegisterViewController::keyboardHide() {
  phone_num_field->resignFirstResponder();
  code_field->resignFirstResponder();
  passw_field->resignFirstResponder();
}

// ---- get code and the countdown ----

void RegisterViewController::getCodeAction() {
  // `timer_` is non-null only while the countdown runs.
  if (timer_ || sendingCode_.busy()) return;  // counting, or a code on its way: the button is off
  // The number's format is checked before any request is sent.
  if (!VerifyUtitle::validateMobile(phone_num_field->text())) {
    showErrorHint(*this, "手机号码格式不正确");
    return;
  }
  showHudInView(*this, *view(), account::kLoadingText, gfx::Color::clear());
  auto s = self();
  sendingCode_.send(api::sendCode(phone_num_field->text()),
                    [s](const RequestError* error, const std::optional<std::string>& data) {
                      // The countdown starts only on a successful reply, so a failed send leaves
                      // the button on.
                      handleReply(*s, error, data, [&](const base::Json&) { s->startCountdown(); });
                    });
}

// Stopping first keeps a restart from leaving two timers running.
void RegisterViewController::startCountdown() {
  stopCountdown();
  // 61 because the call at the end ticks at once: the label shows "60秒", then 59 … 1 each second,
  // and the 60th tick reaches 0 and restores the button.
  timeTick = 61;
  std::weak_ptr<RegisterViewController> weak = self();
  // The repeating one-second timer holds the screen weakly and invalidates itself once the screen
  // is gone.
  timer_ = base::RunLoop::main().schedule(1.0, true, [weak](base::Timer& t) {
    if (auto s = weak.lock()) {
      s->timeFireMethod();
    } else {
      t.invalidate();
    }
  });
  getBtn->setEnabled(false);
  getBtn->setBackgroundColor(kDisabledGrey);
  timeFireMethod();
}

void RegisterViewController::stopCountdown() {
  // Reset after invalidating, so `timer()` and getCodeAction see no countdown.
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void RegisterViewController::timeFireMethod() {
  --timeTick;
  // `<= 0` rather than `== 0` also covers any tick that arrives after zero.
  if (timeTick <= 0) {
    stopCountdown();
    getBtn->setEnabled(true);
    getBtn->setBackgroundColor(kAccent);
    getCode_lb->setText(kGetCodeText);
    return;
  }
  getCode_lb->setText(std::to_string(timeTick) + "秒");
}

// ---- confirm ----

void RegisterViewController::registerAndUpdatePwd() {
  // A second tap while a confirm request runs does nothing.
  if (confirming_.busy()) return;
  if (phone_num_field->text().empty()) {
    showErrorHint(*this, "请输入手机号");
    return;
  }
  if (code_field->text().empty()) {
    showErrorHint(*this, "请输入验证码");
    return;
  }
  if (passw_field->text().empty()) {
    showErrorHint(*this, "请输入密码");
    return;
  }
  showHudInView(*this, *view(), account::kLoadingText, gfx::Color::clear());
  auto s = self();
  // The field texts are copied now, so edits made while the request runs do not change what is
  // sent.
  const std::string phone = phone_num_field->text(), code = code_field->text(), pwd = passw_field->text();
  if (index == 1) {
    confirming_.send(api::validatePhoneCode(phone, code, pwd),
                     [s](const RequestError* error, const std::optional<std::string>& data) {
                       handleReply(*s, error, data, [&](const base::Json& root) {
                         // The server answers success for a number that is taken, and says so in `is_reg`.
                         if (base::Value::at(root, "is_reg").description() == "1") {
                           showErrorHint(*s, "改手机号码已注册");
                           return;
                         }
                         const base::Value id = base::Value::at(root, "user_id");
                         // Without a usable user id the flow stops here, before the analytics
                         // event and the push.
                         if (!isUsableUserId(id)) {
                           showErrorHint(*s, kLoadFailedText);
                           return;
                         }
                         services::Analytics::shared().track("RegistrationNumber");
                         auto next = ui::Storyboard(storyboard::kMine).instantiate(scene::kAddDate);
                         // The id goes to AddDate as text, set before the push.
                         next->setValue("user_id", base::Value(id.description()));
                         if (auto* nav = s->navigationController()) nav->pushViewController(next, true);
                       });
                     });
    return;
  }
  // Any index other than 1 sends the password reset request.
  confirming_.send(api::UpdatePhonePwd(phone, code, pwd),
                   [s](const RequestError* error, const std::optional<std::string>& data) {
                     handleReply(*s, error, data, [&](const base::Json& root) {
                       // As with a login, a reply whose `user_id` signIn refuses leaves the screen
                       // in place.
                       if (!signIn(base::Value::at(root, "user_id"))) {
                         showErrorHint(*s, kLoadFailedText);
                         return;
                       }
                       // Signed in, back on the login screen.
                       if (auto* nav = s->navigationController()) nav->popViewController(true);
                     });
                   });
}

}  // namespace velmor
