// Sun raster files (".ras;.sun"): depths 1, 8, 24 and 32, types 0 to 3
// (type 2 run-length coded); written as 8-bit or 24-bit type 1 files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "media/codec_support.h"
#include "media/image.h"

class RasCodec : public ImageCodec {
 public:
  RasCodec() : ImageCodec(".ras;.sun") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override;
};

constexpr uint32_t kRasMagic = 0x59A66A95;

int DecodeRas(Image* image, const uint8_t* data, size_t size);

// 32-bit big-endian integers: 0, or -1 when the input ran out / the write
// failed.
int RasReadBigEndian32(ByteReader* in, int* out);
int RasWriteBigEndian32(uint32_t value, FileWriter* file);
// The Sun run-length decoder: fills count elements of elementSize bytes and
// returns the elements produced. A pending run survives between calls until
// a call with reset set.
int RasReadRle(uint8_t* buffer, int elementSize, int count, ByteReader* in, int reset);
// 1-bit pixels, most significant bit first: a clear bit gives 1, a set bit 0.
void RasExpandMono(uint8_t* out, const uint8_t* packed, int width);
// Exchanges bytes 0 and 2 of width x height 3-byte pixels.
void SwapRedBlue(uint8_t* pixels, int width, int height);
