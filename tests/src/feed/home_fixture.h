#pragma once
// The home screen launched headless: the app's real start (scenes, delegate, window), a scripted
// server, recorded analytics events, and helpers to read what a user would see.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/ViewController.h"
#include "support/Fixture.h"

namespace velmor::testing {

class HomeFixture : public testsupport::PlatformTest {
 protected:
  static constexpr double W = 375;
  static constexpr double H = 667;

  void SetUp() override {
    PlatformTest::SetUp();
    ui::Application::shared().setScreenSize({W, H});
    server = std::make_shared<net::ScriptedTransport>();
    net::HttpClient::setTransport(server);
    sink = std::make_shared<services::RecordingAnalyticsSink>();
    services::Analytics::shared().setSink(sink);
  }

  static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
  static void signIn(const std::string& id) { defaults().setObject(id, "user_id"); }

  void launch() {
    delegate = launchApp();
    nav = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Application::shared().window->rootViewControllerRef());
    ASSERT_NE(nav, nullptr);
    home = std::dynamic_pointer_cast<ViewController>(nav->viewControllers().front());
    ASSERT_NE(home, nullptr);
  }

  std::string topScene() const { return nav->topViewController()->storyboardIdentifier(); }
  size_t depth() const { return nav->viewControllers().size(); }
  void tapTitle(int tag) { home->titleBar->buttonWithTag(tag)->tap(); }

  // Requests whose address holds `op`.
  size_t sent(std::string_view op) const {
    size_t n = 0;
    for (size_t i = 0; i < server->count(); ++i) n += server->request(i).url.find(op) != std::string::npos;
    return n;
  }
  const net::Request& lastSent(std::string_view op) const { return server->request(*server->find(op)); }
  size_t events(std::string_view name) const {
    size_t n = 0;
    for (const auto& e : sink->events) n += e.name == name;
    return n;
  }

  // Entries {"week_cover": "类型<id>", "video_id": id}.
  static base::Json types(const std::vector<long>& ids) {
    base::Json list = base::Json::array();
    for (long id : ids) list.push_back({{"week_cover", "类型" + std::to_string(id)}, {"video_id", id}});
    return list;
  }
  void answerTypes(const std::vector<long>& ids) {
    ASSERT_TRUE(server->respondJsonTo("typeList", {{"type_list", types(ids)}}));
  }

  // The loading hint the screen shows now, or "" when none.
  std::string loadingHint() const {
    return home->HUD && home->HUD->isVisible() ? home->HUD->labelText() : std::string();
  }
  // The texts of the toasts on the key window.
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return out;
    for (auto* hud : window->descendants<ui::ProgressHud>()) {
      if (hud->isVisible() && hud->mode() != ui::ProgressHud::Mode::Indeterminate)
        out.push_back(hud->labelText());
    }
    return out;
  }

  std::shared_ptr<net::ScriptedTransport> server;
  std::shared_ptr<services::RecordingAnalyticsSink> sink;
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<ViewController> home;
};

}  // namespace velmor::testing
