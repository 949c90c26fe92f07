// A double tap on a button that sends a request sends it once: the sign-in, registration and code
// buttons and the save of the field editors. The second touch lands where the first did (on whatever
// covers the button by then), and a second finger that reaches the button itself while the request is
// out does nothing eithe After a refused reply the button works again; a success acts once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/Scenes.h"
#include "src/net/InFlight.h"
#include "src/profile/ProfileFieldEditor.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

using base::Json;

class DoubleTapTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    signIn("7");
    root = std::make_shared<ui::ViewController>();
    setRoot(root);
  }
  void TearDown() override {
    window.reset();
    nav.reset();
    root.reset();
    ScreenTest::TearDown();
  }

  std::shared_ptr<ui::ViewController> push(const char* scene, long index = 0) {
    auto vc = ui::Storyboard("Mine").instantiate(scene);
    if (index) vc->setValue("index", base::Value(Json(index)));
    nav->pushViewController(vc, false);
    return vc;
  }
  // A second touch where the first one landed, on whatever is on top there now.
  void tapAgainWhere(ui::View& view) {
    const gfx::Rect b = view.bounds();
    EXPECT_TRUE(touch().tapAt(view.convertPointToView({b.midX(), b.midY()}, window.get())));
  }
  // A second finger on the button itself, wherever a part of it can still be reached.
  void secondFingerOn(ui::Control& button) {
    if (touch().reach(button)) EXPECT_TRUE(touch().tap(button));
  }

  std::shared_ptr<ui::ViewController> root;
};

struct Row {
  const char* name;
  const char* op;
  // Opens the screen, fills it and returns the button.
  std::function<ui::Control*()> open;
  Json success;
  // What one success did.
  std::function<void()> afterSuccess;
};

TEST_F(DoubleTapTest, EachButtonSendsOnceAndWorksAgainAfterTheReply) {
  const std::vector<Row> rows = {
      {"登录",
       "validatePhoneLogin",
       [this]() -> ui::Control* {
         auto login = std::static_pointer_cast<LoginViewController>(push("Login"));
         login->phone_num_field->setText("13800000001");
         login->code_field->setText("123456");
         return login->loginBtn.get();
       },
       {{"status", "1"}, {"user_id", 8}},
       [this] {
         EXPECT_EQ(events("login"), 1u);
         EXPECT_EQ(nav->viewControllers().size(), 1u);
       }},
      {"注册",
       "validatePhoneCode",
       [this]() -> ui::Control* {
         auto reg = std::static_pointer_cast<RegisterViewController>(push("Register", 1));
         reg->phone_num_field->setText("13800000001");
         reg->code_field->setText("666666");
         reg->passw_field->setText("123456");
         return reg->register_btn.get();
       },
       {{"status", "1"}, {"user_id", 9}, {"is_reg", 0}},
       [this] {
         EXPECT_EQ(events("RegistrationNumber"), 1u);
         ASSERT_EQ(nav->viewControllers().size(), 3u);
         EXPECT_EQ(nav->topViewController()->storyboardIdentifier(), "AddDate");
       }},
      {"获取验证码",
       "sendCode",
       [this]() -> ui::Control* {
         auto reg = std::static_pointer_cast<RegisterViewController>(push("Register", 1));
         reg->phone_num_field->setText("13800000001");
         return reg->getBtn.get();
       },
       {{"status", "1"}},
       [this] {
         auto* reg = dynamic_cast<RegisterViewController*>(nav->topViewController());
         ASSERT_NE(reg, nullptr);
         EXPECT_EQ(reg->getCode_lb->text(), "60秒");
       }},
      {"保存 (昵称)",
       "updateUser",
       [this]() -> ui::Control* {
         auto editor = std::static_pointer_cast<ProfileFieldEditor>(push("Nick"));
         editor->field->setText("小明");
         return nav->navigationBar()->rightButton().get();
       },
       {{"status", "1"}},
       [this] {
         EXPECT_EQ(nav->viewControllers().size(), 1u);
         EXPECT_EQ(base::UserDefaults::standard().objectForKey("nick_name"), "小明");
       }},
      {"保存 (年龄)",
       "updateUser",
       [this]() -> ui::Control* {
         auto editor = std::static_pointer_cast<ProfileFieldEditor>(push("Age"));
         editor->field->setText("30");
         return nav->navigationBar()->rightButton().get();
       },
       {{"status", "1"}},
       [this] { EXPECT_EQ(nav->viewControllers().size(), 1u); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    nav->popToRootViewController(false);
    server->clear();
    sink->events.clear();
    advance(1);  // toasts of the row before go

    ui::Control* button = row.open();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(touch().tap(*button));
    tapAgainWhere(*button);
    EXPECT_EQ(sent(row.op), 1u);
    // A second finger that reaches the button itself meanwhile.
    secondFingerOn(*button);
    EXPECT_EQ(sent(row.op), 1u);

    ASSERT_TRUE(server->respondJson(server->last(), {{"status", "0"}, {"msg", "稍后再试"}}));
    advance(1);
    ASSERT_TRUE(touch().tap(*button)) << "usable again after a refusal";
    EXPECT_EQ(sent(row.op), 2u);
    tapAgainWhere(*button);
    secondFingerOn(*button);
    EXPECT_EQ(sent(row.op), 2u);

    ASSERT_TRUE(server->respondJson(server->last(), row.success));
    row.afterSuccess();
  }
}

TEST(InFlightGuard, OneHoldAtATimeFreedByReleaseOrByItsLastCopy) {
  InFlight guard;
  InFlight::Hold a = guard.take();
  ASSERT_TRUE(a);
  EXPECT_TRUE(guard.busy());
  EXPECT_FALSE(guard.take());
  {
    InFlight::Hold copy = a;
    copy.release();  // any copy frees it
  }
  EXPECT_FALSE(guard.busy());
  InFlight::Hold b = guard.take();
  ASSERT_TRUE(b);
  a.release();  // an old hold lets go of nothing it no longer has
  EXPECT_TRUE(guard.busy());
  b = {};  // dropped without a reply: free again
  EXPECT_FALSE(guard.busy());

  // The hold outlives the guard without harm.
  auto owner = std::make_unique<InFlight>();
  InFlight::Hold late = owner->take();
  owner.reset();
  late.release();
}

}  // namespace
}  // namespace velmor
