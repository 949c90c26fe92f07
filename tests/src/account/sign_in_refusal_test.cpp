// Every way in refuses a reply whose user id names nobody: nothing is stored, "数据加载失败" shows
// and the screen stays. A usable id is stored as text.
#include "account_fixture.h"
#include "platform/services/SocialKit.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Session.h"

namespace velmor::testing {
namespace {

// One form the server's user_id can take. `stored` is the text expected in the defaults, or
// nullopt when the id has to be refused.
struct IdCase {
  const char* name;
  std::optional<base::Json> id;  // nullopt: the key is absent
  std::optional<std::string> stored;
};

// The table is built once as a function-local static and shared by every test below. Null markers,
// containers and empty text are refused, while the number and the text 42 both store "42" and zero
// stores "0".
const std::vector<IdCase>& idCases() {
  static const std::vector<IdCase> cases = {
      {"absent", std::nullopt, std::nullopt},
      {"null", base::Json(nullptr), std::nullopt},
      {"empty", base::Json(""), std::nullopt},
      {"(null)", base::Json("(null)"), std::nullopt},
      {"<null>", base::Json("<null>"), std::nullopt},
      {"object", base::Json{{"id", 5}}, std::nullopt},
      {"array", base::Json::array({5}), std::nullopt},
      {"number", base::Json(42), "42"},
      {"text", base::Json("42"), "42"},
      {"zero", base::Json(0), "0"},
  };
  return cases;
}

// status 1 marks the reply as a success. user_id is added only when the case has one, so the
// "absent" case leaves the key out.
base::Json replyWith(const IdCase& c, base::Json extra = base::Json::object()) {
  extra["status"] = 1;
  if (c.id) extra["user_id"] = *c.id;
  return extra;
}

class SessionSignIn : public testsupport::PlatformTest {};

TEST_F(SessionSignIn, RefusesIdsThatNameNobodyAndStoresOthersAsText) {
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    // The stored id is cleared before each case, so any stored value can only come from that case.
    base::UserDefaults::standard().removeObjectForKey(defaults::user_id);
    // The absent case becomes an empty Value.
    const base::Value v = c.id ? base::Value(*c.id) : base::Value();
    // signIn succeeds exactly when isUsableUserId accepts the value.
    EXPECT_EQ(isUsableUserId(v), c.stored.has_value());
    EXPECT_EQ(signIn(v), c.stored.has_value());
    EXPECT_EQ(base::UserDefaults::standard().objectForKey(defaults::user_id), c.stored);
  }
  signOut();
  // After sign-out, user_id holds an empty string instead of being removed, and isLoggedIn reads
  // that as logged out.
  EXPECT_EQ(base::UserDefaults::standard().objectForKey(defaults::user_id), "");
  EXPECT_FALSE(isLoggedIn());
}

TEST_F(SessionSignIn, SigningInOrOutEmptiesEveryValueOfThePreviousAccount) {
  auto& d = base::UserDefaults::standard();
  auto fill = [&] {
    // Each per-user key gets its own non-empty value, so a key left uncleared is named in the
    // failure.
    for (const char* key : defaults::perUserKeys) d.setObject(std::string("old ") + key, key);
  };
  auto expectEmpty = [&](const char* when) {
    for (const char* key : defaults::perUserKeys) EXPECT_EQ(d.stringForKey(key), "") << when << ": " << key;
  };
  fill();
  ASSERT_TRUE(signIn(base::Value(base::Json("7"))));
  expectEmpty("sign-in");
  fill();
  // A refused sign-in changes nothing.
  ASSERT_FALSE(signIn(base::Value(base::Json(nullptr))));
  // After the refused sign-in, the old values and the id "7" are still in place.
  EXPECT_EQ(d.stringForKey(defaults::praise_num), "old praise_num");
  EXPECT_EQ(d.stringForKey(defaults::user_id), "7");
  signOut();
  expectEmpty("sign-out");
  EXPECT_FALSE(isLoggedIn());
}

class SignInRefusalTest : public AccountTest {
 protected:
  // Runs one way in with the reply's id from `c`; the screen that should stay on a refusal.
  void expectOutcome(const IdCase& c, ui::ViewController* stays, size_t depthAfterSuccess) {
    // A success is checked by the stored text and the stack depth. A refusal is checked by nothing
    // stored, the load-failure toast, and the screen that stays.
    if (c.stored) {
      EXPECT_EQ(storedUserId(), c.stored);
      EXPECT_EQ(depth(), depthAfterSuccess);
    } else {
      EXPECT_FALSE(storedUserId());
      EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
      EXPECT_EQ(top(), stays);
    }
  }
};

TEST_F(SignInRefusalTest, PhoneLogin) {
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey(defaults::user_id);
    auto login = openLogin();
    login->phone_num_field->setText("13800000001");
    login->code_field->setText("123456");
    EXPECT_TRUE(touch().tap(login->loginBtn));
    ASSERT_TRUE(server->respondJsonTo("validatePhoneLogin", replyWith(c)));
    expectOutcome(c, login.get(), 1);
    // The login analytics event fires only for a usable id.
    EXPECT_EQ(events("login"), c.stored ? 1u : 0u);
    // Popping to the root and clearing events and toasts resets the state for the next case.
    nav->popToRootViewController(false);
    sink->events.clear();
    clearToasts();
  }
}

