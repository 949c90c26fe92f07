// The image loader: placeholders, memory and disk caches, and deliveries for addresses a view no
// longer shows.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/base/Folders.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "support/Fixture.h"
#include "support/OffMainThreadFiles.h"

namespace services {
namespace {

namespace fs = std::filesystem;

class ImageLoaderTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    server = std::make_shared<net::ScriptedTransport>();
    net::HttpClient::setTransport(server);
    loader = std::make_unique<ImageLoader>();
    placeholder = std::make_shared<gfx::Image>(1, 1, std::vector<uint8_t>{9, 9, 9, 255});
    placeholder->setName("默认头像");
  }
  void TearDown() override {
    loader.reset();
    net::HttpClient::resetTransport();
    PlatformTest::TearDown();
  }

  static std::string jpeg(int w, int h) {
    gfx::Image img(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200));
    return *gfx::encodeJpeg(img, 0.9);
  }
  static std::shared_ptr<ui::ImageView> imageView() {
    return std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 70, 70));
  }
  // Waits for the request for `url`: it goes out once the disk cache has been looked at, off the
  // main thread.
  void requested(const std::string& url) {
    ASSERT_TRUE(loop().runUntil([&] { return server->findPending(url).has_value(); }, 5.0)) << url;
  }
  // Answers the request for `url` and waits for the background decoding to come back.
  void answer(const std::string& url, int status, const std::string& body) {
    requested(url);
    const size_t before = loader->pendingLoads();
    ASSERT_TRUE(server->respondTo(url, status, body));
    settle(before - 1);
  }
  void settle(size_t remaining = 0) {
    ASSERT_TRUE(loop().runUntil([&] { return loader->pendingLoads() <= remaining; }, 5.0));
  }
  // Drops `view` and waits until nothing holds the picture it showed: the worker that decoded it lets
  // go of its own reference when its job ends, which can be a moment after the picture was delivered.
  void dropView(std::shared_ptr<ui::ImageView>& view) {
    std::weak_ptr<const gfx::Image> shown = view->image();
    view.reset();
    ASSERT_TRUE(loop().runUntil([&] { return shown.expired(); }, 5.0));
  }
  size_t requestsFor(const std::string& url) const {
    size_t n = 0;
    for (size_t i = 0; i < server->count(); ++i) n += server->request(i).url == url;
    return n;
  }

  std::shared_ptr<net::ScriptedTransport> server;
  std::unique_ptr<ImageLoader> loader;
  std::shared_ptr<gfx::Image> placeholder;
  const std::string a = "http://img.example/a.jpg";
  const std::string b = "https://img.example/b.jpg";
};

TEST_F(ImageLoaderTest, ShowsThePlaceholderUntilThePictureArrivesThenCachesIt) {
  auto view = imageView();
  loader->setImage(*view, a, placeholder);
  EXPECT_EQ(view->image(), placeholder);
  requested(a);
  EXPECT_EQ(server->lastRequest().address(), a);

  answer(a, 200, jpeg(8, 6));
  ASSERT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->pixelWidth(), 8);

  // Memory hit: at once, no request.
  auto other = imageView();
  loader->setImage(*other, a, placeholder);
  EXPECT_EQ(other->image(), view->image());
  EXPECT_EQ(requestsFor(a), 1u);

  // Disk hit: a fresh loader reads the file instead of the network.
  loader = std::make_unique<ImageLoader>();
  auto third = imageView();
  loader->setImage(*third, a, placeholder);
  EXPECT_EQ(third->image(), placeholder);
  settle();
  ASSERT_NE(third->image(), placeholder);
  EXPECT_EQ(third->image()->pixelHeight(), 6);
  EXPECT_EQ(requestsFor(a), 1u);
}

TEST_F(ImageLoaderTest, OneRequestServesEveryViewWaitingForTheAddress) {
  auto first = imageView();
  auto second = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
  loader->setImage(*first, a, placeholder);
  loader->setImage(*second, a, placeholder, ui::StateSelected);
  EXPECT_EQ(second->imageForState(ui::StateSelected), placeholder);
  requested(a);
  EXPECT_EQ(requestsFor(a), 1u);
  answer(a, 200, jpeg(4, 4));
  EXPECT_NE(first->image(), placeholder);
  EXPECT_EQ(second->imageForState(ui::StateSelected), first->image());
  EXPECT_EQ(second->imageForState(ui::StateNormal), nullptr);
}

