#pragma once
// The common set-up of the screenshot tests: a 375×667 screen, a scripted server, the bundled
// images, a signed-in user "1", the scenes registered, and a navigation controller in the key
// window. `shoot` lays the window out and draws it at scale 2; VELMOR_SCREENSHOT_DIR, when set,
// keeps the PNG for a person to look at.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/Renderer.h"
#include "src/app/AppDelegate.h"
#include "src/app/Scenes.h"
#include "src/feed/ViewController.h"
#include "support/Fixture.h"

namespace testsupport {

inline bool near(gfx::Color a, gfx::Color b, double tol = 0.03) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

// Pixels in a rectangle (points) that differ from `background`.
inline int inkIn(const gfx::CairoContext& c, const gfx::Rect& r, gfx::Color background) {
  int n = 0;
  const double s = c.scale();
  for (int y = static_cast<int>(r.minY() * s); y < static_cast<int>(r.maxY() * s); ++y)
    for (int x = static_cast<int>(r.minX() * s); x < static_cast<int>(r.maxX() * s); ++x)
      if (!near(c.pixel(x, y), background, 0.1)) ++n;
  return n;
}

class ScreenshotTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    net::HttpClient::setTransport(server);
    gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
    base::UserDefaults::standard().setObject("1", "user_id");
    velmor::registerScenes();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    window.reset();
    nav.reset();
    net::HttpClient::resetTransport();
    PlatformTest::TearDown();
  }
  std::unique_ptr<gfx::CairoContext> shoot(const std::string& name) {
    window->layoutIfNeeded();
    return picture(name);
  }
  // The window drawn as it stands, without laying it out first.
  std::unique_ptr<gfx::CairoContext> picture(const std::string& name) {
    auto canvas = shell::renderView(*window, 2);
    if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR")) {
      canvas->writePng((std::filesystem::path(dir) / name).string());
    }
    return canvas;
  }

  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;
};

// The whole app launched on a 375×667 screen with a scripted server: `nav` is its navigation
// controller and `home` the first screen in it.
class LaunchedAppTest : public ScriptedServerTest {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    ui::Application::shared().setScreenSize({375, 667});
    delegate = velmor::launchApp();
    nav = std::dynamic_pointer_cast<ui::NavigationController>(window().rootViewControllerRef());
    ASSERT_NE(nav, nullptr);
    home = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
    ASSERT_NE(home, nullptr);
  }
  ui::Window& window() { return *ui::Application::shared().keyWindow(); }
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(nav->viewControllers().back());
  }
  // Renders the window (after the push animations) and keeps the picture when asked to.
  std::unique_ptr<gfx::CairoContext> render(const char* name) {
    advance(1);
    runUntilIdle();
    auto canvas = shell::renderView(window(), 2);
    if (const char* dir = std::getenv("VELMOR_SCREENSHOT_DIR"))
      canvas->writePng(std::string(dir) + "/" + name + ".png");
    return canvas;
  }
  // Points of the rectangle (window points) that are not `background`.
  static int ink(gfx::CairoContext& canvas, gfx::Rect r, gfx::Color background) {
    int n = 0;
    for (double x = r.x(); x < r.maxX(); x += 0.5)
      for (double y = r.y(); y < r.maxY(); y += 0.5) n += !near(canvas.colorAt({x, y}), background, 0.1);
    return n;
  }

  std::shared_ptr<velmor::AppDelegate> delegate;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<velmor::ViewController> home;
};

}  // namespace testsupport
