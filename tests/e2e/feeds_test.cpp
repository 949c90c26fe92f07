// The find and follow feeds of the home screen against devserver, and inline play of a row with the
// real media engine.
#include <set>

#include "E2eFixture.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/FfmpegEngine.h"
#include "platform/media/Player.h"
#include "platform/ui/Window.h"
#include "src/app/AppDelegate.h"
#include "src/feed/FindFollowFeeds.h"
#include "src/feed/ViewController.h"
#include "src/net/Reply.h"
#include "support/HomeTouches.h"

namespace {

using base::Value;

class FeedsE2e : public e2e::E2eTest {
 protected:
  // Signs in the first sample user as the login screen does: the server's id in the user defaults.
  std::string signIn() {
    auto login = call(velmor::api::validatePhoneLogin(std::to_string(devserver::kFirstSamplePhone),
                                                      server().options().samplePassword));
    EXPECT_TRUE(login && velmor::statusIsSuccess(*login));
    const std::string uid = login ? Value::at(*login, "user_id").description() : "";
    base::UserDefaults::standard().setObject(uid, "user_id");
    return uid;
  }

  // The app launched, once its home screen has loaded (its loading hint lies over the screen till then).
  velmor::ViewController* launchHome() {
    velmor::launchApp();
    auto* window = ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    EXPECT_TRUE(waitFor([&] { return testsupport::hintsOn(*window).empty(); }))
        << "the home screen never loaded";
    return dynamic_cast<velmor::ViewController*>(window->topViewController());
  }

  // Every page of a user list of the server.
  std::set<std::string> followsOf(const std::string& uid) {
    std::set<std::string> out;
    for (long page = 1; page < 50; ++page) {
      auto r = call(velmor::api::queryConcern(uid, "1", page));
      if (!r) break;
      const auto& list = Value::at(*r, "list").json();
      for (const auto& u : list) out.insert(Value::at(u, "user_id").description());
      if (!list.is_array() || list.size() < static_cast<size_t>(devserver::kPageSize)) break;
    }
    return out;
  }
};

TEST_F(FeedsE2e, FindShowsTheStripsAndFollowShowsTheFollowedUsersVideos) {
  const std::string uid = signIn();
  ASSERT_FALSE(uid.empty());
  const auto follows = followsOf(uid);
  ASSERT_FALSE(follows.empty()) << "the sample user follows somebody";

  auto* home = launchHome();
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->feeds, nullptr);
  auto& feeds = *home->feeds;

  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 3));
  ASSERT_TRUE(waitFor([&] {
    return !feeds.findArr().empty() && feeds.week_top().is_array() && feeds.month_top().is_array();
  })) << "the find feed or its strips never arrived";
  EXPECT_FALSE(feeds.week_top().empty());
  EXPECT_FALSE(feeds.month_top().empty());
  EXPECT_GE(feeds.month_top().size(), feeds.week_top().size());
  for (const auto& v : feeds.findArr()) {
    EXPECT_FALSE(v.video_id.empty());
    EXPECT_FALSE(v.video_url.empty());
  }
  ASSERT_NE(feeds.find_tableView(), nullptr);
  EXPECT_FALSE(feeds.find_tableView()->isHidden());
  // The strips' row heads the table.
  EXPECT_EQ(feeds.numberOfRowsInSection(*feeds.find_tableView(), 0),
            static_cast<int>(feeds.findArr().size()) + 1);

  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 4));
  ASSERT_TRUE(waitFor([&] { return !feeds.focusArr().empty(); })) << "the follow feed never arrived";
  ASSERT_NE(feeds.focus_tableView(), nullptr);
  EXPECT_FALSE(feeds.focus_tableView()->isHidden());
  EXPECT_TRUE(feeds.find_tableView()->isHidden());
  for (const auto& v : feeds.focusArr()) EXPECT_TRUE(follows.count(v.author_id)) << "video " << v.video_id;
  // The same videos, in the same order, as the server lists for this user.
  auto direct = call(velmor::api::concernList(uid, 1));
  ASSERT_TRUE(direct);
  const auto& list = Value::at(*direct, "video_list").json();
  ASSERT_EQ(list.size(), feeds.focusArr().size());
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(Value::at(list[i], "video_id").description(), feeds.focusArr()[i].video_id);
}

class InlinePlayE2e : public FeedsE2e {
 protected:
  void SetUp() override {
    FeedsE2e::SetUp();
    // No audio device: the engine plays on the system clock.
    media::Engine::setFactory([] { return std::make_shared<media::FfmpegEngine>(); });
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    FeedsE2e::TearDown();
  }

  std::int64_t plays(const std::string& video) {
    auto d = call(velmor::api::queryDetails(video, ""));
    return d ? Value::at(*d, "play_nums").integerValue() : -1;
  }
};

TEST_F(InlinePlayE2e, ARowPlaysTheSampleClipAndItsPlayIsCounted) {
  auto* home = launchHome();
  ASSERT_NE(home, nullptr);
  auto& feeds = *home->feeds;
  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 3));
  ASSERT_TRUE(waitFor([&] { return !feeds.findArr().empty(); }));
  const std::string video = feeds.findArr()[0].video_id;
  ASSERT_NE(feeds.findArr()[0].video_url.find("/media/"), std::string::npos);
  // The sample clip of that row, made now (making all the sample media takes several seconds).
  const std::string& url = feeds.findArr()[0].video_url;
  ASSERT_TRUE(server().makeSampleMediaFile(url.substr(url.rfind('/') + 1))) << "ffmpeg could not make " << url;
  const auto before = plays(video);
  ASSERT_GE(before, 0);

  auto& table = *feeds.find_tableView();
  table.layoutIfNeeded();
  ASSERT_TRUE(touch().tap(table.cellForRowAtIndexPath({0, 1})));  // row 0 is the strips
  ASSERT_EQ(feeds.select_index(), 1);
  ASSERT_NE(feeds.player().player(), nullptr);
  const auto& engine = feeds.player().player()->player();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->currentItem(), nullptr);
  const auto& item = *engine->currentItem();
  ASSERT_TRUE(waitFor([&] { return item.status() != media::ItemStatus::Unknown; }, 10)) << "never opened";
  ASSERT_EQ(item.status(), media::ItemStatus::ReadyToPlay) << item.error();
  ASSERT_TRUE(waitFor([&] { return item.currentFrame() != nullptr && item.currentTime() > 0.3; }, 5))
      << "the clip does not play: time " << item.currentTime();
  EXPECT_GT(item.currentFrame()->pixelWidth(), 0);
  EXPECT_GT(item.duration(), 1.0);

  // The start was reported once.
  bool counted = false;
  for (int i = 0; i < 50 && !counted; ++i) {
    counted = plays(video) == before + 1;
    if (!counted) waitFor([] { return false; }, 0.1);
  }
  EXPECT_TRUE(counted) << plays(video) << " after " << before;
  ASSERT_TRUE(testsupport::tapTitleBar(touch(), *home, 2));  // another page closes the player
  ASSERT_EQ(feeds.player().player(), nullptr);
  EXPECT_EQ(plays(video), before + 1);
}

}  // namespace
