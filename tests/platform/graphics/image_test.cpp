#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageWarmup.h"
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
  // A picture cut short, and one with a byte of its pixel data changed: found out before any pixels
  // are asked for.
  const std::string whole = *gfx::encodePng(pattern(16, 16));
  std::ofstream(dir.path() / "cut.png", std::ios::binary) << whole.substr(0, whole.size() - 20);
  std::string altered = whole;
  altered[whole.find("IDAT") + 8] ^= 0x10;
  std::ofstream(dir.path() / "altered.png", std::ios::binary) << altered;
  gfx::Image::setResourceFolder(dir.path().string());
  auto one = gfx::Image::named("one");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->scale(), 1);
  EXPECT_EQ(one->rgba(), pattern(2, 2).rgba());
  for (std::string name : {"", "nothing", "broken", "cut", "altered", "../images/one", "sub/one", ".png", "@2x"})
    EXPECT_EQ(gfx::Image::named(name), nullptr) << name;
}

TEST_F(NamedImages, ThreadsAskingForOneNameAtOnceShareOneImage) {
  testsupport::TempDir dir;
  const gfx::Image picture = pattern(64, 48);
  ASSERT_TRUE(gfx::writePngFile(picture, (dir.path() / "shared@2x.png").string()));
  gfx::Image::setResourceFolder(dir.path().string());
  gfx::ImageRef seen[4];
  const std::vector<uint8_t>* pixels[4] = {};
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&, i] {
        seen[i] = gfx::Image::named("shared");
        if (seen[i]) pixels[i] = &seen[i]->rgba();
      });
    for (auto& t : threads) t.join();
  }
  ASSERT_TRUE(seen[0]);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(pixels[i], pixels[0]);
  }
  EXPECT_EQ(seen[0]->size(), (gfx::Size{32, 24}));
  EXPECT_EQ(*pixels[0], picture.rgba());
}

TEST_F(NamedImages, PicturesDecodedAheadOnAThreadAreTheOnesTheMainThreadDraws) {
  testsupport::TempDir dir;
  const gfx::Image small = pattern(8, 8), large = pattern(64, 48);
  ASSERT_TRUE(gfx::writePngFile(small, (dir.path() / "small.png").string()));
  ASSERT_TRUE(gfx::writePngFile(large, (dir.path() / "large@2x.png").string()));
  std::ofstream(dir.path() / "broken.png") << "garbage";
  gfx::Image::setResourceFolder(dir.path().string());
  // Misses are remembered too; decoding ahead passes over them.
  EXPECT_EQ(gfx::Image::named("broken"), nullptr);
  EXPECT_EQ(gfx::Image::named("nothing"), nullptr);
  auto a = gfx::Image::named("small"), b = gfx::Image::named("large");
  ASSERT_TRUE(a && b);
  std::thread ahead(gfx::decodeNamedImages);
  const std::vector<uint8_t>& drawn = b->rgba();  // waits for a decode under way, never makes a second
  ahead.join();
  EXPECT_EQ(&drawn, &b->rgba());
  EXPECT_EQ(drawn, large.rgba());
  EXPECT_EQ(a->rgba(), small.rgba());
}

// Pictures whose header claims far more than their bytes hold are refused before anything is
// allocated, a JPEG whose data ends early is given up at once, and large JPEGs are decoded scaled down
// to what the largest view shows.

gfx::Image gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>((x * 7 ^ y * 13) & 0xff);
      p[3] = 255;
    }
  }
  return gfx::Image(w, h, std::move(px));
}

// A small real JPEG whose frame header is rewritten to claim width x height.
std::string jpegClaiming(int width, int height) {
  std::string bytes = *gfx::encodeJpeg(gradient(8, 8), 0.1);
  for (size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
      bytes[i + 5] = static_cast<char>(height >> 8);
      bytes[i + 6] = static_cast<char>(height & 0xFF);
      bytes[i + 7] = static_cast<char>(width >> 8);
      bytes[i + 8] = static_cast<char>(width & 0xFF);
      break;
    }
  }
  return bytes;
}

