// PNG (".png"), read only, decoded from memory by libpng: palette, gray,
// alpha, 16-bit and interlaced files; gray files give Gray8, every other
// kind Argb32.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

struct PngLoadOptions {
  uint32_t size;  // must be 24
  float screenGamma;  // 0 means 1.7
  float backgroundRed, backgroundGreen, backgroundBlue;  // 0..1; all 0: no background
  int warnings;  // out: libpng warnings of the decode
};

class PngCodec : public ImageCodec {
 public:
  PngCodec() : ImageCodec(".png") {}
  // options: a PngLoadOptions or null.
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override { return SaveUnsupported(image, name, options); }
};

// Decodes a PNG block into the decoder results below; 1/0. Options must be
// given (the codec passes its defaults).
int DecodePngFromMemory(PngLoadOptions* options, const uint8_t* data, size_t length);

// Decodes a PNG block straight into the image (options may be null); 1/0.
int DecodePng(Image* image, const uint8_t* data, size_t size, PngLoadOptions* options = nullptr);

// The results of the last decode; the pixel buffer (malloc'd) passes to
// whoever takes it with PngTakePixels.
uint8_t* PngResultPixels();
uint8_t* PngTakePixels();
int PngResultWidth();
int PngResultHeight();
int PngResultBytesPerPixel();
int PngResultFormat();
int PngResultWarnings();

static_assert(sizeof(PngLoadOptions) == 24, "PngLoadOptions is 24 bytes");
