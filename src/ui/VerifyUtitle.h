#pragma once
// Input validators. Each is true only when the whole text matches its pattern.

#include <string>

namespace velmor {

class VerifyUtitle {
 public:
  // A mainland mobile number, optionally prefixed by 0, 86 or 17951.
  static bool validateMobile(const std::string& mobile);
  static bool validatePassword(const std::string& passWord);
  static bool validateUserName(const std::string& name);
  static bool validateEmail(const std::string& email);
  static bool validateIdentityCard(const std::string& identityCard);
};

}  // namespace velmor
