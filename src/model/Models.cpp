/*
 * Defines the field list of each shared model and builds both the model's fromJson and its
 * contract reads from it, so a key added to a list is mapped and declared together. Video
 * descriptions go through boundedDescription whichever way a model is filled. readHotModels does
 * the same for the byte reader's cards, reading the bytes withLongDescriptionsCut gives when it
 * gives any. CommentModel and FindFriendModel take every value as sent rather than converting it
 * by kind.
 */
#include "src/model/Models.h"

#include "src/model/Description.h"
#include "src/model/ListReader.h"
#include "src/model/ModelMapper.h"

namespace velmor {

// Short local names for the field macros; each field's key is its member's own name.
#define TEXT(M, name) VELMOR_TEXT_FIELD(M, name)
#define NUMBER(M, name) VELMOR_NUMBER_FIELD(M, name)

namespace {

// This order is the order in which fields are filled and listed in fieldReads; it need not follow
// the struct's order.
const ModelField<HotModel> kHotFields[] = {
    NUMBER(HotModel, video_id),     TEXT(HotModel, video_url),     TEXT(HotModel, video_cover),
    TEXT(HotModel, video_describe), NUMBER(HotModel, create_time), TEXT(HotModel, play_nums),
    NUMBER(HotModel, author_id),    TEXT(HotModel, author_name),   TEXT(HotModel, author_avatar),
    NUMBER(HotModel, is_concern),   NUMBER(HotModel, cover_width), NUMBER(HotModel, cover_hieght),
};

const ModelField<PraiseModel> kPraiseFields[] = {
    NUMBER(PraiseModel, video_id),     TEXT(PraiseModel, video_cover),       TEXT(PraiseModel, video_url),
    TEXT(PraiseModel, video_describe), TEXT(PraiseModel, video_nontag_desc), NUMBER(PraiseModel, play_nums),
    NUMBER(PraiseModel, like_nums),    NUMBER(PraiseModel, comment_nums),    NUMBER(PraiseModel, author_id),
    TEXT(PraiseModel, author_avatar),  TEXT(PraiseModel, author_name),       NUMBER(PraiseModel, create_time),
    NUMBER(PraiseModel, is_like),      NUMBER(PraiseModel, is_concern),
};

const ModelField<VideoModel> kVideoFields[] = {
    NUMBER(VideoModel, create_time), NUMBER(VideoModel, video_id),     TEXT(VideoModel, video_cover),
    TEXT(VideoModel, video_url),     TEXT(VideoModel, video_describe), TEXT(VideoModel, video_nontag_desc),
    TEXT(VideoModel, author_name),   NUMBER(VideoModel, author_id),    NUMBER(VideoModel, comment_nums),
    NUMBER(VideoModel, is_like),     NUMBER(VideoModel, like_nums),    NUMBER(VideoModel, play_nums),
};

const ModelField<CommentModel> kCommentFields[] = {
    TEXT(CommentModel, content),     TEXT(CommentModel, author_avatar), NUMBER(CommentModel, like_nums),
    NUMBER(CommentModel, com_id),    TEXT(CommentModel, author_name),   NUMBER(CommentModel, create_time),
    NUMBER(CommentModel, author_id), NUMBER(CommentModel, is_like),
};

const ModelField<FansModel> kFansFields[] = {
    TEXT(FansModel, user_avatar),      TEXT(FansModel, nick_name), TEXT(FansModel, signature),
    NUMBER(FansModel, mutual_concern), NUMBER(FansModel, user_id),
};

const ModelField<MineCommentModel> kMineCommentFields[] = {
    NUMBER(MineCommentModel, info_id),       NUMBER(MineCommentModel, info_type),
    TEXT(MineCommentModel, com_user_id),     TEXT(MineCommentModel, com_user_name),
    TEXT(MineCommentModel, com_user_avatar), TEXT(MineCommentModel, info_content),
    TEXT(MineCommentModel, my_content),      NUMBER(MineCommentModel, info_time),
    NUMBER(MineCommentModel, video_id),      TEXT(MineCommentModel, video_cover),
    TEXT(MineCommentModel, video_url),       NUMBER(MineCommentModel, is_read),
};

const ModelField<MineAtModel> kMineAtFields[] = {
    NUMBER(MineAtModel, info_id),       NUMBER(MineAtModel, ait_user_id), TEXT(MineAtModel, ait_user_name),
    TEXT(MineAtModel, ait_user_avatar), NUMBER(MineAtModel, info_time),   NUMBER(MineAtModel, video_id),
    TEXT(MineAtModel, video_cover),     NUMBER(MineAtModel, is_read),
};

// All three are Text, so a numeric string in info_id or info_time keeps its digits as sent instead
// of being normalised.
const ModelField<SystemNotesModel> kSystemNotesFields[] = {
    TEXT(SystemNotesModel, info_id),
    TEXT(SystemNotesModel, info_time),
    TEXT(SystemNotesModel, info_content),
};

const ModelField<TypeModel> kTypeFields[] = {
    TEXT(TypeModel, name),
    TEXT(TypeModel, type_id),
};

// Copies the key and kind of each field; the member pointer is not part of a read.
template <class M>
std::vector<FieldRead> readsOf(std::span<const ModelField<M>> fields) {
  std::vector<FieldRead> out;
  for (const auto& f : fields) out.push_back({f.key, f.kind});
  return out;
}

}  // namespace

// Each specialisation builds its vector once, on the first call, from the same list that fromJson
// maps with; the local static is initialised once even with concurrent callers.
#define VELMOR_FIELD_READS(M, fields)                               \
  template <>                                                       \
  const std::vector<FieldRead>& fieldReads<M>() {                   \
    static const std::vector<FieldRead> reads = readsOf<M>(fields); \
    return reads;                                                   \
  }
VELMOR_FIELD_READS(HotModel, kHotFields)
VELMOR_FIELD_READS(PraiseModel, kPraiseFields)
VELMOR_FIELD_READS(VideoModel, kVideoFields)
VELMOR_FIELD_READS(CommentModel, kCommentFields)
VELMOR_FIELD_READS(FansModel, kFansFields)
VELMOR_FIELD_READS(MineCommentModel, kMineCommentFields)
VELMOR_FIELD_READS(MineAtModel, kMineAtFields)
VELMOR_FIELD_READS(SystemNotesModel, kSystemNotesFields)
VELMOR_FIELD_READS(TypeModel, kTypeFields)
#undef VELMOR_FIELD_READS

// Filled by hand in fromJson below: the same five keys, `is_concern` from `mutual_concern`.
template <>
const std::vector<FieldRead>& fieldReads<FindFriendModel>() {
  // Listed by hand, since FindFriendModel has no field list. Every key is Text because hand-filled
  // fields take any scalar, and mutual_concern appears under its reply name, not as is_concern.
  static const std::vector<FieldRead> reads = {{"nick_name", FieldKind::Text},
                                               {"user_id", FieldKind::Text},
                                               {"mutual_concern", FieldKind::Text},
                                               {"signature", FieldKind::Text},
                                               {"user_avatar", FieldKind::Text}};
  return reads;
}

namespace {

// Descriptions are bounded however the model is filled (see Description.h).
HotModel bounded(HotModel m) {
  // HotModel has no video_nontag_desc, so it needs its own overload; as a non-template it is
  // chosen over the template below for a HotModel.
  m.video_describe = boundedDescription(std::move(m.video_describe));
  return m;
}
// Used for the models with both description fields, PraiseModel and VideoModel.
template <class M>
M bounded(M m) {
  m.video_describe = boundedDescription(std::move(m.video_describe));
  m.video_nontag_desc = boundedDescription(std::move(m.video_nontag_desc));
  return m;
}

}  // namespace

HotModel HotModel::fromJson(const base::Json& item) {
  return bounded(mapModel<HotModel>(item, kHotFields));
}
// Reads whatever withLongDescriptionsCut returns, when it returns anything, in place of bytes. A
// nullopt from the reader is passed on unchanged, so the caller falls back to fromJson over the
// parsed reply.
std::optional<std::vector<HotModel>> readHotModels(std::string_view bytes, std::string_view key) {
  const auto cut = withLongDescriptionsCut(bytes);
  // The view into cut is used only during this call, while cut is still alive.
  auto models = readListReply<HotModel>(cut ? std::string_view(*cut) : bytes, key, kHotFields);
  if (models)
    for (auto& m : *models) {
      // Fewer bytes than the bound has units: as it is, without a move through the bound.
      if (m.video_describe.size() > kMaxDescriptionUnits)
        m.video_describe = boundedDescription(std::move(m.video_describe));
    }
  return models;
}

PraiseModel PraiseModel::fromJson(const base::Json& item) {
  return bounded(mapModel<PraiseModel>(item, kPraiseFields));
}
// Uses the same list as fromJson but takes every value as sent, so a numeric text like "07" stays
// "07"; descriptions are still bounded.
PraiseModel PraiseModel::byHand(const base::Json& item) {
  return bounded(fillByHand<PraiseModel>(item, kPraiseFields));
}

VideoModel VideoModel::fromJson(const base::Json& item) {
  return bounded(mapModel<VideoModel>(item, kVideoFields));
}

CommentModel CommentModel::fromJson(const base::Json& item) {
  // Every field is taken as sent, with no conversion by kind.
  return fillByHand<CommentModel>(item, kCommentFields);
}

// Filled by hand so that is_concern can read the reply's mutual_concern key; each field is "%@" of
// the value as sent.
FindFriendModel FindFriendModel::fromJson(const base::Json& item) {
  FindFriendModel m;
  m.nick_name = valueAsSent(item, "nick_name");
  m.user_id = valueAsSent(item, "user_id");
  m.is_concern = valueAsSent(item, "mutual_concern");
  m.signature = valueAsSent(item, "signature");
  m.user_avatar = valueAsSent(item, "user_avatar");
  return m;
}

// Converted by kind without bounding, since FansModel, like the notice models below, has no
// description field.
FansModel FansModel::fromJson(const base::Json& item) {
  return mapModel<FansModel>(item, kFansFields);
}

MineCommentModel MineCommentModel::fromJson(const base::Json& item) {
  return mapModel<MineCommentModel>(item, kMineCommentFields);
}

MineAtModel MineAtModel::fromJson(const base::Json& item) {
  return mapModel<MineAtModel>(item, kMineAtFields);
}

SystemNotesModel SystemNotesModel::fromJson(const base::Json& item) {
  return mapModel<SystemNotesModel>(item, kSystemNotesFields);
}

TypeModel TypeModel::fromJson(const base::Json& item) {
  return mapModel<TypeModel>(item, kTypeFields);
}

}  // namespace velmor
