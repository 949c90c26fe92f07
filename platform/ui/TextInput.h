#pragma once
// What text fields and text views share: UTF-8 text counted in UTF-16 units, the selection, typing
// that goes through the delegate, the keyboard's look and the input view slots.
//
// Typing (insertText, deleteBackward, replaceRange) acts as a keyboard does: the delegate is asked
// with the UTF-16 range and the replacement, the text changes, the delegate is told and the
// text-changed notification (kTextFieldTextDidChange / kTextViewTextDidChange, object: the field or
// view as a View*) is posted. Setting the text from code does none of that. Every range is moved to
// code-point boundaries, and a delete removes the whole character (grapheme cluster) before the cursor.

#include <memory>
#include <string>
#include <string_view>

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/Responder.h"

namespace ui {

inline constexpr const char* kTextFieldTextDidChange = "ui.TextFieldTextDidChange";
inline constexpr const char* kTextViewTextDidChange = "ui.TextViewTextDidChange";

// The keyboards and return keys the screens ask for: the letter keys, or a digit pad.
enum class KeyboardType { Default, NumberPad, PhonePad };
enum class ReturnKeyType { Default, Search };
enum class AutocorrectionType { Default, No, Yes };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

// The keyboard's current input mode, as far as the screens ask: its primary language ("zh-Hans" for
// a Chinese input method, "en-US" for plain keys). The window's composition events set it.
struct TextInputMode {
  static const std::string& currentPrimaryLanguage();
  static void setCurrentPrimaryLanguage(std::string language);
};

class TextInput : public Responder {
 public:
  // The text as UTF-8; its length and ranges in UTF-16 units.
  std::string text() const;
  const std::u16string& text16() const { return text16_; }
  size_t textLength() const { return text16_.size(); }
  bool hasText() const { return !text16_.empty(); }
  // From code: no delegate call, no notification; the cursor goes to the end.
  void setText(std::string_view utf8);

  text::Range selectedRange() const { return selection_; }
  void setSelectedRange(text::Range r);

  // A keyboard's edits (see above). False when the delegate refused or there was nothing to delete.
  bool insertText(std::string_view utf8);
  bool deleteBackward();
  bool replaceRange(text::Range r, std::string_view utf8);

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p);
  text::Font font() const { return font_; }
  void setFont(text::Font f);
  Color textColor() const { return textColor_; }
  void setTextColor(Color c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool s);

  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  AutocorrectionType autocorrectionType = AutocorrectionType::Default;
  AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
  bool enablesReturnKeyAutomatically = false;

  // Stand-ins for the system keyboard (the emoji keyboard) and the bar above it (a toolbar). They are
  // held here; the keyboard's height follows them (216, or the input view's height, plus the
  // accessory's height).
  void setInputView(std::shared_ptr<View> v) { inputView_ = std::move(v); }
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputAccessoryView(std::shared_ptr<View> v) { inputAccessoryView_ = std::move(v); }
  const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
  // Tells the keyboard that the input views changed (a new keyboard will-show while first responder).
  void reloadInputViews() { keyboardDidChange(); }

  // An input method's composition in progress ("zhong" before it becomes "中"): shown at the cursor,
  // underlined. It is not part of text(), and no delegate call or notification hears it; the
  // composed text arrives once, through insertText.
  const std::string& markedText() const { return marked_; }
  bool hasMarkedText() const { return !marked_.empty(); }
  void setMarkedText(std::string utf8) {
    marked_ = std::move(utf8);
    inputDisplayChanged();
  }
  void unmarkText() { setMarkedText(""); }

 protected:
  // The edit about to happen (range in UTF-16 units); false refuses it.
  virtual bool inputShouldChange(text::Range range, const std::string& replacement) = 0;
  // After an edit: delegate and notification.
  virtual void inputDidChange() = 0;
  // The text, placeholder or look changed: refresh what is shown.
  virtual void inputDisplayChanged() {}
  double keyboardHeight() const override;
  // Puts the cursor at the end (editing begins).
  void moveCursorToEnd() { selection_ = {text16_.size(), 0}; }

 private:
  text::Range aligned(text::Range r) const;

  std::u16string text16_;
  text::Range selection_;
  std::string placeholder_;
  text::Font font_ = text::Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  std::shared_ptr<View> inputView_, inputAccessoryView_;
  std::string marked_;
};

}  // namespace ui
