// The scene table: every identifier in it opens its screen, or a stand-in that shows and keeps what
// the opener set until the screen is built; one outside the table is an error.
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/account/AddDateViewController.h"
#include "src/account/LoginViewController.h"
#include "src/account/RegisterViewController.h"
#include "src/app/SceneStandIn.h"
#include "src/app/Scenes.h"
#include "src/common/MainNavigationController.h"
#include "src/feed/ViewController.h"
#include "src/record/PublishViewController.h"
#include "src/settings/FeedbackViewController.h"
#include "src/settings/SetterTableViewController.h"
#include "src/settings/UsageDetailViewController.h"
#include "src/settings/UsageMethodsTableViewController.h"
#include "support/Fixture.h"

namespace {

using velmor::SceneStandIn;

class ScenesTest : public testsupport::ScriptedServerTest {};

std::vector<std::string> rowTexts(const SceneStandIn& s) {
  std::vector<std::string> texts;
  for (const auto& row : s.rows()) texts.push_back(row->text());
  return texts;
}

template <class T>
bool is(const ui::ViewController& vc) {
  return dynamic_cast<const T*>(&vc) != nullptr;
}

TEST_F(ScenesTest, EveryIdentifierOfTheTableOpensItsScreenOrAStandInThatKeepsItsValues) {
  velmor::registerScenes();
  struct Scene {
    const char* storyboard;
    const char* identifier;
  } table[] = {
      {"Main", "player"},     {"Main", "complaint"},   {"Main", "Publish"},      {"Main", "main"},
      {"Main", "home"},       {"Mine", "Login"},       {"Mine", "Register"},     {"Mine", "AddDate"},
      {"Mine", "MyDate"},     {"Mine", "Nick"},        {"Mine", "Age"},          {"Mine", "Kidney"},
      {"Mine", "Setter"},     {"Mine", "Feedback"},    {"Mine", "UsageMethods"}, {"Mine", "UsageDetail"},
      {"Mine", "Praise"},     {"Mine", "SystemNotes"}, {"Mine", "Comment"},      {"Mine", "MyVideo"},
      {"Mine", "Care"},       {"Mine", "Fans"},        {"Mine", "Findfriend"},   {"Mine", "FriendPage"},
      {"Mine", "FriendCare"}, {"Mine", "FriendDate"},  {"Mine", "Mark"},         {"Mine", "search"}};
  // Screens that exist open as their class.
  const std::map<std::string, std::function<bool(const ui::ViewController&)>> built = {
      {"home", is<velmor::ViewController>},
      {"main", is<velmor::MainNavigationController>},
      {"Publish", is<velmor::PublishViewController>},
      {"Login", is<velmor::LoginViewController>},
      {"Register", is<velmor::RegisterViewController>},
      {"AddDate", is<velmor::AddDateViewController>},
      {"Setter", is<velmor::SetterTableViewController>},
      {"Feedback", is<velmor::FeedbackViewController>},
      {"UsageMethods", is<velmor::UsageMethodsTableViewController>},
      {"UsageDetail", is<velmor::UsageDetailViewController>},
  };
  for (const auto& [storyboard, identifier] : table) {
    SCOPED_TRACE(std::string(storyboard) + "/" + identifier);
    ASSERT_TRUE(ui::Storyboard::isDeclared(storyboard, identifier));
    auto vc = ui::Storyboard(storyboard).instantiate(identifier);  // the fixture fails unknown ones
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->storyboardName(), storyboard);
    EXPECT_EQ(vc->storyboardIdentifier(), identifier);
    // Never the blank generic page.
    const ui::ViewController& page = *vc;
    EXPECT_NE(typeid(page), typeid(ui::PlaceholderViewController));
    if (auto it = built.find(identifier); it != built.end()) {
      EXPECT_TRUE(it->second(*vc));
      continue;
    }
    auto standIn = std::dynamic_pointer_cast<SceneStandIn>(vc);
    if (!standIn) continue;  // its screen has been built since
    standIn->setValue("user_id", "42");
    standIn->setValue("concern_type", base::Value(base::Json(2)));
    EXPECT_NE(standIn->view(), nullptr);
    EXPECT_EQ(standIn->value("user_id").text(), "42");
    EXPECT_EQ(standIn->value("concern_type").integerValue(), 2);
    EXPECT_EQ(rowTexts(*standIn), (std::vector<std::string>{"concern_type: 2", "user_id: 42"}));
  }
}

