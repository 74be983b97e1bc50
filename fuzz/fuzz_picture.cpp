// One picture codec's reader on arbitrary bytes, chosen by the definition the
// build gives (KR_FUZZ_CODEC_bmp, ..._png). A decoded picture is read back
// whole, so that a size that does not match its buffer is caught at once.
#include <cstddef>
#include <cstdint>

#include "media/codec_bmp.h"
#include "media/codec_cel.h"
#include "media/codec_gif.h"
#include "media/codec_iff.h"
#include "media/codec_jpeg.h"
#include "media/codec_pcx.h"
#include "media/codec_png.h"
#include "media/codec_ppm.h"
#include "media/codec_ras.h"
#include "media/codec_tga.h"
#include "media/image.h"

namespace {

// Reads every pixel byte and the palette; pictures beyond 16 MB are only
// sampled at their ends, to keep the target fast.
void ReadBack(const Image& image) {
  if (!image.pixels) return;
  const size_t bytes = size_t(image.width) * size_t(image.height) * size_t(image.bytesPerPixel);
  volatile uint8_t sum = 0;
  if (bytes <= (size_t(16) << 20)) {
    for (size_t i = 0; i < bytes; ++i) sum = uint8_t(sum + image.pixels[i]);
  } else if (bytes) {
    sum = uint8_t(image.pixels[0] + image.pixels[bytes - 1]);
  }
  if (image.palette)
    for (int i = 0; i < 768; ++i) sum = uint8_t(sum + image.palette[i]);
}

int Decode(Image* image, const uint8_t* data, size_t size) {
#if defined(KR_FUZZ_CODEC_bmp)
  return DecodeBmp(image, data, size);
#elif defined(KR_FUZZ_CODEC_ppm)
  return DecodePpm(image, data, size);
#elif defined(KR_FUZZ_CODEC_iff)
  return DecodeIff(image, data, size);
#elif defined(KR_FUZZ_CODEC_tga)
  return DecodeTga(image, data, size);
#elif defined(KR_FUZZ_CODEC_pcx)
  return DecodePcx(image, data, size);
#elif defined(KR_FUZZ_CODEC_cel)
  return DecodeCel(image, data, size);
#elif defined(KR_FUZZ_CODEC_ras)
  return DecodeRas(image, data, size);
#elif defined(KR_FUZZ_CODEC_gif)
  return DecodeGif(image, data, size);
#elif defined(KR_FUZZ_CODEC_png)
  // Once with the defaults, once with a background and a screen gamma.
  PngLoadOptions options = {sizeof(PngLoadOptions), 2.2f, 0.25f, 0.5f, 1.0f, 0};
  Image other;
  if (DecodePng(&other, data, size, &options)) ReadBack(other);
  return DecodePng(image, data, size);
#elif defined(KR_FUZZ_CODEC_jpeg)
  // Once at full size, once at one eighth.
  JpegLoadOptions eighth = {sizeof(JpegLoadOptions), 2, 0, 0, 0};
  Image other;
  if (DecodeJpeg(&other, data, size, &eighth)) ReadBack(other);
  return DecodeJpeg(image, data, size);
#else
#error "no codec chosen"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image image;
  if (Decode(&image, data, size)) ReadBack(image);
  return 0;
}
