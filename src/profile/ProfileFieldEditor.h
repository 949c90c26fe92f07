#pragma once
// The one-field editors of the own profile: nickname (scene "Nick"), age ("Age") and signature
// ("Kidney"). One class, parameterised by the field: what may be typed, the check on saving, the
// update type sent and the user default written when the server takes the value. The field starts
// empty; a saved value pops the editor, a refused one stays typed.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "src/net/InFlight.h"

namespace velmor {

struct ProfileField {
  const char* title;
  const char* placeholder;
  const char* updateType;
  const char* defaultsKey;
  size_t maxLength;      // UTF-16 units
  bool lineFeedPasses;   // a replacement of exactly one line feed is always accepted
  bool toastOnOverflow;  // an over-long proposal shows `errorText`
  bool cutAfterChange;   // the editing-changed event cuts the text to maxLength as well
  const char* errorText;
  // The content sent for `text`, or std::nullopt when the save check fails.
  std::optional<std::string> (*contentFor)(const std::string& text);

  static const ProfileField& nickName();
  static const ProfileField& age();
  static const ProfileField& signature();
};

class ProfileFieldEditor : public ui::ViewController, public ui::TextFieldDelegate {
 public:
  explicit ProfileFieldEditor(const ProfileField& spec) : spec_(spec) {}

  const ProfileField& spec() const { return spec_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Checks and sends the value.
  void SaveAction();
  void BackAction();
  // The before-a-change rule.
  bool shouldChangeCharactersInRange(ui::TextField& field, text::Range range,
                                     const std::string& replacement) override;
  // The after-a-change rule (editing-changed event).
  void textFieldDidChanged(ui::TextField& field);
  void keyboardHide();

  std::shared_ptr<ui::TextField> field;

 private:
  std::shared_ptr<ProfileFieldEditor> self();
  const ProfileField& spec_;
  // One save at a time.
  InFlight saving_;
};

class NickNameViewController : public ProfileFieldEditor {
 public:
  NickNameViewController() : ProfileFieldEditor(ProfileField::nickName()) {}
  std::shared_ptr<ui::TextField>& nick_nameField = field;
};

class AgeViewController : public ProfileFieldEditor {
 public:
  AgeViewController() : ProfileFieldEditor(ProfileField::age()) {}
  std::shared_ptr<ui::TextField>& textField = field;
};

class KidneyViewController : public ProfileFieldEditor {
 public:
  KidneyViewController() : ProfileFieldEditor(ProfileField::signature()) {}
  std::shared_ptr<ui::TextField>& kidneyField = field;
};

}  // namespace velmor