TEST_F(ScenesTest, AStandInShowsTheBarItsIdentifierAndValuesSetBeforeOrAfterLoading) {
  velmor::registerScenes();
  ui::Storyboard::declareScene("Probe", "StandInProbe");
  velmor::registerSceneStandIns();
  auto window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
  window->makeKeyAndVisible();
  auto root = std::make_shared<SceneStandIn>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  window->setRootViewController(nav);
  nav->setNavigationBarHidden(true);  // as the home screen leaves it

  auto vc = ui::Storyboard("Probe").instantiateAs<SceneStandIn>("StandInProbe");
  ASSERT_NE(vc, nullptr);
  vc->setValue("searchText", "#旅行");
  vc->setValue("searchType", "");
  nav->pushViewController(vc, false);
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_FALSE(nav->navigationBar()->backButton()->isHidden());
  EXPECT_EQ(vc->title(), "StandInProbe");
  EXPECT_EQ(rowTexts(*vc), (std::vector<std::string>{"searchText: #旅行", "searchType: "}));
  ASSERT_EQ(vc->rows().size(), 2U);
  EXPECT_GE(vc->rows()[0]->frame().y(), 64);
  EXPECT_GT(vc->rows()[1]->frame().y(), vc->rows()[0]->frame().y());
  EXPECT_EQ(vc->rows()[0]->superview(), vc->view().get());

  // A value set later shows too, and a changed one is shown once.
  vc->setValue("searchText", "@小明");
  vc->setValue("lb_num", base::Value(base::Json(7)));
  EXPECT_EQ(rowTexts(*vc), (std::vector<std::string>{"lb_num: 7", "searchText: @小明", "searchType: "}));
  EXPECT_EQ(vc->view()->subviews().size(), 3U);

  nav->navigationBar()->backButton()->tap();
  EXPECT_EQ(nav->viewControllers().size(), 1U);
}

TEST_F(ScenesTest, AScreensFactoryReplacesItsStandInWhicheverIsRegisteredFirst) {
  struct Built : ui::ViewController {};
  const std::string sb = "StandInOrder";
  ui::Storyboard::declareScene(sb, "before");
  ui::Storyboard::declareScene(sb, "after");
  ui::Storyboard::registerScene(sb, "before", [] { return std::make_shared<Built>(); });
  velmor::registerSceneStandIns();
  EXPECT_TRUE(is<SceneStandIn>(*ui::Storyboard(sb).instantiate("after")));
  ui::Storyboard::registerScene(sb, "after", [] { return std::make_shared<Built>(); });
  velmor::registerSceneStandIns();  // again, as a second launch does
  EXPECT_TRUE(is<Built>(*ui::Storyboard(sb).instantiate("before")));
  EXPECT_TRUE(is<Built>(*ui::Storyboard(sb).instantiate("after")));

  // The same through the app's own table, registered twice.
  velmor::registerScenes();
  velmor::registerScenes();
  EXPECT_TRUE(is<velmor::LoginViewController>(*ui::Storyboard("Mine").instantiate("Login")));
}

TEST_F(ScenesTest, AnIdentifierOutsideTheTableIsReported) {
  velmor::registerScenes();
  std::vector<std::string> reported;
  ui::Storyboard::setUnknownSceneHandler(
      [&](const std::string& sb, const std::string& id) { reported.push_back(sb + "/" + id); });
  ui::Storyboard("Mine").instantiate("FindFriend");
  ui::Storyboard("Main").instantiate("Login");  // in the other storyboard
  EXPECT_EQ(reported, (std::vector<std::string>{"Mine/FindFriend", "Main/Login"}));
}

}  // namespace
