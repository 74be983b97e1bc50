// Windows device-independent bitmaps (".bmp"): 1, 4, 8, 16, 24 and 32 bits
// uncompressed, 8 and 4 bits run-length coded; written as 8-bit (indexed
// pictures) or 24-bit files.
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

// Decodes an RLE8 (bits 8) or RLE4 (bits 4) body into width x height
// one-byte pixels (zeroed by the caller): runs, absolute runs padded to a
// 16-bit word, end of line, end of picture and deltas. Rows go bottom up
// when bottomUp is set; mirrored fills each row from its right end. Pixels
// that fall outside the picture are dropped and decoding ends with the
// data, the end-of-picture code or the last row.
void DecodeBmpRunLength(const uint8_t* src, size_t size, int bits, int width, int height, bool bottomUp,
                        bool mirrored, uint8_t* pixels);
