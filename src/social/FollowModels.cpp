/*
 * Maps one JSON list item to a follow-list row through a per-model field table that is handed to
 * mapModel.
 */
#include "src/social/FollowModels.h"

#include "src/model/ModelMapper.h"

namespace velmor {

namespace {
const ModelField<CareModel> kCareFields[] = {
    VELMOR_TEXT_FIELD(CareModel, user_avatar), VELMOR_TEXT_FIELD(CareModel, nick_name),
    VELMOR_TEXT_FIELD(CareModel, signature), VELMOR_TEXT_FIELD(CareModel, mutual_concern),
    VELMOR_TEXT_FIELD(CareModel, user_id)};
// FriendCare reads user_id and mutual_concern through the number field macro, whereas CareModel
// reads every field as text.
const ModelField<FriendCareModel> kFriendCareFields[] = {
    VELMOR_NUMBER_FIELD(FriendCareModel, user_id), VELMOR_TEXT_FIELD(FriendCareModel, user_avatar),
    VELMOR_TEXT_FIELD(FriendCareModel, nick_name), VELMOR_TEXT_FIELD(FriendCareModel, signature),
    VELMOR_NUMBER_FIELD(FriendCareModel, mutual_concern)};
}  // namespace

CareModel CareModel::fromJson(const base::Json& item) {
  return mapModel<CareModel>(item, kCareFields);
}

FriendCareModel FriendCareModel::fromJson(const base::Json& item) {
  return mapModel<FriendCareModel>(item, kFriendCareFields);
}

}  // namespace velmor