TEST_F(ImageLoaderTest, PlaceholderStaysForEmptyFailedAndForeignAddresses) {
  for (const char* url : {"", "ftp://img.example/a.jpg", "file:///etc/passwd", "/velmor/a.jpg", "http://"}) {
    auto view = imageView();
    loader->setImage(*view, url, placeholder);
    EXPECT_EQ(view->image(), placeholder) << url;
    EXPECT_EQ(loader->currentURL(*view), "") << url;
  }
  EXPECT_EQ(server->count(), 0u);

  // Not found, no connection, bytes that are no picture.
  const std::string c = "http://img.example/c.jpg";
  auto v1 = imageView(), v2 = imageView(), v3 = imageView();
  loader->setImage(*v1, a, placeholder);
  loader->setImage(*v2, b, placeholder);
  loader->setImage(*v3, c, placeholder);
  answer(a, 404, jpeg(2, 2));
  requested(b);
  ASSERT_TRUE(server->fail(*server->findPending(b)));
  settle(1);
  answer(c, 200, "<html>not a picture</html>");
  for (auto* v : {v1.get(), v2.get(), v3.get()}) EXPECT_EQ(v->image(), placeholder);
  EXPECT_EQ(loader->diskCacheSize(), 0u);

  // A failed address is asked for again next time.
  loader->setImage(*v1, a, placeholder);
  requested(a);
  EXPECT_EQ(requestsFor(a), 2u);
}

TEST_F(ImageLoaderTest, APictureForAnAddressTheViewNoLongerShowsIsDropped) {
  auto view = imageView();
  loader->setImage(*view, a, placeholder);
  loader->setImage(*view, b, placeholder);  // the row was reused for another item
  EXPECT_EQ(loader->currentURL(*view), b);

  answer(a, 200, jpeg(3, 3));
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_NE(loader->imageFromMemoryCache(a), nullptr);  // kept for whoever asks for it next

  answer(b, 200, jpeg(5, 5));
  ASSERT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->pixelWidth(), 5);

  // An empty address also cancels what was pending.
  loader->setImage(*view, "http://img.example/late.jpg", placeholder);
  loader->setImage(*view, "", placeholder);
  answer("late.jpg", 200, jpeg(2, 2));
  EXPECT_EQ(view->image(), placeholder);

  // A view that is gone gets nothing and costs nothing.
  auto gone = imageView();
  loader->setImage(*gone, "http://img.example/gone.jpg", placeholder);
  gone.reset();
  answer("gone.jpg", 200, jpeg(2, 2));
}

TEST_F(ImageLoaderTest, DiskCacheSizeAndClearing) {
  auto view = imageView();
  const std::string bytes = jpeg(16, 16);
  loader->setImage(*view, a, placeholder);
  answer(a, 200, bytes);

  // One file, named by a hash of the address, under the cache folder.
  EXPECT_EQ(loader->diskCacheFolder(), base::Folders::cache() / "images");
  const fs::path file = loader->diskCacheFolder() / ImageLoader::cacheFileName(a);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(file.filename().string().size(), 32u);
  EXPECT_EQ(file.filename().string().find("img"), std::string::npos);
  EXPECT_NE(ImageLoader::cacheFileName(a), ImageLoader::cacheFileName(b));
  EXPECT_EQ(loader->diskCacheSize(), bytes.size());

  loader->clearDisk();
  EXPECT_EQ(loader->diskCacheSize(), 0u);
  loader->clearDisk();  // clearing an absent cache is fine

  // Memory still has it; a fresh loader has to go to the network again.
  loader = std::make_unique<ImageLoader>();
  auto again = imageView();
  loader->setImage(*again, a, placeholder);
  requested(a);
  EXPECT_EQ(requestsFor(a), 2u);
}

TEST_F(ImageLoaderTest, ACorruptCacheFileIsFetchedAgain) {
  fs::create_directories(loader->diskCacheFolder());
  ASSERT_TRUE(
      base::writeFileAtomically(loader->diskCacheFolder() / ImageLoader::cacheFileName(a), "garbage"));
  auto view = imageView();
  loader->setImage(*view, a, placeholder);
  ASSERT_TRUE(loop().runUntil([&] { return server->count() == 1; }, 5.0));
  answer(a, 200, jpeg(2, 2));
  EXPECT_NE(view->image(), placeholder);
}

