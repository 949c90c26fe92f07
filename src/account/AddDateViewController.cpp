/*
 * Builds and runs a profile-completion screen with a photo, a nickname, a sex choice, a done
 * button and a skip button. viewDidLoad builds the views in order, and every button reaches the
 * controller through a weak pointer from self(), so a tap after the controller is gone does
 * nothing. img_type is 1 until a photo is picked and 2 after, and sex stays empty until 男 or 女 is
 * tapped. LoginAction checks both before sending editUser; on success it signs in and pops to the
 * root. The nickname is held to kNickNameMax UTF-16 units twice: by the delegate check and again
 * after each change.
 */
#include "src/account/AddDateViewController.h"

#include "platform/base/Utf16.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/common/AccountViews.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {
const gfx::Color kSystemGrey = gfx::Color::white(0.5);
}  // namespace

std::shared_ptr<AddDateViewController> AddDateViewController::self() {
  return sharedSelf(this);
}

// Stores user_id as the value's description, then lets the base class handle the key as usual.
void AddDateViewController::setValue(const std::string& key, const base::Value& v) {
  if (key == "user_id") user_id = v.description();
  ViewController::setValue(key, v);
}

// Cuts to kNickNameMax counted in UTF-16 units, the same unit the length checks below use.
std::string AddDateViewController::cutNickName(const std::string& text) {
  return base::cutUtf16(text, kNickNameMax);
}

void AddDateViewController::viewDidLoad() {
  // Marks the default picture; LoginAction refuses until a picked photo sets 2.
  img_type = 1;
  view()->setBackgroundColor(gfx::Color::whiteColor());
  buildTopBar();
  buildPhotoPicker();
  buildNickNameField();
  buildSexChoice();
  buildDoneButton();
  std::weak_ptr<AddDateViewController> weak = self();
  account::onBackgroundTap(*view(), [weak] {
    if (auto s = weak.lock()) s->keyboardHide();
  });
}

// Wraps a member function as a control action that first locks a weak pointer, so it is skipped
// once the controller is gone.
ui::Control::Action AddDateViewController::actionOf(void (AddDateViewController::*fn)()) {
  std::weak_ptr<AddDateViewController> weak = self();
  return [weak, fn](ui::Control&) {
    if (auto s = weak.lock()) ((*s).*fn)();
  };
}

// Back, the title and 跳过.
void AddDateViewController::buildTopBar() {
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  std::weak_ptr<AddDateViewController> weak = self();
  account::backButton(v, [weak] {
    if (auto s = weak.lock()) s->backAction();
  });
  account::titleLabel(v, "完善资料");
  // Sits at the right edge: with W = 375, x is 315, and the 50-wide button ends 10 points from the
  // edge.
  jump_btn = std::make_shared<ui::Button>(gfx::Rect(W - 60, 20, 50, 44));
  jump_btn->setTitle("跳过");
  jump_btn->setTitleColor(account::kTextGrey);
  jump_btn->setFont(text::Font::systemFont(15));
  jump_btn->addTarget(ui::ControlEvent::TouchUpInside, actionOf(&AddDateViewController::jumpAction));
  v.addSubview(jump_btn);
}

// The round photo, the button over it and its hint.
void AddDateViewController::buildPhotoPicker() {
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  // Centred: W/2 − 45 with a width of 90. A corner radius of half the side, together with
  // clipping, makes it round.
  user_photo = std::make_shared<ui::ImageView>(gfx::Rect(W / 2 - 45, 100, 90, 90));
  user_photo->setImage(gfx::Image::named("默认头像"));
  user_photo->setContentMode(ui::ContentMode::ScaleAspectFill);
  user_photo->setCornerRadius(45);
  user_photo->setClipsToBounds(true);
  v.addSubview(user_photo);
  // Same frame as the photo and added after it, so it lies on top and takes the taps.
  photo_btn = std::make_shared<ui::Button>(user_photo->frame());
  photo_btn->addTarget(ui::ControlEvent::TouchUpInside, actionOf(&AddDateViewController::photoAction));
  v.addSubview(photo_btn);
  // At y 198, just under the photo's bottom edge at 190.
  auto photoHint = std::make_shared<ui::Label>(gfx::Rect(0, 198, W, 20));
  photoHint->setText("点击上传头像");
  photoHint->setTextAlignment(ui::TextAlignment::Center);
  photoHint->setFont(text::Font::systemFont(13));
  photoHint->setTextColor(account::kPlaceholderGrey);
  v.addSubview(photoHint);
}

