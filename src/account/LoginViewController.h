#pragma once
// The login screen (scene "Login" of "Mine"): phone and password, or WeChat through the social kit;
// QQ and Weibo are not open yet. It also leads to registration and to the password reset.
//
// A phone login returns to the screen that asked for it (pop one); a WeChat sign-in returns home
// (pop to root). A reply without a usable user id signs nobody in: "数据加载失败", and the screen stays.

#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/net/InFlight.h"

namespace velmor {

class LoginViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Outlets.
  std::shared_ptr<ui::TextField> phone_num_field;
  std::shared_ptr<ui::TextField> code_field;  // the password
  std::shared_ptr<ui::Button> loginBtn;

  // The register (tag 1) and forgot-password (tag 2) buttons, and the three platform buttons.
  std::shared_ptr<ui::Button> registerBtn, forgetBtn, weixinBtn, qqBtn, weiboBtn;

  // Actions.
  void backAction();
  void nextAction();
  void Register(const ui::Control& sender);
  void weixinLogin();
  void qqLogin();
  void weiboLogin();
  void keyboardHide();

 private:
  std::shared_ptr<LoginViewController> self();
  // One sign-in request at a time, phone or WeChat: a second tap meanwhile sends nothing.
  InFlight signingIn_;
};

}  // namespace velmor
