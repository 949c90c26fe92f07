#include "src/ui/RelativeTime.h"

#include <cstdint>

#include "src/ui/ToolClassController.h"

namespace velmor {

namespace {

std::string relative(int64_t t, const std::string& dateSource, RelativeTimeWording wording) {
  const int64_t now = ToolClassController::getnowtime();
  int64_t d = 0;
  // A time far outside the clock's range is read as very old (negative) or in the future (positive).
  if (__builtin_sub_overflow(now, t, &d)) d = t < 0 ? INT64_MAX : INT64_MIN;
  const bool earlier = wording == RelativeTimeWording::Earlier;
  if (d >= 86400) return ToolClassController::theStringToTurnNSDate(dateSource, 2);
  if (d >= 3600) return std::to_string(d / 3600) + (earlier ? "小时以前" : "小时前");
  if (d >= 60) return std::to_string(d / 60) + (earlier ? "分钟以前" : "分钟前");
  return "刚刚";
}

}  // namespace

std::string relativeTimeText(const base::Value& itemTime, RelativeTimeWording wording) {
  // The date is formatted from the value's own text, the age from its integer value.
  return relative(itemTime.integerValue(), itemTime.description(), wording);
}

std::string relativeTimeText(int64_t itemTime, RelativeTimeWording wording) {
  return relative(itemTime, std::to_string(itemTime), wording);
}

}  // namespace velmor
