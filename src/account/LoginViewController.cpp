/*
 * Builds the login screen in code and sends one of two sign-in requests. viewDidLoad lays out the
 * fields, buttons and platform row, and every control reaches its action through a weak reference
 * to the screen. nextAction (phone and password) and weixinLogin (the WeChat token) share
 * `signingIn_`, so only one request runs at a time. Both end in signedInReply, which stores the
 * user, counts the login and pops the navigation stack. Register opens the registration screen in
 * one of two modes, chosen by the tag of the tapped button.
 */
#include "src/account/LoginViewController.h"

#include "platform/graphics/Image.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/AccountViews.h"
#include "src/common/SceneIds.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

// Where a successful sign-in leads: ToPrevious pops one screen, ToRoot pops back to the first
// screen of the stack.
enum class Leave { ToPrevious, ToRoot };

// The reply of either way of signing in: the user is stored, the login counted and the screen left.
auto signedInReply(std::shared_ptr<LoginViewController> s, Leave leave) {
  // The reply holds the screen strongly through `s`, so the screen outlives the request until its
  // answer arrives; `leave` is copied in by value.
  return [s = std::move(s), leave](const RequestError* error, const std::optional<std::string>& data) {
    handleReply(*s, error, data, [&](const base::Json& root) {
      // When signIn refuses the `user_id`, nobody is signed in, no "login" event is tracked and
      // the screen stays where it is.
      if (!signIn(base::Value::at(root, "user_id"))) {
        showErrorHint(*s, kLoadFailedText);
        return;
      }
      services::Analytics::shared().track("login");
      // A screen that has left its navigation stack has no controller here; the user is then
      // signed in, but no screen is popped.
      auto* nav = s->navigationController();
      if (!nav) return;
      if (leave == Leave::ToRoot)
        nav->popToRootViewController(true);
      else
        nav->popViewController(true);
    });
  };
}

}  // namespace

// The shared pointer that request replies capture, so the screen lives until their answers arrive.
std::shared_ptr<LoginViewController> LoginViewController::self() {
  return sharedSelf(this);
}

void LoginViewController::viewDidLoad() {
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  v.setBackgroundColor(gfx::Color::whiteColor());
  // Targets hold the screen weakly so the controls do not keep it alive; `act` wraps a member
  // function into a target that does nothing once the screen is gone.
  std::weak_ptr<LoginViewController> weak = self();
  auto act = [weak](void (LoginViewController::*fn)()) {
    return [weak, fn](ui::Control&) {
      if (auto s = weak.lock()) ((*s).*fn)();
    };
  };

  account::backButton(v, [weak] {
    if (auto s = weak.lock()) s->backAction();
  });
  account::titleLabel(v, "登录");

  // Fields keep a 30-point margin on each side: on a 375-wide screen they are 315 wide.
  phone_num_field = account::underlinedField(v, gfx::Rect(30, 130, W - 60, 44), "请输入手机号");
  phone_num_field->keyboardType = ui::KeyboardType::PhonePad;
  phone_num_field->setAccessibilityIdentifier("phone_num_field");
  code_field = account::underlinedField(v, gfx::Rect(30, 190, W - 60, 44), "请输入密码");
  code_field->setSecureTextEntry(true);
  code_field->setAccessibilityIdentifier("code_field");

  // A corner radius of 22, half the 44-point height, gives the button round ends.
  loginBtn = account::accentButton(gfx::Rect(30, 270, W - 60, 44), "登录");
  loginBtn->setCornerRadius(22);
  loginBtn->setClipsToBounds(true);
  loginBtn->addTarget(ui::ControlEvent::TouchUpInside, act(&LoginViewController::nextAction));
  v.addSubview(loginBtn);

  // Both link buttons call Register; only their tag tells registration from password reset.
  auto linkButton = [&](const gfx::Rect& frame, const std::string& title, int tag) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitle(title);
    b->setTitleColor(account::kTextGrey);
    b->setFont(text::Font::systemFont(14));
    b->setTag(tag);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto s = weak.lock()) s->Register(sender);
    });
    v.addSubview(b);
    return b;
  };
  registerBtn = linkButton(gfx::Rect(30, 325, 80, 30), "注册", 1);
  registerBtn->contentHorizontalAlignment = ui::TextAlignment::Left;
  forgetBtn = linkButton(gfx::Rect(W - 110, 325, 80, 30), "忘记密码", 2);
  forgetBtn->contentHorizontalAlignment = ui::TextAlignment::Right;

  // The other ways in, along the bottom.
  const double H = ui::Application::shared().screenSize().height;
  // The caption sits 170 points above the bottom, and the platform buttons fill H-130 to H-80
  // below it.
  auto other = std::make_shared<ui::Label>(gfx::Rect(0, H - 170, W, 20));
  other->setText("其他方式登录");
  other->setTextAlignment(ui::TextAlignment::Center);
  other->setFont(text::Font::systemFont(13));
  other->setTextColor(account::kPlaceholderGrey);
  v.addSubview(other);
  // `centreX - 25` centres each 50-point button: on a 375-wide screen the centres are 93.75, 187.5
  // and 281.25.
  auto platformButton = [&](double centreX, const char* image, void (LoginViewController::*fn)()) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(centreX - 25, H - 130, 50, 50));
    b->setImage(gfx::Image::named(image));
    b->addTarget(ui::ControlEvent::TouchUpInside, act(fn));
    v.addSubview(b);
    return b;
  };
  weixinBtn = platformButton(W / 4, "分享_微信", &LoginViewController::weixinLogin);
  qqBtn = platformButton(W / 2, "分享_QQ", &LoginViewController::qqLogin);
  weiboBtn = platformButton(W * 3 / 4, "分享_微博", &LoginViewController::weiboLogin);

  // Tapping empty background closes the keyboard of either field.
  account::onBackgroundTap(v, [weak] {
    if (auto s = weak.lock()) s->keyboardHide();
  });
}

