// Truevision TGA (".tga"), read only: colour-mapped and true-colour
// pictures, plain or run-length coded, 8, 16, 24 or 32 bits per pixel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class TgaCodec : public ImageCodec {
 public:
  TgaCodec() : ImageCodec(".tga") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override { return SaveUnsupported(image, name, options); }
};

int DecodeTga(Image* image, const uint8_t* data, size_t size);

// Run-length packets into count pixels of bytesPerPixel bytes: a header
// byte h gives (h & 0x7F) + 1 pixels, one value repeated when bit 7 is set,
// else that many values. Packets may cross rows; missing data leave the
// rest as it was. Returns the input bytes used.
size_t UnpackTgaRuns(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t count, int bytesPerPixel);
