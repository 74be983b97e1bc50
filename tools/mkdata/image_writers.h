// Picture file writers for the demo data set and the tests' fixtures: TGA
// (24 or 32 bits, top row first), BMP (24 bits) and JPEG (through libjpeg).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A picture being drawn: rows top to bottom, 4 bytes a pixel B, G, R, A.
struct Picture {
  Picture() = default;
  Picture(int width, int height);
  uint8_t* At(int x, int y) { return bgra.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
  const uint8_t* At(int x, int y) const { return bgra.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
  void Set(int x, int y, int r, int g, int b, int a = 255);
  void Fill(int r, int g, int b, int a = 255);

  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

// Uncompressed true-colour TGA (type 2), 24 or 32 bits per pixel (32 bits
// keep the alpha, descriptor with 8 attribute bits), the top row stored first.
std::vector<uint8_t> WriteTga(const Picture& picture, int bitsPerPixel);

// Uncompressed 24-bit BMP: 40-byte information header, bottom row first,
// rows padded to 4 bytes, the file-size field equal to the file's length.
std::vector<uint8_t> WriteBmp24(const Picture& picture);

struct JpegWriteOptions {
  int quality = 90;
  bool progressive = false;
  bool gray = false;  // one component: the luminance
  bool cmyk = false;  // four components, for tests of what the game refuses
};
// A JPEG file in memory; empty when libjpeg reports an error.
std::vector<uint8_t> WriteJpeg(const Picture& picture, const JpegWriteOptions& options = {});

// IFF ByteRun1 packing of one body: literal runs of up to 128 bytes, repeats
// of 2 to 128.
std::vector<uint8_t> PackByteRun1(const std::vector<uint8_t>& in);
