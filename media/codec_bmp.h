// Windows device-independent bitmaps (".bmp"): 1, 4, 8, 16, 24 and 32 bits
// uncompressed; written as 8-bit (indexed pictures) or 24-bit files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class BmpCodec : public ImageCodec {
 public:
  BmpCodec() : ImageCodec(".bmp") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override;
};

// Decodes a whole BMP file held in memory into the image; 1/0.
int DecodeBmp(Image* image, const uint8_t* data, size_t size);

// The n-th pixel of a packed row of 1- or 4-bit pixels, counted from the
// least significant end of each byte.
int GetPackedPixel(const uint8_t* row, int bits, int n);
