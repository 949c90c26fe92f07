/*
 * Keeps the signed-in user id in the standard user defaults under defaults::user_id. Signing out
 * writes an empty string instead of removing the key, and isLoggedIn counts an empty string as
 * signed out.
 */
#include "src/app/Session.h"

#include "platform/base/UserDefaults.h"
#include "src/model/DefaultsKeys.h"

namespace velmor {

bool isLoggedIn() {
  auto id = base::UserDefaults::standard().objectForKey(defaults::user_id);
  return id.has_value() && !id->empty();
}

std::string currentUserId() {
  return base::UserDefaults::standard().stringForKey(defaults::user_id);
}

bool signIn(const base::Value& id) {
  // Only scalar values are accepted. Nil, objects and arrays are refused.
  if (id.isNil() || id.isObject() || id.isArray()) return false;
  // The value's description text is what gets stored, and the textual null forms are refused along
  // with the empty string.
  std::string text = id.description();
  if (text.empty() || text == "(null)" || text == "<null>") return false;
  base::UserDefaults::standard().setObject(text, defaults::user_id);
  return true;
}

void signOut() { base::UserDefaults::standard().setObject(std::string(), defaults::user_id); }

}  // namespace velmor
