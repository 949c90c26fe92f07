#pragma once
// The search pages on a navigation stack on the key window, with the scripted transport, the
// simulated media engine and a recording analytics sink.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHud.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "src/app/Scenes.h"
#include "src/search/MarkViewController.h"
#include "src/search/SearchVideoViewController.h"
#include "src/social/FindFriendViewController.h"
#include "support/Fixture.h"

namespace searchtest {

using base::Json;
inline constexpr double W = 375;

class SearchTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sim = media::SimulatedEngine::install();
    signIn("7");
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    sim.reset();
    ScreenTest::TearDown();
  }
  std::shared_ptr<velmor::MarkViewController> mark(const std::string& type, const std::string& text) {
    auto vc = ui::Storyboard("Mine").instantiateAs<velmor::MarkViewController>("Mark");
    EXPECT_NE(vc, nullptr);
    vc->setValue("searchType", base::Value(type));
    vc->setValue("searchText", base::Value(text));
    vc->setTitle(text);
    nav->pushViewController(vc, false);
    return vc;
  }

  // Typing into a search view as a person does: a touch on the bar, then the keys.
  void tapBar(velmor::HZSearchView& s) { ASSERT_TRUE(touch().tap(s.searchBar()->searchField())); }
  void type(velmor::HZSearchView& s, const std::string& t) {
    tapBar(s);
    ASSERT_TRUE(touch().typeText(t));
  }
  // More keys into the field that has the keyboard ("\b" deletes).
  void keys(const std::string& t) { ASSERT_TRUE(touch().typeText(t)); }

 public:
  static Json video(int id, Json author = 9, const std::string& describe = "看看") {
    return {{"video_id", id},      {"video_url", "http://v/" + std::to_string(id) + ".mp4"},
            {"video_cover", ""},   {"video_describe", describe},
            {"create_time", 0},    {"play_nums", 5},
            {"like_nums", 2},      {"comment_nums", 1},
            {"is_like", 0},        {"is_concern", 0},
            {"author_id", author}, {"author_name", "作者"},
            {"author_avatar", ""}};
  }
  static Json videos(std::vector<Json> list) { return {{"status", 1}, {"msg", ""}, {"video_list", list}}; }
  static Json user(Json id, Json flag, const std::string& nick = "小明") {
    return {{"user_id", id},
            {"nick_name", nick},
            {"signature", "s"},
            {"user_avatar", ""},
            {"mutual_concern", flag}};
  }
  static Json users(std::vector<Json> list) { return {{"status", 1}, {"msg", ""}, {"list", list}}; }
  static const Json& ok() {
    static const Json j = {{"status", 1}, {"msg", ""}};
    return j;
  }

 protected:
  std::shared_ptr<ui::ViewController> top() { return nav->viewControllers().back(); }
  // Row `row`'s cell, its list first dragged until the row shows.
  template <class Cell>
  std::shared_ptr<Cell> cell(ui::TableView& t, int row) {
    EXPECT_TRUE(touch().scrollToShow(t, t.rectForRowAtIndexPath({0, row})));
    t.layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(t.cellForRowAtIndexPath({0, row}));
  }

  std::shared_ptr<media::SimulatedEngine> sim;
};

}  // namespace searchtest
