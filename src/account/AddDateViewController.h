#pragma once
// Profile completion after a registration (scene "AddDate" of "Mine"): an avatar from the photo
// sheet, a nickname of at most 12 UTF-16 units and a sex; or skip. Either way ends signed in with
// the new user's id, back home. `user_id` is set by the registration screen before the push.

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/common/photosView.h"
#include "src/net/InFlight.h"

namespace velmor {

class AddDateViewController : public ui::ViewController,
                              public photosViewDelegate,
                              public ui::TextFieldDelegate {
 public:
  static constexpr size_t kNickNameMax = 12;

  void setValue(const std::string& key, const base::Value& v) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::string user_id;
  int img_type = 1;  // 1: no avatar chosen yet, 2: one was chosen
  std::string sex;   // "1" male, "0" female, "" not chosen

  // Outlets.
  std::shared_ptr<ui::ImageView> user_photo;
  std::shared_ptr<ui::TextField> nick_name;
  std::shared_ptr<ui::View> nick_view;
  std::shared_ptr<ui::Button> boy_btn, girl_btn;
  std::shared_ptr<ui::Label> boy_lb, girl_lb;
  std::shared_ptr<ui::Button> login_btn;
  std::shared_ptr<ui::Button> photo_btn, jump_btn;

  // Actions.
  void backAction();
  void photoAction();
  void click(const ui::Control& sender);
  void jumpAction();
  void LoginAction();
  void keyboardHide();

  void photoFromImagePickerView(const gfx::ImageRef& image) override;
  bool shouldChangeCharactersInRange(ui::TextField& field, text::Range range,
                                     const std::string& replacement) override;

  // `text` cut to kNickNameMax UTF-16 units on a code-point boundary.
  static std::string cutNickName(const std::string& text);

 private:
  std::shared_ptr<AddDateViewController> self();
  void nickNameChanged();
  // The steps of viewDidLoad, top to bottom.
  void buildTopBar();
  void buildPhotoPicker();
  void buildNickNameField();
  void buildSexChoice();
  void buildDoneButton();
  // A target that runs `fn` on this screen while it lives.
  ui::Control::Action actionOf(void (AddDateViewController::*fn)());
  // One profile upload at a time.
  InFlight submitting_;
};

}  // namespace velmor
