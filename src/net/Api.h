#pragma once
// The API server's operations: one table of every operation (address, verb, parameter keys in the
// order callers build them, reply keys), and one typed builder per operation that screens use instead
// of writing addresses or keys. A builder returns a Call; `send` hands it to NetworkRequest.
//
//   api::hotList(hotPage_no, type_id, currentUserId()).send([self](auto* error, const auto& data) {...});
//
// All parameter values are text: page numbers are formatted as "%ld", ids are passed as the text the
// screen holds. A `user_id` argument documented "empty when signed out" is left out of the request
// (or the whole parameter set is, where the table says so) when it is "".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Image.h"
#include "src/model/Models.h"
#include "src/net/NetworkRequest.h"

namespace velmor::api {

enum class Verb { Get, Post, Multipart };

// The operations, named as the server names them. `updateUser` has a second, multipart form
// (`updateUserImage`) at the same address.
enum class Op {
  // videoApi
  hotList,
  typeList,
  findList,
  topList,
  concernList,
  updateVideoPlayNums,
  addVideoPraise,
  delVideoPraise,
  queryLabelName,
  recordShare,
  queryMyVideo,
  delVideo,
  queryMyPraiseVideo,
  hotLabel,
  addVideo,
  queryDetails,
  queryCommentList,
  addComment,
  addCommentPraise,
  delCommentPraise,
  deleteComment,
  // appUserAction
  getUserInfo,
  getUserById,
  updateUser,
  updateUserImage,
  editUser,
  searchUserByNickName,
  validatePhoneLogin,
  getAccessToken,
  sendCode,
  validatePhoneCode,
  UpdatePhonePwd,
  getEchoMessageType,
  addEchoMessage,
  addVideoAccuseInit,
  addCommentAccuseInit,
  addVideoAccuse,
  addCommentAccuse,
  queryAreaList,
  // appConcernAction
  addConcern,
  deleteConcern,
  queryConcern,
  queryConcernByMutual,
  queryAitList,
  // infoApi
  queryNewInfo,
  queryCommentInfo,
  queryPraiseInfo,
  queryAitInfo,
  delNewInfo,
  querySysInfo,
};

// What a request looks like when nobody is signed in.
enum class WhenSignedOut {
  Unchanged,   // same keys either way (no viewer id, or the caller is gated or sends what is stored)
  OmitUserId,  // `user_id` is left out
  NoParams,    // no parameters at all
};

struct OperationInfo {
  Op op;
  std::string_view group;  // "videoApi", "appUserAction", "appConcernAction", "infoApi"
  std::string_view name;   // case-sensitive, as the server spells it
  Verb verb;
  std::vector<std::string_view> params;  // in the order callers build them
  WhenSignedOut whenSignedOut;
  std::vector<std::string_view> replyKeys;  // top-level keys the app reads
  // A second accepted parameter set (getUserInfo for one's own counts), empty when there is none.
  std::vector<std::string_view> altParams;
  // Part name of the file of a multipart operation.
  std::string_view filePart;
};

// Every row, in the order of Op.
const std::vector<OperationInfo>& operationTable();

// A place in a reply that the app reads key by key: `key` names a top-level array of items (`list`)
// or a top-level object; an empty key is the reply object itself. `fields` are the keys read there and
// the kind each is read as.
struct ItemReads {
  std::string_view key;
  bool list;
  std::vector<FieldRead> fields;
};
// What the app reads inside an operation's reply, beside the top-level `replyKeys`; empty for none.
const std::vector<ItemReads>& replyItemReads(Op op);
const OperationInfo& operationInfo(Op op);

// "/velmor/app/<group>!<name>.action"
std::string operationPath(Op op);
// The configured API server followed by operationPath.
std::string apiURL(Op op);

// True when the keys of `params`, in order, are one of the sets the table allows for `op`.
bool paramsFit(Op op, const Params& params);
// Keys whose values are credentials and never go into a log.
bool isCredentialKey(std::string_view key);
// Keys whose values are personal data (phone, nickname, contact, ...) and never go into a log.
bool isPersonalKey(std::string_view key);
// "POST videoApi!hotList.action page_no=1 type_id=1" with credential and personal values masked.
std::string describeForLog(Op op, const Params& params);

// A built request.
struct Call {
  Op op;
  Params params;
  gfx::ImageRef image;  // the file part of a multipart call

