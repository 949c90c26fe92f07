#include <zlib.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/ImageCodec.h"

namespace {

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
TEST(ReviewPngLimitsTest, PicturesOverThePixelBoundAreRefused) {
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
TEST(ReviewPngLimitsTest, PicturesPastWhatAnyCoverNeedsAreRefused) {
  const std::string bomb = blackPng(8000, 8000);
  ASSERT_FALSE(gfx::declaresMoreThanItHolds(bomb));
  EXPECT_FALSE(gfx::decodeImage(bomb));
  EXPECT_FALSE(gfx::decodeForDisplay(bomb, 300, 400));

  auto screenshot = gfx::decodeImage(blackPng(1080, 1920));
  ASSERT_TRUE(screenshot);
  EXPECT_EQ(screenshot->pixelWidth(), 1080);
}

}  // namespace
