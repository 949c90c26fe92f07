// The scene table: every identifier in it opens its own screen; one outside the table is an error.
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Storyboard.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/MainNavigationController.h"
#include "src/app/Scenes.h"
#include "src/feed/ViewController.h"
#include "src/messages/CommentViewController.h"
#include "src/messages/SystemNotesViewController.h"
#include "src/mine/FriendPageViewController.h"
#include "src/mine/MyVideoViewController.h"
#include "src/mine/PraiseViewController.h"
#include "src/player/ComplaintController.h"
#include "src/player/PlayerViewController.h"
#include "src/profile/FriendDateTableViewController.h"
#include "src/profile/MyDateTableViewController.h"
#include "src/profile/ProfileFieldEditor.h"
#include "src/record/MoreMusicViewController.h"
#include "src/record/PublishViewController.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "src/settings/FeedbackViewController.h"
#include "src/settings/SetterTableViewController.h"
#include "src/settings/UsageDetailViewController.h"
#include "src/settings/UsageMethodsTableViewController.h"
#include "src/social/FindFriendViewController.h"
#include "src/social/FollowLists.h"
#include "support/Fixture.h"

namespace {

class ScenesTest : public testsupport::ScreenTest {};

// is<T> accepts T or any subclass of it, because dynamic_cast on a pointer gives null on a
// mismatch instead of throwing.
template <class T>
bool is(const ui::ViewController& vc) {
  return dynamic_cast<const T*>(&vc) != nullptr;
}

// exactly<T> compares dynamic types, so a subclass of T fails. A class derived from
// LoginViewController passes is<LoginViewController> but not exactly<LoginViewController>.
template <class T>
bool exactly(const ui::ViewController& vc) {
  return typeid(vc) == typeid(T);
}

// For each row, the scene must be declared, must build, must report the same storyboard and
// identifier, and must be exactly the listed class.
TEST_F(ScenesTest, EveryIdentifierOfTheTableOpensItsOwnScreen) {
  // Scenes are registered before the loop asks either storyboard for any of them.
  velmor::registerScenes();
  using Check = std::function<bool(const ui::ViewController&)>;
  // opens holds a check to run on the built controller, not a type, so a row could use is<> to
  // allow subclasses; every row here uses exactly<>.
  struct Scene {
    const char* storyboard;
    const char* identifier;
    Check opens;
  } table[] = {
      {"Main", "home", exactly<velmor::ViewController>},
      {"Main", "main", exactly<velmor::MainNavigationController>},
      {"Main", "player", exactly<velmor::PlayerViewController>},
      {"Main", "complaint", exactly<velmor::ComplaintController>},
      {"Main", "Publish", exactly<velmor::PublishViewController>},
      {"Main", "moreMusic", exactly<velmor::MoreMusicViewController>},
      {"Mine", "Login", exactly<velmor::LoginViewController>},
      {"Mine", "Register", exactly<velmor::RegisterViewController>},
      {"Mine", "AddDate", exactly<velmor::AddDateViewController>},
      {"Mine", "MyDate", exactly<velmor::MyDateTableViewController>},
      {"Mine", "Nick", exactly<velmor::NickNameViewController>},
      {"Mine", "Age", exactly<velmor::AgeViewController>},
      {"Mine", "Kidney", exactly<velmor::KidneyViewController>},
      {"Mine", "Setter", exactly<velmor::SetterTableViewController>},
      {"Mine", "Feedback", exactly<velmor::FeedbackViewController>},
      {"Mine", "UsageMethods", exactly<velmor::UsageMethodsTableViewController>},
      {"Mine", "UsageDetail", exactly<velmor::UsageDetailViewController>},
      {"Mine", "Praise", exactly<velmor::PraiseViewController>},
      {"Mine", "SystemNotes", exactly<velmor::SystemNotesViewController>},
      {"Mine", "Comment", exactly<velmor::CommentViewController>},
      {"Mine", "MyVideo", exactly<velmor::MyVideoViewController>},
      {"Mine", "Care", exactly<velmor::CareTableViewController>},
      {"Mine", "Fans", exactly<velmor::FansTableViewController>},
      {"Mine", "Findfriend", exactly<velmor::FindFriendViewController>},
      {"Mine", "FriendPage", exactly<velmor::FriendPageViewController>},
      {"Mine", "FriendCare", exactly<velmor::FriendCareTableViewController>},
      {"Mine", "FriendDate", exactly<velmor::FriendDateTableViewController>},
      {"Mine", "Mark", exactly<velmor::MarkViewController>},
      {"Mine", "search", exactly<velmor::SearchVideoViewController>},
  };
  for (const auto& [storyboard, identifier, opens] : table) {
    // A failure is labelled "storyboard/identifier", for example "Mine/Login".
    SCOPED_TRACE(std::string(storyboard) + "/" + identifier);
    // ASSERT returns from the whole test, so the first undeclared scene stops the checks on all
    // later rows.
    ASSERT_TRUE(ui::Storyboard::isDeclared(storyboard, identifier));
    auto vc = ui::Storyboard(storyboard).instantiate(identifier);  // the fixture fails unknown ones
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->storyboardName(), storyboard);
    EXPECT_EQ(vc->storyboardIdentifier(), identifier);
    // page is a reference to a polymorphic class, so typeid(page) names the dynamic type that was
    // actually built.
    const ui::ViewController& page = *vc;
    EXPECT_TRUE(opens(page)) << "opens a " << typeid(page).name();
  }
}

// After two registrations, one scene from each storyboard must still open, and "home" must still
// be exactly ViewController.
TEST_F(ScenesTest, RegisteringTheTableAgainKeepsEveryScreen) {
  // As a second launch in one process does.
  velmor::registerScenes();
  velmor::registerScenes();
  // is<> here would also accept a subclass of LoginViewController.
  EXPECT_TRUE(is<velmor::LoginViewController>(*ui::Storyboard("Mine").instantiate("Login")));
  EXPECT_TRUE(exactly<velmor::ViewController>(*ui::Storyboard("Main").instantiate("home")));
}

// "FindFriend" differs from the table's "Findfriend" only in case, and "Login" is declared only in
// Mine, so both lookups must miss. This shows lookup is case-sensitive and per storyboard.
TEST_F(ScenesTest, AnIdentifierOutsideTheTableIsReported) {
  velmor::registerScenes();
  std::vector<std::string> reported;
  ui::Storyboard::setUnknownSceneHandler(
      [&](const std::string& sb, const std::string& id) { reported.push_back(sb + "/" + id); });
  // The returned controller is ignored; only what the handler records is checked.
  ui::Storyboard("Mine").instantiate("FindFriend");
  ui::Storyboard("Main").instantiate("Login");  // in the other storyboard
  // Vector equality also checks that the misses are reported in call order.
  EXPECT_EQ(reported, (std::vector<std::string>{"Mine/FindFriend", "Main/Login"}));
}

}  // namespace
