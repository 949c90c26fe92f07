// The FFmpeg engine behind the player: bad addresses fail the item; a real clip becomes ready with its
// duration and picture, seeks, and plays to its end (silently, on the system clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/base/NotificationCenter.h"
#include "platform/media/FfmpegEngine.h"
#include "platform/media/Player.h"
#include "support/Fixture.h"

namespace {

class FfmpegEngineTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    media::Engine::setFactory([] { return std::make_shared<media::FfmpegEngine>(); });
  }
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    PlatformTest::TearDown();
  }
  // Runs the main loop (tasks posted by the decoding thread) until `pred` or five real seconds.
  bool waitFor(const std::function<bool()>& pred) { return loop().runUntil(pred, 5.0); }
};

TEST_F(FfmpegEngineTest, MissingAndBrokenFilesFailTheItem) {
  testsupport::TempDir dir;
  const auto junk = dir.path() / "junk.mp4";
  std::ofstream(junk) << "this is not a video";
  for (const std::string& url : {(dir.path() / "missing.mp4").string(), junk.string()}) {
    auto item = media::PlayerItem::make(url);
    ASSERT_TRUE(waitFor([&] { return item->status() != media::ItemStatus::Unknown; })) << url;
    EXPECT_EQ(item->status(), media::ItemStatus::Failed) << url;
    EXPECT_FALSE(item->error().empty());
  }
}

TEST_F(FfmpegEngineTest, ClipBecomesReadyShowsItsPictureSeeksAndEnds) {
  // Five grey frames at ten a second, as uncompressed YUV 4:2:0 in a stream file of its own kind.
  testsupport::TempDir dir;
  const auto clip = (dir.path() / "clip.y4m").string();
  {
    std::ofstream out(clip, std::ios::binary);
    out << "YUV4MPEG2 W64 H48 F10:1 Ip A1:1 C420jpeg\n";
    for (int i = 0; i < 5; ++i) {
      out << "FRAME\n" << std::string(64 * 48, static_cast<char>(40 * i)) << std::string(64 * 48 / 2, '\x80');
    }
  }

  auto item = media::PlayerItem::make(clip);
  auto player = media::Player::make(item);
  ASSERT_TRUE(
      waitFor([&] { return item->status() == media::ItemStatus::ReadyToPlay && item->currentFrame(); }));
  EXPECT_NEAR(item->duration(), 0.5, 0.1);
  EXPECT_EQ(item->currentFrame()->pixelWidth(), 64);
  EXPECT_EQ(item->currentFrame()->pixelHeight(), 48);

  bool sought = false, ended = false;
  auto token = base::NotificationCenter::defaultCenter().addObserver(
      media::PlayerItemDidPlayToEndTimeNotification, nullptr,
      [&](const base::Notification&) { ended = true; });
  item->seekToTime(0.4, [&](bool finished) { sought = finished; });
  EXPECT_NEAR(item->currentTime(), 0.4, 0.01);
  ASSERT_TRUE(waitFor([&] { return sought; }));
  player->play();
  ASSERT_TRUE(waitFor([&] { return ended; }));
  EXPECT_EQ(player->rate(), 0);
  EXPECT_FALSE(item->loadedTimeRanges().empty());
  base::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace

namespace {

// The grey of a picture's first pixel.
int greyOf(const gfx::ImageRef& picture) {
  return picture && !picture->rgba().empty() ? picture->rgba()[0] : -1;
}

TEST_F(FfmpegEngineTest, APausedSeekShowsThePictureOfItsTimeAlsoAtTheEnd) {
  // Ten pictures a second, each a tenth brighter: the grey tells the time.
  testsupport::TempDir dir;
  const auto clip = (dir.path() / "clip.y4m").string();
  {
    std::ofstream out(clip, std::ios::binary);
    out << "YUV4MPEG2 W32 H16 F10:1 Ip A1:1 C420jpeg\n";
    for (int i = 0; i < 10; ++i)
      out << "FRAME\n" << std::string(32 * 16, static_cast<char>(20 * i)) << std::string(32 * 16 / 2, '\x80');
  }
  auto item = media::PlayerItem::make(clip);
  auto player = media::Player::make(item);
  ASSERT_TRUE(
      waitFor([&] { return item->status() == media::ItemStatus::ReadyToPlay && item->currentFrame(); }));
  ASSERT_NEAR(item->duration(), 1.0, 0.1);

  // Paused throughout: each seek's picture replaces the one before.
  for (const double at : {0.5, 0.2, 1.0}) {
    SCOPED_TRACE(at);
    // The picture's luma, converted from the video range to full range.
    const int luma = 20 * std::min(9, static_cast<int>(std::lround(at * 10)));
    const int want = static_cast<int>(std::lround((luma - 16) * 255.0 / 219));
    item->seekToTime(at);
    EXPECT_TRUE(waitFor([&] { return std::abs(greyOf(item->currentFrame()) - want) <= 3; }))
        << "shows grey " << greyOf(item->currentFrame()) << ", wanted " << want;
  }
  EXPECT_EQ(player->rate(), 0);
}

}  // namespace
