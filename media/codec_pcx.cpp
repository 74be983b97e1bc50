#include "media/codec_pcx.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

namespace {

// One scan line of lineBytes bytes; false when a run would go past it.
// Data that end early leave the rest of the line zero.
bool DecodeScanLine(const uint8_t* body, size_t size, size_t* at, uint8_t* line, size_t lineBytes) {
  std::memset(line, 0, lineBytes);
  size_t n = 0;
  while (n < lineBytes && *at < size) {
    const uint8_t c = body[(*at)++];
    if (c >= 192) {
      const size_t run = c & 0x3F;
      if (*at >= size) return true;
      const uint8_t v = body[(*at)++];
      if (run > lineBytes - n) return false;
      std::memset(line + n, v, run);
      n += run;
    } else {
      line[n++] = c;
    }
  }
  return true;
}

bool Decode(const uint8_t* body, size_t size, int w, int h, int bpl, int planes, uint8_t* out, size_t* used) {
  const size_t lineBytes = size_t(bpl) * size_t(planes);
  std::vector<uint8_t> line(lineBytes);
  size_t at = 0;
  for (int y = 0; y < h; ++y) {
    if (!DecodeScanLine(body, size, &at, line.data(), lineBytes)) return false;
    if (planes == 1) {
      std::memcpy(out + size_t(y) * size_t(w), line.data(), size_t(w));
      continue;
    }
    uint8_t* d = out + size_t(y) * size_t(w) * 4;
    for (int x = 0; x < w; ++x, d += 4) {
      d[0] = line[size_t(2 * bpl + x)];
      d[1] = line[size_t(bpl + x)];
      d[2] = line[size_t(x)];
      d[3] = 255;
    }
  }
  *used = at;
  return true;
}

}  // namespace

bool PcxDecode8(const uint8_t* body, size_t size, int width, int height, int bytesPerLine, uint8_t* out,
                size_t* used) {
  return Decode(body, size, width, height, bytesPerLine, 1, out, used);
}

bool PcxDecode24(const uint8_t* body, size_t size, int width, int height, int bytesPerLine, uint8_t* out,
                 size_t* used) {
  return Decode(body, size, width, height, bytesPerLine, 3, out, used);
}

int DecodePcx(Image* image, const uint8_t* data, size_t size) {
  if (size < 128 || data[0] != 10) return 0;
  const int planes = data[65];
  if (planes != 1 && planes != 3) return 0;
  const int w = int(int16_t(ReadLE16(data + 8))) - int(int16_t(ReadLE16(data + 4))) + 1;
  const int h = int(int16_t(ReadLE16(data + 10))) - int(int16_t(ReadLE16(data + 6))) + 1;
  const int bpl = ReadLE16(data + 66);
  // Each plane line must hold the picture's width.
  if (bpl < w) return 0;
  const int format = planes == 1 ? Indexed8 : Argb32;
  uint8_t* pixels = AllocImagePixels(w, h, Image::BytesPerPixel(format));
  if (!pixels) return 0;
  const uint8_t* body = data + 128;
  const size_t bodySize = size - 128;
  size_t used = 0;
  const bool ok = planes == 1 ? PcxDecode8(body, bodySize, w, h, bpl, pixels, &used)
                              : PcxDecode24(body, bodySize, w, h, bpl, pixels, &used);
  if (!ok) {
    std::free(pixels);
    return 0;
  }
  uint8_t* palette = nullptr;
  if (planes == 1) {
    palette = AllocPalette();
    if (!palette) {
      std::free(pixels);
      return 0;
    }
    // One marker byte, then 256 entries R, G, B; a file cut short leaves
    // the rest of the palette black.
    size_t at = used + 1;
    if (at < bodySize) std::memcpy(palette, body + at, bodySize - at < 768 ? bodySize - at : 768);
  }
  SetImagePixels(image, w, h, format, pixels, palette);
  return 1;
}

int PcxCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodePcx(image, file.data(), file.size());
}
