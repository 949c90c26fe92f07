#pragma once
// A like notice of the message centre; mapped from `info_list` of queryPraiseInfo. Every field is text,
// as the mapper fills it (see ModelMapper.h).

#include <string>

#include "src/model/Models.h"

namespace velmor {

struct MinePraiseModel {
  std::string info_id;       // number: sent to delNewInfo
  std::string info_type;     // number
  std::string user_id;       // number: who liked
  std::string user_name;     // text
  std::string user_avatar;   // text
  std::string info_content;  // text
  std::string info_time;     // number: seconds since 1970
  std::string video_cover;   // text
  std::string is_read;       // number

  static MinePraiseModel fromJson(const base::Json& item);
};

template <>
const std::vector<FieldRead>& fieldReads<MinePraiseModel>();

}  // namespace velmor
