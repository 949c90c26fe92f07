/*
 * Keeps the sign-in state in user defaults under `user_id`. signIn and signOut both empty the
 * per-user keys, then write `user_id` and synchronize, so the stored id and the per-user values
 * change together.
 */
#include "src/net/Session.h"

#include "platform/base/UserDefaults.h"
#include "src/model/DefaultsKeys.h"

namespace velmor {

bool isLoggedIn() {
  auto id = base::UserDefaults::standard().objectForKey(defaults::user_id);
  // A key that exists but holds "" counts as signed out, so signOut's empty string signs out
  // without removing the key.
  return id.has_value() && !id->empty();
}

std::string currentUserId() {
  return base::UserDefaults::standard().stringForKey(defaults::user_id);
}

// Objects and arrays are refused before description() is read. The text forms "(null)" and
// "<null>" are refused as well as the empty text.
bool isUsableUserId(const base::Value& id) {
  if (id.isNil() || id.isObject() || id.isArray()) return false;
  const std::string text = id.description();
  return !text.empty() && text != "(null)" && text != "<null>";
}

namespace {
// Emptied rather than removed, as the signed-out values are written elsewhere.
void clearPerUserKeys(base::UserDefaults& d) {
  for (const char* key : defaults::perUserKeys) d.setObject(std::string(), key);
}
}  // namespace

bool signIn(const base::Value& id) {
  if (!isUsableUserId(id)) return false;
  auto& d = base::UserDefaults::standard();
  // The per-user values are emptied before the new id is written, so the previous account's values
  // never appear under the new id.
  clearPerUserKeys(d);
  d.setObject(id.description(), defaults::user_id);
  d.synchronize();  // a sign-in is written at once
  return true;
}

void signOut() {
  auto& d = base::UserDefaults::standard();
  clearPerUserKeys(d);
  d.setObject(std::string(), defaults::user_id);
  d.synchronize();
}

}  // namespace velmor
