/*
 * A report screen for a video or a comment. On load it builds the navigation bar, a text view and
 * a hint label, then asks for the report reasons. reasonsArrived filters them and lays out buttons
 * three to a row, and click records the chosen index in `count`. sure checks the choice and the
 * text, then sends the report through the `sending_` guard. succeeded then shows a notice and
 * later pops the screen. isVideoReport() picks the video or the comment calls throughout.
 */
#include "src/player/ComplaintController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/common/AccountViews.h"
#include "src/common/VideoRowActions.h"
#include "src/net/Api.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"
#include "src/ui/Colors.h"
#include "src/ui/HUD.h"
#include "src/ui/SharedSelf.h"
#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

constexpr const char* kChooseReason = "请选择举报类型";
constexpr const char* kWriteContent = "请输入举报内容";
constexpr const char* kReported = "举报成功";
constexpr const char* kHintText = "请描述举报内容";
constexpr double kMargin = 16;
constexpr double kGap = 20;

// A reason the user can choose: an object with an `id` and a `name` that are not empty.
bool offered(const base::Json& entry) {
  // Entries whose `id` or `name` text is empty are dropped, so every button has a label and an id
  // to send.
  return entry.is_object() && !base::Value::at(entry, "id").text().empty() &&
         !base::Value::at(entry, "name").text().empty();
}

}  // namespace

gfx::Color ComplaintController::unchosenColor() {
  return gfx::Color::rgb(153, 153, 153);  // grey 0.6
}

gfx::Color ComplaintController::chosenColor() {
  return kAccent;
}

std::shared_ptr<ComplaintController> ComplaintController::self() {
  return sharedSelf(this);
}

// The three keys are copied into fields as text, and every key, these included, still goes on to
// the base class.
void ComplaintController::setValue(const std::string& key, const base::Value& v) {
  if (key == "type") type = v.text();
  if (key == "video_id") video_id = v.text();
  if (key == "comment_id") comment_id = v.text();
  ViewController::setValue(key, v);
}

void ComplaintController::viewDidLoad() {
  // `count` of -1 means nothing is chosen yet. `btn` starts as a button on no view, so the first
  // click's colour reset changes nothing on screen.
  count = -1;
  btn = std::make_shared<ui::Button>();
  automaticallyAdjustsScrollViewInsets = false;
  auto& v = *view();
  const double W = ui::Application::shared().screenSize().width;
  v.setBackgroundColor(gfx::Color::whiteColor());
  // A weak pointer is captured so that the actions and replies never keep a popped screen alive.
  std::weak_ptr<ComplaintController> weak = self();

  // The navigation bar carries the title, the back button and the submit.
  setTitle("举报");
  auto backItem = std::make_shared<ui::BarButtonItem>();
  backItem->image = gfx::Image::named("返回");
  backItem->accessibilityIdentifier = "back";
  backItem->action = [weak] {
    if (auto s = weak.lock()) s->back();
  };
  navigationItem().leftBarButtonItem = backItem;
  auto sureItem = std::make_shared<ui::BarButtonItem>();
  sureItem->title = "提交";
  sureItem->accessibilityIdentifier = "sure";
  sureItem->action = [weak] {
    if (auto s = weak.lock()) s->sure();
  };
  navigationItem().rightBarButtonItem = sureItem;

  // The keyboard bar's two buttons call enterAction and cancelAction on this screen.
  keyboardtools = keyboardTools::initKeyboardTollsTarger(self(), &ComplaintController::enterAction,
                                                         &ComplaintController::cancelAction);

  // The y of 0 is temporary; placeText moves the text view below the reason buttons.
  textview = std::make_shared<ui::TextView>(gfx::Rect(kMargin, 0, W - 2 * kMargin, kTextViewHeight));
  textview->setFont(text::Font::systemFont(15));
  textview->setBorder(0.5, account::kLineGrey);
  textview->setAccessibilityIdentifier("textview");
  textview->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
  v.addSubview(textview);
  miaoshu_label = ToolClassController::creatLabelsize(gfx::Rect(0, 0, W - 2 * kMargin - 10, 20), kHintText,
                                                      15, 1, account::kPlaceholderGrey);
  miaoshu_label->setUserInteractionEnabled(false);  // a tap on the hint reaches the text view
  v.addSubview(miaoshu_label);
  placeText();

  // The reasons are fetched with the default reply options, so a failure shows a toast and is not
  // retried.
  const api::Call call = isVideoReport() ? api::addVideoAccuseInit() : api::addCommentAccuseInit();
  call.send([weak](const RequestError* error, const std::optional<std::string>& data) {
    auto s = weak.lock();
    if (!s) return;
    handleReply(*s, error, data, [&](const base::Json& root) { s->reasonsArrived(root); });
  });
}

