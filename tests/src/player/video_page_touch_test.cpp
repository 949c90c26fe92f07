// The video page's player as a finger meets it: a sideways drag of several moves seeks by the drag's
// length once, paused or playing, and leaves the picture, the slider and the time label at one
// position; an upward or downward drag moves the volume; a clip that has ended stays ended under the end view when the page comes back from
// another screen.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/Volume.h"
#include "platform/ui/Slider.h"
#include "src/common/CDPVideoPlayer.h"
#include "support/Fixture.h"
#include "tests/src/player/video_page_fixture.h"

namespace velmor {
namespace {

constexpr double kClip = 18;

std::vector<std::string> seeksOf(const media::SimulatedMedia& m) {
  std::vector<std::string> out;
  for (const auto& call : m.calls())
    if (call.rfind("seek", 0) == 0) out.push_back(call);
  return out;
}

class VideoPageTouchTest : public VideoPageFixture {
 protected:
  void SetUp() override {
    ScriptedServerTest::SetUp();
    openWithDetails({{"status", 1},
                     {"video_id", 42},
                     {"author_id", 9},
                     {"like_nums", 3},
                     {"is_like", 0},
                     {"comment_list", base::Json::array()},
                     {"video_list", base::Json::array()}});
    media = sim->last();
    media->becomeReady(kClip);
    advance(0.5);
  }
  void TearDown() override {
    media.reset();
    VideoPageFixture::TearDown();
  }
  CDPVideoPlayer& player() { return *page->player; }
  // The play button, reached as a person does: a touch on the picture brings the bars up first when
  // they are hidden.
  void pressPlayButton() {
    if (!touch().reach(*player().playButton())) {
      const auto f = player().frame();
      ASSERT_TRUE(touch().tapAt({f.maxX() - 60, f.midY()}));
      advance(0.5);
    }
    ASSERT_TRUE(touch().tap(player().playButton()));
  }
  double sliderSeconds() { return player().slider()->value() * kClip; }
  void dragAcross(bool paused);

  std::shared_ptr<media::SimulatedMedia> media;
};

// 90 points to the right in three moves across the 375-point picture of an 18-second clip: the
// position moves by 90 / 375 of the clip, once, and the clip goes on from there.
void VideoPageTouchTest::dragAcross(bool paused) {
  advance(6);
  if (paused) pressPlayButton();
  ASSERT_EQ(player().status(), paused ? CDPVideoPlayer::StatusPaused : CDPVideoPlayer::StatusPlaying);
  const double from = sliderSeconds();
  ASSERT_GT(from, 5);
  media->clearCalls();

  const auto f = player().frame();
  ASSERT_TRUE(touch().reach(player()));
  ASSERT_TRUE(touch().drag({100, f.midY()}, {190, f.midY()}, 3, 0.05));
  // The seeks go to whole seconds, the last one to the whole second nearest the drag's end.
  const double target = std::round(from + 90.0 / 375 * kClip);
  const auto seeks = seeksOf(*media);
  ASSERT_FALSE(seeks.empty());
  EXPECT_EQ(seeks.back(), "seek " + std::to_string(std::lround(target)));
  // The picture, the slider and the label show that one position.
  EXPECT_DOUBLE_EQ(media->position(), target);
  EXPECT_NEAR(sliderSeconds(), target, 1e-9);
  char label[32];
  std::snprintf(label, sizeof label, "0:%02d/0:18", static_cast<int>(target));
  EXPECT_EQ(player().timeLabel()->text(), label);
  EXPECT_TRUE(page->end_view->isHidden());
  EXPECT_EQ(player().status(), paused ? CDPVideoPlayer::StatusPaused : CDPVideoPlayer::StatusPlaying);
  EXPECT_EQ(media->rate(), paused ? 0 : 1);

  if (paused) {
    advance(2);
    EXPECT_DOUBLE_EQ(media->position(), target);
    pressPlayButton();
  }
  advance(2);
  EXPECT_EQ(player().status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_TRUE(page->end_view->isHidden());
  EXPECT_NEAR(media->position(), target + 2, 0.01);
  EXPECT_NEAR(sliderSeconds(), media->position(), 1.01);
}

TEST_F(VideoPageTouchTest, ADragOfSeveralMovesSeeksByItsLengthWhilePlaying) {
  dragAcross(false);
}

TEST_F(VideoPageTouchTest, ADragOfSeveralMovesSeeksByItsLengthWhilePaused) {
  dragAcross(true);
}

// A finger drawn up the picture raises the sound, down lowers it, by the finger's speed; the clip
// plays on where it was.
TEST_F(VideoPageTouchTest, AnUpwardDragRaisesTheVolumeAndADownwardOneLowersIt) {
  services::Volume::setShared(nullptr);
  const auto f = player().frame();
  ASSERT_TRUE(touch().reach(player()));
  media->clearCalls();
  ASSERT_TRUE(touch().drag({f.maxX() - 60, f.midY() + 40}, {f.maxX() - 60, f.midY() - 20}, 6));
  const double raised = services::Volume::shared().volume();
  EXPECT_GT(raised, 0.6);
  ASSERT_TRUE(touch().drag({f.maxX() - 60, f.midY() - 20}, {f.maxX() - 60, f.midY() + 40}, 6));
  EXPECT_LT(services::Volume::shared().volume(), raised - 0.1);
  EXPECT_TRUE(seeksOf(*media).empty());
  EXPECT_EQ(player().status(), CDPVideoPlayer::StatusPlaying);
  services::Volume::setShared(nullptr);
}

// Signed out, the like button opens the login screen over the page; the edge swipe comes back.
TEST_F(VideoPageTouchTest, AClipThatEndedStaysEndedWhenThePageComesBack) {
  base::UserDefaults::standard().removeObjectForKey("user_id");
  auto awayAndBack = [&] {
    ASSERT_TRUE(touch().tap(page->like_btn));
    advance(1);
    ASSERT_EQ(nav->topViewController()->storyboardIdentifier(), "Login");
    ASSERT_TRUE(touch().swipeBack());
    advance(1);
    ASSERT_EQ(nav->topViewController(), page.get());
  };

  // Before the end the page resumes its clip where it was paused.
  advance(3);
  awayAndBack();
  EXPECT_EQ(player().status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_EQ(media->rate(), 1);

  media->reachEnd();
  ASSERT_FALSE(page->end_view->isHidden());
  media->clearCalls();
  awayAndBack();
  advance(5);
  // Nothing plays behind the end view: no restart, no sound, and the end view still shows.
  EXPECT_TRUE(seeksOf(*media).empty());
  EXPECT_EQ(media->rate(), 0);
  EXPECT_NE(player().status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_FALSE(page->end_view->isHidden());
  EXPECT_TRUE(touch().reach(*page->img_btn_1));
}

}  // namespace
}  // namespace velmor
