#pragma once
// Finds the five kinds of markup in a description: tag markup, links (link markup and bare web
// addresses), e-mail addresses, phone numbers, and the other markup (key, subject and at markup, the
// ${...}, #{...} and @{...} forms and emoji codes in square brackets).
//
// Each finder gives every non-overlapping match, leftmost first, as a case-insensitive search of the
// markup's pattern would (ASCII letters fold; "." stops at line terminators), in time linear in the
// text: unclosed markup or a long run of digits never makes a later span go unfound. Where a pattern
// would cut a web address inside a word (a top-level domain of 2 to 4 letters followed by more
// letters), the link takes the whole host instead; an e-mail address likewise takes its whole domain.

#include <string_view>
#include <vector>

#include "platform/text/AttributedString.h"

namespace velmor::markup {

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
