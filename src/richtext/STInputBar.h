#pragma once
// The one-line comment box: a button that switches between the emoji keyboard and the system
// keyboard, a text view that grows upwards with its text (34 to 80 points, scrolling above 70), a
// placeholder and a send button enabled only while there is text. It can follow the keyboard: it
// slides to sit on the keyboard when it shows and back to the bottom of the screen when it hides.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextView.h"
#include "src/richtext/STEmojiKeyboard.h"

namespace velmor {

class STInputBarDelegate {
 public:
  virtual ~STInputBarDelegate() = default;
  // The text view is about to begin editing.
  virtual void STInputBarclick() = 0;
};

class STInputBar : public ui::View, public ui::TextViewDelegate {
 public:
  static constexpr double kHeight = 50;
  static constexpr double kMinTextHeight = 34;
  static constexpr double kMaxTextHeight = 80;
  static constexpr double kScrollAbove = 70;

  // A bar as wide as the screen and 50 points high.
  static std::shared_ptr<STInputBar> inputBar();
  STInputBar();
  ~STInputBar() override;

  void setPlaceHolder(const std::string& placeHolder);
  const std::string& placeHolder() const { return placeHolder_; }
  void setDidSendClicked(std::function<void(const std::string&)> handler) {
    sendDidClickedHandler_ = std::move(handler);
  }
  void setFitWhenKeyboardShowOrHide(bool fit);
  bool fitWhenKeyboardShowOrHide() const { return fitWhenKeyboardShowOrHide_; }
  // Not owned.
  void setDelegate(std::weak_ptr<STInputBarDelegate> d) { delegate_ = std::move(d); }

  void open();
  void close();
  bool resignFirstResponder();

  const std::shared_ptr<ui::Button>& keyboardTypeButton() const { return keyboardTypeButton_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::View>& la() const { return la_; }
  const std::shared_ptr<ui::Label>& placeHolderLabel() const { return placeHolderLabel_; }
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
  const std::shared_ptr<STEmojiKeyboard>& keyboard() const { return keyboard_; }
  static const std::vector<std::string>& switchKeyboardImages();

  // Sizes the box to its text (after every change and after sending).
  void layout();

  // ui::TextViewDelegate
  bool textViewShouldBeginEditing(ui::TextView&) override;
  void textViewDidChange(ui::TextView&) override { layout(); }

 private:
  void build();
  void switchKeyboard();
  void send();
  void keyboardWillShow(const base::Notification& n);
  void keyboardWillHide(const base::Notification& n);

  std::shared_ptr<ui::Button> keyboardTypeButton_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::View> la_;
  std::shared_ptr<ui::Label> placeHolderLabel_;
  std::shared_ptr<ui::Button> sendButton_;
  std::shared_ptr<STEmojiKeyboard> keyboard_;
  std::string placeHolder_;
  std::function<void(const std::string&)> sendDidClickedHandler_;
  std::weak_ptr<STInputBarDelegate> delegate_;
  bool fitWhenKeyboardShowOrHide_ = false;
  // Each registration is one observer of each notification; all go with the bar.
  std::vector<base::ObserverToken> observers_;
};

}  // namespace velmor
