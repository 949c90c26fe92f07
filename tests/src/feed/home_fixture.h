#pragma once
// The home screen launched headless: the app's real start (scenes, delegate, window), a scripted
// server, recorded analytics events, and helpers to read what a user would see.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/app/MenuDrawer.h"
#include "src/feed/ViewController.h"
#include "support/Fixture.h"

namespace velmor::testing {

// The app makes its own window at launch, so the fixture makes none.
class HomeFixture : public testsupport::ScreenTest {
 protected:
  HomeFixture() : ScreenTest(NoWindow) {}

  static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

  void launch() {
    delegate = launchApp();
    ASSERT_NE(nav, nullptr);
    home = std::dynamic_pointer_cast<ViewController>(nav->viewControllers().front());
    ASSERT_NE(home, nullptr);
  }

  // The drawer's menu, as the app made it.
  std::shared_ptr<MenuView> menu() const {
    auto drawer = std::dynamic_pointer_cast<MenuDrawer>(home->sideSlipView);
    return drawer ? drawer->menu() : nullptr;
  }

  void tapTitle(int tag) { EXPECT_TRUE(touch().tap(home->titleBar->buttonWithTag(tag))) << tag; }
  // A finger where title button `tag` lies, on whatever covers it now (the open drawer's picture).
  void touchWhereTitleIs(int tag) {
    auto* b = home->titleBar->buttonWithTag(tag);
    ASSERT_NE(b, nullptr) << tag;
    EXPECT_TRUE(touch().tapAt(b->convertPointToView({b->bounds().midX(), b->bounds().midY()}, nullptr)));
  }
  // A finger on the home screen beside the open drawer: the drawer closes.
  void closeDrawer() {
    EXPECT_TRUE(touch().tapAt({W - 20, H / 2}));
    advance(0.3);
  }

  // Entries {"week_cover": "类型<id>", "video_id": id}.
  static base::Json types(const std::vector<long>& ids) {
    base::Json list = base::Json::array();
    for (long id : ids) list.push_back({{"week_cover", "类型" + std::to_string(id)}, {"video_id", id}});
    return list;
  }
  void answerTypes(const std::vector<long>& ids) {
    ASSERT_TRUE(server->respondJsonTo("typeList", {{"type_list", types(ids)}}));
  }

  // The loading hint the screen shows now, or "" when none.
  std::string loadingHint() const {
    return home->HUD && home->HUD->isVisible() ? home->HUD->labelText() : std::string();
  }
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<ViewController> home;
};

}  // namespace velmor::testing
