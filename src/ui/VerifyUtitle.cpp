/*
 * Validates input texts by compiling an ICU regular expression on every call and requiring it to
 * match the entire text. A pattern that fails to compile makes the check false.
 */
#include "src/ui/VerifyUtitle.h"

#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace velmor {

namespace {

// The whole text must match, as a "SELF MATCHES" predicate reads it.
bool matchesWhole(const char* pattern, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> re(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
  if (U_FAILURE(status) || !re) return false;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::RegexMatcher> m(re->matcher(input, status));
  if (U_FAILURE(status) || !m) return false;
  // matches() anchors at both ends, so validateEmail's pattern without ^ and $ still rejects text
  // around an address.
  bool ok = m->matches(status);
  return U_SUCCESS(status) && ok;
}

}  // namespace

bool VerifyUtitle::validateMobile(const std::string& mobile) {
  // For example 13812345678 passes as prefix 138 followed by eight digits, and 8613812345678
  // passes as well.
  return matchesWhole(R"(^(0|86|17951)?(13[0-9]|15[012356789]|17[678]|18[0-9]|14[57])[0-9]{8}$)", mobile);
}

bool VerifyUtitle::validatePassword(const std::string& passWord) {
  return matchesWhole(R"(^[a-zA-Z0-9]{6,20}+$)", passWord);
}

bool VerifyUtitle::validateUserName(const std::string& name) {
  return matchesWhole(R"(^[A-Za-z0-9_]{6,11}$)", name);
}

bool VerifyUtitle::validateEmail(const std::string& email) {
  return matchesWhole(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})", email);
}

bool VerifyUtitle::validateIdentityCard(const std::string& identityCard) {
  if (identityCard.empty()) return false;
  // Accepts 15 or 18 characters, all digits except the last, which may also be x or X.
  return matchesWhole(R"(^(\d{14}|\d{17})(\d|[xX])$)", identityCard);
}

}  // namespace velmor
