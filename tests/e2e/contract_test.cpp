// The app's table of server operations held against devserver: every row is sent through the app's own
// HTTP client with well-formed values, and every key the app reads in the reply must be there with the
// kind it is read as. Values come from the parameter keys of each row, so new rows are checked as
// they are added.
#include <map>
#include <set>

#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "src/net/Reply.h"

namespace {

using base::Json;
using base::Value;
using velmor::FieldKind;
namespace api = velmor::api;
using api::Op;

// The outcome of one request. http is the error's httpStatus, or 200 with no error, and stays 0 if
// no reply came within the wait.
struct Sent {
  int http = 0;  // 200 when data came back
  Json reply;    // discarded when the body was no JSON
};

// True for an optional minus followed by digits with at most one dot and at least one digit.
// "-1.5" and "3." pass; "-", "." and "1.2.3" do not.
bool numeric(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = s[0] == '-' ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digits;
}

// The kinds the mapper reads: a number field wants a number or numeric text; a text field any text or
// number. Null, objects, arrays and flags are none of them.
bool fits(const Json& v, FieldKind kind) {
  // Flags are refused first, so neither kind accepts true or false.
  if (v.is_boolean()) return false;
  if (kind == FieldKind::Number) return v.is_number() || (v.is_string() && numeric(v.get<std::string>()));
  return v.is_string() || v.is_number();
}

// The text form of any value, so ids compare alike whether the server sends them as numbers or
// strings.
std::string text(const Json& v) {
  return Value(v).description();
}

class ContractE2e : public e2e::E2eTest {
 protected:
  Sent send(Op op, const velmor::Params& params) {
    bool done = false;
    Sent out;
    // Every operation is sent through the image-carrying call with the same 16 by 16 image of 1024
    // bytes, each set to 200.
    auto image = std::make_shared<gfx::Image>(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200));
    api::callOperationWithImage(
        op, params, image, [&](const velmor::RequestError* error, const std::optional<std::string>& data) {
          done = true;
          out.http = error ? error->httpStatus : 200;
          if (data) out.reply = base::parseJson(*data);
        });
    // A timeout fails the test here but still returns out, with http 0.
    EXPECT_TRUE(waitFor([&] { return done; }, 30)) << api::operationPath(op);
    return out;
  }
  Json sendOk(Op op, const velmor::Params& params) {
    Sent s = send(op, params);
    // Status "1" marks success. sendOk is used only for setup steps whose values later rows need.
    EXPECT_EQ(Value::at(s.reply, "status").description(), "1")
        << api::operationPath(op) << " " << s.reply.dump();
    return s.reply;
  }

