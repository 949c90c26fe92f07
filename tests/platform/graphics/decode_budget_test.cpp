// Pictures decoded for the screen hold no more than the size they are shown at needs, and decodes
// that share a memory budget stay within it together.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <gtest/gtest.h>

#include "platform/base/MemoryBudget.h"
#include "platform/graphics/BudgetedDecode.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"

namespace {

using Rows = std::function<void(int y, std::vector<uint8_t>& row)>;

// A PNG that libpng writes from rows made on demand, in any colour type and depth.
std::string writePng(int w, int h, int colour, int depth, bool interlaced, const Rows& makeRow,
                     const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {}) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colour,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < h; ++y) {
    makeRow(y, rows[static_cast<size_t>(y)]);
    pointers.push_back(rows[static_cast<size_t>(y)].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGBA PNG whose pixel at (x, y) is `at(x, y)` (R, G, B, A).
std::string rgbaPng(int w, int h, const std::function<uint32_t(int, int)>& at, bool interlaced = false) {
  return writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced, [&](int y, std::vector<uint8_t>& row) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = at(x, y);
      row.insert(row.end(), {static_cast<uint8_t>(c >> 24), static_cast<uint8_t>(c >> 16),
                             static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  });
}

// A 1-bit grey PNG of stripes: large in pixels, small in bytes and quick to make.
std::string stripesPng(int w, int h) {
  return writePng(w, h, PNG_COLOR_TYPE_GRAY, 1, false, [&](int y, std::vector<uint8_t>& row) {
    row.assign(static_cast<size_t>((w + 7) / 8), (y / 16) % 2 ? 0xFF : 0x00);
  });
}

std::string jpegOf(int w, int h, bool progressive) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);  // 4:2:0
  jpeg_set_quality(&c, 50, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(c.next_scanline);
      row[static_cast<size_t>(x) * 3 + 2] = 128;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

TEST(DecodeBudget, ALargePngIsReadRowByRowAtTheSizeShown) {
  const std::string bytes = stripesPng(2048, 1536);  // 12 MB of pixels, whole
  struct Case {
    int coverW, coverH, wantW, wantH;
    size_t mostHeld;
  } cases[] = {
      {348, 464, 619, 464, 4u << 20},  // a hot card's cover at scale 2: the height decides
      {0, 0, 1472, 1104, 32u << 20},   // no size given: the largest view, either way round
  };
  for (const auto& c : cases) {
    base::MemoryBudget budget(32u << 20);
    auto image = gfx::decodeForDisplay(bytes, c.coverW, c.coverH, 1.0, &budget);
    ASSERT_TRUE(image) << c.coverW;
    EXPECT_EQ(image->pixelWidth(), c.wantW) << c.coverW;
    EXPECT_EQ(image->pixelHeight(), c.wantH) << c.coverW;
    EXPECT_NEAR(image->size().width, 2048, 2) << c.coverW;
    EXPECT_NEAR(image->size().height, 1536, 2) << c.coverW;
    // A cover never has the whole picture in memory: the rows, the blocks and the copy shown.
    EXPECT_LT(budget.peak(), c.mostHeld) << c.coverW;
    EXPECT_EQ(budget.inUse(), 0u);
  }
}

// Each pixel of a picture shrunk on the way in is the average of those it stands for, with their
// alpha: colours stay where they were, fine detail becomes its mean.
TEST(DecodeBudget, ShrunkPixelsAreTheAverageOfWhatTheyStandFor) {
  auto colour = [](int x, int y) -> uint32_t {
    if (y >= 50) return (x + y) % 2 ? 0xFFFFFFFF : 0x000000FF;  // a fine checkerboard
    if (x < 80) return 0xFF0000FF;                              // red
    if (x < 160) return 0x0000FFFF;                             // blue
    return 0x00FF0000;                                          // transparent green
  };
  for (bool interlaced : {false, true}) {
    const std::string png = rgbaPng(200, 100, colour, interlaced);
    auto image = gfx::decodeForDisplay(png, 50, 25);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 50);
    ASSERT_EQ(image->pixelHeight(), 25);
    const auto& px = image->displayPixels();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 50 + static_cast<size_t>(x)]; };
    EXPECT_EQ(at(5, 5), 0xFFFF0000u) << interlaced;  // premultiplied ARGB
    EXPECT_EQ(at(30, 5), 0xFF0000FFu) << interlaced;
    EXPECT_EQ(at(45, 5), 0x00000000u) << interlaced;  // nothing where nothing shows
    const uint32_t grey = at(25, 20);
    EXPECT_EQ(grey >> 24, 0xFFu);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((grey >> shift) & 0xFF), 128, 1) << interlaced;
  }
}

