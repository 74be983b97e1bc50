// KiSS cel files (".cel"): the old 4-bit form and the "KiSS" form with a
// 32-byte header; read as gray levels, written as 8-bit "KiSS" cels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class CelCodec : public ImageCodec {
 public:
  CelCodec() : ImageCodec(".cel") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override;
};

int DecodeCel(Image* image, const uint8_t* data, size_t size);