  // Sends it through NetworkRequest with the verb of the table. `readOnArrival` reads a successful
  // reply's bytes on the transfer's thread first (see ArrivalReader); multipart calls take none.
  void send(ReturnBlock returnBlcok, ArrivalReader readOnArrival = nullptr) const;
};

// Sends any operation with parameters built by the caller; in debug builds the keys are checked
// against the table.
void callOperation(Op op, const Params& params, ReturnBlock returnBlcok);
void callOperationWithImage(Op op, const Params& params, const gfx::ImageRef& image, ReturnBlock returnBlcok,
                            ArrivalReader readOnArrival = nullptr);

// ---- videoApi ----
Call hotList(long page_no, long type_id, const std::string& user_id /* empty when signed out */);
Call typeList();
Call findList(long page_no, const std::string& user_id /* empty when signed out */);
Call topList();
Call concernList(const std::string& user_id /* empty when signed out */, long page_no);
Call updateVideoPlayNums(const std::string& video_id);
Call addVideoPraise(const std::string& user_id, const std::string& video_id, const std::string& by_user_id);
Call delVideoPraise(const std::string& user_id, const std::string& video_id);
Call queryLabelName(const std::string& search_val, long page_no);
enum class ShareType { weixin, qq, weibo };
Call recordShare(const std::string& user_id, const std::string& video_id, ShareType type);
// `search_id`: whose videos.
Call queryMyVideo(const std::string& user_id /* empty when signed out */, const std::string& search_id,
                  long page_no);
Call delVideo(const std::string& video_id, const std::string& user_id);
Call queryMyPraiseVideo(const std::string& user_id /* empty when signed out */, long page_no);
Call hotLabel();
// The fields of a published video; `gif_avatar`, `duration` and `pixel` are fixed by the builder.
struct AddVideoFields {
  std::string user_id;
  std::string video_url;
  std::string description;
  std::string cover_avatar;
  std::string size;
  std::string aitUserIds;
  std::string status;  // the visibility choice
};
Call addVideo(const AddVideoFields& fields);
Call queryDetails(const std::string& video_id, const std::string& user_id /* empty when signed out */);
Call queryCommentList(const std::string& video_id, long page_no);
Call addComment(const std::string& video_id, const std::string& user_id, const std::string& reply_id,
                const std::string& content, const std::string& by_content);
Call addCommentPraise(const std::string& user_id, const std::string& by_user_id,
                      const std::string& comment_id);
Call delCommentPraise(const std::string& user_id, const std::string& comment_id);
Call deleteComment(const std::string& user_id, const std::string& video_id, const std::string& comment_id);

// ---- appUserAction ----
// One's own counts.
Call getUserInfo(const std::string& user_id);
// Another user's page: `guest_id` is the viewer, `user_id` the page owner.
Call getUserInfo(const std::string& guest_id, const std::string& user_id);
Call getUserById(const std::string& user_id);
// `updateType`: "1" nickname, "2" sex, "3" age, "4" area, "5" signature.
Call updateUser(const std::string& user_id, const std::string& updateType, const std::string& content);
// The avatar form: `updateType` "6" and the image as the part "img".
Call updateUserImage(const std::string& user_id, const gfx::ImageRef& img);
Call editUser(const std::string& user_id, const std::string& nick_name, const std::string& sex,
              const gfx::ImageRef& img);
Call searchUserByNickName(const std::string& user_id, const std::string& nick_name, long page_no);
Call validatePhoneLogin(const std::string& phone, const std::string& user_pwd);
// WeChat sign-in: `u_id` and `access_token` from the social kit.
Call getAccessToken(const std::string& u_id, const std::string& access_token);
Call sendCode(const std::string& phone);
Call validatePhoneCode(const std::string& phone, const std::string& code, const std::string& user_pwd);
Call UpdatePhonePwd(const std::string& phone, const std::string& code, const std::string& user_pwd);
Call getEchoMessageType();
Call addEchoMessage(const std::string& user_id, long echo_type, const std::string& message,
                    const std::string& contact1);
Call addVideoAccuseInit();
Call addCommentAccuseInit();
Call addVideoAccuse(const std::string& user_id, const std::string& video_id, const std::string& report_type,
                    const std::string& content);
Call addCommentAccuse(const std::string& user_id, const std::string& video_id, const std::string& report_type,
                      const std::string& content, const std::string& comment_id);
Call queryAreaList();

// ---- appConcernAction ----
Call addConcern(const std::string& user_id, const std::string& guest_id);
Call deleteConcern(const std::string& user_id, const std::string& guest_id);
// `concern_type`: "1" follows, "2" fans.
Call queryConcern(const std::string& user_id, const std::string& concern_type, long page_no);
Call queryConcernByMutual(const std::string& user_id, const std::string& guest_id,
                          const std::string& concern_type, long page_no);
Call queryAitList(const std::string& user_id);

// ---- infoApi ----
Call queryNewInfo(const std::string& user_id);
Call queryCommentInfo(const std::string& user_id /* empty when signed out */, long page_no);
Call queryPraiseInfo(const std::string& user_id /* empty when signed out */, long page_no);
Call queryAitInfo(const std::string& user_id /* empty when signed out */, long page_no);
Call delNewInfo(const std::string& info_id);
Call querySysInfo(const std::string& user_id /* empty when signed out */, long page_no);

}  // namespace velmor::api
