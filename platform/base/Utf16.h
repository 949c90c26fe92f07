#pragma once
// Text is UTF-8 in memory; lengths and cuts that the screens count are in UTF-16 units, and every cut
// lands on a code-point boundary.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

std::u16string toUtf16(std::string_view utf8);                 // invalid bytes become U+FFFD
void assignUtf16(std::u16string& out, std::string_view utf8);  // as toUtf16, into out's own room
std::string toUtf8(std::u16string_view utf16);                 // unpaired surrogates become U+FFFD
void appendUtf8(std::string& out, std::u16string_view utf16);  // the same, added to `out`
size_t utf16Length(std::string_view utf8);
// The longest prefix of at most `maxUnits` UTF-16 units that ends on a code-point boundary.
std::string cutUtf16(std::string_view utf8, size_t maxUnits);
std::u16string cutUtf16(std::u16string_view s, size_t maxUnits);
// Removes the last code point (a surrogate pair as one).
std::u16string dropLastCodePoint(std::u16string_view s);
std::string dropLastCodePoint(std::string_view utf8);

}  // namespace base