  // A well-formed value for `key` of `op`, from what the sample data and the earlier replies hold.
  std::string value(Op op, std::string_view key) {
    // Unknown keys fail the test with a request to extend this table, and send empty text.
    const std::string k(key);
    if (k == "user_id") return uid;
    if (k == "page_no") return "1";
    if (k == "type_id") return "1";
    if (k == "video_id") return video;
    // A comment praise names the comment's author; other operations name the video's author.
    if (k == "by_user_id") return op == Op::addCommentPraise ? commentAuthor : author;
    if (k == "search_val") return label;
    if (k == "type") return "weixin";
    if (k == "search_id") return uid;
    if (k == "video_url") return server().baseUrl() + "/media/clip1.mp4";
    if (k == "cover_avatar") return server().baseUrl() + "/media/cover1.jpg";
    if (k == "description") return "合约 #美食#";
    if (k == "duration") return "10";
    if (k == "size") return "1";
    if (k == "pixel") return "480*480";
    if (k == "status") return "1";
    if (k == "reply_id") return author;
    // deleteComment removes the comment that addComment stored in myComment, so addComment must
    // come earlier in the table.
    if (k == "comment_id") return op == Op::deleteComment ? myComment : comment;
    if (k == "guest_id") {
      // Following and unfollowing target a user other than the signed-in one.
      if (op == Op::addConcern || op == Op::deleteConcern) return stranger;
      return uid;  // the viewer of a page, or whose lists are shown
    }
    if (k == "updateType") return op == Op::updateUserImage ? "6" : "5";
    if (k == "content") return op == Op::updateUser ? "合约签名" : op == Op::addComment ? "好看" : "内容";
    if (k == "nick_name") return op == Op::editUser ? "合约用户" : authorName;
    if (k == "sex") return "1";
    // Code sending and checking use a phone other than the sample user's; the other operations use
    // the sample phone.
    if (k == "phone") return op == Op::sendCode || op == Op::validatePhoneCode ? freshPhone : samplePhone;
    if (k == "code") return server().options().smsCode;
    if (k == "user_pwd") return server().options().samplePassword;
    if (k == "u_id") return "wx-contract";
    if (k == "loginWay") return "ios";
    if (k == "access_token") return "contract-token";
    // Reads the stored reply of getEchoMessageType, so that row must already have run.
    if (k == "echo_type") return text(replies[Op::getEchoMessageType]["list"][0]["type_id"]);
    if (k == "message") return "反馈";
    if (k == "contact1") return "";
    // The first reason id from the matching init operation's stored reply.
    if (k == "report_type")
      return text(replies[op == Op::addVideoAccuse ? Op::addVideoAccuseInit : Op::addCommentAccuseInit]
                         ["list"][0]["id"]);
    if (k == "concern_type") return op == Op::queryConcern ? "2" : "1";
    if (k == "info_id") return infoId;
    if (k == "aitUserIds" || k == "gif_avatar" || k == "by_content") return "";
    ADD_FAILURE() << "no value for " << k << " of " << api::operationPath(op) << ": teach the contract test";
    return "";
  }

  // What an operation needs in place before it can succeed.
  void prepare(Op op) {
    // Restores the precondition each add needs: a like, comment like or follow is removed first,
    // so adding it again can succeed.
    switch (op) {
      case Op::addVideoPraise:
        send(Op::delVideoPraise, {{"user_id", uid}, {"video_id", video}});
        break;
      case Op::addCommentPraise:
        send(Op::delCommentPraise, {{"user_id", uid}, {"comment_id", comment}});
        break;
      case Op::addConcern:
        send(Op::deleteConcern, {{"user_id", uid}, {"guest_id", stranger}});
        break;
      case Op::delVideo: {
        // Deletes a video made just now instead of the shared one; afterwards() then points video
        // back at otherVideo.
        api::AddVideoFields f{uid, value(op, "video_url"), "删掉", value(op, "cover_avatar"), "1", "", "1"};
        video = text(sendOk(Op::addVideo, api::addVideo(f).params)["video_id"]);
        break;
      }
      case Op::UpdatePhonePwd:
        send(Op::sendCode, {{"phone", samplePhone}});
        break;
      case Op::delNewInfo:
        // The first notice in the user's comment-info list gives the id to delete.
        infoId = text(
            sendOk(Op::queryCommentInfo, {{"user_id", uid}, {"page_no", "1"}})["info_list"][0]["info_id"]);
        break;
      default:
        break;
    }
  }
  void afterwards(Op op, const Json& reply) {
    if (op == Op::addComment) myComment = text(reply["com_id"]);
    if (op == Op::delVideo) video = otherVideo;
  }

  std::string uid, video, otherVideo, author, authorName, comment, commentAuthor, myComment, label, stranger,
      infoId;
  std::string samplePhone = std::to_string(devserver::kFirstSamplePhone);
  std::string freshPhone = "13912340000";
  std::map<Op, Json> replies;
};

