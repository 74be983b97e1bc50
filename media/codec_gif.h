// GIF 87a and 89a (".gif"), read only: LZW-coded pictures; the last image
// of a file is the result, rows in the order stored.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/codec_support.h"
#include "media/image.h"

class GifCodec : public ImageCodec {
 public:
  GifCodec() : ImageCodec(".gif") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override { return SaveUnsupported(image, name, options); }
};

int DecodeGif(Image* image, const uint8_t* data, size_t size);

int GifReadWord(ByteReader* in);
// Reads the next data sub-block into buffer (at least 255 bytes); returns
// its length, 0 for the terminating empty sub-block or a failed read.
int GifReadSubBlock(uint8_t* buffer, ByteReader* in);
// Reads the minimum code size and the LZW data sub-blocks (up to and
// including their terminator) into count pixels; pixels not decoded are 0.
// 1 when every pixel was decoded.
int GifDecodeLzw(uint8_t* pixels, size_t count, ByteReader* in);
