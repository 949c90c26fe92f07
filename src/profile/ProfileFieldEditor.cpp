/*
 * Runs one text-field editor for any of the three profile fields, driven entirely by a
 * `ProfileField` spec. `viewDidLoad` builds the field and the bar items. Typing passes through
 * `shouldChangeCharactersInRange`, and, for specs with `cutAfterChange`, through
 * `textFieldDidChanged` as well, which both keep the text within `maxLength` UTF-16 units.
 * `SaveAction` runs the spec's `contentFor` check, sends an update of the spec's `updateType`, and
 * on success writes the value to the spec's user default and pops the editor. Each spec is a
 * function-local static, so its address identifies the field.
 */
#include "src/profile/ProfileFieldEditor.h"

#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

constexpr double kBarHeight = 64;
const gfx::Color kEditorLightGrey = gfx::Color::rgb(246, 246, 246);
const gfx::Color kEditorGrey = gfx::Color::rgb(98, 98, 98);

std::optional<std::string> nickNameContent(const std::string& text) {
  // The length is counted in UTF-16 units, so one non-BMP emoji already counts as two. The upper
  // bound of 12 is kept while typing, not here.
  if (base::utf16Length(text) < 2) return std::nullopt;
  return text;
}

// The age goes out as the number it starts with, so "12a" is sent as "12".
std::optional<std::string> ageContent(const std::string& text) {
  // "", "0" and "abc" all give 0 and are refused, as is "101". "007" passes and is sent as "7".
  const int64_t age = base::Value(text).integerValue();
  if (age <= 0 || age > 100) return std::nullopt;
  return std::to_string(age);
}

// Any text is accepted, the empty one included.
std::optional<std::string> signatureContent(const std::string& text) {
  return text;
}

}  // namespace

const ProfileField& ProfileField::nickName() {
  // Nickname: at most 12 units. A line feed gets no exemption, an over-long change shows the hint,
  // and the text is also cut after each change.
  static const ProfileField f{"修改昵称", "请输入昵称", "1",  defaults::nick_name, 12,
                              false,      true,         true, "请输入2-12个字符",  &nickNameContent};
  return f;
}

const ProfileField& ProfileField::age() {
  // Age: at most 3 units. A line feed is accepted, the hint is not shown on overflow and there is
  // no cut after a change; the number pad is chosen further down.
  static const ProfileField f{"修改年龄", "请输入年龄", "3",   defaults::age, 3,
                              true,       false,        false, "请输入1-100", &ageContent};
  return f;
}

const ProfileField& ProfileField::signature() {
  static const ProfileField f{
      "个性签名",         "请输入个性签名", "5", defaults::signature, 32, true, true, true,
      "只能输入32个字符", &signatureContent};
  return f;
}

std::shared_ptr<ProfileFieldEditor> ProfileFieldEditor::self() {
  return sharedSelf(this);
}

void ProfileFieldEditor::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setTitle(spec_.title);
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  v.setBackgroundColor(kEditorLightGrey);
  // Every closure below captures this weak pointer, so the bar items, the field event and the tap
  // never keep the editor alive.
  std::weak_ptr<ProfileFieldEditor> weak = self();

  auto back = std::make_shared<ui::BarButtonItem>();
  back->image = gfx::Image::named("返回");
  back->accessibilityIdentifier = "BackAction";
  back->action = [weak] {
    if (auto s = weak.lock()) s->BackAction();
  };
  navigationItem().leftBarButtonItem = back;
  auto save = std::make_shared<ui::BarButtonItem>();
  save->title = "保存";
  save->accessibilityIdentifier = "SaveAction";
  save->action = [weak] {
    if (auto s = weak.lock()) s->SaveAction();
  };
  navigationItem().rightBarButtonItem = save;

  field = std::make_shared<ui::TextField>(gfx::Rect(10, kBarHeight + 15, W - 20, 44));
  field->setAccessibilityIdentifier("field");
  field->setBackgroundColor(gfx::Color::whiteColor());
  field->setFont(text::Font::systemFont(16));
  field->setTextColor(kEditorGrey);
  field->setPlaceholder(spec_.placeholder);
  field->setCornerRadius(3);
  field->setClipsToBounds(true);
  field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
  // An empty label as the left view keeps the text away from the edge.
  auto inset = std::make_shared<ui::Label>(gfx::Rect(10, 0, 20, 26));
  inset->setBackgroundColor(gfx::Color::clear());
  field->setLeftView(inset);
  field->leftViewMode = ui::TextFieldViewMode::Always;
  field->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
  // Only the nickname and signature specs set `cutAfterChange`.
  if (spec_.cutAfterChange) {
    field->addTarget(ui::ControlEvent::EditingChanged, [weak](ui::Control& sender) {
      if (auto s = weak.lock()) {
        if (auto* f = dynamic_cast<ui::TextField*>(&sender)) s->textFieldDidChanged(*f);
      }
    });
  }
  // Compares addresses: the age spec is one static object, so only the age editor gets the number
  // pad.
  if (&spec_ == &ProfileField::age()) field->keyboardType = ui::KeyboardType::NumberPad;
  v.addSubview(field);

  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // A tap anywhere on the view ends editing.
  tap->addTarget([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->keyboardHide();
  });
  v.addGestureRecognizer(tap);
}

