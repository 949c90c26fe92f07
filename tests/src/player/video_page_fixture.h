#pragma once
// The video page of video 42 pushed in a window of a phone's size, signed in as user 5, its player on
// the simulated engine; a test answers the page's details (openWithDetails) and goes from there.
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/player/PlayerViewController.h"
#include "support/Fixture.h"

namespace velmor {

class VideoPageFixture : public testsupport::ScriptedServerTest {
 protected:
  void openWithDetails(const base::Json& details) {
    ui::Application::shared().setScreenSize({375, 667});
    sim = media::SimulatedEngine::install();
    registerScenes();
    base::UserDefaults::standard().setObject("5", "user_id");
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto vc = ui::Storyboard("Main").instantiate("player");
    vc->setValue("url", base::Value("http://v/42.mp4"));
    vc->setValue("video_id", base::Value("42"));
    page = std::dynamic_pointer_cast<PlayerViewController>(vc);
    ASSERT_NE(page, nullptr);
    nav->pushViewController(vc, false);
    ASSERT_TRUE(server->respondJsonTo("queryDetails", details));
  }
  void TearDown() override {
    page.reset();
    window.reset();
    nav.reset();
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScriptedServerTest::TearDown();
  }

  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<PlayerViewController> page;
};

}  // namespace velmor
