#pragma once
// The settings, feedback and help screens on a navigation stack in a key window, against a scripted
// server, with helpers to read the alerts and toasts a user would see.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "support/Fixture.h"

namespace velmor::testing {

class SettingsFixture : public testsupport::ScreenTest {
 protected:
  static void signInAs(const std::string& id) { signIn(id); }

  static std::vector<std::shared_ptr<ui::AlertView>> alerts() {
    return ui::Application::shared().visibleAlerts;
  }
  static std::shared_ptr<ui::AlertView> topAlert() { return ui::AlertView::topAlert(); }
};

}  // namespace velmor::testing
