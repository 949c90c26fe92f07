/*
 * Keeps a one-line field's text or placeholder in a label child and redraws its border by style.
 * The TextInput setters store a value and call inputDisplayChanged, which refreshes the label's
 * text, font, colour and alignment and asks for layout and display. layoutSubviews shows or hides
 * the side views by their modes and the editing state, then fits the label between them. The
 * responder hooks ask the delegate first, then send the editing control events, and typing is
 * checked with the delegate's shouldChange answer before the text changes.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Utf16.h"
#include "platform/graphics/DrawContext.h"
#include "platform/text/Fonts.h"

namespace ui {

TextField::TextField() : TextField(Rect(0, 0, 100, 30)) {}

TextField::TextField(const Rect& frame) : Control(frame) {
  // The label must exist before inputDisplayChanged runs, since that dereferences label_; with
  // interaction off, touches go to the field and not the label.
  label_ = std::make_shared<Label>();
  label_->setUserInteractionEnabled(false);
  addSubview(label_);
  // A new field shows its placeholder, font and alignment before any setter is called.
  inputDisplayChanged();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // The old view leaves the field first, so a replaced side view is not left behind as a stray
  // subview.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
  inputDisplayChanged();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
  inputDisplayChanged();
}

// Decides visibility from the mode and the editing state: WhileEditing shows only while the field
// is first responder, and UnlessEditing shows only while it is not.
bool TextField::shows(TextFieldViewMode mode, bool editing) {
  switch (mode) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return editing;
    case TextFieldViewMode::UnlessEditing:
      return !editing;
    case TextFieldViewMode::Always:
      return true;
  }
  return false;
}

void TextField::layoutSubviews() {
  Rect b = bounds();
  bool editing = isEditing();
  double left = 0, right = 0;
  // Hides a view whose mode says no; otherwise keeps its size, centres it vertically at its edge
  // and returns its width (0 when absent or hidden).
  auto place = [&](const std::shared_ptr<View>& v, TextFieldViewMode mode, bool atLeft) {
    if (!v) return 0.0;
    bool show = shows(mode, editing);
    v->setHidden(!show);
    if (!show) return 0.0;
    Rect f = v->frame();
    double y = (b.height() - f.height()) / 2;
    v->setFrame(Rect(atLeft ? 0 : b.width() - f.width(), y, f.width(), f.height()));
    return f.width();
  };
  left = place(leftView_, leftViewMode, true);
  right = place(rightView_, rightViewMode, false);
  // A side view's width replaces the border inset on its side: at width 100 with a border and a
  // 20-wide left view, x=20 and w=100-20-7=73.
  double inset = borderStyle == TextBorderStyle::None ? 0 : 7;
  double x = left > 0 ? left : inset;
  double w = std::max(0.0, b.width() - x - (right > 0 ? right : inset));
  double lineH = text::lineHeight(font());
  double y = 0, h = b.height();
  // Center at height 30 with a line height of 20 gives y=5, h=20; Fill uses the whole height.
  switch (contentVerticalAlignment) {
    case ContentVerticalAlignment::Center:
      y = (b.height() - lineH) / 2;
      h = lineH;
      break;
    case ContentVerticalAlignment::Top:
      h = lineH;
      break;
    case ContentVerticalAlignment::Bottom:
      y = b.height() - lineH;
      h = lineH;
      break;
    case ContentVerticalAlignment::Fill:
      break;
  }
  label_->setFrame(Rect(x, y, w, h));
}

void TextField::inputDisplayChanged() {
  label_->setFont(font());
  label_->setTextAlignment(textAlignment());
  if (hasText()) {
    // For "a😀" (three UTF-16 units, the last a low surrogate) this gives two dots.
    if (isSecureTextEntry()) {
      // One dot per code point (the second half of a surrogate pair adds none).
      std::string dots;
      for (char16_t c : text16()) {
        if (c < 0xDC00 || c > 0xDFFF) dots += "\u2022";
      }
      label_->setText(dots);
    } else {
      label_->setText(text());
    }
    label_->setTextColor(textColor());
  } else {
    // An empty field shows the placeholder in placeholderColor instead of the text colour.
    label_->setText(placeholder());
    label_->setTextColor(placeholderColor);
  }
  // Layout is asked for because a new font changes the line height used for the label's frame.
  setNeedsLayout();
  setNeedsDisplay();
}

bool TextField::inputShouldChange(text::Range range, const std::string& replacement) {
  if (auto d = delegate()) return d->shouldChangeCharactersInRange(*this, range, replacement);
  return true;
}

void TextField::inputDidChange() {
  // The strong reference keeps the field alive while targets and notification observers run.
  auto keep = weak_from_this().lock();
  sendActions(ControlEvent::EditingChanged);
  base::NotificationCenter::defaultCenter().post(kTextFieldTextDidChange, static_cast<const View*>(this));
}

bool TextField::responderShouldBegin() {
  if (auto d = delegate()) return d->textFieldShouldBeginEditing(*this);
  return true;
}

void TextField::responderDidBegin() {
  // setText replaces the text without asking the delegate and without sending EditingChanged.
  if (clearsOnBeginEditing) setText("");
  moveCursorToEnd();
  setNeedsLayout();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::EditingDidBegin);
}

bool TextField::responderShouldEnd() {
  if (auto d = delegate()) return d->textFieldShouldEndEditing(*this);
  return true;
}

void TextField::responderDidEnd() {
  setNeedsLayout();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::EditingDidEnd);
}

bool TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  bool ok = true;
  if (auto d = delegate()) ok = d->textFieldShouldReturn(*this);
  if (!ok) return false;
  // Targets are counted before the actions run; the field gives up first responder only when some
  // target exists, yet returns true either way.
  bool exits = targetCount(ControlEvent::EditingDidEndOnExit) > 0;
  sendActions(ControlEvent::EditingDidEndOnExit);
  if (exits) resignFirstResponder();
  return true;
}

void TextField::drawRect(gfx::DrawContext& c, const Rect&) {
  const Rect b = bounds();
  if (borderStyle == TextBorderStyle::RoundedRect) {
    // The 0.5 stroke on a rect inset by 0.25 lands fully inside the bounds; Line and Bezel use a
    // 1-point stroke inset by 0.5 for the same reason, and None draws nothing.
    c.fillRoundedRect(b, 5, Color::whiteColor());
    c.strokeRect(b.insetBy(0.25, 0.25), 5, Color::white(0.8), 0.5);
  } else if (borderStyle == TextBorderStyle::Line || borderStyle == TextBorderStyle::Bezel) {
    c.strokeRect(b.insetBy(0.5, 0.5), 0, Color::white(0.5), 1);
  }
}

}  // namespace ui
