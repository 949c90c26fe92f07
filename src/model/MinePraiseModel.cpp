/*
 * Maps a like notice from a reply item through one field list, kFields. Both fromJson and the
 * contract reads are built from that list, so the keys the model fills and the keys it declares
 * stay the same.
 */
#include "src/model/MinePraiseModel.h"

namespace velmor {

namespace {
const ModelField<MinePraiseModel> kFields[] = {
    VELMOR_NUMBER_FIELD(MinePraiseModel, info_id),   VELMOR_NUMBER_FIELD(MinePraiseModel, info_type),
    VELMOR_NUMBER_FIELD(MinePraiseModel, user_id),   VELMOR_TEXT_FIELD(MinePraiseModel, user_name),
    VELMOR_TEXT_FIELD(MinePraiseModel, user_avatar), VELMOR_TEXT_FIELD(MinePraiseModel, info_content),
    VELMOR_NUMBER_FIELD(MinePraiseModel, info_time), VELMOR_TEXT_FIELD(MinePraiseModel, video_cover),
    VELMOR_NUMBER_FIELD(MinePraiseModel, is_read),
};
}  // namespace

MinePraiseModel MinePraiseModel::fromJson(const base::Json& item) {
  return mapModel<MinePraiseModel>(item, kFields);
}

template <>
const std::vector<FieldRead>& fieldReads<MinePraiseModel>() {
  // Built once, on the first call, from kFields and in its order; a field added to kFields shows
  // up here too.
  static const std::vector<FieldRead> reads = [] {
    std::vector<FieldRead> out;
    for (const auto& f : kFields) out.push_back({f.key, f.kind});
    return out;
  }();
  return reads;
}

}  // namespace velmor
