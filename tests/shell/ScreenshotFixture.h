#pragma once
// The common set-up of the screenshot tests: the screen-test fixture with the bundled images and a
// signed-in user "1". `shoot` lays the window out and draws it at scale 2; VELMOR_SCREENSHOT_DIR, when set,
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

// A row action's button as drawn at `b` (points): its red plate with the white title on it, and
// nothing over it (a row that has not yet slid open covers it).
inline bool showsRedButton(const gfx::CairoContext& c, const gfx::Rect& b) {
  int all = 0, plate = 0, title = 0;
  for (double y = b.minY() + 1; y < b.maxY() - 1; y += 0.5)
    for (double x = b.minX() + 1; x < b.maxX() - 1; x += 0.5) {
      const gfx::Color p = c.colorAt({x, y});
      ++all;
      plate += p.r > 0.97 && std::fabs(p.g - p.b) < 0.06;
      title += p.g > 0.95 && p.b > 0.95;
    }
  return all > 0 && plate * 100 >= all * 97 && title > 50;
}

class ScreenshotTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    gfx::Image::setResourceFolder(VELMOR_RESOURCES_DIR "/images");
    signIn("1");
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
};

// The whole app launched on a 375×667 screen with a scripted server: `nav` is its navigation
// controller and `home` the first screen in it.
class LaunchedAppTest : public ScreenTest {
 protected:
  LaunchedAppTest() : ScreenTest(NoWindow) {}  // the app makes its own
  void SetUp() override {
    ScreenTest::SetUp();
    delegate = launchApp();
    ASSERT_NE(nav, nullptr);
    home = std::dynamic_pointer_cast<velmor::ViewController>(nav->viewControllers().front());
    ASSERT_NE(home, nullptr);
  }
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(nav->viewControllers().back());
  }
  // Answers the home screen's first load (one video type, no videos), as a person waits for it: its
  // loading hint lies over the whole screen until then.
  void answerHomeLoad() {
    ASSERT_TRUE(server->respondJsonTo(
        "typeList", {{"status", "1"}, {"type_list", {{{"week_cover", "推荐"}, {"video_id", 1}}}}}));
    ASSERT_TRUE(server->respondJsonTo("hotList", {{"status", "1"}, {"video_list", base::Json::array()}}));
    runUntilIdle();
  }
  // Renders the window (after the push animations) and keeps the picture when asked to.
  std::unique_ptr<gfx::CairoContext> render(const char* name) {
    advance(1);
    runUntilIdle();
    auto canvas = shell::renderView(*ui::Application::shared().keyWindow(), 2);  // alerts included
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
  std::shared_ptr<velmor::ViewController> home;
};

}  // namespace testsupport
