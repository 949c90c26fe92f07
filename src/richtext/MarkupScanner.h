#pragma once
// Finds the five kinds of markup in a description: tag markup, links (link markup and bare web
// addresses), e-mail addresses, phone numbers, and the other markup (key, subject and at markup, the
// ${...}, #{...} and @{...} forms and emoji codes in square brackets).
//
// Each finder gives every non-overlapping match, leftmost first, as a case-insensitive search of the
// markup's pattern would (ASCII letters fold; "." stops at line terminators), in time linear in the
// text: unclosed markup or a long run of digits never makes a later span go unfound. A web or e-mail
// address ends with its top-level domain, as the patterns end it, whatever follows (a digit, "-",
// Chinese text); only where a pattern would cut the domain inside a word (2 to 4 letters followed by
// more letters) is the ending taken whole instead.

#include <string_view>
#include <vector>

#include <unicode/uchar.h>

#include "platform/text/AttributedString.h"

namespace velmor::markup {

// A decimal digit of any script, as \d takes it. Most text is ASCII or CJK: only the blocks that hold
// digits (from U+0660 to U+2FFF, U+A620 to U+ABFF, and the full-width ones) ask the character database.
inline bool isDigit(char16_t c) {
  if (c < 0x660) return c >= u'0' && c <= u'9';
  if (c >= 0x3000) {
    if (c >= 0xFF10) return c <= 0xFF19;
    if (c < 0xA620 || c >= 0xAC00) return false;
  }
  return u_isdigit(c);
}

// <tag type='T' value='V'>label</tag>
void findTags(std::u16string_view s, std::vector<text::Range>& out);
// <a href='address'>label</a>, or a bare http://, https://, ftp:// or www address
void findLinks(std::u16string_view s, std::vector<text::Range>& out);
void findEmails(std::u16string_view s, std::vector<text::Range>& out);
// 3 or 4 digits, "-", 7 or 8 digits; a mobile number (1s, then 3, 5 or 8s, then nine digits); 8 or 7
// digits; tried in that order at each place.
void findPhones(std::u16string_view s, std::vector<text::Range>& out);
// <key>..</key>, <subject>..</subject>, <at>..</at>, ${..}, #{..}, @{..}, [code]
void findOthers(std::u16string_view s, std::vector<text::Range>& out);

}  // namespace velmor::markup
