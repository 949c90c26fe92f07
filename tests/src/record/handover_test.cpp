// The record button and the kit's callbacks on the home screen: the recorder stack, the hand-over of
// the finished video to the publish screen, leaving without a video, and the music lists before and
// after the more-music screen.
#include <filesystem>
#include <fstream>

#include "platform/base/Folders.h"
#include "platform/services/RecordingKit.h"
#include "src/common/MusicList.h"
#include "src/model/DefaultsKeys.h"
#include "src/record/MoreMusicViewController.h"
#include "src/record/PublishViewController.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own bundle folder, set as the app bundle, holding music1.json and
// music2.json, which loadMusicList reads by name.
class HandoverTest : public HomeFixture {
 protected:
  fs::path dir() const { return testsupport::PlatformTest::home(); }
  void SetUp() override {
    HomeFixture::SetUp();
    bundle = dir() / "bundle";
    fs::create_directories(bundle);
    setAppBundlePath(bundle);
    // Here the id is the string "1" while music2 uses numbers; the later test expects id 1 either
    // way.
    writeList("music1", R"({"music": [{"resourceUrl": "music/a", "name": "一", "id": "1"}]})");
    writeList("music2", R"({"music": [{"resourceUrl": "music/a", "name": "一", "id": 1},
                                      {"resourceUrl": "music/b", "name": "二", "id": 2}]})");
  }
  void TearDown() override {
    // Clears the bundle path so later tests do not read from this test's folder.
    setAppBundlePath({});
    HomeFixture::TearDown();
  }
  void writeList(const std::string& name, const std::string& json) {
    std::ofstream(bundle / (name + ".json"), std::ios::trunc) << json;
  }
  // Writes `bytes` to a file under the test home and returns its path as a string.
  std::string file(const std::string& name, const std::string& bytes = "x") {
    const fs::path p = dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Signs in, launches and taps the record button; the recorder is the root of the presented stack.
  std::shared_ptr<services::RecorderViewController> startRecording() {
    // Only the first call signs in, launches and settles home; later calls reuse the same home
    // screen.
    if (!home) {
      signIn("7");
      launch();
      settleHome();
    }
    advance(1);  // a recorder closed before has gone
    if (!touch().tap(home->btn)) return nullptr;
    // Returns null if the tap fails or no recorder stack was presented.
    if (!home->navigation || home->navigation->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<services::RecorderViewController>(
        home->navigation->viewControllers().front());
  }
  // Answers the home screen's first load: its loading hint takes the screen's touches while it shows.
  void settleHome() {
    // The hotList reply is sent only if that request is pending, with an empty video list.
    answerTypes({1});
    runUntilIdle();
    if (auto i = server->findPending("hotList"))
      server->respondJson(*i, {{"status", 1}, {"video_list", base::Json::array()}});
    runUntilIdle();
  }
  std::vector<std::string> musicTitles(services::RecorderViewController& r) {
    std::vector<std::string> out;
    // Button titles in order: a fixed no-music entry, then one per item of the list in use.
    for (auto& b : r.musicButtons) out.push_back(b->currentTitle());
    return out;
  }

  fs::path bundle;
};

TEST_F(HandoverTest, SignedOutTheRecordButtonOpensLoginAndStartsNoRecorder) {
  // An empty id leaves the app signed out.
  signIn("");
  launch();
  settleHome();
  EXPECT_TRUE(touch().tap(home->btn));
  EXPECT_EQ(topScene(), "Login");
  // No statistics event is counted, no recorder stack is built, and the kit holds no recorders.
  EXPECT_EQ(events("TakenStatistics"), 0u);
  EXPECT_EQ(home->navigation, nullptr);
  EXPECT_TRUE(services::RecordingKit::shared().recorders().empty());
}

TEST_F(HandoverTest, AFinishedVideoIsStoredThenThePublishScreenIsPushedOnTheRecorderStack) {
  auto recorder = startRecording();
  ASSERT_NE(recorder, nullptr);
  // Starting a recording counts one statistics event.
  EXPECT_EQ(events("TakenStatistics"), 1u);
  EXPECT_EQ(nav->presentedViewController(), home->navigation.get());
  EXPECT_TRUE(home->navigation->isNavigationBarHidden());
  // The recorder is set up with 5 and 300 as limits, a bit rate of 1000000, and a watermark at
  // position 0.
  EXPECT_EQ(recorder->params().minDuration, 5);
  EXPECT_EQ(recorder->params().maxDuration, 300);
  EXPECT_EQ(recorder->params().bitRate, 1000000);
  auto& kit = services::RecordingKit::shared();
  EXPECT_TRUE(kit.waterMaskEnabled);
  EXPECT_EQ(kit.waterMaskImage, "水印");
  EXPECT_EQ(kit.waterMaskPosition, 0);

  const std::string video = file("rec-1.mp4", "VIDEO"), thumb = file("rec-1.jpg", "JPEG");
  // The kit's finish callback hands over the video and thumbnail paths.
  recorder->finish(video, thumb);
  runUntilIdle();
  EXPECT_EQ(depth(), 1u);  // nothing lands on the home screen's stack
  auto publish = std::dynamic_pointer_cast<PublishViewController>(home->navigation->viewControllers().back());
  ASSERT_NE(publish, nullptr);
  EXPECT_EQ(home->navigation->viewControllers().size(), 2u);
  EXPECT_EQ(defaults().stringForKey(defaults::videoPath), video);
  EXPECT_EQ(defaults().stringForKey(defaults::thumbnailPath), thumb);
  // The screen read both while it loaded: its own task holds the copies of these files.
  ASSERT_NE(publish->ownTask, nullptr);
  // The task's copies keep the original file names and contents.
  EXPECT_EQ(fs::path(publish->ownTask->videoPath()).filename(), "rec-1.mp4");
  EXPECT_EQ(fs::path(publish->ownTask->thumbnailPath()).filename(), "rec-1.jpg");
  EXPECT_EQ(base::readFile(publish->ownTask->videoPath()), "VIDEO");

  // A second recording replaces the stack; a video without a thumbnail stores none.
  std::weak_ptr<ui::NavigationController> first = home->navigation;
  home->navigation->presentingViewController()->dismissViewController(false);
  auto second = startRecording();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(first.expired());
  // A missing thumbnail is stored as an empty string, and the task's thumbnail path is empty too.
  second->finish(file("rec-2.mp4"), std::nullopt);
  runUntilIdle();
  EXPECT_EQ(defaults().stringForKey(defaults::thumbnailPath), "");
  auto publish2 =
      std::dynamic_pointer_cast<PublishViewController>(home->navigation->viewControllers().back());
  ASSERT_NE(publish2, nullptr);
  EXPECT_EQ(publish2->ownTask->thumbnailPath(), "");
}

TEST_F(HandoverTest, LeavingWithoutAVideoDismissesTheRecorderAndKeepsThePreviousVideo) {
  // A stored path is set first to show that leaving without a video keeps it.
  defaults().setObject("/old/video.mp4", defaults::videoPath);
  auto recorder = startRecording();
  ASSERT_NE(recorder, nullptr);
  EXPECT_TRUE(touch().tap(recorder->cancelButton));
  runUntilIdle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(defaults().stringForKey(defaults::videoPath), "/old/video.mp4");
  // The home screen keeps the stack with only the recorder in it.
  EXPECT_EQ(home->navigation->viewControllers().size(), 1u);

  // A thumbnail without a video is still stored.
  auto again = startRecording();
  // With no video, finish dismisses like cancel, yet the thumbnail path is still written.
  again->finish(std::nullopt, std::string("/tmp/t.jpg"));
  runUntilIdle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(defaults().stringForKey(defaults::thumbnailPath), "/tmp/t.jpg");
}

TEST_F(HandoverTest, MusicOneUntilTheMoreMusicScreenThenMusicTwoAlsoInLaterRecordings) {
  auto recorder = startRecording();
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(musicTitles(*recorder), (std::vector<std::string>{"无音乐", "一"}));
  ASSERT_EQ(recorder->musics().size(), 1u);
  EXPECT_EQ(recorder->musics()[0].id, 1);
  // Paths are the bundle joined with resourceUrl and the fixed names audio.mp3 and icon.png.
  EXPECT_EQ(recorder->musics()[0].audioPath, (bundle / "music/a/audio.mp3").string());
  EXPECT_EQ(recorder->musics()[0].iconPath, (bundle / "music/a/icon.png").string());

  EXPECT_TRUE(touch().tap(recorder->moreMusicButton));
  // Opening the more-music screen sets the home screen's `_down` flag.
  EXPECT_TRUE(home->_down);
  auto more =
      std::dynamic_pointer_cast<MoreMusicViewController>(home->navigation->presentedViewControllerRef());
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(musicTitles(*recorder), (std::vector<std::string>{"无音乐", "一"}));  // not before closing
  EXPECT_TRUE(touch().tap(more->closeButton));
  // Once the close has finished, the recorder's buttons are rebuilt from music2.
  advance(1);
  EXPECT_EQ(home->navigation->presentedViewController(), nullptr);
  EXPECT_EQ(musicTitles(*recorder), (std::vector<std::string>{"无音乐", "一", "二"}));

  EXPECT_TRUE(touch().tap(recorder->cancelButton));
  runUntilIdle();
  auto later = startRecording();
  ASSERT_NE(later, nullptr);
  // A later recording still uses music2.
  EXPECT_EQ(musicTitles(*later), (std::vector<std::string>{"无音乐", "一", "二"}));
}

// The files cover a missing file, invalid JSON, a bare fragment, a non-array and an empty array,
// and all give no music. For odd items, non-object entries are skipped, the id "12abc" reads as
// 12, and an item with no id gets 0.
TEST_F(HandoverTest, MissingOrBrokenMusicListsGiveNoMusic) {
  struct Case {
    const char* name;
    const char* json;  // nullptr: no file
    std::vector<long long> ids;
  } cases[] = {
      {"missing", nullptr, {}},
      {"not JSON", "{\"music\": [", {}},
      {"a fragment", "\"music\"", {}},
      {"music not an array", R"({"music": {"id": 1}})", {}},
      {"empty", R"({"music": []})", {}},
      {"odd items", R"({"music": [3, null, {"name": "x", "id": "12abc"}, {"name": "y"}]})", {12, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the file first makes "missing" really absent and gives the other cases a fresh
    // file.
    fs::remove(bundle / "music1.json");
    if (c.json) writeList("music1", c.json);
    std::vector<long long> ids;
    for (const auto& m : loadMusicList("music1")) ids.push_back(m.id);
    EXPECT_EQ(ids, c.ids);
  }
  // A folder name cannot climb out of the bundle.
  writeList("music1", R"({"music": [{"resourceUrl": "../../etc", "name": "x", "id": 1}]})");
  auto list = loadMusicList("music1");
  ASSERT_EQ(list.size(), 1u);
  // "../../etc" resolves inside the bundle as bundle/etc, with the parent steps dropped.
  EXPECT_EQ(list[0].audioPath, (bundle / "etc" / "audio.mp3").string());
}

}  // namespace
}  // namespace velmor::testing