void ProfileFieldEditor::viewWillAppear(bool animated) {
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ProfileFieldEditor::BackAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void ProfileFieldEditor::keyboardHide() {
  if (field) field->resignFirstResponder();
}

bool ProfileFieldEditor::shouldChangeCharactersInRange(ui::TextField& f, text::Range range,
                                                       const std::string& replacement) {
  // For specs that let a line feed pass, a one-character change is not exempt and goes through the
  // length check below. For the nickname it is the other way round: a line feed is not exempt, but
  // any change over a range of one character is.
  if (spec_.lineFeedPasses) {
    if (replacement == "\n") return true;
  } else if (range.length == 1) {
    return true;  // a one-character change (a deletion above all) always goes through
  }
  const std::u16string& current = f.text16();
  // The range is clamped to the current text, so an out-of-range location only appends.
  const size_t from = std::min(range.location, current.size());
  const size_t to = std::min(range.end(), current.size());
  const std::u16string proposed = current.substr(0, from) + base::toUtf16(replacement) + current.substr(to);
  // Example with the nickname: 11 units typed and "abc" pasted at the end gives 14 > 12. The field
  // is set to the first 12 units, the hint is shown, and false stops the platform from applying
  // the paste on top.
  if (proposed.size() <= spec_.maxLength) return true;
  f.setText(base::toUtf8(base::cutUtf16(proposed, spec_.maxLength)));
  if (spec_.toastOnOverflow) showErrorHint(*this, spec_.errorText);
  return false;
}

void ProfileFieldEditor::textFieldDidChanged(ui::TextField& f) {
  if (&f != field.get()) return;
  // Catches text that arrives without passing the before-change rule, keeping at most `maxLength`
  // units.
  if (f.textLength() > spec_.maxLength) f.setText(base::cutUtf16(f.text(), spec_.maxLength));
}

void ProfileFieldEditor::SaveAction() {
  // A tap while a save is in flight is ignored.
  if (saving_.busy()) return;
  // Without a field, the empty text is checked; it fails the nickname and age checks and passes
  // the signature one.
  const std::optional<std::string> content = spec_.contentFor(field ? field->text() : "");
  if (!content) {
    showErrorHint(*this, spec_.errorText);
    return;
  }
  // The reply closure holds the editor strongly, so the default is written and the pop happens
  // even if the editor has already left the screen.
  auto s = self();
  saving_.send(api::updateUser(currentUserId(), spec_.updateType, *content),
               [s, value = *content](const RequestError* error, const std::optional<std::string>& data) {
                 handleReply(*s, error, data, [&](const base::Json&) {
                   // The value written is the content that was sent, e.g. "7" for a typed "007",
                   // not the field's text.
                   base::UserDefaults::standard().setObject(value, s->spec_.defaultsKey);
                   if (auto* nav = s->navigationController()) nav->popViewController(true);
                 });
               });
}

}  // namespace velmor
