#pragma once
// The settings, feedback and help screens on a navigation stack in a key window, against a scripted
// server, with helpers to read the alerts and toasts a user would see.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "support/Fixture.h"

namespace velmor::testing {

class SettingsFixture : public testsupport::ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    registerScenes();
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::PlaceholderViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }

  static void signInAs(const std::string& id) { base::UserDefaults::standard().setObject(id, "user_id"); }

  // Pushes a scene of storyboard Mine and returns it as its class.
  template <class T>
  std::shared_ptr<T> open(const std::string& scene) {
    auto vc = ui::Storyboard("Mine").instantiateAs<T>(scene);
    EXPECT_NE(vc, nullptr) << scene;
    if (vc) nav->pushViewController(vc, false);
    return vc;
  }

  std::string topScene() const { return nav->topViewController()->storyboardIdentifier(); }
  size_t depth() const { return nav->viewControllers().size(); }

  static std::vector<std::shared_ptr<ui::AlertView>> alerts() {
    return ui::Application::shared().visibleAlerts;
  }
  static std::shared_ptr<ui::AlertView> topAlert() { return ui::AlertView::topAlert(); }

  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    for (auto* hud : window->descendants<ui::ProgressHud>()) {
      if (hud->isVisible() && hud->mode() != ui::ProgressHud::Mode::Indeterminate)
        out.push_back(hud->labelText());
    }
    return out;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace velmor::testing
