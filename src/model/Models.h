#pragma once
// The models that replies fill and several screens share. Plain records: one field per JSON key,
// named as the key (misspellings included). Every field holds text as ModelMapper.h describes: "%@" of
// the value, "" when the reply lacked it. The comment after a field gives the kind the mapper fills it
// as; screens read flags and counts with base::integerValueOfText.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Value.h"
#include "src/model/ModelMapper.h"

namespace velmor {

// A key that a model reads from a reply item, and the kind the mapper reads it as (a hand-filled field
// takes any scalar; it is listed as Text). The server is held to these by the contract test.
struct FieldRead {
  std::string_view key;
  FieldKind kind;
};
// The reads of one model, from the same field lists that fill it.
template <class M>
const std::vector<FieldRead>& fieldReads();

// A card of the hot waterfall; mapped from `video_list` of hotList.
struct HotModel {
  std::string video_id;        // number
  std::string video_url;       // text
  std::string video_cover;     // text
  std::string video_describe;  // text with markup
  std::string create_time;     // number: seconds since 1970
  std::string play_nums;       // text
  std::string author_id;       // number
  std::string author_name;     // text
  std::string author_avatar;   // text
  std::string is_concern;      // number: 1 when the viewer follows the author
  std::string cover_width;     // number
  std::string cover_hieght;    // number

  // The description's height as the card measured it, kept with the card so that it is measured once
  // however often the list is shown again. It holds for a card `width` wide and the description whose
  // hash is `describeHash`; a changed description or width is measured afresh.
  struct DescriptionMeasure {
    double width = -1;
    size_t describeHash = 0;
    double height = 0;
  };
  mutable DescriptionMeasure measured;

  static HotModel fromJson(const base::Json& item);
};

// A video row of the find and follow feeds, liked videos and search results; mapped from `video_list`
// of findList, concernList and queryMyPraiseVideo, filled by hand from queryLabelName.
struct PraiseModel {
  std::string video_id;           // number
  std::string video_cover;        // text
  std::string video_url;          // text
  std::string video_describe;     // text with markup
  std::string video_nontag_desc;  // text without markup, used as share text
  std::string play_nums;          // number
  std::string like_nums;          // number
  std::string comment_nums;       // number
  std::string author_id;          // number
  std::string author_avatar;      // text
  std::string author_name;        // text
  std::string create_time;        // number
  std::string is_like;            // number: 1 when the viewer likes the video
  std::string is_concern;         // number: 1 when the viewer follows the author

  static PraiseModel fromJson(const base::Json& item);
  // All fourteen fields as sent.
  static PraiseModel byHand(const base::Json& item);
};

// A video row of my videos and of another user's page; mapped from `video_list` of queryMyVideo.
struct VideoModel {
  std::string create_time;        // number
  std::string video_id;           // number
  std::string video_cover;        // text
  std::string video_url;          // text
  std::string video_describe;     // text
  std::string video_nontag_desc;  // text
  std::string author_name;        // text
  std::string author_id;          // number
  std::string comment_nums;       // number
  std::string is_like;            // number
  std::string like_nums;          // number
  std::string play_nums;          // number

  static VideoModel fromJson(const base::Json& item);
};

// A comment of a video; always filled by hand (`comment_list` of queryDetails and queryCommentList),
// so fromJson takes every field as sent.
struct CommentModel {
  std::string content;        // text, shown plain
  std::string author_avatar;  // text
  std::string like_nums;      // number
  std::string com_id;         // number: the comment's id, sent as `comment_id`
  std::string author_name;    // text
  std::string create_time;    // number
  std::string author_id;      // number
  std::string is_like;        // number

  static CommentModel fromJson(const base::Json& item);
};

// A row of the user search and the "@" results; always filled by hand from `list` of
// searchUserByNickName: `is_concern` is "%@" of the reply's `mutual_concern`.
struct FindFriendModel {
  std::string nick_name;
  std::string user_id;
  std::string is_concern;  // "1" / "0"
  std::string signature;
  std::string user_avatar;

  static FindFriendModel fromJson(const base::Json& item);
};

// A row of my fans; mapped from `list` of queryConcern with `concern_type` "2".
struct FansModel {
  std::string user_avatar;     // text
  std::string nick_name;       // text
  std::string signature;       // text
  std::string mutual_concern;  // number: 1 when I follow this fan back
  std::string user_id;         // number

  static FansModel fromJson(const base::Json& item);
};

// A comment notice of the message centre; mapped from `info_list` of queryCommentInfo.
struct MineCommentModel {
  std::string info_id;          // number: sent to delNewInfo
  std::string info_type;        // number
  std::string com_user_id;      // text
  std::string com_user_name;    // text
  std::string com_user_avatar;  // text
  std::string info_content;     // text: the comment
  std::string my_content;       // text: what was commented on
  std::string info_time;        // number
  std::string video_id;         // number
  std::string video_cover;      // text
  std::string video_url;        // text
  std::string is_read;          // number

  static MineCommentModel fromJson(const base::Json& item);
};

// An @-mention notice; mapped from `info_list` of queryAitInfo.
struct MineAtModel {
  std::string info_id;          // number
  std::string ait_user_id;      // number
  std::string ait_user_name;    // text
  std::string ait_user_avatar;  // text
  std::string info_time;        // number
  std::string video_id;         // number
  std::string video_cover;      // text
  std::string is_read;          // number

  static MineAtModel fromJson(const base::Json& item);
};

// A system notice; mapped from `info_list` of querySysInfo. All text.
struct SystemNotesModel {
  std::string info_id;
  std::string info_time;
  std::string info_content;

  static SystemNotesModel fromJson(const base::Json& item);
};

// A feedback type; mapped from `list` of getEchoMessageType. Both text.
struct TypeModel {
  std::string name;
  std::string type_id;

  static TypeModel fromJson(const base::Json& item);
};

template <>
const std::vector<FieldRead>& fieldReads<HotModel>();
template <>
const std::vector<FieldRead>& fieldReads<PraiseModel>();
template <>
const std::vector<FieldRead>& fieldReads<VideoModel>();
template <>
const std::vector<FieldRead>& fieldReads<CommentModel>();
template <>
const std::vector<FieldRead>& fieldReads<FindFriendModel>();
template <>
const std::vector<FieldRead>& fieldReads<FansModel>();
template <>
const std::vector<FieldRead>& fieldReads<MineCommentModel>();
template <>
const std::vector<FieldRead>& fieldReads<MineAtModel>();
template <>
const std::vector<FieldRead>& fieldReads<SystemNotesModel>();
template <>
const std::vector<FieldRead>& fieldReads<TypeModel>();

}  // namespace velmor
