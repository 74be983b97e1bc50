// ZSoft PCX (".pcx"), read only: one plane with a 256-colour palette at the
// end of the file, or three planes of red, green and blue.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class PcxCodec : public ImageCodec {
 public:
  PcxCodec() : ImageCodec(".pcx") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override { return SaveUnsupported(image, name, options); }
};

int DecodePcx(Image* image, const uint8_t* data, size_t size);

// The run-length body after the 128-byte header into width x height pixels;
// bytesPerLine bytes per plane on every scan line. Each stores the body
// bytes used and returns false when a run passes the end of its scan line.
bool PcxDecode8(const uint8_t* body, size_t size, int width, int height, int bytesPerLine, uint8_t* out,
                size_t* used);
bool PcxDecode24(const uint8_t* body, size_t size, int width, int height, int bytesPerLine, uint8_t* out,
                 size_t* used);
