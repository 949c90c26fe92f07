#pragma once
// A multi-line, scrollable text input: typing through the delegate (TextInput.h), the first responder,
// and a size that fits its text (lines broken at line-break opportunities, as the text layout does),
// which hosts use to grow a box with its text. As on a phone, a text view shows no placeholder; hosts
// lay their own label over it.

#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // `range` in UTF-16 units of the current text; `replacement` is UTF-8 ("\n" for the return key).
  virtual bool shouldChangeTextInRange(TextView&, text::Range /*range*/, const std::string& /*replacement*/) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView, public TextInput {
 public:
  TextView();
  explicit TextView(const Rect& frame);

  View& responderView() override { return *this; }
  bool canBecomeFirstResponder() const override { return editable; }
  // A tap on an editable text view gives it the keyboard.
  bool handlesTouches() const override { return editable; }
  void touchEnded(Point) override { becomeFirstResponder(); }

  // Not owned (std::weak_ptr).
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

  bool editable = true;
  bool selectable = true;
  // Space around the text block, and inside each line at both ends.
  EdgeInsets textContainerInset{8, 0, 8, 0};
  double lineFragmentPadding = 5;
  // The cursor's colour.
  Color tintColor = Color::rgb(0, 122, 255);

  // The width of `s` is kept; the height is what the text needs (at least one line).
  Size sizeThatFits(Size s) const override;

  // The return key types a line feed (through the delegate).
  bool pressReturn() { return insertText("\n"); }

  const std::shared_ptr<Label>& displayLabel() const { return label_; }

  void layoutSubviews() override;

 protected:
  bool inputShouldChange(text::Range range, const std::string& replacement) override;
  void inputDidChange() override;
  void inputDisplayChanged() override;
  bool responderShouldBegin() override;
  void responderDidBegin() override;
  bool responderShouldEnd() override;
  void responderDidEnd() override;

 private:
  double textHeight(double width) const;
  std::weak_ptr<TextViewDelegate> delegate_;
  std::shared_ptr<Label> label_;
};

using TextViewRef = std::shared_ptr<TextView>;

}  // namespace ui
