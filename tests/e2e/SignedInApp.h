#pragma once
// The app launched against devserver as the first sample user, on its home screen.
#include <memory>

#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"

namespace e2e {

class SignedInAppTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    base::UserDefaults::standard().setObject("1", "user_id");
    delegate = velmor::launchApp();
    home = dynamic_cast<velmor::ViewController*>(ui::Application::shared().keyWindow()->topViewController());
    ASSERT_NE(home, nullptr);
    // A person waits for the first load: its loading hint lies over the whole screen until then.
    ASSERT_TRUE(waitFor([] { return testsupport::hintsOn(*ui::Application::shared().keyWindow()).empty(); }))
        << "the home screen never loaded";
  }
  void TearDown() override {
    delegate.reset();
    E2eTest::TearDown();
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  velmor::ViewController* home = nullptr;
};

}  // namespace e2e
