/*
 * Builds the API operation table once and looks rows up by the numeric position of an Op. From a
 * row it derives the server path, the full URL and a masked log line, and `paramsFit` checks a
 * parameter list against the table. Each builder formats its arguments as text key/value pairs in
 * the row's key order. For signed-out callers a builder drops `user_id` or sends no parameters, as
 * the row's `whenSignedOut` says. Every builder goes through `make`, which asserts in debug builds
 * that the keys fit the row and returns a Call holding the op, the pairs and any image.
 */
#include "src/net/Api.h"

#include <algorithm>
#include <cassert>

#include "src/net/Config.h"

namespace velmor::api {

namespace {

// Group names that `operationPath` joins with a row's name, e.g. kVideo and "hotList" give
// "/velmor/app/videoApi!hotList.action".
constexpr std::string_view kVideo = "videoApi";
constexpr std::string_view kUser = "appUserAction";
constexpr std::string_view kConcern = "appConcernAction";
constexpr std::string_view kInfo = "infoApi";

using Keys = std::vector<std::string_view>;
// The reply keys most rows read; rows that never read `msg` list "status" alone instead of using
// this.
const Keys kStatus = {"status", "msg"};

// Appends the given keys after `status` and `msg` in the order given, e.g. statusAnd({"list"})
// gives {"status", "msg", "list"}.
Keys statusAnd(std::initializer_list<std::string_view> more) {
  Keys k = kStatus;
  k.insert(k.end(), more);
  return k;
}

// Each row's fields follow OperationInfo's order: op, group, name, verb, params, whenSignedOut,
// replyKeys, altParams, filePart. Rows must follow the declaration order of Op because lookups
// index by position. Each `params` list must match its builder key for key and in the same order,
// because keysEqual compares position by position. The string_views refer to string literals, so
// they stay valid for the life of the program.
std::vector<OperationInfo> buildTable() {
  using enum Op;
  using enum Verb;
  using enum WhenSignedOut;
  // clang-format off
  std::vector<OperationInfo> t = {
    {hotList, kVideo, "hotList", Post, {"page_no", "type_id", "user_id"}, OmitUserId, statusAnd({"video_list"}), {}, {}},
    {typeList, kVideo, "typeList", Post, {}, Unchanged, {"type_list"}, {}, {}},
    {findList, kVideo, "findList", Post, {"page_no", "user_id"}, OmitUserId, statusAnd({"video_list"}), {}, {}},
    {topList, kVideo, "topList", Post, {}, Unchanged, statusAnd({"week_top", "month_top"}), {}, {}},
    {concernList, kVideo, "concernList", Post, {"user_id", "page_no"}, NoParams, statusAnd({"video_list"}), {}, {}},
    {updateVideoPlayNums, kVideo, "updateVideoPlayNums", Post, {"video_id"}, Unchanged, {}, {}, {}},
    {addVideoPraise, kVideo, "addVideoPraise", Post, {"user_id", "video_id", "by_user_id"}, Unchanged, kStatus, {}, {}},
    {delVideoPraise, kVideo, "delVideoPraise", Post, {"user_id", "video_id"}, Unchanged, kStatus, {}, {}},
    {queryLabelName, kVideo, "queryLabelName", Post, {"search_val", "page_no"}, Unchanged, statusAnd({"video_list"}), {}, {}},
    {recordShare, kVideo, "recordShare", Get, {"user_id", "video_id", "type"}, Unchanged, kStatus, {}, {}},
    {queryMyVideo, kVideo, "queryMyVideo", Get, {"user_id", "search_id", "page_no"}, NoParams, statusAnd({"video_list"}), {}, {}},
    {delVideo, kVideo, "delVideo", Post, {"video_id", "user_id"}, Unchanged, kStatus, {}, {}},
    {queryMyPraiseVideo, kVideo, "queryMyPraiseVideo", Get, {"user_id", "page_no"}, NoParams, statusAnd({"video_list"}), {}, {}},
    {hotLabel, kVideo, "hotLabel", Post, {}, Unchanged, statusAnd({"list"}), {}, {}},
    // A refused registration shows a fixed text, so `msg` is not read.
    {addVideo, kVideo, "addVideo", Post,
     {"user_id", "video_url", "description", "gif_avatar", "cover_avatar", "duration", "size", "pixel", "aitUserIds", "status"},
     Unchanged, {"status"}, {}, {}},
    {queryDetails, kVideo, "queryDetails", Post, {"video_id", "user_id"}, OmitUserId,
     statusAnd({"author_id", "author_name", "author_avatar", "video_id", "video_cover", "video_describe",
                "video_nontag_desc", "like_nums", "play_nums", "comment_nums", "create_time", "is_like",
                "is_concern", "comment_list", "video_list"}), {}, {}},
    {queryCommentList, kVideo, "queryCommentList", Post, {"video_id", "page_no"}, Unchanged, statusAnd({"comment_num", "comment_list"}), {}, {}},
    {addComment, kVideo, "addComment", Post, {"video_id", "user_id", "reply_id", "content", "by_content"}, Unchanged,
     {"comment_status", "status", "msg"}, {}, {}},
    {addCommentPraise, kVideo, "addCommentPraise", Post, {"user_id", "by_user_id", "comment_id"}, Unchanged, kStatus, {}, {}},
    {delCommentPraise, kVideo, "delCommentPraise", Post, {"user_id", "comment_id"}, Unchanged, kStatus, {}, {}},
    {deleteComment, kVideo, "deleteComment", Post, {"user_id", "video_id", "comment_id"}, Unchanged, kStatus, {}, {}},

    // Another user's page sends the viewer as `guest_id`; one's own counts send `user_id` alone.
    {getUserInfo, kUser, "getUserInfo", Get, {"guest_id", "user_id"}, Unchanged, statusAnd({"map"}), {"user_id"}, {}},
    {getUserById, kUser, "getUserById", Get, {"user_id"}, Unchanged, statusAnd({"user"}), {}, {}},
    {updateUser, kUser, "updateUser", Post, {"user_id", "updateType", "content"}, Unchanged, kStatus, {}, {}},
    {updateUserImage, kUser, "updateUser", Multipart, {"user_id", "updateType"}, Unchanged, kStatus, {}, "img"},
    {editUser, kUser, "editUser", Multipart, {"user_id", "nick_name", "sex"}, Unchanged, statusAnd({"user_id"}), {}, "img"},
    {searchUserByNickName, kUser, "searchUserByNickName", Post, {"user_id", "nick_name", "page_no"}, Unchanged, statusAnd({"list"}), {}, {}},
    {validatePhoneLogin, kUser, "validatePhoneLogin", Get, {"phone", "user_pwd"}, Unchanged, statusAnd({"user_id"}), {}, {}},
    {getAccessToken, kUser, "getAccessToken", Get, {"u_id", "loginWay", "type", "access_token"}, Unchanged, statusAnd({"user_id"}), {}, {}},
    {sendCode, kUser, "sendCode", Get, {"phone"}, Unchanged, kStatus, {}, {}},
    {validatePhoneCode, kUser, "validatePhoneCode", Get, {"phone", "code", "user_pwd"}, Unchanged, statusAnd({"is_reg", "user_id"}), {}, {}},
    {UpdatePhonePwd, kUser, "UpdatePhonePwd", Get, {"phone", "code", "user_pwd"}, Unchanged, statusAnd({"user_id"}), {}, {}},
    {getEchoMessageType, kUser, "getEchoMessageType", Post, {}, Unchanged, statusAnd({"list"}), {}, {}},
    {addEchoMessage, kUser, "addEchoMessage", Post, {"user_id", "echo_type", "message", "contact1"}, Unchanged, kStatus, {}, {}},
    {addVideoAccuseInit, kUser, "addVideoAccuseInit", Post, {}, Unchanged, statusAnd({"list"}), {}, {}},
    {addCommentAccuseInit, kUser, "addCommentAccuseInit", Post, {}, Unchanged, statusAnd({"list"}), {}, {}},
    {addVideoAccuse, kUser, "addVideoAccuse", Post, {"user_id", "video_id", "report_type", "content"}, Unchanged, kStatus, {}, {}},
    {addCommentAccuse, kUser, "addCommentAccuse", Post, {"user_id", "video_id", "report_type", "content", "comment_id"}, Unchanged, kStatus, {}, {}},
    // Nothing is shown on failure, so `msg` is not read.
    {queryAreaList, kUser, "queryAreaList", Post, {}, Unchanged, {"status", "areaList"}, {}, {}},

    {addConcern, kConcern, "addConcern", Post, {"user_id", "guest_id"}, Unchanged, kStatus, {}, {}},
    {deleteConcern, kConcern, "deleteConcern", Post, {"user_id", "guest_id"}, Unchanged, kStatus, {}, {}},
    {queryConcern, kConcern, "queryConcern", Get, {"user_id", "concern_type", "page_no"}, NoParams, statusAnd({"list"}), {}, {}},
    {queryConcernByMutual, kConcern, "queryConcernByMutual", Get, {"user_id", "guest_id", "concern_type", "page_no"}, NoParams, statusAnd({"list"}), {}, {}},
    {queryAitList, kConcern, "queryAitList", Post, {"user_id"}, Unchanged, statusAnd({"list"}), {}, {}},

    {queryNewInfo, kInfo, "queryNewInfo", Get, {"user_id"}, Unchanged, statusAnd({"is_new_comment", "is_new_like", "is_new_ait"}), {}, {}},
    {queryCommentInfo, kInfo, "queryCommentInfo", Get, {"user_id", "page_no"}, NoParams, statusAnd({"info_list"}), {}, {}},
    {queryPraiseInfo, kInfo, "queryPraiseInfo", Get, {"user_id", "page_no"}, NoParams, statusAnd({"info_list"}), {}, {}},
    {queryAitInfo, kInfo, "queryAitInfo", Get, {"user_id", "page_no"}, NoParams, statusAnd({"info_list"}), {}, {}},
    {delNewInfo, kInfo, "delNewInfo", Get, {"info_id"}, Unchanged, kStatus, {}, {}},
    {querySysInfo, kInfo, "querySysInfo", Get, {"user_id", "page_no"}, NoParams, statusAnd({"info_list"}), {}, {}},
  };
  // clang-format on
  return t;
}

// True only when both lists have the same length and each pair's key equals the key at the same
// position; values are never looked at. {page_no, user_id} against {user_id, page_no} is false,
// and two empty lists are equal.
bool keysEqual(const Params& params, const Keys& keys) {
  return std::equal(params.begin(), params.end(), keys.begin(), keys.end(),
                    [](const auto& p, std::string_view k) { return p.first == k; });
}

// Decimal text of `n`, e.g. 3 gives "3" and -1 gives "-1"; page numbers and type ids are sent this
// way.
std::string num(long n) {
  return std::to_string(n);
}

// Every builder in this file builds its Call here. The assert disappears under NDEBUG, so release
// builds keep whatever keys were passed. `image` stays null for all but the multipart operations.
Call make(Op op, Params params, gfx::ImageRef image = nullptr) {
  assert(paramsFit(op, params) && "parameters do not match the operation table");
  return Call{op, std::move(params), std::move(image)};
}

// Signed-in operations whose `user_id` is left out when nobody is signed in.
Params withoutEmptyUserId(Params params) {
  // Removes only `user_id` pairs with an empty value and keeps the other pairs in order. For
  // example, hotList(1, 2, "") becomes {page_no=1, type_id=2}, which paramsFit accepts through
  // hotList's OmitUserId row.
  std::erase_if(params, [](const auto& p) { return p.first == "user_id" && p.second.empty(); });
  return params;
}

}  // namespace

// A function-local static, so the table is built and checked on the first call only, and C++ makes
// that first initialization thread-safe. The returned reference stays valid until the program
// ends.
const std::vector<OperationInfo>& operationTable() {
  static const std::vector<OperationInfo> table = [] {
    auto t = buildTable();
    // Rows are looked up by position; keep them in the order of Op.
    for (size_t i = 0; i < t.size(); ++i) assert(static_cast<size_t>(t[i].op) == i);
    return t;
  }();
  return table;
}

// `at` throws std::out_of_range when the op's value is at or past the table's size, for example an
// Op added without a row.
const OperationInfo& operationInfo(Op op) {
  return operationTable().at(static_cast<size_t>(op));
}

std::string operationPath(Op op) {
  const auto& info = operationInfo(op);
  // updateUserImage shares its name with updateUser, so both give
  // "/velmor/app/appUserAction!updateUser.action"; only the verb in their rows differs.
  return "/velmor/app/" + std::string(info.group) + "!" + std::string(info.name) + ".action";
}

std::string apiURL(Op op) {
  // operationPath starts with "/", so the configured server text is prefixed as it is, with no
  // separator added.
  return config::apiServer() + operationPath(op);
}

// Tries three sets in turn: the main key list, then altParams when the row has them, then the
// signed-out form chosen by whenSignedOut. For example, getUserInfo with {user_id} fits altParams,
// findList with {page_no} fits OmitUserId, concernList with {} fits NoParams, and delVideo with {}
// fails because its row is Unchanged.
bool paramsFit(Op op, const Params& params) {
  const auto& info = operationInfo(op);
  if (keysEqual(params, info.params)) return true;
  if (!info.altParams.empty() && keysEqual(params, info.altParams)) return true;
  switch (info.whenSignedOut) {
    case WhenSignedOut::Unchanged:
      return false;
    case WhenSignedOut::NoParams:
      return params.empty();
    // The main list with `user_id` removed, compared in order; queryDetails with {video_id} alone
    // fits here.
    case WhenSignedOut::OmitUserId: {
      Keys without = info.params;
      std::erase(without, std::string_view("user_id"));
      return keysEqual(params, without);
    }
  }
  // Without this return, a value outside the three enumerators would flow off the end of a
  // function that returns bool.
  return false;
}

// Exact, case-sensitive matches on four keys. describeForLog checks these keys together with
// isPersonalKey.
bool isCredentialKey(std::string_view key) {
  // `u_id` is the social platform's account id: nothing of the kit's account is logged.
  return key == "user_pwd" || key == "access_token" || key == "code" || key == "u_id";
}

// What says who a person is or how to reach them stays out of logs as credentials do, at every level.
bool isPersonalKey(std::string_view key) {
  // Exact, case-sensitive matches only, so a differently spelled key is not treated as personal.
  return key == "phone" || key == "nick_name" || key == "sex" || key == "contact1" || key == "message";
}

// The line has the table's verb, then `group!name.action` without the server or path prefix, then
// " key=value" for each pair in the caller's order. Any credential or personal value is replaced
// by "***". For example, validatePhoneLogin with phone "p" and password "w" gives "GET
// appUserAction!validatePhoneLogin.action phone=*** user_pwd=***".
std::string describeForLog(Op op, const Params& params) {
  const auto& info = operationInfo(op);
  // Any verb other than Get and Post, which is Multipart here, is written as "MULTIPART ".
  std::string out = info.verb == Verb::Get ? "GET " : info.verb == Verb::Post ? "POST " : "MULTIPART ";
  out += std::string(info.group) + "!" + std::string(info.name) + ".action";
  for (const auto& [key, value] : params) {
    out += " " + key + "=" + (isCredentialKey(key) || isPersonalKey(key) ? std::string("***") : value);
  }
  return out;
}

// ---- videoApi ----

Call hotList(long page_no, long type_id, const std::string& user_id) {
  // Both numbers go through num; an empty user_id is dropped, which leaves page_no and type_id.
  return make(Op::hotList, withoutEmptyUserId(
                               {{"page_no", num(page_no)}, {"type_id", num(type_id)}, {"user_id", user_id}}));
}
Call typeList() {
  return make(Op::typeList, {});
}
Call findList(long page_no, const std::string& user_id) {
  return make(Op::findList, withoutEmptyUserId({{"page_no", num(page_no)}, {"user_id", user_id}}));
}
Call topList() {
  return make(Op::topList, {});
}
Call concernList(const std::string& user_id, long page_no) {
  // When signed out, nothing is sent at all, not even the page number, as the NoParams row allows.
  if (user_id.empty()) return make(Op::concernList, {});
  return make(Op::concernList, {{"user_id", user_id}, {"page_no", num(page_no)}});
}
Call updateVideoPlayNums(const std::string& video_id) {
  return make(Op::updateVideoPlayNums, {{"video_id", video_id}});
}
Call addVideoPraise(const std::string& user_id, const std::string& video_id, const std::string& by_user_id) {
  return make(Op::addVideoPraise, {{"user_id", user_id}, {"video_id", video_id}, {"by_user_id", by_user_id}});
}
Call delVideoPraise(const std::string& user_id, const std::string& video_id) {
  return make(Op::delVideoPraise, {{"user_id", user_id}, {"video_id", video_id}});
}
Call queryLabelName(const std::string& search_val, long page_no) {
  return make(Op::queryLabelName, {{"search_val", search_val}, {"page_no", num(page_no)}});
}
Call recordShare(const std::string& user_id, const std::string& video_id, ShareType type) {
  // Any ShareType other than weixin and qq is sent as "weibo".
  const char* t = type == ShareType::weixin ? "weixin" : type == ShareType::qq ? "qq" : "weibo";
  return make(Op::recordShare, {{"user_id", user_id}, {"video_id", video_id}, {"type", t}});
}
Call queryMyVideo(const std::string& user_id, const std::string& search_id, long page_no) {
  // An empty user_id sends no parameters, even when search_id and page_no are set.
  if (user_id.empty()) return make(Op::queryMyVideo, {});
  return make(Op::queryMyVideo, {{"user_id", user_id}, {"search_id", search_id}, {"page_no", num(page_no)}});
}
Call delVideo(const std::string& video_id, const std::string& user_id) {
  return make(Op::delVideo, {{"video_id", video_id}, {"user_id", user_id}});
}
Call queryMyPraiseVideo(const std::string& user_id, long page_no) {
  if (user_id.empty()) return make(Op::queryMyPraiseVideo, {});
  return make(Op::queryMyPraiseVideo, {{"user_id", user_id}, {"page_no", num(page_no)}});
}
Call hotLabel() {
  return make(Op::hotLabel, {});
}
Call addVideo(const AddVideoFields& f) {
  // Seven values come from `f` unchanged. gif_avatar is always "", duration "10" and pixel
  // "480*480", whatever the caller holds.
  return make(Op::addVideo, {{"user_id", f.user_id},
                             {"video_url", f.video_url},
                             {"description", f.description},
                             {"gif_avatar", ""},
                             {"cover_avatar", f.cover_avatar},
                             {"duration", "10"},
                             {"size", f.size},
                             {"pixel", "480*480"},
                             {"aitUserIds", f.aitUserIds},
                             {"status", f.status}});
}
Call queryDetails(const std::string& video_id, const std::string& user_id) {
  // When signed out, only video_id is sent, which fits the row's OmitUserId form.
  return make(Op::queryDetails, withoutEmptyUserId({{"video_id", video_id}, {"user_id", user_id}}));
}
Call queryCommentList(const std::string& video_id, long page_no) {
  return make(Op::queryCommentList, {{"video_id", video_id}, {"page_no", num(page_no)}});
}
Call addComment(const std::string& video_id, const std::string& user_id, const std::string& reply_id,
                const std::string& content, const std::string& by_content) {
  return make(Op::addComment, {{"video_id", video_id},
                               {"user_id", user_id},
                               {"reply_id", reply_id},
                               {"content", content},
                               {"by_content", by_content}});
}
Call addCommentPraise(const std::string& user_id, const std::string& by_user_id,
                      const std::string& comment_id) {
  return make(Op::addCommentPraise,
              {{"user_id", user_id}, {"by_user_id", by_user_id}, {"comment_id", comment_id}});
}
Call delCommentPraise(const std::string& user_id, const std::string& comment_id) {
  return make(Op::delCommentPraise, {{"user_id", user_id}, {"comment_id", comment_id}});
}
Call deleteComment(const std::string& user_id, const std::string& video_id, const std::string& comment_id) {
  return make(Op::deleteComment, {{"user_id", user_id}, {"video_id", video_id}, {"comment_id", comment_id}});
}

// ---- appUserAction ----

Call getUserInfo(const std::string& user_id) {
  // A single user_id fits the row's altParams, not its main {guest_id, user_id} set.
  return make(Op::getUserInfo, {{"user_id", user_id}});
}
Call getUserInfo(const std::string& guest_id, const std::string& user_id) {
  // The main set, with the viewer's guest_id placed before the page owner's user_id.
  return make(Op::getUserInfo, {{"guest_id", guest_id}, {"user_id", user_id}});
}
Call getUserById(const std::string& user_id) {
  return make(Op::getUserById, {{"user_id", user_id}});
}
Call updateUser(const std::string& user_id, const std::string& updateType, const std::string& content) {
  return make(Op::updateUser, {{"user_id", user_id}, {"updateType", updateType}, {"content", content}});
}
Call updateUserImage(const std::string& user_id, const gfx::ImageRef& img) {
  // updateType is fixed at "6". The row gives this op the Multipart verb and the file part "img"
  // at the same address as updateUser.
  return make(Op::updateUserImage, {{"user_id", user_id}, {"updateType", "6"}}, img);
}
Call editUser(const std::string& user_id, const std::string& nick_name, const std::string& sex,
              const gfx::ImageRef& img) {
  // The image travels as the multipart file part; nick_name and sex are masked when logged.
  return make(Op::editUser, {{"user_id", user_id}, {"nick_name", nick_name}, {"sex", sex}}, img);
}
Call searchUserByNickName(const std::string& user_id, const std::string& nick_name, long page_no) {
  return make(Op::searchUserByNickName,
              {{"user_id", user_id}, {"nick_name", nick_name}, {"page_no", num(page_no)}});
}
Call validatePhoneLogin(const std::string& phone, const std::string& user_pwd) {
  return make(Op::validatePhoneLogin, {{"phone", phone}, {"user_pwd", user_pwd}});
}
Call getAccessToken(const std::string& u_id, const std::string& access_token) {
  // loginWay "ios" and type "weixin" are fixed; u_id and access_token are credential keys and are
  // masked in logs.
  return make(Op::getAccessToken,
              {{"u_id", u_id}, {"loginWay", "ios"}, {"type", "weixin"}, {"access_token", access_token}});
}
Call sendCode(const std::string& phone) {
  return make(Op::sendCode, {{"phone", phone}});
}
Call validatePhoneCode(const std::string& phone, const std::string& code, const std::string& user_pwd) {
  return make(Op::validatePhoneCode, {{"phone", phone}, {"code", code}, {"user_pwd", user_pwd}});
}
Call UpdatePhonePwd(const std::string& phone, const std::string& code, const std::string& user_pwd) {
  return make(Op::UpdatePhonePwd, {{"phone", phone}, {"code", code}, {"user_pwd", user_pwd}});
}
Call getEchoMessageType() {
  return make(Op::getEchoMessageType, {});
}
Call addEchoMessage(const std::string& user_id, long echo_type, const std::string& message,
                    const std::string& contact1) {
  // echo_type is formatted through num; message and contact1 are personal keys and are masked in
  // logs.
  return make(
      Op::addEchoMessage,
      {{"user_id", user_id}, {"echo_type", num(echo_type)}, {"message", message}, {"contact1", contact1}});
}
Call addVideoAccuseInit() {
  return make(Op::addVideoAccuseInit, {});
}
Call addCommentAccuseInit() {
  return make(Op::addCommentAccuseInit, {});
}
Call addVideoAccuse(const std::string& user_id, const std::string& video_id, const std::string& report_type,
                    const std::string& content) {
  return make(
      Op::addVideoAccuse,
      {{"user_id", user_id}, {"video_id", video_id}, {"report_type", report_type}, {"content", content}});
}
Call addCommentAccuse(const std::string& user_id, const std::string& video_id, const std::string& report_type,
                      const std::string& content, const std::string& comment_id) {
  return make(Op::addCommentAccuse, {{"user_id", user_id},
                                     {"video_id", video_id},
                                     {"report_type", report_type},
                                     {"content", content},
                                     {"comment_id", comment_id}});
}
Call queryAreaList() {
  return make(Op::queryAreaList, {});
}

// ---- appConcernAction ----

Call addConcern(const std::string& user_id, const std::string& guest_id) {
  return make(Op::addConcern, {{"user_id", user_id}, {"guest_id", guest_id}});
}
Call deleteConcern(const std::string& user_id, const std::string& guest_id) {
  return make(Op::deleteConcern, {{"user_id", user_id}, {"guest_id", guest_id}});
}
Call queryConcern(const std::string& user_id, const std::string& concern_type, long page_no) {
  // When signed out, no parameters are sent, as the NoParams row allows.
  if (user_id.empty()) return make(Op::queryConcern, {});
  return make(Op::queryConcern,
              {{"user_id", user_id}, {"concern_type", concern_type}, {"page_no", num(page_no)}});
}
Call queryConcernByMutual(const std::string& user_id, const std::string& guest_id,
                          const std::string& concern_type, long page_no) {
  // The same NoParams rule as queryConcern: an empty user_id drops guest_id and the rest too.
  if (user_id.empty()) return make(Op::queryConcernByMutual, {});
  return make(Op::queryConcernByMutual, {{"user_id", user_id},
                                         {"guest_id", guest_id},
                                         {"concern_type", concern_type},
                                         {"page_no", num(page_no)}});
}
Call queryAitList(const std::string& user_id) {
  return make(Op::queryAitList, {{"user_id", user_id}});
}

// ---- infoApi ----

Call queryNewInfo(const std::string& user_id) {
  return make(Op::queryNewInfo, {{"user_id", user_id}});
}
Call queryCommentInfo(const std::string& user_id, long page_no) {
  // This and the three info queries after it send no parameters when user_id is empty and send
  // {user_id, page_no} otherwise.
  if (user_id.empty()) return make(Op::queryCommentInfo, {});
  return make(Op::queryCommentInfo, {{"user_id", user_id}, {"page_no", num(page_no)}});
}
Call queryPraiseInfo(const std::string& user_id, long page_no) {
  if (user_id.empty()) return make(Op::queryPraiseInfo, {});
  return make(Op::queryPraiseInfo, {{"user_id", user_id}, {"page_no", num(page_no)}});
}
Call queryAitInfo(const std::string& user_id, long page_no) {
  if (user_id.empty()) return make(Op::queryAitInfo, {});
  return make(Op::queryAitInfo, {{"user_id", user_id}, {"page_no", num(page_no)}});
}
Call delNewInfo(const std::string& info_id) {
  // The only info operation keyed by the item alone, with no user_id.
  return make(Op::delNewInfo, {{"info_id", info_id}});
}
Call querySysInfo(const std::string& user_id, long page_no) {
  if (user_id.empty()) return make(Op::querySysInfo, {});
  return make(Op::querySysInfo, {{"user_id", user_id}, {"page_no", num(page_no)}});
}

}  // namespace velmor::api
