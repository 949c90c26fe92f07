#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMeasure.h"

namespace ui {

namespace {

// The caret stands after the text: while typing, the last line stays in view, as the text grows and
// as it shrinks.
void keepCaretInView(TextView& v) {
  const double bottom = std::max(0.0, v.contentSize().height - v.bounds().height());
  if (v.contentOffset().y != bottom) v.setContentOffset({v.contentOffset().x, bottom});
}

}  // namespace

TextView::TextView() : TextView(Rect(0, 0, 100, 100)) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) {
  setBackgroundColor(Color::whiteColor());
  setFont(text::Font::systemFont(12));
  label_ = std::make_shared<Label>();
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(LineBreakMode::WordWrap);
  label_->setUserInteractionEnabled(false);
  addSubview(label_);
  inputDisplayChanged();
}

double TextView::textHeight(double width) const {
  double w =
      std::max(0.0, width - textContainerInset.left - textContainerInset.right - 2 * lineFragmentPadding);
  double line = text::lineHeight(font());
  if (!hasText()) return line;
  std::string t = text();
  double h = text::boundingHeight(t, {w > 0 ? w : 1, 0}, font());
  // A final line feed puts the cursor on a new, empty line.
  if (t.back() == '\n' || h <= 0) h += line;
  return h;
}

Size TextView::sizeThatFits(Size s) const {
  double width = s.width > 0 ? s.width : bounds().width();
  double h = textHeight(width) + textContainerInset.top + textContainerInset.bottom;
  return {width, std::ceil(h - 1e-9)};
}

void TextView::layoutSubviews() {
  ScrollView::layoutSubviews();
  Rect b = bounds();
  double h = textHeight(b.width());
  double x = textContainerInset.left + lineFragmentPadding;
  label_->setFrame(Rect(x, textContainerInset.top,
                        std::max(0.0, b.width() - x - textContainerInset.right - lineFragmentPadding), h));
  setContentSize({b.width(), h + textContainerInset.top + textContainerInset.bottom});
  // A new size or text never leaves the offset past the end: a box that grows to fit its text (the
  // comment bar) shows it from the top.
  const double bottom = std::max(0.0, contentSize().height - b.height());
  if (contentOffset().y > bottom) setContentOffset({contentOffset().x, bottom});
}

void TextView::inputDisplayChanged() {
  if (!label_) return;  // still constructing
  label_->setFont(font());
  label_->setTextColor(textColor());
  label_->setTextAlignment(textAlignment());
  label_->setText(text());
  setNeedsLayout();
  layoutIfNeeded();
  if (isFirstResponder()) keepCaretInView(*this);
}

bool TextView::inputShouldChange(text::Range range, const std::string& replacement) {
  if (auto d = delegate()) return d->shouldChangeTextInRange(*this, range, replacement);
  return true;
}

void TextView::inputDidChange() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate()) d->textViewDidChange(*this);
  base::NotificationCenter::defaultCenter().post(kTextViewTextDidChange, static_cast<const View*>(this));
}

bool TextView::responderShouldBegin() {
  if (auto d = delegate()) return d->textViewShouldBeginEditing(*this);
  return true;
}

void TextView::responderDidBegin() {
  moveCursorToEnd();
  keepCaretInView(*this);
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

bool TextView::responderShouldEnd() {
  if (auto d = delegate()) return d->textViewShouldEndEditing(*this);
  return true;
}

void TextView::responderDidEnd() {
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

}  // namespace ui