// The nickname in its bordered box; every edit is cut to the limit.
void AddDateViewController::buildNickNameField() {
  const double W = ui::Application::shared().screenSize().width;
  nick_view = std::make_shared<ui::View>(gfx::Rect(30, 240, W - 60, 44));
  nick_view->setBorder(0.5, account::kLineGrey);
  nick_view->setCornerRadius(2);
  nick_view->setClipsToBounds(true);
  view()->addSubview(nick_view);
  nick_name = std::make_shared<ui::TextField>(gfx::Rect(0, 0, W - 60, 44));
  nick_name->setPlaceholder("请输入昵称");
  nick_name->placeholderColor = account::kPlaceholderGrey;
  nick_name->setFont(text::Font::systemFont(16));
  // A 10-point blank left view always shown, which pads the text away from the border.
  nick_name->setLeftView(std::make_shared<ui::View>(gfx::Rect(0, 0, 10, 26)));
  nick_name->leftViewMode = ui::TextFieldViewMode::Always;
  nick_name->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
  // The controller is the field's delegate, so shouldChangeCharactersInRange judges each edit
  // before it happens.
  nick_name->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
  nick_name->addTarget(ui::ControlEvent::EditingChanged, actionOf(&AddDateViewController::nickNameChanged));
  nick_view->addSubview(nick_name);
}

// 男 and 女, each a button with its label; a tap runs click with the button's tag.
void AddDateViewController::buildSexChoice() {
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  std::weak_ptr<AddDateViewController> weak = self();
  // Makes one choice at x with its tag and puts its label 36 points to the right; the label
  // argument is filled in for later recolouring by click.
  auto sexButton = [&](double x, int tag, std::shared_ptr<ui::Label>& label, const char* text) {
    auto b = std::make_shared<ui::Button>(gfx::Rect(x, 310, 30, 30));
    b->setImage(gfx::Image::named("不选"));
    b->setTag(tag);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto s = weak.lock()) s->click(sender);
    });
    v.addSubview(b);
    label = std::make_shared<ui::Label>(gfx::Rect(x + 36, 310, 40, 30));
    label->setText(text);
    label->setFont(text::Font::systemFont(16));
    label->setTextColor(kSystemGrey);
    v.addSubview(label);
    return b;
  };
  // Tags 1 and 2; click reads tag 1 as 男 and any other tag as 女.
  boy_btn = sexButton(W / 2 - 100, 1, boy_lb, "男");
  girl_btn = sexButton(W / 2 + 30, 2, girl_lb, "女");
}

void AddDateViewController::buildDoneButton() {
  const double W = ui::Application::shared().screenSize().width;
  login_btn = account::accentButton(gfx::Rect(30, 380, W - 60, 44), "完成");
  login_btn->setCornerRadius(2);
  login_btn->setClipsToBounds(true);
  login_btn->addTarget(ui::ControlEvent::TouchUpInside, actionOf(&AddDateViewController::LoginAction));
  view()->addSubview(login_btn);
}

void AddDateViewController::viewWillAppear(bool) {
  account::hideBars(*this, false);
}

void AddDateViewController::backAction() {
  if (auto* nav = navigationController()) nav->popViewController(true);
}

void AddDateViewController::keyboardHide() {
  nick_name->resignFirstResponder();
}

