#pragma once
// Recording against devserver: the kit's storage is devserver's, and a test reaches the publish screen
// as a person does, from the home screen's record button through the recorder's test clip.
#include <memory>
#include <optional>
#include <string>

#include "E2eFixture.h"
#include "platform/services/RecordingKit.h"
#include "platform/base/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "src/record/PublishViewController.h"

namespace e2e {

class RecorderE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    base::Settings::shared().set("kit_storage_host", server().baseUrl().substr(std::string("http://").size()));
  }
  void TearDown() override {
    homeScreen.reset();
    delegate.reset();
    E2eTest::TearDown();
  }

  // Launches the app, opens the recorder from the home screen and records its test clip; the
  // recorder's stack then holds the publish screen on top (a failure leaves `publish()` null and the
  // recorder's error in `recordError`).
  void launchAndRecord() {
    delegate = velmor::launchApp();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Application::shared().window->rootViewControllerRef());
    ASSERT_NE(nav, nullptr);
    homeScreen = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
    ASSERT_NE(homeScreen, nullptr);
    // The first load's hint takes the screen's touches until its answer is in.
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(touch().reach(*homeScreen->btn)); }));
    ASSERT_TRUE(touch().tap(homeScreen->btn));
    ASSERT_NE(homeScreen->navigation, nullptr);
    auto recorder =
        std::dynamic_pointer_cast<services::RecorderViewController>(homeScreen->navigation->viewControllers().front());
    ASSERT_NE(recorder, nullptr);
    recorder->view()->layoutIfNeeded();
    ASSERT_TRUE(touch().tap(recorder->testClipButton));
    ASSERT_TRUE(waitFor([&] {
      return homeScreen->navigation->viewControllers().size() == 2 || !recorder->lastError().empty();
    })) << recorder->lastError();
    recordError = recorder->lastError();
  }
  std::shared_ptr<velmor::PublishViewController> publish() const {
    return std::dynamic_pointer_cast<velmor::PublishViewController>(homeScreen->navigation->viewControllers().back());
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<velmor::ViewController> homeScreen;
  std::string recordError;
};

}  // namespace e2e
