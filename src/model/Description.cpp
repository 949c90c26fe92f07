#include "src/model/Description.h"

#include <memory>
#include <string_view>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "platform/base/JsonCut.h"
#include "platform/base/Utf16.h"

namespace velmor {

std::string boundedDescription(std::string text) {
  // Fewer bytes than units: nothing to count.
  if (text.size() <= kMaxDescriptionUnits || base::utf16Length(text) <= kMaxDescriptionUnits) return text;
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …, one unit
  // Only the first kMaxDescriptionUnits units are read again: the rest of a long text is dropped unread.
  const std::string head = base::cutUtf16(text, kMaxDescriptionUnits);
  const icu::UnicodeString u = icu::UnicodeString::fromUTF8(head);
  int32_t cut = u.length() - 1;  // room for the ellipsis
  // Not inside a surrogate pair: the character rules would take the offset for the pair's start.
  if (cut > 0 && U16_IS_TRAIL(u.charAt(cut)) && U16_IS_LEAD(u.charAt(cut - 1))) --cut;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status) && it) {
    it->setText(u);
    const int32_t before = it->isBoundary(cut) ? cut : it->preceding(cut);
    if (before != icu::BreakIterator::DONE && before > 0) cut = before;
  }
  // Never inside a surrogate pair, whatever the rules said.
  if (cut > 0 && U16_IS_LEAD(u.charAt(cut - 1))) --cut;
  std::string out;
  u.tempSubString(0, cut).toUTF8String(out);
  out += kEllipsis;
  return out;
}

std::optional<std::string> withLongDescriptionsCut(std::string_view reply) {
  static constexpr std::string_view kKeys[] = {"video_describe", "video_nontag_desc"};
  return base::cutLongStrings(reply, kKeys, kMaxDescriptionJsonBytes);
}

}  // namespace velmor