void AddDateViewController::photoAction() {
  keyboardHide();
  photosView::presentInViewController(self());
}

void AddDateViewController::photoFromImagePickerView(const gfx::ImageRef& image) {
  // A result without an edited image chooses nothing.
  if (!image) return;
  img_type = 2;
  user_photo->setImage(image);
}

// For example, tapping 女 (tag 2) gives boy false: 女 shows "选", 男 shows "不选", sex becomes "0" and
// 女's label turns dark grey.
void AddDateViewController::click(const ui::Control& sender) {
  const bool boy = sender.tag() == 1;
  boy_btn->setImage(gfx::Image::named(boy ? "选" : "不选"));
  girl_btn->setImage(gfx::Image::named(boy ? "不选" : "选"));
  sex = boy ? "1" : "0";
  const gfx::Color chosen = gfx::Color::rgb(98, 98, 98);
  boy_lb->setTextColor(boy ? chosen : kSystemGrey);
  girl_lb->setTextColor(boy ? kSystemGrey : chosen);
}

bool AddDateViewController::shouldChangeCharactersInRange(ui::TextField& field, text::Range range,
                                                          const std::string& replacement) {
  // Only a non-empty replacement can lengthen the text.
  if (replacement.empty()) return true;  // deleting always works
  const std::u16string& current = field.text16();
  // The range is clamped to the current text, so a range past its end acts as an append.
  const size_t from = std::min(range.location, current.size());
  const size_t to = std::min(range.end(), current.size());
  // For example, "abc" with the range at 1 of length 1 replaced by "XY" gives from 1, to 2 and the
  // result "aXYc".
  std::u16string result = current.substr(0, from) + base::toUtf16(replacement) + current.substr(to);
  if (result.size() <= kNickNameMax) return true;
  // Too long: the field gets the cut result and the edit is refused, so it is not applied a second
  // time.
  field.setText(cutNickName(base::toUtf8(result)));
  return false;
}

void AddDateViewController::nickNameChanged() {
  // Catches any change that still leaves the text over the limit.
  if (nick_name->textLength() > kNickNameMax) nick_name->setText(cutNickName(nick_name->text()));
}

void AddDateViewController::jumpAction() {
  // Skipping signs in with the stored user_id and no profile; on failure the screen stays with a
  // hint.
  if (!signIn(base::Value(user_id))) {
    showErrorHint(*this, kLoadFailedText);
    return;
  }
  if (auto* nav = navigationController()) nav->popToRootViewController(true);
}

void AddDateViewController::LoginAction() {
  // The checks run in order (photo, nickname, sex), and only the first one that fails shows its
  // hint.
  if (img_type != 2) {
    showErrorHint(*this, "请上传头像");
    return;
  }
  if (nick_name->text().empty()) {
    showErrorHint(*this, "昵称不能为空！");
    return;
  }
  if (sex.empty()) {
    showErrorHint(*this, "性别不能为空！");
    return;
  }
  // One upload at a time; the button looks off until the reply.
  auto s = self();
  const bool sent = submitting_.send(api::editUser(user_id, nick_name->text(), sex, user_photo->image()),
                                     [s](const RequestError* error, const std::optional<std::string>& data) {
                                       // Re-enabled before the reply is judged, so an error leaves
                                       // the button usable again.
                                       s->login_btn->setEnabled(true);
                                       handleReply(*s, error, data, [&](const base::Json& root) {
                                         // The account signed in is the user_id from the reply,
                                         // not the stored one.
                                         if (!signIn(base::Value::at(root, "user_id"))) {
                                           showErrorHint(*s, kLoadFailedText);
                                           return;
                                         }
                                         if (auto* nav = s->navigationController())
                                           nav->popToRootViewController(true);
                                       });
                                     });
  // When send declines the request, the button is left unchanged.
  if (sent) login_btn->setEnabled(false);
}

}  // namespace velmor
