#pragma once
// A plain screen on the key window with the scripted transport in force, for the request, reply and hint
// tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ProgressHud.h"
#include "support/Fixture.h"

namespace nettest {

// A plain screen at the bottom of the fixture's navigation stack.
class ScreenTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    setRoot(screen);
  }
  void TearDown() override {
    window.reset();
    nav.reset();
    screen.reset();
    testsupport::ScreenTest::TearDown();
  }
  // A window at the screen's size now, the screen in it.
  void openWindow() {
    testsupport::ScreenTest::openWindow();
    setRoot(screen);
  }
  // Overlays now in the window that are shown (not hidden, not faded out).
  std::vector<ui::ProgressHud*> visibleHuds() {
    std::vector<ui::ProgressHud*> out;
    for (auto* h : window->descendants<ui::ProgressHud>()) {
      if (h->isVisibleOnScreen()) out.push_back(h);
    }
    return out;
  }

  std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
};

}  // namespace nettest
