// JPEG (".jpg;.jpeg") through libjpeg: baseline and progressive files, 3
// components or gray, read from memory at full size, one eighth or within a
// size budget; written for the screenshots.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "media/image.h"

struct JpegLoadOptions {
  uint32_t size;  // must be 20
  int scaleMode;  // 0 full size, 1 fit a size budget, 2 one eighth
  int budgetKB;   // mode 1: the budget in kilobytes (at least 24 is used)
  int scale;      // out: the scale denominator used (1, 2, 4 or 8)
  int warnings;   // out: libjpeg warnings of the decode
};
static_assert(sizeof(JpegLoadOptions) == 20, "JpegLoadOptions is 20 bytes");

struct JpegSaveOptions {
  uint32_t size;
  int quality;  // 0..100
};

class JpgCodec : public ImageCodec {
 public:
  JpgCodec() : ImageCodec(".jpg;.jpeg") {}
  // options: a JpegLoadOptions or null.
  int Load(Image* image, const char* name, void* options) override;
  // options: a JpegSaveOptions or null (quality 100).
  int Save(Image* image, const char* name, void* options) override;
};

// Decodes a JPEG block into the decoder results below; 1/0.
int DecodeJpegFromMemory(JpegLoadOptions* options, const uint8_t* data, size_t length);
// Decodes a JPEG block straight into the image (options may be null); 1/0.
int DecodeJpeg(Image* image, const uint8_t* data, size_t size, JpegLoadOptions* options = nullptr);
// Writes Rgb24 pixels (bytes blue, green, red) as a baseline JPEG file; 1/0.
int EncodeJpegToFile(const char* fileName, int quality, const uint8_t* pixels, int width, int height);

// The libjpeg plumbing: a source over a memory block, and the error manager
// whose fatal errors jump back through gJpegJumpBuffer and which never prints.
void JpegSetMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t length);
jpeg_error_mgr* JpegInitErrorManager(jpeg_error_mgr* err);
extern jmp_buf gJpegJumpBuffer;

uint8_t* JpegResultPixels();
uint8_t* JpegTakePixels();
int JpegResultWidth();
int JpegResultHeight();
int JpegResultBytesPerPixel();
int JpegResultFormat();
int JpegResultScale();
int JpegResultWarnings();
