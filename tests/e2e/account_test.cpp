/*
 * Signs in through the phone login operation and stores the returned id in the user defaults, so
 * isLoggedIn sees a session. It then likes and unlikes a hot-list video, reading the server's
 * count after each step. A second test sends a wrong password and expects a failed status with a
 * message.
 */
#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "src/net/Reply.h"
#include "src/net/Session.h"

namespace {

using base::Value;

class AccountE2e : public e2e::E2eTest {};

TEST_F(AccountE2e, SignInByPhoneThenLikeAndUnlikeChangesTheServersCount) {
  auto login = call(velmor::api::validatePhoneLogin("13800000001", "123456"));
  ASSERT_TRUE(login.has_value());
  ASSERT_TRUE(velmor::statusIsSuccess(*login)) << login->dump();
  // description() gives the id as text whether the reply holds it as a number or a string.
  const std::string uid = Value::at(*login, "user_id").description();
  base::UserDefaults::standard().setObject(uid, "user_id");
  ASSERT_TRUE(velmor::isLoggedIn());

  // Reads like_nums and is_like from the details reply. With no reply it returns -1 and empty
  // text, so the later comparisons fail instead of crashing.
  auto likes = [&](const std::string& video) {
    auto d = call(velmor::api::queryDetails(video, uid));
    EXPECT_TRUE(d && velmor::statusIsSuccess(*d));
    return d ? std::make_pair(Value::at(*d, "like_nums").integerValue(), Value::at(*d, "is_like").description())
             : std::make_pair(int64_t{-1}, std::string());
  };
  // A video of another author that this user has not liked yet.
  auto hot = call(velmor::api::hotList(1, 1, uid));
  ASSERT_TRUE(hot && velmor::statusIsSuccess(*hot));
  std::string video, author;
  for (const auto& v : Value::at(*hot, "video_list").json()) {
    // Own videos and already-liked ones are skipped, so the like is a real change of exactly one.
    if (Value::at(v, "author_id").description() != uid && Value::at(v, "is_like").integerValue() == 0) {
      video = Value::at(v, "video_id").description();
      author = Value::at(v, "author_id").description();
      break;
    }
  }
  ASSERT_FALSE(video.empty());
  auto before = likes(video);

  auto like = call(velmor::api::addVideoPraise(uid, video, author));
  ASSERT_TRUE(like && velmor::statusIsSuccess(*like));
  auto after = likes(video);
  EXPECT_EQ(after.first, before.first + 1);
  EXPECT_EQ(after.second, "1");

  auto unlike = call(velmor::api::delVideoPraise(uid, video));
  ASSERT_TRUE(unlike && velmor::statusIsSuccess(*unlike));
  EXPECT_EQ(likes(video).first, before.first);
}

TEST_F(AccountE2e, WrongPasswordIsRefusedWithAMessage) {
  auto r = call(velmor::api::validatePhoneLogin("13800000001", "wrong"));
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(velmor::statusIsSuccess(*r));
  EXPECT_FALSE(Value::at(*r, "msg").text().empty());
}

}  // namespace