void LoginViewController::viewWillAppear(bool) {
  account::hideBars(*this, true);
}

void LoginViewController::backAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void LoginViewController::keyboardHide() {
  phone_num_field->resignFirstResponder();
  code_field->resignFirstResponder();
}

// Tag 1 opens the registration mode (index 1); any other tag opens the password reset (index 2).
void LoginViewController::Register(const ui::Control& sender) {
  auto page = ui::Storyboard(storyboard::kMine).instantiate(scene::kRegister);
  // The index is set before the push because the register screen reads it when its view loads.
  page->setValue("index", base::Value(base::Json(sender.tag() == 1 ? 1 : 2)));
  if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

// QQ and Weibo show only this hint and send nothing.
void LoginViewController::qqLogin() {
  showErrorHint(*this, "暂未开启");
}

void LoginViewController::weiboLogin() {
  showErrorHint(*this, "暂未开启");
}

void LoginViewController::nextAction() {
  // A tap while a request is in flight is ignored before any field check, so it shows no hint
  // either.
  if (signingIn_.busy()) return;
  if (phone_num_field->text().empty()) {
    showErrorHint(*this, "请输入手机号");
    return;
  }
  if (code_field->text().empty()) {
    showErrorHint(*this, "请输密码");
    return;
  }
  showHudInView(*this, *view(), account::kLoadingText, gfx::Color::clear());
  auto s = self();
  // A phone login goes back one screen on success.
  signingIn_.send(api::validatePhoneLogin(phone_num_field->text(), code_field->text()),
                  signedInReply(s, Leave::ToPrevious));
}

void LoginViewController::weixinLogin() {
  std::weak_ptr<LoginViewController> weak = self();
  auto& kit = services::SocialKit::shared();
  // The callback holds the screen weakly, so a screen closed during the WeChat sheet receives
  // nothing.
  kit.login(services::SocialPlatform::WechatSession, this, [weak](const services::SocialResponse& response) {
    auto s = weak.lock();
    // Any response code other than 200 ends here without a hint.
    if (!s || response.responseCode != 200) return;
    // The account carries more (name, icon, union id); only the id and the token are used, and
    // nothing of it is logged.
    const auto account = services::SocialKit::shared().account(services::SocialPlatform::WechatSession);
    // An account without a user id or an access token ends here silently.
    if (!account || account->usid.empty() || account->accessToken.empty()) return;
    // The busy check comes after the WeChat answer, because a phone login may have started while
    // the sheet was open.
    if (s->signingIn_.busy()) return;
    showHudInView(*s, *s->view(), account::kLoadingText, gfx::Color::clear());
    s->signingIn_.send(api::getAccessToken(account->usid, account->accessToken),
                       signedInReply(s, Leave::ToRoot));
  });
}

}  // namespace velmor
