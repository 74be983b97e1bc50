#include "media/codec_pcx.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

namespace {

// The run-length coded body as one stream of bytes: a run may cross the end
// of a plane line and of a scan line (encoders write such runs), and goes on
// in the next one.
class RunReader {
 public:
  RunReader(const uint8_t* body, size_t size) : body_(body), size_(size) {}

  // Fills n bytes of dst; what the body lacks stays zero.
  void Next(uint8_t* dst, size_t n) {
    size_t out = 0;
    while (out < n) {
      if (pending_ > 0) {
        const size_t take = pending_ < n - out ? pending_ : n - out;
        std::memset(dst + out, value_, take);
        out += take;
        pending_ -= take;
        continue;
      }
      if (at_ >= size_) break;
      const uint8_t c = body_[at_++];
      if (c >= 192) {
        if (at_ >= size_) break;
        value_ = body_[at_++];
        pending_ = c & 0x3F;
      } else {
        dst[out++] = c;
      }
    }
    std::memset(dst + out, 0, n - out);
  }
  // Where the body's data end: the bytes read so far.
  size_t used() const { return at_; }

 private:
  const uint8_t* body_;
  size_t size_;
  size_t at_ = 0;
  size_t pending_ = 0;  // bytes of the current run not yet handed out
  uint8_t value_ = 0;
};

bool Decode(const uint8_t* body, size_t size, int w, int h, int bpl, int planes, uint8_t* out, size_t* used) {
  const size_t lineBytes = size_t(bpl) * size_t(planes);
  std::vector<uint8_t> line(lineBytes);
  RunReader reader(body, size);
  for (int y = 0; y < h; ++y) {
    reader.Next(line.data(), lineBytes);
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
  // A run that goes past the picture's last byte ends there.
  *used = reader.used();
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
