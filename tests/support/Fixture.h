#pragma once
// The common test fixture: a private temporary home for folders and user defaults, a main run loop on
// a manual clock, and a fresh application object.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "support/Touch.h"

namespace velmor {
class AppDelegate;
}

namespace testsupport {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  base::RunLoop& loop() { return *loop_; }
  void advance(double seconds) { loop_->advance(seconds); }
  void runUntilIdle() { loop_->runUntilIdle(); }
  // Lets what moves come to rest: the clock runs on a frame at a time while any view is still drawn
  // between two places (a row sliding open, a sheet rising), for at most `limit` seconds. A picture
  // taken after it shows where things stay, not where they pass.
  void settle(double limit = 2);
  const std::filesystem::path& home() const { return home_; }
  // Touches and typing as a person makes them, on the key window (made at the first use).
  EventGenerator& touch() {
    if (!touch_) touch_ = std::make_unique<EventGenerator>();
    return *touch_;
  }

 private:
  std::filesystem::path home_;
  std::unique_ptr<EventGenerator> touch_;
  std::shared_ptr<base::RunLoop> loop_;
};

// PlatformTest with a scripted server in place of the network: requests wait in `server` until the
// test answers them.
class ScriptedServerTest : public PlatformTest {
 protected:
  void SetUp() override;
  std::shared_ptr<net::ScriptedTransport> server;
};

// A screen test: the app's scenes, a phone-sized key window holding a navigation controller, a started
// analytics client whose events are recorded, and helpers that read what a person sees (toasts, the top
// screen) and what went out (requests, events). The window is made before the test body runs, unless
// the test's constructor passes NoWindow (a test that launches the app, which makes its own).
// Defined in ScreenTest.cpp, which only the programs linking the app pull in.
class ScreenTest : public ScriptedServerTest {
 protected:
  static constexpr double W = 375;
  static constexpr double H = 667;
  enum WindowKind { WithWindow, NoWindow };

  explicit ScreenTest(WindowKind kind = WithWindow) : kind_(kind) {}
  void SetUp() override;
  void TearDown() override;

  // Launches the app as a phone starts it (for a test made with NoWindow): `window` and `nav` become
  // the app's own.
  std::shared_ptr<velmor::AppDelegate> launchApp();
  // Makes the window anew at the screen's size now, with an empty navigation stack (SetUp calls it).
  void openWindow();
  // Screens. setRoot starts the navigation stack anew with `root` at its bottom.
  void setRoot(std::shared_ptr<ui::ViewController> root);
  ui::ViewController* top() const { return nav->topViewController(); }
  size_t depth() const { return nav->viewControllers().size(); }
  std::string topScene() const { return nav->topViewController()->storyboardIdentifier(); }
  // Instantiates `scene` of `storyboard` as T and pushes it, without animation.
  template <class T>
  std::shared_ptr<T> open(const std::string& scene, const std::string& storyboard = "Mine") {
    auto vc = ui::Storyboard(storyboard).instantiateAs<T>(scene);
    EXPECT_NE(vc, nullptr) << scene;
    if (vc) nav->pushViewController(vc, false);
    return vc;
  }

  // A finger on button `index` of the alert on top (failing when none shows).
  ::testing::AssertionResult tapAlertButton(int index);

  // The signed-in user, as the app stores it.
  static void signIn(const std::string& user_id);

  // What a person sees: the texts of the notices (toasts) showing on the window now; spinners and
  // empty labels are not notices.
  std::vector<std::string> toasts() const;
  bool toastShown(std::string_view text) const;
  // Every overlay showing, loading spinners included, by its text.
  std::vector<std::string> hints() const;

  // What went out: how many requests' addresses hold `op`, their indexes, and the last one.
  size_t sent(std::string_view op) const;
  std::vector<size_t> sentTo(std::string_view op) const;
  const net::Request& lastSent(std::string_view op) const;
  // How many analytics events named `name` were tracked.
  size_t events(std::string_view name) const;

  std::shared_ptr<services::RecordingAnalyticsSink> sink;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ui::Window> window;

 private:
  ui::Window* shownWindow() const;  // the fixture's window, or the key window when it made none
  WindowKind kind_;
};

// A key window of the screen's size holding a navigation stack with `root` (a plain screen when none)
// at its bottom: what a screen test shows its screens in.
struct NavigationWindow {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> nav;
};
NavigationWindow openNavigationWindow(std::shared_ptr<ui::ViewController> root = nullptr);

// The notices (toasts) showing on `w` now, by their text: spinners and empty labels are not notices.
std::vector<std::string> toastsOn(ui::Window& w);
// Every overlay showing on `w`, loading spinners included, by its text.
std::vector<std::string> hintsOn(ui::Window& w);

// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
