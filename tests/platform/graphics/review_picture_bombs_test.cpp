// Pictures whose header claims far more than their bytes hold are refused before anything is
// allocated, a JPEG whose data ends early is given up at once, and large JPEGs are decoded scaled down
// to what the largest view shows.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"

namespace {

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

TEST(ReviewPictureBombs, HeadersClaimingFarMoreThanTheDataAreRefused) {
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

TEST(ReviewPictureBombs, AJpegWhoseDataEndsEarlyIsGivenUp) {
  const std::string whole = *gfx::encodeJpeg(gradient(256, 256), 0.9);
  ASSERT_TRUE(gfx::decodeJpeg(whole));
  EXPECT_EQ(gfx::decodeJpeg(whole.substr(0, whole.size() * 6 / 10)), nullptr);
  EXPECT_EQ(gfx::decodeImage(whole.substr(0, whole.size() * 6 / 10)), nullptr);
}

TEST(ReviewPictureBombs, LargeJpegsAreDecodedScaledDownKeepingTheirSizeInPoints) {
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

}  // namespace
