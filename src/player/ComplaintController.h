#pragma once
// The report screen (scene "complaint" of "Main"): the reasons of one kind as buttons, three to a
// row, a text view with its hint, and the submit. Whoever pushes it sets, before it loads:
//   type        "1" reports a video; anything else (the comment sheet sets "2") a comment;
//   video_id    the video, or the video the comment belongs to;
//   comment_id  the comment (comment reports only).
// The screen does not test sign-in: openComplaint() below is the one way in and tests it first.
//
// One report per screen: while a report is under way, and after one went through, the submit sends
// nothing. A success shows "举报成功" and takes this screen off the stack 0.5 s later, unless the
// user has left it by then.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "src/net/InFlight.h"
#include "src/ui/keyboardTools.h"

namespace velmor {

class ComplaintController : public ui::ViewController, public ui::TextViewDelegate {
 public:
  static constexpr double kPopDelay = 0.5;
  static constexpr double kKeyboardAnimation = 0.3;
  static constexpr double kFirstRowY = 72;
  static constexpr double kRowStep = 48;
  static constexpr double kButtonHeight = 40;
  static constexpr double kTextViewHeight = 150;

  void setValue(const std::string& key, const base::Value& v) override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::string type, video_id, comment_id;

  // The offered reasons of the last reply (entries with an `id` and a `name`), in button order:
  // video reasons in arr1, comment reasons in arr2.
  std::vector<base::Json> arr1, arr2;
  int count = -1;                   // index of the chosen reason, -1 until one is chosen
  std::shared_ptr<ui::Button> btn;  // the reason button chosen last
  std::shared_ptr<KeyboardToolbar> keyboardtools;

  // Outlets.
  std::shared_ptr<ui::TextView> textview;
  std::shared_ptr<ui::Label> miaoshu_label;

  // Actions.
  void click(const ui::Control& sender);
  void sure();
  void back();
  void enterAction();
  void cancelAction();

  bool textViewShouldBeginEditing(ui::TextView& tv) override;

  // The reason buttons on screen, in list order.
  const std::vector<std::shared_ptr<ui::Button>>& reasonButtons() const { return buttons_; }
  bool isVideoReport() const { return type == "1"; }
  static gfx::Color unchosenColor();
  static gfx::Color chosenColor();

 private:
  std::shared_ptr<ComplaintController> self();
  const std::vector<base::Json>& reasons() const { return isVideoReport() ? arr1 : arr2; }
  void reasonsArrived(const base::Json& root);
  void buildButtons(const std::vector<base::Json>& list);
  void placeText();
  void closeKeyboard(bool showHint);
  void succeeded();

  std::vector<std::shared_ptr<ui::Button>> buttons_;
  InFlight sending_;
  bool reported_ = false;
  base::TimerRef pop_;
};

}  // namespace velmor
