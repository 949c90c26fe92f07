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

}  // namespace velmor