void ComplaintController::viewWillAppear(bool animated) {
  ui::Application::shared().statusBarHidden = false;
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ComplaintController::reasonsArrived(const base::Json& root) {
  // A `list` that is not an array offers nothing; entries that cannot be chosen or sent are left out,
  // so button k is always entry k of the kept list.
  std::vector<base::Json> list;
  const base::Value raw = base::Value::at(root, "list");
  if (raw.isArray()) {
    for (const auto& entry : raw.json()) {
      if (offered(entry)) list.push_back(entry);
    }
  }
  (isVideoReport() ? arr1 : arr2) = list;
  count = -1;
  buildButtons(list);
}

void ComplaintController::buildButtons(const std::vector<base::Json>& list) {
  // Old buttons are removed first, so a second arrival replaces the buttons rather than stacking
  // them.
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  const double W = ui::Application::shared().screenSize().width;
  // Three columns share the width left after the margins and two gaps; on a 375-wide screen, (375
  // - 32 - 40) / 3 = 101.
  const double w = (W - 2 * kMargin - 2 * kGap) / 3;
  std::weak_ptr<ComplaintController> weak = self();
  for (size_t k = 0; k < list.size(); ++k) {
    // Three to a row, so that every reason stays on screen however many there are.
    const double c = static_cast<double>(k % 3);
    // Example: k = 4 gives column 1 and row 1, so x = 16 + 1 * (20 + 101) = 137 and y = kFirstRowY
    // + kRowStep.
    const double y = kFirstRowY + kRowStep * static_cast<double>(k / 3);
    auto b = ToolClassController::creatButtontype(1, gfx::Rect(kMargin + c * (kGap + w), y, w, kButtonHeight),
                                                  base::Value::at(list[k], "name").text(), 15,
                                                  gfx::Color::whiteColor());
    // Tags start at 1, so the default tag 0 never matches a reason; click subtracts one again.
    b->setTag(static_cast<int>(k) + 1);
    b->setBackgroundColor(unchosenColor());
    b->setCornerRadius(5);
    b->setClipsToBounds(true);
    b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
      if (auto s = weak.lock()) s->click(sender);
    });
    view()->addSubview(b);
    buttons_.push_back(b);
  }
  placeText();
}

void ComplaintController::placeText() {
  // Rows round up, with at least one: 4 buttons give (4 + 2) / 3 = 2 rows, and 0 buttons give 1.
  // The text view then starts 8 below the last row.
  const size_t rows = std::max<size_t>(1, (buttons_.size() + 2) / 3);
  const double top = kFirstRowY + kRowStep * static_cast<double>(rows) + 8;
  gfx::Rect f = textview->frame();
  textview->setFrame(gfx::Rect(f.x(), top, f.width(), f.height()));
  // Where the first line of text begins.
  miaoshu_label->setFrame(gfx::Rect(f.x() + textview->lineFragmentPadding,
                                    top + textview->textContainerInset.top, miaoshu_label->frame().width(),
                                    miaoshu_label->frame().height()));
}

void ComplaintController::click(const ui::Control& sender) {
  const int index = sender.tag() - 1;
  // Rejects tag 0 and any tag beyond the current buttons.
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  count = index;
  // The previous choice goes grey before the new one takes the accent colour, so only one button
  // shows as chosen.
  if (btn) btn->setBackgroundColor(unchosenColor());
  btn = buttons_[static_cast<size_t>(index)];
  btn->setBackgroundColor(chosenColor());
}

bool ComplaintController::textViewShouldBeginEditing(ui::TextView& tv) {
  // The hint hides as editing starts, and the keyboard bar is attached each time editing begins.
  miaoshu_label->setHidden(true);
  tv.setInputAccessoryView(keyboardtools);
  return true;
}

void ComplaintController::closeKeyboard(bool showHint) {
  ui::View::animate(kKeyboardAnimation, [&] {
    textview->resignFirstResponder();
    if (showHint) miaoshu_label->setHidden(false);
  });
}

void ComplaintController::enterAction() {
  closeKeyboard(false);
}

void ComplaintController::cancelAction() {
  // Cancel empties the text and shows the hint again. Enter keeps the text and leaves the hint
  // hidden.
  textview->setText("");
  closeKeyboard(true);
}

void ComplaintController::sure() {
  // Nothing is sent while a report is under way or once one has succeeded.
  if (sending_.busy() || reported_) return;
  const auto& list = reasons();
  // Checked against the current reasons list, so both -1 and an index left over from an older,
  // longer list ask the user to choose.
  if (count < 0 || count >= static_cast<int>(list.size())) {
    showErrorHint(*this, kChooseReason);
    return;
  }
  const std::string content = textview->text();
  // Only a fully empty text is refused; text of spaces alone is sent.
  if (content.empty()) {
    showErrorHint(*this, kWriteContent);
    return;
  }
  // description() sends a numeric id as its text form.
  const std::string report_type = base::Value::at(list[static_cast<size_t>(count)], "id").description();
  // A comment report sends the video id as well as the comment id.
  const api::Call call =
      isVideoReport() ? api::addVideoAccuse(currentUserId(), video_id, report_type, content)
                      : api::addCommentAccuse(currentUserId(), video_id, report_type, content, comment_id);
  std::weak_ptr<ComplaintController> weak = self();
  // The guard is free again before handleReply runs, so after a refused or failed report the user
  // can submit again.
  sending_.send(call, [weak](const RequestError* error, const std::optional<std::string>& data) {
    auto s = weak.lock();
    if (!s) return;
    handleReply(*s, error, data, [&](const base::Json&) { s->succeeded(); });
  });
}

void ComplaintController::succeeded() {
  // `reported_` blocks further submits at once, even though the pop is delayed.
  reported_ = true;
  showHint(*this, kReported);
  std::weak_ptr<ComplaintController> weak = self();
  // The pop is scheduled after kPopDelay, and its handle is kept in pop_.
  pop_ = base::RunLoop::main().after(kPopDelay, [weak] {
    auto s = weak.lock();
    if (!s) return;
    // Only this screen, and only while it is still the one on top.
    auto* nav = s->navigationController();
    // If another screen was pushed meanwhile, or this one is already gone, nothing is popped.
    if (nav && nav->topViewController() == s.get()) nav->popViewController(true);
  });
}

void ComplaintController::back() {
  // Pops without waiting for a report under way; that reply is then dropped when the weak pointer
  // no longer locks.
  if (auto* nav = navigationController()) nav->popViewController(true);
}

}  // namespace velmor
