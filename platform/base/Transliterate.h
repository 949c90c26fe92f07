#pragma once
// Transliteration and loose comparison of text (ICU).

#include <string>
#include <string_view>

namespace base {

// Han characters as Latin syllables without tone marks ("张三" -> "zhang san"); Latin letters keep
// their case, accents are dropped ("é" -> "e"); anything else passes through. Spaces are kept.
std::string latinWithoutTones(std::string_view utf8);

// Whether `text` contains `part`, compared without regard to case and diacritics ("om" is in "Tóm").
// An empty `part` is contained nowhere.
bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part);

}  // namespace base
