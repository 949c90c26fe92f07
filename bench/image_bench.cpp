// Pictures from the network: two bombs (a few hundred bytes claiming 8000 x 8000) are refused at the
// cost of reading a header, and a large photo is decoded scaled down to what the largest view shows.

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Jpeg.h"

namespace {

// Fills w*h RGBA pixels from a fixed-seed linear congruential generator, so every call with the
// same size gives the same picture; every fourth byte is alpha, always 255.
gfx::Image noise(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  uint32_t x = 12345;
  for (size_t i = 0; i < px.size(); ++i) {
    x = x * 1103515245u + 12345u;
    px[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>((x >> 16) & 0x3F) + static_cast<uint8_t>(i / 4 % 97);
  }
  return gfx::Image(w, h, std::move(px));
}

std::string jpegBomb() {
  // Starts from a real 8 x 8 JPEG so the stream stays well formed apart from the changed size.
  std::string bytes = *gfx::encodeJpeg(noise(8, 8), 0.1);
  // Starting at 2 skips the two-byte start marker, and i + 9 < size keeps bytes i+5 to i+8 in
  // range; if no 0xFF 0xC0 marker is found, the bytes are returned as encoded.
  for (size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xC0) {
      // The frame header holds height, then width, as two big-endian bytes each: 8000 is written
      // as 31 and 64 (31 * 256 + 64 = 8000).
      bytes[i + 5] = static_cast<char>(8000 >> 8);
      bytes[i + 6] = static_cast<char>(8000 & 0xFF);
      bytes[i + 7] = static_cast<char>(8000 >> 8);
      bytes[i + 8] = static_cast<char>(8000 & 0xFF);
      break;
    }
  }
  return bytes;
}

std::string pngBomb() {
  // Appends v as four big-endian bytes, for example 8000 as 00 00 1F 40, the byte order PNG
  // lengths and sizes use.
  auto big32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  std::string out("\x89PNG\r\n\x1a\n", 8);
  big32(out, 13);
  out += "IHDR";
  big32(out, 8000);
  big32(out, 8000);
  out += std::string("\x08\x06\x00\x00\x00", 5);
  // The chunk checksums are written as zero.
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

void BM_DecodeJpegBomb(benchmark::State& state) {
  const std::string bytes = jpegBomb();
  for (auto _ : state) benchmark::DoNotOptimize(gfx::decodeImage(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeJpegBomb);

void BM_DecodePngBomb(benchmark::State& state) {
  const std::string bytes = pngBomb();
  for (auto _ : state) benchmark::DoNotOptimize(gfx::decodeImage(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodePngBomb);

// A 4000 x 3000 photo: decoded at three eighths (1500 x 1125).
void BM_DecodeLargePhoto(benchmark::State& state) {
  // Encoding happens once, before the loop, so only decodeImage is timed.
  const std::string bytes = *gfx::encodeJpeg(noise(4000, 3000), 0.8);
  for (auto _ : state) benchmark::DoNotOptimize(gfx::decodeImage(bytes));
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeLargePhoto)->Unit(benchmark::kMillisecond);

}  // namespace
