/*
 * Tests the operation table in Api against an expected catalogue of 50 operations written out here
 * by hand. For each operation the catalogue gives the address after the server root, the verb, the
 * ordered parameter keys and the signed-out form. The tests compare operationInfo, apiURL and
 * paramsFit with that catalogue and check that every builder fills in those keys in order and
 * formats its values. They also check how a builder behaves for a signed-out user, and that
 * describeForLog keeps credentials and personal data out of the line it writes.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Settings.h"
#include "src/net/Api.h"
#include "support/Fixture.h"

namespace velmor::api {
namespace {

using Keys = std::vector<std::string>;

// Signed-out form of an operation: Same sends the full key list, NoUserId drops only user_id,
// Nothing sends no parameters. The SignedOut test maps these onto WhenSignedOut.
enum class Out { Same, NoUserId, Nothing };

// One expected operation. The keys are in the order the server receives them, and the verb decides
// whether an image file part goes with the call.
struct Row {
  Op op;
  const char* address;  // after the server root
  Verb verb;
  Keys keys;
  Out signedOut;
};

// Short aliases keep most rows of the catalogue on a single line.
constexpr Verb G = Verb::Get, P = Verb::Post, M = Verb::Multipart;

// The server's catalogue, written out independently of the table in the code.
const std::vector<Row>& expectedRows() {
  // A function-local static, built on first use and shared by every test in this file. Its order
  // is not the code's order; lookups go through expectedRow by op.
  static const std::vector<Row> rows = {
      {Op::hotList, "videoApi!hotList.action", P, {"page_no", "type_id", "user_id"}, Out::NoUserId},
      {Op::typeList, "videoApi!typeList.action", P, {}, Out::Same},
      {Op::findList, "videoApi!findList.action", P, {"page_no", "user_id"}, Out::NoUserId},
      {Op::topList, "videoApi!topList.action", P, {}, Out::Same},
      {Op::concernList, "videoApi!concernList.action", P, {"user_id", "page_no"}, Out::Nothing},
      {Op::updateVideoPlayNums, "videoApi!updateVideoPlayNums.action", P, {"video_id"}, Out::Same},
      {Op::addVideoPraise,
       "videoApi!addVideoPraise.action",
       P,
       {"user_id", "video_id", "by_user_id"},
       Out::Same},
      {Op::delVideoPraise, "videoApi!delVideoPraise.action", P, {"user_id", "video_id"}, Out::Same},
      {Op::queryLabelName, "videoApi!queryLabelName.action", P, {"search_val", "page_no"}, Out::Same},
      {Op::recordShare, "videoApi!recordShare.action", G, {"user_id", "video_id", "type"}, Out::Same},
      {Op::queryMyVideo,
       "videoApi!queryMyVideo.action",
       G,
       {"user_id", "search_id", "page_no"},
       Out::Nothing},
      {Op::delVideo, "videoApi!delVideo.action", P, {"video_id", "user_id"}, Out::Same},
      {Op::queryMyPraiseVideo, "videoApi!queryMyPraiseVideo.action", G, {"user_id", "page_no"}, Out::Nothing},
      {Op::hotLabel, "videoApi!hotLabel.action", P, {}, Out::Same},
      {Op::addVideo,
       "videoApi!addVideo.action",
       P,
       {"user_id", "video_url", "description", "gif_avatar", "cover_avatar", "duration", "size", "pixel",
        "aitUserIds", "status"},
       Out::Same},
      {Op::queryDetails, "videoApi!queryDetails.action", P, {"video_id", "user_id"}, Out::NoUserId},
      {Op::queryCommentList, "videoApi!queryCommentList.action", P, {"video_id", "page_no"}, Out::Same},
      {Op::addComment,
       "videoApi!addComment.action",
       P,
       {"video_id", "user_id", "reply_id", "content", "by_content"},
       Out::Same},
      {Op::addCommentPraise,
       "videoApi!addCommentPraise.action",
       P,
       {"user_id", "by_user_id", "comment_id"},
       Out::Same},
      {Op::delCommentPraise, "videoApi!delCommentPraise.action", P, {"user_id", "comment_id"}, Out::Same},
      {Op::deleteComment,
       "videoApi!deleteComment.action",
       P,
       {"user_id", "video_id", "comment_id"},
       Out::Same},
      {Op::getUserInfo, "appUserAction!getUserInfo.action", G, {"guest_id", "user_id"}, Out::Same},
      {Op::getUserById, "appUserAction!getUserById.action", G, {"user_id"}, Out::Same},
      {Op::updateUser, "appUserAction!updateUser.action", P, {"user_id", "updateType", "content"}, Out::Same},
      {Op::updateUserImage, "appUserAction!updateUser.action", M, {"user_id", "updateType"}, Out::Same},
      {Op::editUser, "appUserAction!editUser.action", M, {"user_id", "nick_name", "sex"}, Out::Same},
      {Op::searchUserByNickName,
       "appUserAction!searchUserByNickName.action",
       P,
       {"user_id", "nick_name", "page_no"},
       Out::Same},
      {Op::validatePhoneLogin,
       "appUserAction!validatePhoneLogin.action",
       G,
       {"phone", "user_pwd"},
       Out::Same},
      {Op::getAccessToken,
       "appUserAction!getAccessToken.action",
       G,
       {"u_id", "loginWay", "type", "access_token"},
       Out::Same},
      {Op::sendCode, "appUserAction!sendCode.action", G, {"phone"}, Out::Same},
      {Op::validatePhoneCode,
       "appUserAction!validatePhoneCode.action",
       G,
       {"phone", "code", "user_pwd"},
       Out::Same},
      {Op::UpdatePhonePwd,
       "appUserAction!UpdatePhonePwd.action",
       G,
       {"phone", "code", "user_pwd"},
       Out::Same},
      {Op::getEchoMessageType, "appUserAction!getEchoMessageType.action", P, {}, Out::Same},
      {Op::addEchoMessage,
       "appUserAction!addEchoMessage.action",
       P,
       {"user_id", "echo_type", "message", "contact1"},
       Out::Same},
      {Op::addVideoAccuseInit, "appUserAction!addVideoAccuseInit.action", P, {}, Out::Same},
      {Op::addCommentAccuseInit, "appUserAction!addCommentAccuseInit.action", P, {}, Out::Same},
      {Op::addVideoAccuse,
       "appUserAction!addVideoAccuse.action",
       P,
       {"user_id", "video_id", "report_type", "content"},
       Out::Same},
      {Op::addCommentAccuse,
       "appUserAction!addCommentAccuse.action",
       P,
       {"user_id", "video_id", "report_type", "content", "comment_id"},
       Out::Same},
      {Op::queryAreaList, "appUserAction!queryAreaList.action", P, {}, Out::Same},
      {Op::addConcern, "appConcernAction!addConcern.action", P, {"user_id", "guest_id"}, Out::Same},
      {Op::deleteConcern, "appConcernAction!deleteConcern.action", P, {"user_id", "guest_id"}, Out::Same},
      {Op::queryConcern,
       "appConcernAction!queryConcern.action",
       G,
       {"user_id", "concern_type", "page_no"},
       Out::Nothing},
      {Op::queryConcernByMutual,
       "appConcernAction!queryConcernByMutual.action",
       G,
       {"user_id", "guest_id", "concern_type", "page_no"},
       Out::Nothing},
      {Op::queryAitList, "appConcernAction!queryAitList.action", P, {"user_id"}, Out::Same},
      {Op::queryNewInfo, "infoApi!queryNewInfo.action", G, {"user_id"}, Out::Same},
      {Op::queryCommentInfo, "infoApi!queryCommentInfo.action", G, {"user_id", "page_no"}, Out::Nothing},
      {Op::queryPraiseInfo, "infoApi!queryPraiseInfo.action", G, {"user_id", "page_no"}, Out::Nothing},
      {Op::queryAitInfo, "infoApi!queryAitInfo.action", G, {"user_id", "page_no"}, Out::Nothing},
      {Op::delNewInfo, "infoApi!delNewInfo.action", G, {"info_id"}, Out::Same},
      {Op::querySysInfo, "infoApi!querySysInfo.action", G, {"user_id", "page_no"}, Out::Nothing},
  };
  return rows;
}

// A linear search is enough for 50 rows. An op missing from the catalogue throws, so the test that
// asked for it fails instead of comparing against a wrong row.
const Row& expectedRow(Op op) {
  for (const auto& r : expectedRows()) {
    if (r.op == op) return r;
  }
  throw std::logic_error("no expected row");
}

// Keeps the keys in sending order and keeps any duplicates, so a builder that repeats a key or
// reorders keys fails the comparison with Keys.
Keys keysOf(const Params& params) {
  Keys k;
  for (const auto& p : params) k.push_back(p.first);
  return k;
}

// Copies string_view keys into strings so they compare directly with a Keys list.
Keys keysOf(const std::vector<std::string_view>& v) {
  return Keys(v.begin(), v.end());
}

class ApiTable : public testsupport::PlatformTest {};

TEST_F(ApiTable, EveryOperationHasTheServersAddressVerbAndKeys) {
  // The root ends in a slash, yet each expected URL joins it to velmor/app/ with a single slash.
  base::Settings::shared().set("api_server", "http://api.example:8080/");
  // Equal sizes mean the code's table has no operation that this loop, which walks the catalogue,
  // would never check.
  ASSERT_EQ(operationTable().size(), expectedRows().size());
  std::set<std::string> addresses;
  for (const auto& row : expectedRows()) {
    SCOPED_TRACE(row.address);
    const auto& info = operationInfo(row.op);
    EXPECT_EQ(info.op, row.op);
    EXPECT_EQ(apiURL(row.op), std::string("http://api.example:8080/velmor/app/") + row.address);
    EXPECT_EQ(info.verb, row.verb);
    EXPECT_EQ(keysOf(info.params), row.keys);
    // Only Multipart operations name a file part, and that part is always img. Get and Post
    // operations carry an empty name.
    EXPECT_EQ(info.filePart, row.verb == Verb::Multipart ? "img" : "");
    // The 50 URLs go into a set. updateUser and updateUserImage share one address, so the set
    // holds 49.
    addresses.insert(apiURL(row.op));
  }
  // updateUser's two forms share one address.
  EXPECT_EQ(addresses.size(), 49u);
}

TEST_F(ApiTable, SignedOutFormsFollowTheTable) {
  for (const auto& row : expectedRows()) {
    SCOPED_TRACE(row.address);
    const auto& info = operationInfo(row.op);
    // Removes every user_id entry. For hotList this leaves page_no and type_id, and for typeList
    // the list stays empty.
    Keys withoutUser = row.keys;
    std::erase(withoutUser, "user_id");
    switch (row.signedOut) {
      case Out::Same:
        EXPECT_EQ(info.whenSignedOut, WhenSignedOut::Unchanged);
        break;
      case Out::NoUserId:
        EXPECT_EQ(info.whenSignedOut, WhenSignedOut::OmitUserId);
        break;
      case Out::Nothing:
        EXPECT_EQ(info.whenSignedOut, WhenSignedOut::NoParams);
        break;
    }
    // paramsFit agrees: the full set always fits, a shorter one only where the table allows it.
    Params full, shorter;
    // Any value fits; only the keys and their order are compared. Here "1" stands in for every
    // value.
    for (const auto& k : row.keys) full.push_back({k, "1"});
    for (const auto& k : withoutUser) shorter.push_back({k, "1"});
    EXPECT_TRUE(paramsFit(row.op, full));
    // Applies only to rows that contain user_id. hotList (NoUserId) must accept page_no and
    // type_id alone, while concernList (Nothing) must reject page_no alone.
    if (row.keys != withoutUser) {
      EXPECT_EQ(paramsFit(row.op, shorter), row.signedOut == Out::NoUserId);
    }
    // An empty list fits only Nothing rows. Rows with no keys are skipped here because their full
    // list is already the empty one.
    if (!row.keys.empty()) {
      EXPECT_EQ(paramsFit(row.op, {}), row.signedOut == Out::Nothing);
    }
  }
}

TEST_F(ApiTable, ParamsFitRejectsOtherOrdersAndKeys) {
  // The right three keys in the wrong order are rejected: paramsFit matches order, not set
  // membership.
  EXPECT_FALSE(paramsFit(Op::addVideoPraise, {{"video_id", "1"}, {"user_id", "2"}, {"by_user_id", "3"}}));
  // Dropping by_user_id is a shorter form that the table does not allow for a Same row, so it is
  // rejected.
  EXPECT_FALSE(paramsFit(Op::addVideoPraise, {{"user_id", "2"}, {"video_id", "1"}}));
  // An extra key is rejected even for an operation that takes no parameters.
  EXPECT_FALSE(paramsFit(Op::typeList, {{"user_id", "2"}}));
  // getUserInfo: own counts send `user_id` alone, another user's page sends the viewer first.
  EXPECT_TRUE(paramsFit(Op::getUserInfo, {{"user_id", "2"}}));
  // The reversed pair is rejected even though getUserInfo takes both keys: its full form sends
  // guest_id first.
  EXPECT_FALSE(paramsFit(Op::getUserInfo, {{"user_id", "2"}, {"guest_id", "1"}}));
}

TEST_F(ApiTable, ReplyKeysOfTheOperationsWithTheirOwnConvention) {
  // typeList replies with its list alone, without status or msg.
  EXPECT_EQ(keysOf(operationInfo(Op::typeList).replyKeys), Keys{"type_list"});
  // updateVideoPlayNums declares no reply keys at all.
  EXPECT_TRUE(operationInfo(Op::updateVideoPlayNums).replyKeys.empty());
  EXPECT_EQ(keysOf(operationInfo(Op::addVideo).replyKeys), Keys{"status"});
  EXPECT_EQ(keysOf(operationInfo(Op::addComment).replyKeys), (Keys{"comment_status", "status", "msg"}));
  EXPECT_EQ(keysOf(operationInfo(Op::queryNewInfo).replyKeys),
            (Keys{"status", "msg", "is_new_comment", "is_new_like", "is_new_ait"}));
  // hotList shows the common reply order: status, msg, then the payload list.
  EXPECT_EQ(keysOf(operationInfo(Op::hotList).replyKeys), (Keys{"status", "msg", "video_list"}));
}

// Each builder, given a signed-in user, sends the table's keys in order.
TEST_F(ApiTable, BuildersSendTheKeysInOrder) {
  // An empty image is enough here, since only whether the call carries an image is checked.
  auto img = std::make_shared<const gfx::Image>();
  const std::vector<Call> calls = {
      hotList(2, 3, "9"),
      typeList(),
      findList(1, "9"),
      topList(),
      concernList("9", 1),
      updateVideoPlayNums("5"),
      addVideoPraise("9", "5", "7"),
      delVideoPraise("9", "5"),
      queryLabelName("猫", 1),
      recordShare("9", "5", ShareType::qq),
      queryMyVideo("9", "7", 1),
      delVideo("5", "9"),
      queryMyPraiseVideo("9", 1),
      hotLabel(),
      addVideo({.user_id = "9",
                .video_url = "u",
                .description = "d",
                .cover_avatar = "c",
                .size = "3",
                .aitUserIds = "7",
                .status = "1"}),
      queryDetails("5", "9"),
      queryCommentList("5", 1),
      addComment("5", "9", "7", "hi", "yo"),
      addCommentPraise("9", "7", "11"),
      delCommentPraise("9", "11"),
      deleteComment("9", "5", "11"),
      getUserInfo("9", "7"),
      getUserById("7"),
      updateUser("9", "1", "nick"),
      updateUserImage("9", img),
      editUser("9", "nick", "1", img),
      searchUserByNickName("9", "nick", 1),
      validatePhoneLogin("13800000000", "pw"),
      getAccessToken("wxuser", "tok"),
      sendCode("13800000000"),
      validatePhoneCode("13800000000", "1234", "pw"),
      UpdatePhonePwd("13800000000", "1234", "pw"),
      getEchoMessageType(),
      addEchoMessage("9", 3, "msg", "qq"),
      addVideoAccuseInit(),
      addCommentAccuseInit(),
      addVideoAccuse("9", "5", "2", "c"),
      addCommentAccuse("9", "5", "2", "c", "11"),
      queryAreaList(),
      addConcern("9", "7"),
      deleteConcern("9", "7"),
      queryConcern("9", "2", 1),
      queryConcernByMutual("9", "7", "1", 1),
      queryAitList("9"),
      queryNewInfo("9"),
      queryCommentInfo("9", 1),
      queryPraiseInfo("9", 1),
      queryAitInfo("9", 1),
      delNewInfo("3"),
      querySysInfo("9", 1),
  };
  // Together with the seen-set check below, equal sizes mean that each operation's builder appears
  // exactly once: a duplicate would leave the set short.
  ASSERT_EQ(calls.size(), expectedRows().size());
  std::set<Op> seen;
  for (const auto& call : calls) {
    // Looks the row up by the op the builder stamped on its call, so a builder that stamps the
    // wrong op is compared with the wrong row and fails.
    const auto& row = expectedRow(call.op);
    SCOPED_TRACE(row.address);
    seen.insert(call.op);
    EXPECT_EQ(keysOf(call.params), row.keys);
    // A call carries an image exactly when its operation is Multipart: updateUserImage and
    // editUser here.
    EXPECT_EQ(call.image != nullptr, row.verb == Verb::Multipart);
  }
  EXPECT_EQ(seen.size(), expectedRows().size());
}

TEST_F(ApiTable, SignedOutBuildersLeaveOutTheUser) {
  struct Case {
    Call call;
    Keys keys;
  };
  // An empty user id means signed out. Each expected list follows the row's Out value: NoUserId
  // builders drop user_id, and Nothing builders send nothing even when other arguments are given,
  // as with queryMyVideo's "7".
  const std::vector<Case> cases = {
      {hotList(1, 4, ""), {"page_no", "type_id"}},
      {findList(1, ""), {"page_no"}},
      {concernList("", 1), {}},
      {queryMyVideo("", "7", 1), {}},
      {queryMyPraiseVideo("", 1), {}},
      {queryCommentInfo("", 1), {}},
      {queryPraiseInfo("", 1), {}},
      {queryAitInfo("", 1), {}},
      {querySysInfo("", 1), {}},
      {queryDetails("5", ""), {"video_id"}},
      // "0" is a signed-in user.
      {findList(1, "0"), {"page_no", "user_id"}},
  };
  for (const auto& c : cases) {
    // Traced by operation name, since these cases have no address field.
    SCOPED_TRACE(std::string(operationInfo(c.call.op).name));
    EXPECT_EQ(keysOf(c.call.params), c.keys);
  }
}

TEST_F(ApiTable, BuildersFormatValuesAsTheServerExpects) {
  // Integer arguments are sent as decimal text in key order: page 12 becomes "12".
  EXPECT_EQ(hotList(12, 3, "9").params, (Params{{"page_no", "12"}, {"type_id", "3"}, {"user_id", "9"}}));
  // echo_type sits at index 1, after user_id, and the int 3 is sent as "3".
  EXPECT_EQ(addEchoMessage("9", 3, "m", "c").params[1],
            (std::pair<std::string, std::string>{"echo_type", "3"}));
  // Fields left out of the initializer fall back to defaults. By the key order, index 3 is
  // gif_avatar (empty), 5 is duration ("10") and 7 is pixel ("480*480").
  auto video = addVideo({.user_id = "9",
                         .video_url = "u",
                         .description = "d",
                         .cover_avatar = "c",
                         .size = "3",
                         .aitUserIds = "7,8",
                         .status = "0"});
  EXPECT_EQ(video.params[3].second, "");
  EXPECT_EQ(video.params[5].second, "10");
  EXPECT_EQ(video.params[7].second, "480*480");
  // The builder takes two arguments and fills in loginWay and type itself.
  EXPECT_EQ(getAccessToken("u", "t").params,
            (Params{{"u_id", "u"}, {"loginWay", "ios"}, {"type", "weixin"}, {"access_token", "t"}}));
  // A null image still yields both fields, with updateType fixed at "6".
  EXPECT_EQ(updateUserImage("9", nullptr).params, (Params{{"user_id", "9"}, {"updateType", "6"}}));
  // Each ShareType is sent as its lowercase name in the type field, the third key.
  EXPECT_EQ(recordShare("9", "5", ShareType::weixin).params[2].second, "weixin");
  EXPECT_EQ(recordShare("9", "5", ShareType::qq).params[2].second, "qq");
  EXPECT_EQ(recordShare("9", "5", ShareType::weibo).params[2].second, "weibo");
  // The one-argument form sends user_id alone, the form that paramsFit accepts for getUserInfo.
  EXPECT_EQ(getUserInfo("9").params, (Params{{"user_id", "9"}}));
}

TEST_F(ApiTable, CredentialsNeverReachTheLogLine) {
  const std::vector<Call> calls = {validatePhoneLogin("13800000000", "s3cret-pw"),
                                   getAccessToken("wxuser", "tok-abc123"),
                                   validatePhoneCode("13800000000", "482913", "s3cret-pw"),
                                   UpdatePhonePwd("13800000000", "482913", "s3cret-pw")};
  for (const auto& c : calls) {
    // describeForLog gets only the op and the params, so any masking is done by key, not by call
    // site.
    std::string line = describeForLog(c.op, c.params);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(line.find("tok-abc123"), std::string::npos);
    EXPECT_EQ(line.find("482913"), std::string::npos);
    EXPECT_EQ(line.find("wxuser"), std::string::npos);
    // The operation's name must still appear, so a line that leaves out everything fails.
    EXPECT_NE(line.find(std::string(operationInfo(c.op).name)), std::string::npos);
  }
  // The line format is the verb, the address without the server root, then key=value pairs
  // separated by single spaces, in key order.
  EXPECT_EQ(describeForLog(Op::hotList, hotList(1, 2, "9").params),
            "POST videoApi!hotList.action page_no=1 type_id=2 user_id=9");
}

TEST_F(ApiTable, PersonalDataNeverReachesTheLogLine) {
  // Phone numbers, nicknames, sex and feedback text must be absent from the line, whatever the key
  // they travel under.
  const std::vector<Call> calls = {validatePhoneLogin("13800000000", "pw"), sendCode("13800000000"),
                                   editUser("9", "小明同学", "女", nullptr),
                                   searchUserByNickName("9", "小明同学", 1),
                                   addEchoMessage("9", 1, "我是小明同学", "13800000000")};
  for (const auto& c : calls) {
    std::string line = describeForLog(c.op, c.params);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("13800000000"), std::string::npos);
    EXPECT_EQ(line.find("小明"), std::string::npos);
    EXPECT_EQ(line.find("女"), std::string::npos);
  }
}

}  // namespace
}  // namespace velmor::api