TEST_F(SignInRefusalTest, WeChat) {
  // The account's name, icon and union fields are empty. Only the uid and the token matter here.
  services::SocialKit::shared().nextLoginAccount = {"wx-1", "tok-1", "", "", ""};
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey(defaults::user_id);
    auto login = openLogin();
    EXPECT_TRUE(touch().tap(login->weixinBtn));
    runUntilIdle();
    ASSERT_TRUE(server->respondJsonTo("getAccessToken", replyWith(c)));
    expectOutcome(c, login.get(), 1);
    nav->popToRootViewController(false);
    clearToasts();
  }
}

TEST_F(SignInRefusalTest, PasswordReset) {
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey(defaults::user_id);
    auto login = openLogin();
    // The login sits under the registration screen in reset mode, so a success pops back to it and
    // the depth is 2.
    auto reg = openRegister(2);
    reg->phone_num_field->setText("13912345678");
    reg->code_field->setText("666666");
    reg->passw_field->setText("newpass1");
    EXPECT_TRUE(touch().tap(reg->register_btn));
    ASSERT_TRUE(server->respondJsonTo("UpdatePhonePwd", replyWith(c)));
    expectOutcome(c, reg.get(), 2);
    nav->popToRootViewController(false);
    clearToasts();
  }
}

TEST_F(SignInRefusalTest, RegistrationTestsTheIdBeforeTheProfileAndSkipSignsInWithIt) {
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey(defaults::user_id);
    auto reg = openRegister(1);
    reg->phone_num_field->setText("13912345678");
    reg->code_field->setText("666666");
    reg->passw_field->setText("secret1");
    EXPECT_TRUE(touch().tap(reg->register_btn));
    // is_reg as the string "0" counts as not registered.
    ASSERT_TRUE(server->respondJsonTo("validatePhoneCode", replyWith(c, {{"is_reg", "0"}})));
    EXPECT_FALSE(storedUserId());  // not signed in before the profile ends
    if (!c.stored) {
      EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
      EXPECT_EQ(top(), reg.get());
    } else {
      auto* profile = dynamic_cast<AddDateViewController*>(top());
      ASSERT_NE(profile, nullptr);
      // Sign-in happens only here, when the profile is skipped with the id carried over.
      EXPECT_TRUE(touch().tap(profile->jump_btn));
      EXPECT_EQ(storedUserId(), c.stored);
      EXPECT_EQ(depth(), 1u);
    }
    nav->popToRootViewController(false);
    clearToasts();
  }
}

TEST_F(SignInRefusalTest, SkipWithAnIdThatNamesNobody) {
  // These ids reach the profile screen directly, without registration's check, and skipping still
  // refuses them.
  for (const char* id : {"", "(null)", "<null>"}) {
    SCOPED_TRACE(id);
    auto page = openAddDate(id);
    EXPECT_TRUE(touch().tap(page->jump_btn));
    EXPECT_FALSE(storedUserId());
    EXPECT_EQ(toasts(), std::vector<std::string>{"数据加载失败"});
    EXPECT_EQ(top(), page.get());
    nav->popToRootViewController(false);
    clearToasts();
  }
}

TEST_F(SignInRefusalTest, ProfileSubmit) {
  for (const auto& c : idCases()) {
    SCOPED_TRACE(c.name);
    defaults().removeObjectForKey(defaults::user_id);
    auto page = openAddDate("314");
    // The avatar is set directly, without going through the sheet and the picker.
    page->photoFromImagePickerView(picture(20, 20));
    page->nick_name->setText("小明");
    EXPECT_TRUE(touch().tap(page->girl_btn));
    EXPECT_TRUE(touch().tap(page->login_btn));
    ASSERT_TRUE(server->respondJsonTo("editUser", replyWith(c)));
    expectOutcome(c, page.get(), 1);
    // The submit button is enabled again after either outcome.
    EXPECT_TRUE(page->login_btn->isEnabled());
    nav->popToRootViewController(false);
    clearToasts();
  }
}

}  // namespace
}  // namespace velmor::testing
