// The screen-test fixture's parts that need the app (its scenes); kept out of Fixture.cpp so the
// platform's tests link without the app.
#include <algorithm>

#include "platform/base/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "src/app/AppDelegate.h"
#include "src/app/Scenes.h"
#include "src/model/DefaultsKeys.h"
#include "support/Fixture.h"

namespace testsupport {

void ScreenTest::SetUp() {
  ScriptedServerTest::SetUp();
  // The size is set before openWindow, so the window is made at 375 x 667.
  ui::Application::shared().setScreenSize({W, H});
  sink = std::make_shared<services::RecordingAnalyticsSink>();
  services::Analytics::shared().setSink(sink);
  // A collection address nobody listens on: the recording sink takes the events before they leave.
  services::Analytics::shared().start("http://127.0.0.1:1/sa", "", false);
  // Scenes are registered before any window, so open() and launchApp can instantiate them.
  velmor::registerScenes();
  if (kind_ == WithWindow) openWindow();
}

void ScreenTest::openWindow() {
  // This drops the fixture's hold on the previous window and stack before new ones are made.
  window.reset();
  nav.reset();
  auto shown = openNavigationWindow();
  window = shown.window;
  nav = shown.nav;
}

std::shared_ptr<velmor::AppDelegate> ScreenTest::launchApp() {
  auto delegate = velmor::launchApp();
  // If the app's root is no navigation controller, the cast gives null and the expectation below
  // fails instead of crashing.
  window = ui::Application::shared().window;
  EXPECT_NE(window, nullptr);
  nav =
      window ? std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewControllerRef()) : nullptr;
  EXPECT_NE(nav, nullptr) << "the app's window holds no navigation stack";
  return delegate;
}

void ScreenTest::TearDown() {
  // An alert left open holds its screen past the test.
  for (auto a = ui::AlertView::topAlert(); a; a = ui::AlertView::topAlert())
    a->dismissWithClickedButtonIndex(0, false);
  // These are released after the alerts close and before the base TearDown, the reverse of SetUp's
  // order.
  window.reset();
  nav.reset();
  ScriptedServerTest::TearDown();
}

void ScreenTest::setRoot(std::shared_ptr<ui::ViewController> root) {
  nav = std::make_shared<ui::NavigationController>(std::move(root));
  // Needs a window: in a NoWindow test, call launchApp first.
  window->setRootViewController(nav);
}

::testing::AssertionResult ScreenTest::tapAlertButton(int index) {
  auto alert = ui::AlertView::topAlert();
  if (!alert) return ::testing::AssertionFailure() << "no alert shows";
  const auto& buttons = alert->buttonViews();
  // The index is checked at both ends; with two buttons, index 2 fails with a message instead of
  // reading past the end.
  if (index < 0 || static_cast<size_t>(index) >= buttons.size())
    return ::testing::AssertionFailure() << "the alert has no button " << index;
  return touch().tap(buttons[static_cast<size_t>(index)]);
}

void ScreenTest::signIn(const std::string& user_id) {
  base::UserDefaults::standard().setObject(user_id, velmor::defaults::user_id);
}

ui::Window* ScreenTest::shownWindow() const {
  // In a NoWindow test the key window is used, so toasts and hints still read what shows after
  // launchApp.
  return window ? window.get() : ui::Application::shared().keyWindow();
}

std::vector<std::string> ScreenTest::toasts() const {
  auto* w = shownWindow();
  // With no window the list is empty, so toastShown is false.
  return w ? toastsOn(*w) : std::vector<std::string>{};
}

std::vector<std::string> ScreenTest::hints() const {
  auto* w = shownWindow();
  return w ? hintsOn(*w) : std::vector<std::string>{};
}

bool ScreenTest::toastShown(std::string_view text) const {
  auto all = toasts();
  return std::find(all.begin(), all.end(), text) != all.end();
}

size_t ScreenTest::sent(std::string_view op) const {
  return sentTo(op).size();
}

std::vector<size_t> ScreenTest::sentTo(std::string_view op) const {
  std::vector<size_t> out;
  // Indexes are the server's own, in the order requests arrived; op is matched as any substring of
  // the address.
  for (size_t i = 0; i < server->count(); ++i)
    if (server->request(i).url.find(op) != std::string::npos) out.push_back(i);
  return out;
}

const net::Request& ScreenTest::lastSent(std::string_view op) const {
  auto all = sentTo(op);
  EXPECT_FALSE(all.empty()) << "no request to " << op;
  // With no match the expectation fails, but server->last() still gives the caller a request to
  // read.
  return server->request(all.empty() ? server->last() : all.back());
}

size_t ScreenTest::events(std::string_view name) const {
  // Names must match exactly; each tracked repeat counts.
  return static_cast<size_t>(
      std::count_if(sink->events.begin(), sink->events.end(), [&](const auto& e) { return e.name == name; }));
}

}  // namespace testsupport