TEST_F(ImageLoaderTest, MemoryCacheIsBounded) {
  loader->setMemoryLimit(3 * 10 * 10 * 4 + 10);
  const std::string urls[] = {"http://i/1", "http://i/2", "http://i/3", "http://i/4"};
  for (const auto& u : urls) {
    auto view = imageView();
    loader->setImage(*view, u, placeholder);
    answer(u, 200, jpeg(10, 10));
  }
  EXPECT_EQ(loader->imageFromMemoryCache(urls[0]), nullptr);  // the least recently used went
  EXPECT_NE(loader->imageFromMemoryCache(urls[3]), nullptr);
  EXPECT_LE(loader->memoryCost(), 3u * 10 * 10 * 4 + 10);
}

// Pictures are kept ready for the screen at the size their view shows them (scale 2), from the one
// file on disk: a larger view, or one showing the picture at its own size, gets a larger one.
TEST_F(ImageLoaderTest, PicturesAreKeptAtTheSizeTheirViewShows) {
  auto small = imageView();  // 70 x 70 points: 140 x 140 pixels
  small->setContentMode(ui::ContentMode::ScaleAspectFill);
  auto large = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 300, 300));
  large->setContentMode(ui::ContentMode::ScaleAspectFill);
  loader->setImage(*small, a, placeholder);
  loader->setImage(*large, a, placeholder);  // while the first is on its way
  answer(a, 200, jpeg(400, 300));
  ASSERT_NE(small->image(), placeholder);
  EXPECT_TRUE(small->image()->hasDisplayPixels());
  EXPECT_EQ(small->image()->pixelWidth(), 187);
  EXPECT_EQ(small->image()->pixelHeight(), 140);
  EXPECT_NEAR(small->image()->size().width, 400, 1);
  settle();  // the larger view: its own picture, read from the disk cache
  EXPECT_EQ(large->image()->pixelWidth(), 400);
  EXPECT_EQ(requestsFor(a), 1u);
  EXPECT_LE(loader->memoryCost(), 400u * 300 * 4 + 1);  // one picture per address

  // What is kept serves every smaller view; a centred picture shows at its own size.
  auto centred = imageView();
  centred->setContentMode(ui::ContentMode::Center);
  loader->setImage(*small, a, placeholder);
  loader->setImage(*centred, b, placeholder);
  EXPECT_EQ(small->image(), large->image());
  answer(b, 200, jpeg(400, 300));
  EXPECT_EQ(centred->image()->pixelWidth(), 400);
}

// The bound lets go of the pictures asked for or drawn longest ago; one needed again is read back
// from the disk cache, not fetched.
TEST_F(ImageLoaderTest, PicturesLeftUndrawnLongestGoFirstAndComeBackFromDisk) {
  loader->setMemoryLimit(2 * (10 * 10 * 4 + 1));
  const std::string urls[] = {"http://i/1", "http://i/2", "http://i/3"};
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (const auto& u : urls) {
    views.push_back(imageView());
    loader->setImage(*views.back(), u, placeholder);
    answer(u, 200, jpeg(10, 10));
    if (u == urls[1]) views[0]->image()->markUsed();  // the first is still drawn; the second is not
  }
  EXPECT_NE(loader->imageFromMemoryCache(urls[0]), nullptr);
  EXPECT_EQ(loader->imageFromMemoryCache(urls[1]), nullptr);
  EXPECT_NE(loader->imageFromMemoryCache(urls[2]), nullptr);

  dropView(views[1]);  // no view shows it any more: it is gone from memory
  auto again = imageView();
  loader->setImage(*again, urls[1], placeholder);
  EXPECT_EQ(again->image(), placeholder);
  settle();
  ASSERT_NE(again->image(), placeholder);
  EXPECT_EQ(again->image()->pixelWidth(), 10);
  EXPECT_EQ(requestsFor(urls[1]), 1u);
}

