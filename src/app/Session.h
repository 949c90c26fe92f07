#pragma once
// The signed-in state. The only record of who is signed in is the user default `user_id`; nothing
// caches it, so every call reads the defaults.

#include <string>

namespace velmor {

// True when the user default `user_id` exists and is not the empty string ("0" counts as signed in).
bool isLoggedIn();

// The stored `user_id`, or "" when nobody is signed in.
std::string currentUserId();

}  // namespace velmor
