/*
 * Holds editable text as UTF-16 with a selection measured in UTF-16 units. Every edit goes through
 * replaceRange, which aligns the range to code points, asks inputShouldChange, splices, puts the
 * caret after the insertion, then calls inputDisplayChanged and inputDidChange. deleteBackward
 * removes the selection, or the grapheme cluster before the caret found by ICU's character break
 * iterator. The other setters store a value and call inputDisplayChanged.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/base/Utf16.h"

namespace ui {

namespace {

bool isHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Moves `i` back off the middle of a surrogate pair.
size_t toCodePoint(const std::u16string& s, size_t i) {
  // In "😀" (a high and a low surrogate), index 1 moves back to 0.
  i = std::min(i, s.size());
  if (i > 0 && i < s.size() && isLow(s[i]) && isHigh(s[i - 1])) --i;
  return i;
}

// The start of the grapheme cluster that ends at `end` (an emoji with its modifiers, a flag, a
// letter with combining marks); at least one code point back.
size_t previousCluster(const std::u16string& s, size_t end) {
  if (end == 0) return 0;
  // The fallback is one code point back, used when ICU fails or reports a start after it.
  size_t codePoint = end - ((end >= 2 && isLow(s[end - 1]) && isHigh(s[end - 2])) ? 2 : 1);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) return codePoint;
  // Wraps the buffer as a read-only alias, with no copy.
  icu::UnicodeString text(false, s.data(), static_cast<int32_t>(s.size()));
  it->setText(text);
  // The last boundary before `end` must not lie after codePoint, so at least one code point is
  // removed.
  int32_t start = it->preceding(static_cast<int32_t>(end));
  if (start == icu::BreakIterator::DONE || start < 0 || static_cast<size_t>(start) > codePoint)
    return codePoint;
  return static_cast<size_t>(start);
}

}  // namespace

namespace {
std::string& inputLanguage() {
  // Starts as "en-US" and is shared by every caller in the process.
  static std::string language = "en-US";
  return language;
}
}  // namespace

const std::string& TextInputMode::currentPrimaryLanguage() {
  return inputLanguage();
}

void TextInputMode::setCurrentPrimaryLanguage(std::string language) {
  inputLanguage() = std::move(language);
}

std::string TextInput::text() const {
  return base::toUtf8(text16_);
}

void TextInput::setText(std::string_view utf8) {
  text16_ = base::toUtf16(utf8);
  // Puts the caret at the end without asking the delegate or calling inputDidChange.
  selection_ = {text16_.size(), 0};
  inputDisplayChanged();
}

text::Range TextInput::aligned(text::Range r) const {
  const size_t n = text16_.size();
  size_t start = toCodePoint(text16_, r.location);
  if (r.length == 0) return {start, 0};
  // Written this way so location+length cannot overflow: {3, SIZE_MAX} on 5 units ends at 5.
  size_t end = r.location >= n || r.length >= n - r.location ? n : r.location + r.length;
  // An end that would cut a surrogate pair in two takes the whole pair.
  if (end > 0 && end < n && isLow(text16_[end]) && isHigh(text16_[end - 1])) ++end;
  return {start, std::max(end, start) - start};
}

void TextInput::setSelectedRange(text::Range r) {
  if (r.location > text16_.size()) r = {text16_.size(), 0};
  selection_ = aligned(r);
}

bool TextInput::replaceRange(text::Range r, std::string_view utf8) {
  if (r.location > text16_.size()) r = {text16_.size(), 0};
  r = aligned(r);
  // The delegate sees the replacement as converted back from UTF-16, the same content that is
  // spliced in.
  std::u16string with = base::toUtf16(utf8);
  std::string replacement = base::toUtf8(with);
  if (!inputShouldChange(r, replacement)) return false;
  // The delegate may have set the text itself; the range is then taken against the new text.
  r.location = std::min(r.location, text16_.size());
  // If the delegate cut the text to 2 units, range {4,1} becomes {2,0} and the text is appended.
  r.length = std::min(r.length, text16_.size() - r.location);
  text16_.replace(r.location, r.length, with);
  // Replacing {1,2} with "xy" leaves the caret at 3.
  selection_ = {r.location + with.size(), 0};
  inputDisplayChanged();
  inputDidChange();
  return true;
}

bool TextInput::insertText(std::string_view utf8) {
  return replaceRange(selection_, utf8);
}

bool TextInput::deleteBackward() {
  text::Range r = selection_;
  if (r.length == 0) {
    // With the caret at the start there is nothing to delete, and the delegate is not asked.
    if (r.location == 0) return false;
    size_t start = previousCluster(text16_, r.location);
    r = {start, r.location - start};
  }
  return replaceRange(r, "");
}

void TextInput::setPlaceholder(std::string p) {
  placeholder_ = std::move(p);
  inputDisplayChanged();
}

void TextInput::setFont(text::Font f) {
  font_ = f;
  inputDisplayChanged();
}

void TextInput::setTextColor(Color c) {
  textColor_ = c;
  inputDisplayChanged();
}

void TextInput::setTextAlignment(TextAlignment a) {
  alignment_ = a;
  inputDisplayChanged();
}

void TextInput::setSecureTextEntry(bool s) {
  secure_ = s;
  inputDisplayChanged();
}

double TextInput::keyboardHeight() const {
  // A custom input view's height replaces kKeyboardHeight, and the accessory's height is added;
  // negative heights count as 0.
  double h = inputView_ ? std::max(0.0, inputView_->frame().height()) : kKeyboardHeight;
  if (inputAccessoryView_) h += std::max(0.0, inputAccessoryView_->frame().height());
  return h;
}

}  // namespace ui