TEST_F(ContractE2e, EveryOperationOfTheAppsTableAnswersWhatTheAppReads) {
  // The same operations on both sides.
  std::set<std::string> appNames;
  // Names are joined as group!name, the form compared with the server's operation list.
  for (const auto& row : api::operationTable())
    appNames.insert(std::string(row.group) + "!" + std::string(row.name));
  const auto served = server().operationNames();
  EXPECT_EQ(appNames, std::set<std::string>(served.begin(), served.end()));
  EXPECT_EQ(appNames.size(), 49u);

  // Signed in as a sample user; the values come from the sample data.
  Json login = sendOk(Op::validatePhoneLogin,
                      api::validatePhoneLogin(samplePhone, value(Op::validatePhoneLogin, "user_pwd")).params);
  uid = text(login["user_id"]);
  ASSERT_FALSE(uid.empty());
  base::UserDefaults::standard().setObject(uid, "user_id");
  const Json found = sendOk(Op::findList, api::findList(1, uid).params);
  for (const auto& v : found["video_list"]) {
    // Skips own videos and those with no comments, so the comment list below has someone else's
    // comment to praise and report.
    if (text(v["author_id"]) == uid || Value::at(v, "comment_nums").integerValue() == 0) continue;
    otherVideo = video = text(v["video_id"]);
    author = text(v["author_id"]);
    authorName = text(v["author_name"]);
    break;
  }
  ASSERT_FALSE(video.empty());
  const Json comments = sendOk(Op::queryCommentList, api::queryCommentList(video, 1).params);
  for (const auto& c : comments["comment_list"]) {
    if (text(c["author_id"]) == uid) continue;
    comment = text(c["com_id"]);
    commentAuthor = text(c["author_id"]);
    break;
  }
  ASSERT_FALSE(comment.empty());
  label = text(sendOk(Op::hotLabel, {})["list"][0]["label_name"]);
  // '#' is removed from the label before it is used as search_val.
  std::erase(label, '#');
  // kSampleUserCount is used as the id of another sample user; the assert guards against it being
  // the signed-in one.
  stranger = std::to_string(devserver::kSampleUserCount);
  ASSERT_NE(stranger, uid);

  for (const auto& row : api::operationTable()) {
    const std::string where = api::operationPath(row.op);
    SCOPED_TRACE(where);
    // Rows run in table order, so state set by earlier rows (replies, myComment, video) is in
    // place for later ones.
    prepare(row.op);
    velmor::Params params;
    // Parameters follow the row's key order, each with its well-formed value.
    for (auto key : row.params) params.emplace_back(std::string(key), value(row.op, key));
    const Sent s = send(row.op, params);
    // 404 and 405 are checked on their own, so a failure shows whether the path or the method was
    // refused.
    EXPECT_NE(s.http, 404);
    EXPECT_NE(s.http, 405);
    ASSERT_EQ(s.http, 200);
    ASSERT_TRUE(s.reply.is_object()) << s.reply.dump();
    ASSERT_TRUE(s.reply.contains("status"));
    // Only a success carries the payload the app reads.
    ASSERT_EQ(text(s.reply["status"]), "1") << s.reply.dump();
    for (auto key : row.replyKeys) EXPECT_TRUE(s.reply.contains(std::string(key))) << "reply key " << key;
    for (const auto& place : api::replyItemReads(row.op)) {
      // An empty key means the fields sit at the reply's top level.
      const Json& at = place.key.empty() ? s.reply : Value::at(s.reply, place.key).json();
      std::vector<const Json*> items;
      if (place.list) {
        // A list must hold at least one item, or its fields would go unchecked.
        ASSERT_TRUE(at.is_array() && !at.empty()) << place.key << ": no items to check in " << s.reply.dump();
        for (const auto& item : at) items.push_back(&item);
      } else {
        ASSERT_TRUE(at.is_object()) << place.key;
        items.push_back(&at);
      }
      for (const Json* item : items) {
        for (const auto& f : place.fields) {
          const auto it = item->find(std::string(f.key));
          EXPECT_TRUE(it != item->end() && fits(*it, f.kind))
              << place.key << "." << f.key << " is " << (it == item->end() ? "missing" : it->dump())
              << ", read as " << (f.kind == FieldKind::Number ? "number" : "text");
        }
      }
    }
    // Kept so later rows can take values from this reply.
    replies[row.op] = s.reply;
    afterwards(row.op, s.reply);
  }
}

}  // namespace
