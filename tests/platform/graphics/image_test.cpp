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
