#pragma once
// The signed-in state. The only record of who is signed in is the user default `user_id`; nothing
// caches it, so every call reads the defaults.

#include <string>

#include "platform/base/Value.h"

namespace velmor {

// True when the user default `user_id` exists and is not the empty string ("0" counts as signed in).
bool isLoggedIn();

// The stored `user_id`, or "" when nobody is signed in.
std::string currentUserId();

// True when `id` names someone: not absent, null, empty, "(null)", "<null>", an object or an array.
// A screen that carries an id to a later sign-in tests it with this before going on.
bool isUsableUserId(const base::Value& id);

// Stores `id` as the signed-in user, as text ("%@" of a number or text). Refuses an id that names
// nobody (absent, null, empty, "(null)", "<null>", an object or an array): nothing is stored and
// false comes back, so the caller shows its failure and stays. The previous account's values
// (defaults::perUserKeys) are emptied.
bool signIn(const base::Value& id);

// Signs out: the stored `user_id` and every per-user value become "".
void signOut();

}  // namespace velmor
