/*
 * Checks how the media module is loaded. A missing path, a file that is not a shared object, and a
 * library without the module's entry are each refused with an error naming the cause. A program
 * linking the module gets its API without opening a file. With an unavailable engine, items fail
 * on the next run-loop turn with the engine's message, and a pending seek reports not finished.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/MediaModule.h"
#include "platform/media/Player.h"
#include "support/Fixture.h"

namespace {

using media::ItemStatus;

TEST(MediaModule, WhatIsNotTheModuleDoesNotOpenAndSaysWhy) {
  // A directory named after the process id keeps parallel runs of this test from sharing files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("velmor-media-module-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string text = (dir / "velmor-media.so").string();
  std::ofstream(text) << "not a shared object\n";
  struct Case {
    std::string path;
    const char* why;  // part of the reason
  } cases[] = {
      {(dir / "missing.so").string(), "missing.so"},
      {text, "velmor-media.so"},
      {"libm.so.6", "is not the media module"},  // a library without the module's entry
  };
  // Each case must return null and leave an error that contains its expected fragment.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(media::openMediaModule(c.path, &error), nullptr) << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.path << ": " << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(MediaModule, ProgramsThatLinkItInUseItWithoutOpeningAFile) {
  std::string error;
  const media::MediaModuleApi* api = media::mediaModule(&error);
  ASSERT_NE(api, nullptr) << error;
  // The linked-in API is the same pointer the module's exported entry function returns.
  EXPECT_EQ(api, velmor_media_module());
  EXPECT_FALSE(media::probeMediaFile("/nonexistent/clip.mp4").ok);
}

class UnavailableEngineTest : public testsupport::PlatformTest {
 protected:
  // The engine factory is global, so it is cleared here to keep the next test from getting the
  // unavailable engine.
  void TearDown() override {
    media::Engine::setFactory(nullptr);
    PlatformTest::TearDown();
  }
};

TEST_F(UnavailableEngineTest, ItemsFailOnTheNextTurnSayingWhyAndSeeksDoNotFinish) {
  media::Engine::setFactory([] { return media::makeUnavailableEngine("no media engine: gone"); });
  auto item = media::PlayerItem::make("http://127.0.0.1/clip.mp4");
  auto player = media::Player::make(item);
  player->play();
  int seeks = 0;
  bool finished = true;
  // finished starts true so the check below proves the seek's completion really reported false.
  player->seekToTime(1, [&](bool f) {
    ++seeks;
    finished = f;
  });
  EXPECT_EQ(item->status(), ItemStatus::Unknown);  // never inside make()
  runUntilIdle();
  EXPECT_EQ(item->status(), ItemStatus::Failed);
  EXPECT_EQ(item->error(), "no media engine: gone");
  EXPECT_EQ(seeks, 1);
  EXPECT_FALSE(finished);
  EXPECT_EQ(player->rate(), 0);
}

}  // namespace
