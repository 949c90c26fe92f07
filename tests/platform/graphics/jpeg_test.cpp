/*
 * Checks that JPEG encoding keeps the picture's size and rough colour, and that a lower quality
 * gives fewer bytes. It also checks that empty, short or cut input gives an empty result rather
 * than a crash. A synthetic RGBA gradient feeds both tests.
 */
#include "platform/graphics/Jpeg.h"

#include <gtest/gtest.h>

namespace {

// Builds a w x h RGBA buffer, four bytes per pixel in row order: red rises with x, green with y,
// blue is x XOR y, and alpha is opaque; for pixel (30, 20) of 64 x 48, red is 30*255/64 = 119 and
// green 20*255/48 = 106.
gfx::Image gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
      p[3] = 255;
    }
  }
  return gfx::Image(w, h, std::move(px));
}

TEST(Jpeg, RoundTripKeepsSizeAndRoughColourAndLowQualityIsSmaller) {
  gfx::Image img = gradient(64, 48);
  auto low = gfx::encodeJpeg(img, 0.1);
  auto high = gfx::encodeJpeg(img, 0.9);
  ASSERT_TRUE(low && high);
  EXPECT_EQ(low->substr(0, 2), "\xFF\xD8");
  EXPECT_LT(low->size(), high->size());

  gfx::ImageRef back = gfx::decodeJpeg(*high);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 64);
  EXPECT_EQ(back->pixelHeight(), 48);
  ASSERT_EQ(back->rgba().size(), img.rgba().size());
  // A pixel in a smooth area stays close; alpha comes back opaque.
  const size_t at = (20 * 64 + 30) * 4;
  // The offset is pixel (30, 20): (20 * 64 + 30) * 4 = 5240; lossy compression may move each
  // channel by up to 12.
  EXPECT_NEAR(back->rgba()[at], img.rgba()[at], 12);
  EXPECT_NEAR(back->rgba()[at + 1], img.rgba()[at + 1], 12);
  EXPECT_EQ(back->rgba()[at + 3], 255);
}

TEST(Jpeg, BadInputGivesNothingInsteadOfACrash) {
  EXPECT_FALSE(gfx::encodeJpeg(gfx::Image(), 0.1));
  EXPECT_FALSE(gfx::encodeJpeg(gfx::Image(4, 4, std::vector<uint8_t>(10)), 0.1));  // short pixel buffer
  EXPECT_TRUE(gfx::encodeJpeg(gradient(3, 3), -5));                                // quality clamped

  EXPECT_EQ(gfx::decodeJpeg(""), nullptr);
  EXPECT_EQ(gfx::decodeJpeg("not a picture at all"), nullptr);
  auto good = gfx::encodeJpeg(gradient(16, 16), 0.5);
  ASSERT_TRUE(good);
  EXPECT_EQ(gfx::decodeJpeg(good->substr(0, 20)), nullptr);  // cut inside the header
}

}  // namespace
