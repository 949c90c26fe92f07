#pragma once
// Registration and password reset by phone and SMS code (scene "Register" of "Mine"). `index`, set
// by the login screen before the push, chooses: 1 registers, anything else resets the password.
//
// After the code is sent the get-code button counts down "60秒" … "1秒" on a one-second timer and
// comes back 60 seconds later. The timer holds the screen weakly and stops when the screen goes.
// A registration goes on to "AddDate" with the new user's id; a reset signs the user in and returns
// to the login screen.

#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/net/InFlight.h"

namespace velmor {

class RegisterViewController : public ui::ViewController {
 public:
  ~RegisterViewController() override;

  void setValue(const std::string& key, const base::Value& v) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  long index = 0;

  // Outlets.
  std::shared_ptr<ui::TextField> phone_num_field, code_field, passw_field;
  std::shared_ptr<ui::Button> getBtn;
  std::shared_ptr<ui::Label> getCode_lb;
  std::shared_ptr<ui::Button> register_btn;
  std::shared_ptr<ui::Label> Register_lb;

  int timeTick = 0;
  // The countdown, while it runs.
  const base::TimerRef& timer() const { return timer_; }

  // Actions.
  void getCodeAction();
  void registerAndUpdatePwd();
  void keyboardHide();
  void backAction();
  // One step of the countdown.
  void timeFireMethod();

 private:
  std::shared_ptr<RegisterViewController> self();
  void startCountdown();
  void stopCountdown();

  base::TimerRef timer_;
  // The code request and the confirm request, each one at a time.
  InFlight sendingCode_, confirming_;
};

}  // namespace velmor
