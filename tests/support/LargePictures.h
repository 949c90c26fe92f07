#pragma once
// Pictures at the decoders' bounds, made in a moment without encoding their pixels.

#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

namespace testsupport {

// A grey JPEG of width x height whose every 8 x 8 block is flat: each block costs a bit or two, so a
// picture of 64 megapixels takes a few hundred kilobytes. Progressive, it is one scan of the blocks'
// first coefficients, which a decoder must keep for the whole picture until the last scan.
inline std::string flatJpeg(uint16_t width, uint16_t height, bool progressive) {
  std::string out("\xFF\xD8", 2);
  auto segment = [&out](uint8_t marker, const std::string& body) {
    out += '\xFF';
    out += static_cast<char>(marker);
    out += static_cast<char>((body.size() + 2) >> 8);
    out += static_cast<char>((body.size() + 2) & 0xFF);
    out += body;
  };
  segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));  // quantisation table 0
  std::string frame("\x08", 1);
  frame += static_cast<char>(height >> 8);
  frame += static_cast<char>(height & 0xFF);
  frame += static_cast<char>(width >> 8);
  frame += static_cast<char>(width & 0xFF);
  frame += std::string("\x01\x01\x11\x00", 4);  // one component, 1 x 1, table 0
  segment(progressive ? 0xC2 : 0xC0, frame);
  // Huffman tables of one one-bit code each: DC difference 0, and (baseline) end of block.
  std::string oneCode(16, '\0');
  oneCode[0] = 1;
  segment(0xC4, std::string("\x00", 1) + oneCode + std::string(1, '\0'));
  if (!progressive) segment(0xC4, std::string("\x10", 1) + oneCode + std::string(1, '\0'));
  // One scan: DC only (progressive), or DC and AC of every block (baseline).
  segment(0xDA, progressive ? std::string("\x01\x01\x00\x00\x00\x00", 6)
                            : std::string("\x01\x01\x00\x00\x3F\x00", 6));
  const size_t blocks = size_t{(width + 7u) / 8} * ((height + 7u) / 8);
  out += std::string((blocks * (progressive ? 1 : 2) + 7) / 8, '\0');
  out += "\xFF\xD9";
  return out;
}

// A black PNG of width x height 1-bit grey pixels: its deflate data is about a thousandth of the
// rows', so the most pixels a PNG may have fit in a few kilobytes and only a bound on pixels stops it.
inline std::string flatPng(uint32_t width, uint32_t height) {
  auto putBig32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  auto chunk = [&putBig32](std::string& out, const char* type, const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putBig32(out, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string out("\x89PNG\r\n\x1a\n", 8), ihdr;
  putBig32(ihdr, width);
  putBig32(ihdr, height);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  const std::string raw((1 + (width + 7) / 8) * size_t{height}, '\0');
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace testsupport
