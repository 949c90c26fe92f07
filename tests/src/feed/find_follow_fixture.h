/*
 * Hosts the find and follow feeds under a fresh root screen, with the simulated media engine
 * installed, and records what the feeds report through their hooks in fields the tests read.
 * Static builders make the JSON the server sends, and the load helpers answer the scripted server
 * in the order each page asks. Showing the find page triggers topList and then findList. Showing
 * the follow page sends nothing until requestData_focus is called. TearDown drops the feeds first,
 * then the screens, and clears the media factory before releasing the simulator.
 */
#pragma once
// The find and follow feeds hosted by a plain screen at the root of a navigation stack on the key
// window, with the scripted transport and the simulated media engine.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/feed/FindFollowFeeds.h"
#include "support/Fixture.h"

namespace feedtest {

// Screen width in points, used by tests to derive expected frames, e.g. a wide cover of width W -
// 16 and height (W - 16) * 9 / 16.
inline constexpr double W = 375;

class FeedsTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sim = media::SimulatedEngine::install();
    host = std::make_shared<ui::ViewController>();
    setRoot(host);
    velmor::FindFollowFeeds::Hooks hooks;
    // These lambdas capture this, so TearDown resets feeds before anything else.
    hooks.isDrawerOpen = [this] { return drawerOpen; };
    hooks.hideDrawer = [this] { ++drawerHidden; };
    // Only the button's tag is kept and the feed argument is ignored, so tests compare plain tag
    // lists such as {2, 10002, 100002, 1000002}.
    hooks.rowButton = [this](velmor::FindFollowFeeds::Feed, ui::Button& b) { rowButtons.push_back(b.tag()); };
    feeds = velmor::FindFollowFeeds::create(host, hooks);
  }
  void TearDown() override {
    feeds.reset();
    window.reset();
    nav.reset();
    host.reset();
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }

  static void signIn(const std::string& id = "7") { ScreenTest::signIn(id); }

  // A video item as the server sends it.
  static base::Json video(int id, const std::string& describe = "看看") {
    return {{"video_id", id},     {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
            {"video_cover", ""},  {"video_describe", describe},
            {"create_time", 0},   {"play_nums", 5},
            {"like_nums", 2},     {"comment_nums", 1},
            {"is_like", 0},       {"is_concern", 0},
            {"author_id", 9},     {"author_name", "作者"},
            {"author_avatar", ""}};
  }
  // A page of videos with ids first, first + 1, ...
  static base::Json page(int first, int count) {
    base::Json list = base::Json::array();
    for (int i = 0; i < count; ++i) list.push_back(video(first + i));
    return {{"status", 1}, {"video_list", list}};
  }
  static base::Json tops(int week, int month) {
    base::Json w = base::Json::array(), m = base::Json::array();
    for (int i = 0; i < week; ++i) {
      // Week ids start at 500 and month ids at 600, apart from the feed ids that page() starts at
      // 100 or 200.
      w.push_back(
          {{"week_cover", ""}, {"video_url", "http://w/" + std::to_string(i)}, {"video_id", 500 + i}});
    }
    for (int i = 0; i < month; ++i) {
      m.push_back(
          {{"month_cover", ""}, {"video_url", "http://m/" + std::to_string(i)}, {"video_id", 600 + i}});
    }
    // Here status is the string "1", where page() sends the integer 1.
    return {{"status", "1"}, {"week_top", w}, {"month_top", m}};
  }

  // First visit of the find page, answered with the top lists and one page.
  void loadFind(int count, int week = 5, int month = 3) {
    feeds->showFind();
    ASSERT_TRUE(server->respondJsonTo("topList", tops(week, month)));
    ASSERT_TRUE(server->respondJsonTo("findList", page(100, count)));
    findTable().layoutIfNeeded();
  }
  void loadFollow(int count) {
    feeds->showFollow();
    // Showing the follow page sends no request, so the helper asks for the first page itself.
    feeds->requestData_focus();
    ASSERT_TRUE(server->respondJsonTo("concernList", page(200, count)));
    focusTable().layoutIfNeeded();
  }

  ui::TableView& findTable() { return *feeds->find_tableView(); }
  ui::TableView& focusTable() { return *feeds->focus_tableView(); }
  int rows(ui::TableView& t) { return t.numberOfRowsInSection(0); }
  // Collects the form body of each recorded request whose URL contains part, in the order sent.
  std::vector<std::string> requestsTo(const std::string& part) {
    std::vector<std::string> out;
    for (size_t i = 0; i < server->count(); ++i) {
      const auto& r = server->request(i);
      if (r.url.find(part) != std::string::npos) out.push_back(r.formBody());
    }
    return out;
  }
  // The screen on top of the stack.
  std::shared_ptr<ui::ViewController> top() { return nav->viewControllers().back(); }
  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<ui::ViewController> host;
  std::shared_ptr<velmor::FindFollowFeeds> feeds;
  bool drawerOpen = false;
  int drawerHidden = 0;
  std::vector<int> rowButtons;
};

}  // namespace feedtest
