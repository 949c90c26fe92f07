// What the screens read inside each reply: the models' own field lists where a model is filled, and the
// keys that screens read one by one elsewhere. Kept beside the operation table so that a server can be
// checked against both.
#include <map>

#include "src/model/MinePraiseModel.h"
#include "src/net/Api.h"

namespace velmor::api {

namespace {

// One-letter aliases for the two field kinds, so the inline field lists stay short.
constexpr FieldKind T = FieldKind::Text;
constexpr FieldKind N = FieldKind::Number;

// Maps each operation to the places in its reply the app reads. Field lists come either from a
// model's fieldReads or are written inline. Operations without an entry, such as the praise and
// delete calls, read nothing beyond their replyKeys.
std::map<Op, std::vector<ItemReads>> buildReads() {
  using enum Op;
  const auto& praise = fieldReads<PraiseModel>();
  // The video page reads the video's fields at the root of its reply.
  std::vector<FieldRead> details;
  // The root fields of queryDetails are PraiseModel's fields without video_url. If those fields
  // were video_id, video_url and like_nums, details would hold video_id and like_nums.
  for (const auto& f : praise)
    if (f.key != "video_url") details.push_back(f);
  // The row read for each user in a queryConcernByMutual list.
  const std::vector<FieldRead> userRow = {
      {"user_id", N}, {"user_avatar", T}, {"nick_name", T}, {"signature", T}, {"mutual_concern", N}};
  // Shared by both accuse-init operations, whose lists have the same item shape.
  const std::vector<FieldRead> reason = {{"id", T}, {"name", T}};
  // An empty key stands for the reply object itself; `true` marks a top-level array read item by
  // item.
  return {
      {hotList, {{"video_list", true, fieldReads<HotModel>()}}},
      {typeList, {{"type_list", true, {{"week_cover", T}, {"video_id", N}}}}},
      {findList, {{"video_list", true, praise}}},
      {topList,
       {{"week_top", true, {{"week_cover", T}, {"video_url", T}, {"video_id", N}}},
        {"month_top", true, {{"month_cover", T}, {"video_url", T}, {"video_id", N}}}}},
      {concernList, {{"video_list", true, praise}}},
      {queryLabelName, {{"video_list", true, praise}}},
      {queryMyVideo, {{"video_list", true, fieldReads<VideoModel>()}}},
      {queryMyPraiseVideo, {{"video_list", true, praise}}},
      {hotLabel, {{"list", true, {{"label_name", T}}}}},
      {queryDetails,
       {{"", false, details},
        {"comment_list", true, fieldReads<CommentModel>()},
        {"video_list", true, {{"video_cover", T}, {"video_id", N}, {"video_url", T}}}}},
      {queryCommentList,
       {{"", false, {{"comment_num", N}}}, {"comment_list", true, fieldReads<CommentModel>()}}},
      {addComment, {{"", false, {{"comment_status", N}}}}},
      // Another user's page, the form the table lists first.
      {getUserInfo,
       {{"map",
         false,
         {{"user_avatar", T},
          {"nick_name", T},
          {"praise_num", N},
          {"video_num", N},
          {"attention_num", N},
          {"followed_num", N},
          {"is_concern", N}}}}},
      {getUserById,
       {{"user",
         false,
         {{"user_avatar", T},
          {"nick_name", T},
          {"sex", N},
          {"age", N},
          {"signature", T},
          {"province_name", T},
          {"city_name", T}}}}},
      {editUser, {{"", false, {{"user_id", T}}}}},
      {searchUserByNickName, {{"list", true, fieldReads<FindFriendModel>()}}},
      {validatePhoneLogin, {{"", false, {{"user_id", T}}}}},
      {getAccessToken, {{"", false, {{"user_id", T}}}}},
      {validatePhoneCode, {{"", false, {{"is_reg", T}, {"user_id", T}}}}},
      {UpdatePhonePwd, {{"", false, {{"user_id", T}}}}},
      {getEchoMessageType, {{"list", true, fieldReads<TypeModel>()}}},
      {addVideoAccuseInit, {{"list", true, reason}}},
      {addCommentAccuseInit, {{"list", true, reason}}},
      {queryAreaList, {{"areaList", true, {{"areaId", T}, {"areaName", T}}}}},
      {queryConcern, {{"list", true, fieldReads<FansModel>()}}},
      {queryConcernByMutual, {{"list", true, userRow}}},
      {queryAitList, {{"list", true, {{"nick_name", T}, {"user_avatar", T}, {"friend_id", T}}}}},
      {queryNewInfo, {{"", false, {{"is_new_comment", N}, {"is_new_like", N}, {"is_new_ait", N}}}}},
      {queryCommentInfo, {{"info_list", true, fieldReads<MineCommentModel>()}}},
      {queryPraiseInfo, {{"info_list", true, fieldReads<MinePraiseModel>()}}},
      {queryAitInfo, {{"info_list", true, fieldReads<MineAtModel>()}}},
      {querySysInfo, {{"info_list", true, fieldReads<SystemNotesModel>()}}},
  };
}

}  // namespace

// The map is built once on the first call. An op without an entry gets a reference to a static
// empty vector, so callers can always iterate the result, and both references stay valid until the
// program ends.
const std::vector<ItemReads>& replyItemReads(Op op) {
  static const auto reads = buildReads();
  static const std::vector<ItemReads> none;
  const auto it = reads.find(op);
  return it == reads.end() ? none : it->second;
}

}  // namespace velmor::api