// A picture the bound let go of while a view still shows it is in memory anyway: a view asking for it
// again (a cell reused for the card it showed) gets it at once, back in the cache, with no read from
// disk. Once no view holds it, it is read from disk again.
TEST_F(ImageLoaderTest, APictureStillShownComesBackWithoutAReadFromDisk) {
  auto files = std::make_shared<testsupport::OffMainThreadFiles>();
  ImageFiles::setShared(files);
  loader->setMemoryLimit(10 * 10 * 4 + 1);  // one picture
  auto first = imageView(), second = imageView();
  loader->setImage(*first, a, placeholder);
  answer(a, 200, jpeg(10, 10));
  loader->setImage(*second, b, placeholder);
  answer(b, 200, jpeg(10, 10));
  ASSERT_EQ(loader->imageFromMemoryCache(a), nullptr);
  const gfx::ImageRef shown = first->image();

  auto reused = imageView();
  loader->setImage(*reused, a, placeholder);
  EXPECT_EQ(reused->image(), shown);
  EXPECT_EQ(loader->imageFromMemoryCache(a), shown);
  EXPECT_LE(loader->memoryCost(), 10u * 10 * 4 + 1);
  EXPECT_EQ(loader->pendingLoads(), 0u);

  // b went in its turn; with no view left on it, asking again reads the disk.
  dropView(second);
  settle();
  const int readsBefore = files->reads;
  auto third = imageView();
  loader->setImage(*third, b, placeholder);
  EXPECT_EQ(third->image(), placeholder);
  settle();
  EXPECT_NE(third->image(), placeholder);
  EXPECT_EQ(files->reads, readsBefore + 1);
  EXPECT_EQ(requestsFor(b), 1u);
}

// Unless set, the bound is two screens of pixels at the screen's scale, and follows the screen.
TEST_F(ImageLoaderTest, TheBoundIsTwoScreensOfPixels) {
  auto& app = ui::Application::shared();
  app.setScreenSize({10, 11});
  app.screenScale = 1;  // 2 x 10 x 11 x 4 bytes: two pictures of 10 x 10
  std::vector<std::shared_ptr<ui::ImageView>> views;
  const std::string urls[] = {"http://i/1", "http://i/2", "http://i/3"};
  for (const auto& u : urls) {
    views.push_back(std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 10, 10)));
    views.back()->setContentMode(ui::ContentMode::ScaleAspectFill);
    loader->setImage(*views.back(), u, placeholder);
    answer(u, 200, jpeg(10, 10));
  }
  EXPECT_EQ(loader->imageFromMemoryCache(urls[0]), nullptr);
  EXPECT_NE(loader->imageFromMemoryCache(urls[2]), nullptr);
  EXPECT_NE(loader->imageFromMemoryCache(urls[1]), nullptr);
  EXPECT_LE(loader->memoryCost(), 2u * 10 * 11 * 4);

  // A larger screen: the one let go of comes back and all three stay.
  app.setScreenSize({20, 20});
  loader->setImage(*views[0], urls[0], placeholder);
  for (const auto& u : urls) EXPECT_NE(loader->imageFromMemoryCache(u), nullptr) << u;
}

// The disk cache is looked at, read, written and cleaned up on the loader's threads only, and the
// requests still go out in the order the views asked.
TEST_F(ImageLoaderTest, TheMainThreadNeverTouchesTheDiskCache) {
  auto files = std::make_shared<testsupport::OffMainThreadFiles>();
  ImageFiles::setShared(files);
  const std::string urls[] = {"http://i/1", "http://i/2", "http://i/3", "http://i/4"};
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (const auto& u : urls) {
    views.push_back(imageView());
    loader->setImage(*views.back(), u, placeholder);
  }
  ASSERT_TRUE(loop().runUntil([&] { return server->count() == 4; }, 5.0));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(server->request(i).url, urls[i]);
  for (const auto& u : urls) answer(u, 200, jpeg(6, 6));
  EXPECT_EQ(files->lookups, 4);
  EXPECT_EQ(files->writes, 4);

  // Gone from memory: read back from disk; a file that is no picture is removed and fetched again.
  loader->clearMemory();
  ASSERT_TRUE(base::writeFileAtomically(loader->diskCacheFolder() / ImageLoader::cacheFileName(urls[3]), "x"));
  for (size_t i = 0; i < 4; ++i) loader->setImage(*views[i], urls[i], placeholder);
  answer(urls[3], 200, jpeg(6, 6));
  settle();
  for (const auto& v : views) EXPECT_NE(v->image(), placeholder);
  EXPECT_EQ(files->reads, 4);
  EXPECT_EQ(files->removals, 1);
  EXPECT_EQ(requestsFor(urls[0]), 1u);
  EXPECT_EQ(requestsFor(urls[3]), 2u);

  // A one-shot load takes the same way.
  gfx::ImageRef shared;
  loader->clearMemory();
  loader->loadImage(urls[1], [&](const gfx::ImageRef& image) { shared = image; });
  settle();
  EXPECT_NE(shared, nullptr);
  EXPECT_EQ(files->reads, 5);
  ImageFiles::resetShared();
}

}  // namespace
}  // namespace services
