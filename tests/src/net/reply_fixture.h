#pragma once
// A screen on the key window with the scripted transport in force, for the request, reply and hint tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/net/ScriptedTransport.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace nettest {

class ScreenTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    net::HttpClient::setTransport(server);
    openWindow();
  }
  void TearDown() override {
    net::HttpClient::resetTransport();
    window.reset();
    screen.reset();
    PlatformTest::TearDown();
  }
  void openWindow() {
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }
  // Overlays now in the window that are shown (not hidden, not faded out).
  std::vector<ui::ProgressHud*> visibleHuds() {
    std::vector<ui::ProgressHud*> out;
    for (auto* h : window->descendants<ui::ProgressHud>()) {
      if (h->isVisibleOnScreen()) out.push_back(h);
    }
    return out;
  }
  // The label texts of the overlays shown on the window itself (toasts and notices).
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (auto& v : window->subviews()) {
      auto* h = dynamic_cast<ui::ProgressHud*>(v.get());
      if (h && h->isVisibleOnScreen()) out.push_back(h->labelText());
    }
    return out;
  }

  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
  std::shared_ptr<ui::Window> window;
};

}  // namespace nettest
