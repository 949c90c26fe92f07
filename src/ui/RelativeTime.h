#pragma once
// How old an item is, as its row or page shows it: "刚刚" under a minute, then minutes, then hours,
// and from one day on its "MM-dd" date. Two wordings exist: "分钟前"/"小时前" in most places and
// "分钟以前"/"小时以前" in the rows of my videos, another user's videos and the system notices.

#include <cstdint>
#include <string>

#include "platform/base/Value.h"

namespace velmor {

enum class RelativeTimeWording {
  Ago,      // "%ld分钟前", "%ld小时前"
  Earlier,  // "%ld分钟以前", "%ld小时以前"
};

// `itemTime` is seconds since 1970 as the server sent it (number or text). The current time is read
// once, from the main run loop's clock.
std::string relativeTimeText(const base::Value& itemTime,
                             RelativeTimeWording wording = RelativeTimeWording::Ago);
std::string relativeTimeText(int64_t itemTime, RelativeTimeWording wording = RelativeTimeWording::Ago);

}  // namespace velmor
