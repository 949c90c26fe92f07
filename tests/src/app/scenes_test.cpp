// The scene table: every identifier in it opens a screen with its identity; one outside it is an error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Storyboard.h"
#include "src/app/Scenes.h"
#include "support/Fixture.h"

namespace {

class ScenesTest : public testsupport::ScriptedServerTest {};

TEST_F(ScenesTest, EveryIdentifierOfTheTableOpens) {
  velmor::registerScenes();
  const auto scenes = ui::Storyboard::declaredScenes();
  ASSERT_FALSE(scenes.empty());
  for (const auto& [storyboard, identifier] : scenes) {
    SCOPED_TRACE(storyboard + "/" + identifier);
    auto vc = ui::Storyboard(storyboard).instantiate(identifier);  // the fixture fails unknown ones
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->storyboardIdentifier(), identifier);
    EXPECT_NE(vc->view(), nullptr);
  }
  // The identifiers the screens ask for are in it, spelt as they ask.
  for (const char* id : {"Login", "Findfriend", "FriendPage", "Comment", "Mark", "search"}) {
    EXPECT_TRUE(ui::Storyboard::isDeclared("Mine", id)) << id;
  }
  for (const char* id : {"player", "complaint", "Publish", "main", "home"}) {
    EXPECT_TRUE(ui::Storyboard::isDeclared("Main", id)) << id;
  }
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
