// Amiga IFF interleaved bitmaps (".iff;.lbm;.ham;.ham8;.ilbm;.ehb"), read
// only: indexed colour up to 8 planes, extra half-brite, HAM6, HAM8 and
// 24-plane deep colour, plain or ByteRun1-packed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class IffCodec : public ImageCodec {
 public:
  IffCodec() : ImageCodec(".iff;.lbm;.ham;.ham8;.ilbm;.ehb") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override { return SaveUnsupported(image, name, options); }
};

int DecodeIff(Image* image, const uint8_t* data, size_t size);

// ByteRun1: unpacks src into dst until either is exhausted; returns the
// bytes written.
size_t UnpackByteRun1(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize);