void big32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Signature, a header of width x height RGBA, and a few bytes of picture data (no checksums needed:
// the header alone must be enough to refuse it).
std::string pngClaiming(uint32_t width, uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  big32(out, 13);
  out += "IHDR";
  big32(out, width);
  big32(out, height);
  out += std::string("\x08\x06\x00\x00\x00", 5);
  big32(out, 0);
  big32(out, 12);
  out += "IDAT";
  out += std::string("\x78\x9c\x62\x60\x00\x00\x00\x00\x00\x00\x00\x00", 12);
  big32(out, 0);
  big32(out, 0);
  out += "IEND";
  big32(out, 0);
  return out;
}

TEST(ImageCodecLimits, HeadersClaimingFarMoreThanTheDataAreRefused) {
  const std::string jpegBomb = jpegClaiming(8000, 8000);
  const std::string pngBomb = pngClaiming(8000, 8000);
  EXPECT_LT(jpegBomb.size(), 1024u);
  EXPECT_LT(pngBomb.size(), 100u);
  EXPECT_TRUE(gfx::declaresMoreThanItHolds(jpegBomb));
  EXPECT_TRUE(gfx::declaresMoreThanItHolds(pngBomb));
  EXPECT_EQ(gfx::decodeImage(jpegBomb), nullptr);
  EXPECT_EQ(gfx::decodeImage(pngBomb), nullptr);
  EXPECT_EQ(gfx::decodeJpeg(jpegBomb), nullptr);

  // Honest pictures, small and large, pass the test.
  EXPECT_FALSE(gfx::declaresMoreThanItHolds(*gfx::encodeJpeg(gradient(8, 8), 0.1)));
  EXPECT_FALSE(gfx::declaresMoreThanItHolds(*gfx::encodeJpeg(gradient(640, 480), 0.1)));
  EXPECT_FALSE(gfx::declaresMoreThanItHolds(*gfx::encodePng(gradient(300, 200))));
  EXPECT_FALSE(gfx::declaresMoreThanItHolds(jpegClaiming(40, 40)));
  EXPECT_FALSE(gfx::declaresMoreThanItHolds("not a picture"));
}

TEST(ImageCodecLimits, AJpegWhoseDataEndsEarlyIsGivenUp) {
  const std::string whole = *gfx::encodeJpeg(gradient(256, 256), 0.9);
  ASSERT_TRUE(gfx::decodeJpeg(whole));
  EXPECT_EQ(gfx::decodeJpeg(whole.substr(0, whole.size() * 6 / 10)), nullptr);
  EXPECT_EQ(gfx::decodeImage(whole.substr(0, whole.size() * 6 / 10)), nullptr);
}

TEST(ImageCodecLimits, LargeJpegsAreDecodedScaledDownKeepingTheirSizeInPoints) {
  const std::string big = *gfx::encodeJpeg(gradient(2000, 2000), 0.5);
  auto image = gfx::decodeImage(big);
  ASSERT_TRUE(image);
  // Six eighths still cover the largest view (828 x 1472 pixels) in either orientation.
  EXPECT_EQ(image->pixelWidth(), 1500);
  EXPECT_EQ(image->pixelHeight(), 1500);
  EXPECT_NEAR(image->size().width, 2000, 1e-9);
  EXPECT_NEAR(image->size().height, 2000, 1e-9);
  // A picture that is not larger than the view is decoded whole.
  auto small = gfx::decodeImage(*gfx::encodeJpeg(gradient(600, 400), 0.5), 2);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 600);
  EXPECT_EQ(small->size().width, 300);
}

void putBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  putBig32(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A valid all-black 1-bit grey PNG: a few kilobytes that expand to width * height * 4 bytes.
std::string blackPng(uint32_t width, uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBig32(ihdr, width);
  putBig32(ihdr, height);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter, not interlaced
  putChunk(out, "IHDR", ihdr);
  const size_t rowBytes = 1 + (width + 7) / 8;
  std::string raw(rowBytes * height, '\0');
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", "");
  return out;
}

// The same bound as for JPEG pictures: a tiny file must not make the decoder allocate gigabytes.
TEST(ImageCodecLimits, PicturesOverThePixelBoundAreRefused) {
  auto small = gfx::decodeImage(blackPng(64, 32));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 64);
  EXPECT_EQ(small->pixelHeight(), 32);

  const std::string bomb = blackPng(8192, 8193);  // just over 64M pixels
  EXPECT_LT(bomb.size(), 64u * 1024);
  EXPECT_FALSE(gfx::decodeImage(bomb));
}

// Within the deflate bound, but far more pixels than any cover or avatar is shown at: refused rather
// than decoded into hundreds of megabytes. A phone screenshot still decodes.
TEST(ImageCodecLimits, PicturesPastWhatAnyCoverNeedsAreRefused) {
  const std::string bomb = blackPng(8000, 8000);
  ASSERT_FALSE(gfx::declaresMoreThanItHolds(bomb));
  EXPECT_FALSE(gfx::decodeImage(bomb));
  EXPECT_FALSE(gfx::decodeForDisplay(bomb, 300, 400));

  auto screenshot = gfx::decodeImage(blackPng(1080, 1920));
  ASSERT_TRUE(screenshot);
  EXPECT_EQ(screenshot->pixelWidth(), 1080);
}

}  // namespace
