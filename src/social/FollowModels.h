#pragma once
// Rows of the follow lists (my fans use FansModel). Every field is text, as the mapper fills it;
// `mutual_concern` is the follow flag: 1 when the signed-in user follows that user.

#include <string>

#include "platform/base/Value.h"

namespace velmor {

// A row of my follows; mapped from `list` of queryConcern with `concern_type` "1".
struct CareModel {
  std::string user_avatar;     // text
  std::string nick_name;       // text
  std::string signature;       // text
  std::string mutual_concern;  // text
  std::string user_id;         // text

  static CareModel fromJson(const base::Json& item);
};

// A row of another user's follows or fans; mapped from `list` of queryConcernByMutual.
struct FriendCareModel {
  std::string user_id;         // number
  std::string user_avatar;     // text
  std::string nick_name;       // text
  std::string signature;       // text
  std::string mutual_concern;  // number

  static FriendCareModel fromJson(const base::Json& item);
};

}  // namespace velmor
