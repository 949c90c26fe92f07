// The image loader with pictures just inside the decoders' bounds: a screen of covers shows each at
// the size of its place at the screen's scale, and a picture too dear to decode keeps its placeholder.
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/MemoryBudget.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"
#include "tests/support/LargePictures.h"

namespace services {
namespace {

class ImageLoaderBudgetTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    server = std::make_shared<net::ScriptedTransport>();
    net::HttpClient::setTransport(server);
    loader = std::make_unique<ImageLoader>();
    placeholder = std::make_shared<gfx::Image>(1, 1, std::vector<uint8_t>{9, 9, 9, 255});
  }
  void TearDown() override {
    loader.reset();
    net::HttpClient::resetTransport();
    ui::Application::shared().screenScale = 2.0;
    PlatformTest::TearDown();
  }
  // A hot card's cover: 177 x 236 points, filled.
  static std::shared_ptr<ui::ImageView> cover() {
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 177.5, 236));
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    return view;
  }
  void settle() {
    ASSERT_TRUE(loop().runUntil([&] { return loader->pendingLoads() == 0; }, 60.0));
  }

  std::shared_ptr<net::ScriptedTransport> server;
  std::unique_ptr<ImageLoader> loader;
  std::shared_ptr<gfx::Image> placeholder;
};

// A screen of covers, all answered at once with the same kind of picture: each shows at its place's
// size, or keeps its placeholder when decoding it would take more than all pictures being loaded may.
TEST_F(ImageLoaderBudgetTest, LargeCoversShowAtTheirPlacesSizeOrKeepThePlaceholder) {
  constexpr int kCovers = 6;
  struct Case {
    const char* name;
    std::string bytes;
    bool shows;
  } cases[] = {
      {"PNG of 1024 x 768", testsupport::flatPng(1024, 768), true},
      {"JPEG of 8000 x 8000", testsupport::flatJpeg(8000, 8000, false), true},
      // Its coefficients alone are 128 MB.
      {"progressive JPEG of 8000 x 8000", testsupport::flatJpeg(8000, 8000, true), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (int i = 0; i < kCovers; ++i) {
      views.push_back(cover());
      loader->setImage(*views.back(), std::string("http://img.example/") + c.name + std::to_string(i),
                       placeholder);
    }
    // The requests go out once the disk cache has been looked at, off the main thread.
    const size_t before = server->count();
    ASSERT_TRUE(loop().runUntil([&] { return server->count() == before + kCovers; }, 10.0));
    for (int i = 0; i < kCovers; ++i)
      ASSERT_TRUE(
          server->respondTo(std::string("http://img.example/") + c.name + std::to_string(i), 200, c.bytes));
    settle();
    for (const auto& view : views) {
      if (!c.shows) {
        EXPECT_EQ(view->image(), placeholder);
        continue;
      }
      ASSERT_NE(view->image(), placeholder);
      // Covers its place at scale 2 (355 x 472 pixels), no more.
      EXPECT_GE(view->image()->pixelWidth(), 355);
      EXPECT_GE(view->image()->pixelHeight(), 472);
      EXPECT_LE(std::min(view->image()->pixelWidth() - 355, view->image()->pixelHeight() - 472), 1);
    }
  }
}

TEST_F(ImageLoaderBudgetTest, PicturesAreMadeAtTheScreensScale) {
  const std::string big =
      *gfx::encodeJpeg(gfx::Image(800, 800, std::vector<uint8_t>(800u * 800 * 4, 90)), 0.5);
  for (double scale : {1.0, 2.0, 3.0}) {
    ui::Application::shared().screenScale = scale;
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 100, 100));
    const std::string url = "http://img.example/" + std::to_string(scale) + ".jpg";
    loader->setImage(*view, url, placeholder);
    const size_t before = server->count();
    ASSERT_TRUE(loop().runUntil([&] { return server->count() > before; }, 10.0));
    ASSERT_TRUE(server->respondTo(url, 200, big));
    settle();
    ASSERT_NE(view->image(), placeholder);
    EXPECT_EQ(view->image()->pixelWidth(), static_cast<int>(100 * scale)) << scale;
    EXPECT_NEAR(view->image()->size().width, 800, 1) << scale;
  }
}

// A loader that goes while a decode waits for its budget (held elsewhere: by transfers that may take a
// minute to time out, or by other decodes) does not wait with it: the decode gives up, and the picture
// it was reading from the disk cache stays there.
TEST_F(ImageLoaderBudgetTest, GoingEndsAWaitForTheBudgetAndKeepsTheDiskCache) {
  auto budget = std::make_shared<base::MemoryBudget>(32u << 20);
  loader = std::make_unique<ImageLoader>(budget);
  const std::string url = "http://img.example/kept.png";
  auto first = cover();
  loader->setImage(*first, url, placeholder);
  ASSERT_TRUE(loop().runUntil([&] { return server->count() == 1; }, 10.0));
  ASSERT_TRUE(server->respondTo(url, 200, testsupport::flatPng(1024, 768)));
  settle();
  ASSERT_NE(first->image(), placeholder);
  const std::filesystem::path file = loader->diskCacheFolder() / ImageLoader::cacheFileName(url);
  ASSERT_TRUE(std::filesystem::exists(file));

  // Read again from the disk while all of the budget is held elsewhere: the decode waits.
  loader->clearMemory();
  ASSERT_TRUE(budget->tryTake(budget->limit()));
  base::MemoryBudget::Hold heldElsewhere(budget.get(), budget->limit());
  auto second = cover();
  loader->setImage(*second, url, placeholder);
  ASSERT_TRUE(loop().runUntil([&] { return budget->waiting() == 1; }, 10.0));

  // Should the loader wait all the same, the budget is given back after a long while so that the test
  // ends, and fails: the budget is found no longer held.
  std::atomic<bool> gone{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 3000 && !gone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!gone) heldElsewhere.release();
  });
  loader.reset();
  gone = true;
  watchdog.join();
  EXPECT_EQ(budget->inUse(), budget->limit());
  EXPECT_EQ(budget->waiting(), 0u);
  EXPECT_EQ(second->image(), placeholder);
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace services
