#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"
#include "support/Fixture.h"

namespace {

gfx::Image pattern(int w, int h) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.insert(px.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 200,
                           static_cast<uint8_t>((x + y) % 2 ? 255 : 128)});
  return gfx::Image(w, h, std::move(px));
}

TEST(ImageCodec, PngRoundTripKeepsPixelsAndAlpha) {
  gfx::Image img = pattern(5, 3);
  auto bytes = gfx::encodePng(img);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(gfx::looksLikePng(*bytes));
  auto back = gfx::decodePng(*bytes, 2.0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 5);
  EXPECT_EQ(back->pixelHeight(), 3);
  EXPECT_EQ(back->rgba(), img.rgba());
  EXPECT_EQ(back->size(), (gfx::Size{2.5, 1.5}));
}

TEST(ImageCodec, BadInputGivesNothing) {
  EXPECT_FALSE(gfx::encodePng(gfx::Image()));
  EXPECT_FALSE(gfx::encodePng(gfx::Image(4, 4, std::vector<uint8_t>(10))));
  auto good = *gfx::encodePng(pattern(8, 8));
  for (std::string bad : {std::string(), std::string("not a picture"), good.substr(0, 8), good.substr(0, 40),
                          good.substr(0, good.size() - 20)}) {
    EXPECT_EQ(gfx::decodePng(bad), nullptr) << bad.size();
    EXPECT_EQ(gfx::decodeImage(bad), nullptr) << bad.size();
  }
}

TEST(ImageCodec, DecodeImageTellsPngFromJpeg) {
  auto png = *gfx::encodePng(pattern(6, 4));
  auto jpeg = *gfx::encodeJpeg(pattern(6, 4), 0.9);
  auto a = gfx::decodeImage(png);
  auto b = gfx::decodeImage(jpeg, 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->pixelWidth(), 6);
  EXPECT_EQ(b->pixelWidth(), 6);
  EXPECT_EQ(b->scale(), 2);
}

// Pictures made for the screen: display pixels that read back as the RGBA they came from, at the size
// shown (never larger than the picture, its size in points kept), and drawn as the RGBA would be.
TEST(ImageCodec, DecodeForDisplayGivesScreenReadyPixelsAtTheSizeShown) {
  auto png = *gfx::encodePng(pattern(5, 3));  // translucent pixels: premultiplied, read back straight
  auto shown = gfx::decodeForDisplay(png);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->hasDisplayPixels());
  EXPECT_EQ(shown->byteCost(), 5u * 3 * 4);
  const auto& back = shown->rgba();
  const gfx::Image original = pattern(5, 3);
  const auto& want = original.rgba();
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], want[i], 1) << i;
  EXPECT_EQ(shown->byteCost(), 5u * 3 * 8);  // the RGBA made on demand counts too

  std::vector<uint8_t> px(400u * 300 * 4, 255);
  const auto jpeg = *gfx::encodeJpeg(gfx::Image(400, 300, px), 0.9);
  const auto png400 = *gfx::encodePng(gfx::Image(400, 300, px));
  struct Case {
    int coverW, coverH, wantW, wantH;
  } cases[] = {
      {140, 140, 187, 140},  // aspect fill of a square view: the short side covers it
      {200, 50, 200, 150},   // a wide strip: the width decides
      {800, 600, 400, 300},  // larger than the picture: never scaled up
      {0, 0, 400, 300},      // no size given
  };
  for (const auto& bytes : {jpeg, png400}) {
    for (const auto& c : cases) {
      auto image = gfx::decodeForDisplay(bytes, c.coverW, c.coverH);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->pixelWidth(), c.wantW) << c.coverW << " png " << gfx::looksLikePng(bytes);
      EXPECT_EQ(image->pixelHeight(), c.wantH) << c.coverW;
      EXPECT_NEAR(image->size().width, 400, 1) << c.coverW;
      EXPECT_NEAR(image->size().height, 300, 1) << c.coverW;
      const uint32_t mid = image->displayPixels()[image->displayPixels().size() / 2];
      for (int shift : {0, 8, 16, 24}) EXPECT_GE((mid >> shift) & 0xFF, 250u) << c.coverW;
    }
  }
  for (std::string bad : {std::string(), std::string("not a picture"), jpeg.substr(0, 40)})
    EXPECT_EQ(gfx::decodeForDisplay(bad, 10, 10), nullptr);
}

class NamedImages : public testsupport::PlatformTest {
 protected:
  void TearDown() override {
    gfx::Image::setResourceFolder("");
    PlatformTest::TearDown();
  }
};

TEST_F(NamedImages, ShippedImagesAreFoundUnderEveryFormOfTheirName) {
  gfx::Image::setResourceFolder("");
  for (std::string name : {"已点赞", "点赞", "默认头像", "播放", "CDPPlay", "keyboard_preview_bg.png"}) {
    auto img = gfx::Image::named(name);
    ASSERT_TRUE(img) << name;
    EXPECT_EQ(img->name(), name);
    EXPECT_EQ(img->scale(), 2);
  }
  EXPECT_EQ(gfx::Image::named("播放")->size(), (gfx::Size{56, 56}));
  EXPECT_EQ(gfx::Image::named("播放@2x")->size(), (gfx::Size{56, 56}));
  EXPECT_EQ(gfx::Image::named("播放"), gfx::Image::named("播放"));  // decoded once
}

TEST_F(NamedImages, UnknownBrokenOrPathNamesGiveNothing) {
  testsupport::TempDir dir;
  ASSERT_TRUE(gfx::writePngFile(pattern(2, 2), (dir.path() / "one.png").string()));
  std::ofstream(dir.path() / "broken.png") << "garbage";
  gfx::Image::setResourceFolder(dir.path().string());
  auto one = gfx::Image::named("one");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->scale(), 1);
  for (std::string name : {"", "nothing", "broken", "../images/one", "sub/one", ".png", "@2x"})
    EXPECT_EQ(gfx::Image::named(name), nullptr) << name;
}

}  // namespace