// Every kind of PNG reads as the plain decoder reads it.
TEST(DecodeBudget, EveryKindOfPngReadsAsThePlainDecoderReadsIt) {
  const int w = 7, h = 5;
  auto bytesPer = [](int x, int y) { return static_cast<uint8_t>(x * 30 + y * 17); };
  const std::vector<png_color> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"rgba", rgbaPng(w, h, [&](int x, int y) { return 0x10203000u | bytesPer(x, y); })},
      {"rgb", writePng(w, h, PNG_COLOR_TYPE_RGB, 8, false,
                       [&](int y, std::vector<uint8_t>& row) {
                         for (int x = 0; x < w; ++x) row.insert(row.end(), {bytesPer(x, y), 9, 200});
                       })},
      {"grey", writePng(w, h, PNG_COLOR_TYPE_GRAY, 8, false,
                        [&](int y, std::vector<uint8_t>& row) {
                          for (int x = 0; x < w; ++x) row.push_back(bytesPer(x, y));
                        })},
      {"grey and alpha", writePng(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
                                  [&](int y, std::vector<uint8_t>& row) {
                                    for (int x = 0; x < w; ++x) row.insert(row.end(), {bytesPer(x, y), 99});
                                  })},
      {"16-bit rgba", writePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
                               [&](int y, std::vector<uint8_t>& row) {
                                 for (int x = 0; x < w; ++x)
                                   row.insert(row.end(), {bytesPer(x, y), 1, 2, 3, 4, 5, 255, 255});
                               })},
      {"palette with alpha", writePng(w, h, PNG_COLOR_TYPE_PALETTE, 8, false,
                                      [&](int y, std::vector<uint8_t>& row) {
                                        for (int x = 0; x < w; ++x)
                                          row.push_back(static_cast<uint8_t>((x + y) % 4));
                                      },
                                      palette, {255, 128, 0})},
      {"interlaced", rgbaPng(
                         w, h, [&](int x, int y) { return 0x80402000u | bytesPer(x, y); }, true)},
  };
  for (const auto& c : cases) {
    auto plain = gfx::decodePng(c.bytes);
    auto shown = gfx::decodeForDisplay(c.bytes);
    ASSERT_TRUE(plain && shown) << c.name;
    ASSERT_EQ(shown->pixelWidth(), w) << c.name;
    ASSERT_EQ(shown->pixelHeight(), h) << c.name;
    // The plain decoder's RGBA, premultiplied, is what the screen gets.
    const auto& rgba = plain->rgba();
    const auto& words = shown->displayPixels();
    for (size_t i = 0; i < words.size(); ++i) {
      const uint8_t* p = &rgba[i * 4];
      const uint32_t a = p[3];
      auto pm = [a](uint32_t v) { return static_cast<int>((v * a + 127) / 255); };
      const int want[4] = {static_cast<int>(a), pm(p[0]), pm(p[1]), pm(p[2])};
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(static_cast<int>((words[i] >> (24 - 8 * k)) & 0xFF), want[k], 1)
            << c.name << " pixel " << i;
    }
  }
}

// A progressive JPEG keeps every coefficient of the whole picture while it decodes, at any scale: one
// whose coefficients alone pass the budget is refused; the same picture in one scan is not.
TEST(DecodeBudget, AProgressiveJpegWhoseCoefficientsPassTheBudgetIsRefused) {
  const std::string progressive = jpegOf(1024, 1024, true);  // 3 MB of coefficients
  const std::string baseline = jpegOf(1024, 1024, false);
  base::MemoryBudget small(2u << 20), large(16u << 20);
  EXPECT_EQ(gfx::decodeForDisplay(progressive, 128, 128, 1.0, &small), nullptr);
  auto image = gfx::decodeForDisplay(baseline, 128, 128, 1.0, &small);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 128);
  for (auto* budget : {&large, static_cast<base::MemoryBudget*>(nullptr)}) {
    auto whole = gfx::decodeForDisplay(progressive, 128, 128, 1.0, budget);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixelWidth(), 128);
  }
  EXPECT_GT(large.peak(), 3u << 20);
  EXPECT_EQ(small.inUse() + large.inUse(), 0u);
  // An interlaced PNG is held whole: refused when that passes the budget.
  const std::string interlaced = rgbaPng(
      512, 512, [](int x, int) { return 0xFF000000u | x; }, true);
  base::MemoryBudget tiny(512u << 10);
  EXPECT_EQ(gfx::decodeForDisplay(interlaced, 64, 64, 1.0, &tiny), nullptr);
  EXPECT_TRUE(gfx::decodeForDisplay(interlaced, 64, 64, 1.0, &large));
}

// Decodes on many threads at once wait for each other rather than pass the budget together.
TEST(DecodeBudget, DecodesOnManyThreadsStayWithinOneBudget) {
  const std::string png = stripesPng(1000, 1000);  // 4 MB at the size shown
  const std::string jpeg = jpegOf(1000, 1000, true);
  base::MemoryBudget budget(12u << 20);  // a few at a time
  std::vector<std::thread> threads;
  std::vector<int> shown(8, 0);
  for (size_t i = 0; i < shown.size(); ++i) {
    threads.emplace_back(
        [&, i] { shown[i] = gfx::decodeForDisplay(i % 2 ? png : jpeg, 0, 0, 1.0, &budget) != nullptr; });
  }
  for (auto& t : threads) t.join();
  for (int s : shown) EXPECT_TRUE(s);
  EXPECT_LE(budget.peak(), budget.limit());
  EXPECT_GT(budget.peak(), 4u << 20);
  EXPECT_EQ(budget.inUse(), 0u);
}

}  // namespace
