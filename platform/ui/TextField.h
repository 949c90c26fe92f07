#pragma once
// A one-line text input (a control): typing through the delegate (TextInput.h), editing control events
// (EditingDidBegin, EditingChanged, EditingDidEnd, EditingDidEndOnExit) and the first responder. Its
// text, or the placeholder, is shown in a label inside it; a secure field shows one dot per character.

#include <memory>
#include <string>

#include "platform/ui/TextInput.h"

namespace ui {

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // `range` in UTF-16 units of the current text; `replacement` is UTF-8 ("" for a delete).
  virtual bool shouldChangeCharactersInRange(TextField&, text::Range /*range*/,
                                             const std::string& /*replacement*/) {
    return true;
  }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class TextField : public Control, public TextInput {
 public:
  TextField();
  explicit TextField(const Rect& frame);

  View& responderView() override { return *this; }
  bool canBecomeFirstResponder() const override { return isEnabled(); }

  // Not owned (std::weak_ptr).
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  Color placeholderColor = Color::white(0.7);
  TextBorderStyle borderStyle = TextBorderStyle::None;
  ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;
  bool clearsOnBeginEditing = false;
  void setLeftView(std::shared_ptr<View> v);
  TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
  void setRightView(std::shared_ptr<View> v);
  TextFieldViewMode rightViewMode = TextFieldViewMode::Never;

  // True between begin and end of editing (the field is first responder).
  bool isEditing() const { return isFirstResponder(); }

  // The return key: asks the delegate; when it agrees, sends EditingDidEndOnExit, and a field with
  // targets for that event gives up the keyboard. Returns the delegate's answer.
  bool pressReturn();

  // What shows the text or the placeholder.
  const std::shared_ptr<Label>& displayLabel() const { return label_; }
  // The text as shown (the placeholder's when empty; dots when secure).
  std::string displayedText() const { return label_->text(); }

  void layoutSubviews() override;
  // The border of its style; the text is its display label's.
  bool drawsContent() const override { return true; }
  void drawRect(gfx::DrawContext& c, const Rect& r) override;

 protected:
  bool inputShouldChange(text::Range range, const std::string& replacement) override;
  void inputDidChange() override;
  void inputDisplayChanged() override;
  bool responderShouldBegin() override;
  void responderDidBegin() override;
  bool responderShouldEnd() override;
  void responderDidEnd() override;

 private:
  static bool shows(TextFieldViewMode mode, bool editing);
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<View> leftView_, rightView_;
};

using TextFieldRef = std::shared_ptr<TextField>;

}  // namespace ui
