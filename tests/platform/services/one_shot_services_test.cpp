// The services a share uses beyond the views: the image loader's one-shot fetch of a picture, the
// text pasteboard with its bridge, and the social kit's share confirmation.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Jpeg.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialKit.h"
#include "support/Fixture.h"

namespace services {
namespace {

class OneShotFetchTest : public testsupport::ScriptedServerTest {
 protected:
  static std::string jpeg(int w, int h) {
    gfx::Image img(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200));
    return *gfx::encodeJpeg(img, 0.9);
  }
  // Starts a fetch whose outcome lands in `results`.
  void fetch(const std::string& url) {
    ImageLoader::shared().loadImage(url, [this](const gfx::ImageRef& image) { results.push_back(image); });
  }
  void settle(size_t n) {
    ASSERT_TRUE(loop().runUntil([&] { return results.size() >= n; }, 5.0));
  }
  // Waits for the request for `url`: it goes out once the disk cache has been looked at.
  void requested(const std::string& url) {
    ASSERT_TRUE(loop().runUntil([&] { return server->findPending(url).has_value(); }, 5.0)) << url;
  }
  size_t requestsFor(const std::string& url) const {
    size_t n = 0;
    for (size_t i = 0; i < server->count(); ++i) n += server->request(i).url == url;
    return n;
  }

  std::vector<gfx::ImageRef> results;
  const std::string a = "http://img.example/a.jpg";
};

TEST_F(OneShotFetchTest, APictureComesOnceAndIsThenServedFromTheCaches) {
  fetch(a);
  fetch(a);  // a second caller while the first is under way waits for the same transfer
  EXPECT_TRUE(results.empty()) << "never answered inside the call";
  requested(a);
  ASSERT_EQ(requestsFor(a), 1u);
  ASSERT_TRUE(server->respondTo(a, 200, jpeg(8, 6)));
  settle(2);
  ASSERT_TRUE(results[0] && results[1]);
  EXPECT_EQ(results[0]->pixelWidth(), 8);

  // Memory cache: answered on the next turn of the loop, with no request.
  fetch(a);
  EXPECT_EQ(results.size(), 2u);
  runUntilIdle();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[2]);

  // Disk cache: a fresh loader reads the kept file instead of asking again.
  ImageLoader::resetShared();
  fetch(a);
  settle(4);
  EXPECT_TRUE(results[3]);
  EXPECT_EQ(requestsFor(a), 1u);
}

TEST_F(OneShotFetchTest, FailuresAndAddressesThatAreNoWebAddressGiveNothing) {
  const std::string broken = "http://img.example/broken.jpg";
  const std::string missing = "http://img.example/missing.jpg";
  fetch("");
  fetch("file:///etc/passwd");
  fetch("ftp://img.example/a.jpg");
  runUntilIdle();
  ASSERT_EQ(results.size(), 3u);
  for (const auto& r : results) EXPECT_FALSE(r);
  EXPECT_EQ(server->count(), 0u);

  fetch(broken);
  fetch(missing);
  requested(broken);
  requested(missing);
  ASSERT_TRUE(server->respondTo(broken, 200, "not a picture"));
  ASSERT_TRUE(server->fail(*server->find(missing)));
  settle(5);
  EXPECT_FALSE(results[3]);
  EXPECT_FALSE(results[4]);
}

TEST(Pasteboard, KeepsTheTextAndHandsItToItsBridge) {
  Pasteboard::reset();
  auto& board = Pasteboard::general();
  EXPECT_EQ(board.string(), "");
  board.setString("http://v/1.mp4");
  EXPECT_EQ(board.string(), "http://v/1.mp4");
  EXPECT_EQ(board.changeCount(), 1);

  std::vector<std::string> written;
  std::optional<std::string> outside;
  board.setBridge({[&](const std::string& t) { written.push_back(t); }, [&] { return outside; }});
  board.setString("http://v/2.mp4");
  EXPECT_EQ(written, std::vector<std::string>{"http://v/2.mp4"});
  EXPECT_EQ(board.string(), "http://v/2.mp4");  // the desktop has nothing: the text set here
  outside = "粘贴板";
  EXPECT_EQ(board.string(), "粘贴板");
  board.clearBridge();
  EXPECT_EQ(board.string(), "http://v/2.mp4");
  Pasteboard::reset();
}

TEST_F(OneShotFetchTest, AConfirmedShareAnswersWithThePersonsChoiceOnce) {
  auto& kit = SocialKit::shared();
  std::function<void(int)> pendingAnswer;
  SocialShare asked{};
  kit.confirmShare = [&](const SocialShare& s, ui::ViewController*, std::function<void(int)> answer) {
    asked = s;
    pendingAnswer = std::move(answer);
  };
  kit.setShareTitle(SocialPlatform::QQ, "标题");
  kit.setShareURL(SocialPlatform::QQ, "http://v/1.mp4");
  std::vector<int> codes;
  kit.postShare(SocialPlatform::QQ, "", nullptr, nullptr,
                [&](const SocialResponse& r) { codes.push_back(r.responseCode); });
  EXPECT_EQ(asked.title, "标题");
  EXPECT_EQ(asked.url, "http://v/1.mp4");
  ASSERT_TRUE(pendingAnswer);
  pendingAnswer(SocialKit::kCancelledCode);
  pendingAnswer(200);  // a second answer is ignored
  runUntilIdle();
  EXPECT_EQ(codes, std::vector<int>{SocialKit::kCancelledCode});
}

}  // namespace
}  // namespace services
