/*
 * Decodes interleaved bitmaps from a block of memory into an image. The chunk walk gathers size,
 * palette and mode flags in an IffHeader and starts the pixel decoding at the first body it meets,
 * so palette or mode chunks stored after the body have no effect. The body is pulled through a
 * reader one image row at a time, its bit planes are merged into one value per pixel, and each
 * value becomes a palette index or a blue, green, red triple.
 */
#include "media/codec_iff.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

namespace {

constexpr uint32_t kCamgHalfBrite = 0x80;
constexpr uint32_t kCamgHam = 0x800;

enum class IffMode { Indexed, HalfBrite, Ham6, Ham8, Deep };

struct IffHeader {
  bool have = false;
  int width = 0, height = 0, planes = 0, masking = 0, compression = 0;
  uint8_t cmap[768] = {};
  size_t cmapBytes = 0;
  bool haveCamg = false;
  uint32_t camg = 0;
};

// The body's bytes in order, as stored or unpacked with ByteRun1; a run may
// go on from one row into the next.
class BodyReader {
 public:
  BodyReader(const uint8_t* data, size_t size, bool packed) : data_(data), size_(size), packed_(packed) {}

  // Up to n bytes into dst; fewer only where the body ends.
  size_t Next(uint8_t* dst, size_t n) {
    if (!packed_) {
      const size_t take = size_ - at_ < n ? size_ - at_ : n;
      std::memcpy(dst, data_ + at_, take);
      at_ += take;
      return take;
    }
    size_t out = 0;
    while (out < n) {
      // Runs are handed out before a new control byte is read. A pending repeat is still served
      // after the last input byte was taken, as only literals need more input.
      if (literal_ > 0) {
        if (at_ >= size_) break;
        dst[out++] = data_[at_++];
        --literal_;
      } else if (repeat_ > 0) {
        dst[out++] = value_;
        --repeat_;
      } else {
        if (at_ >= size_) break;
        const int c = data_[at_++];
        // Control bytes 0 to 127 announce c + 1 literal bytes, 129 to 255 repeat the next byte 257
        // - c times: 254 then 7 gives three sevens. 128 does nothing.
        if (c < 128) {
          literal_ = c + 1;
        } else if (c > 128) {
          if (at_ >= size_) break;
          value_ = data_[at_++];
          repeat_ = 257 - c;
        }
      }
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool packed_;
  size_t at_ = 0;
  // What is left of the current run, kept between calls. At most one of the two is above zero,
  // since a new control byte is read only when both are used up.
  int literal_ = 0, repeat_ = 0;
  uint8_t value_ = 0;
};

// Turns the body into pixels by the header gathered so far. Returns 0 without touching the image
// when the layout is not supported or an allocation fails; a short body still succeeds.
int DecodeBody(Image* image, const IffHeader& hd, const uint8_t* body, size_t bodySize) {
  const int w = hd.width, h = hd.height, planes = hd.planes;
  // 1 to 8 planes of indexed colour or 24 of deep colour; 9 to 23 planes and
  // pictures with an interleaved mask plane are not read.
  if (planes < 1 || (planes > 8 && planes != 24) || hd.masking == 1) return 0;
  // The plane count alone does not tell these modes apart: without a CAMG chunk, 6, 7 or 8 planes
  // are plain indexed colour. With 6 or 7 planes half-brite wins when both flags are set.
  IffMode mode = IffMode::Indexed;
  if (planes == 24)
    mode = IffMode::Deep;
  else if (planes == 8 && hd.haveCamg && (hd.camg & kCamgHam))
    mode = IffMode::Ham8;
  else if ((planes == 6 || planes == 7) && hd.haveCamg)
    mode = (hd.camg & kCamgHalfBrite) ? IffMode::HalfBrite : (hd.camg & kCamgHam) ? IffMode::Ham6 : IffMode::Indexed;

  // Each plane's row is padded to a whole number of 16-bit words: a width of 16 takes 2 bytes, a
  // width of 17 takes 4.
  const size_t planeRow = size_t(((w + 15) >> 3) & ~1);
  const size_t rowBytes = planeRow * size_t(planes);
  const int format = (mode == IffMode::Indexed || mode == IffMode::HalfBrite) ? Indexed8 : Rgb24;
  if (!CheckedImageBytes(w, h, 3)) return 0;

  uint8_t* palette = AllocPalette();
  if (!palette) return 0;
  std::memcpy(palette, hd.cmap, 768);
  int precise = 0;  // entries whose components keep only their upper four bits
  if (mode == IffMode::Indexed) precise = 1 << planes;
  if (mode == IffMode::HalfBrite) precise = 32;
  if (mode == IffMode::Ham6) precise = 16;
  // The upper four bits are repeated in the lower four, so that 15 reaches full brightness: 0xA7
  // becomes 10 * 17 = 0xAA.
  for (int i = 0; i < precise * 3; ++i) palette[i] = uint8_t((palette[i] / 16) * 17);
  if (mode == IffMode::HalfBrite) {
    // Entries 32 to 63 are the first 32 at half brightness; a CMAP that
    // holds only the first 32 gets them derived.
    if (hd.cmapBytes <= 32 * 3) std::memcpy(palette + 96, palette, 96);
    // Must follow the rounding and the copy above: a component of 0xF3 is first 255 and then 127
    // in the dark half.
    for (int i = 96; i < 192; ++i) palette[i] >>= 1;
  }

  uint8_t* pixels = AllocImagePixels(w, h, Image::BytesPerPixel(format));
  if (!pixels) {
    std::free(palette);
    return 0;
  }
  // The body is unpacked one image row at a time and decoding stops where its
  // data end: the rows after them stay zero, so the work follows the bytes
  // the file holds, not the size its header claims.
  BodyReader reader(body, bodySize, hd.compression == 1);
  std::vector<uint8_t> planar(rowBytes);
  std::vector<uint32_t> values(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const size_t got = reader.Next(planar.data(), rowBytes);
    if (got == 0) break;
    // The buffer is reused for every row, so a partly filled one would otherwise show the previous
    // row's bits.
    std::memset(planar.data() + got, 0, rowBytes - got);
    const uint8_t* row = planar.data();
    for (int x = 0; x < w; ++x) {
      uint32_t v = 0;
      const uint8_t* p = row + (x >> 3);
      const int bit = 7 - (x & 7);
      // The leftmost pixel is the highest bit of its byte, and plane i supplies bit i of the
      // value: pixel 10 is bit 5 of byte 1 in each plane.
      for (int i = 0; i < planes; ++i, p += planeRow) v |= uint32_t((*p >> bit) & 1) << i;
      values[size_t(x)] = v;
    }
    if (format == Indexed8) {
      uint8_t* d = pixels + size_t(y) * size_t(w);
      for (int x = 0; x < w; ++x) d[x] = uint8_t(values[size_t(x)]);
      continue;
    }
    uint8_t* d = pixels + size_t(y) * size_t(w) * 3;
    // In the HAM modes a pixel may change one component and hold the other two from its left
    // neighbour, so every row starts again from palette entry 0.
    int r = palette[0], g = palette[1], b = palette[2];
    for (int x = 0; x < w; ++x, d += 3) {
      const uint32_t v = values[size_t(x)];
      if (mode == IffMode::Deep) {
        r = int(v & 255);
        g = int((v >> 8) & 255);
        b = int((v >> 16) & 255);
      } else if (mode == IffMode::Ham6) {
        // The low four bits are data and the next two choose what they change: 0x2F selects red
        // and sets it to 15 * 17 = 255.
        const int c = int(v & 15);
        switch ((v >> 4) & 3) {
          case 0:
            r = palette[c * 3], g = palette[c * 3 + 1], b = palette[c * 3 + 2];
            break;
          case 1:
            b = c * 17;
            break;
          case 2:
            r = c * 17;
            break;
          default:
            g = c * 17;
            break;
        }
      } else {
        // Six data bits replace the upper six of one component and its lowest two are held: 0x6A
        // selects blue with c = 42, so a blue of 7 becomes 168 | 3 = 171.
        const int c = int(v & 63);
        switch ((v >> 6) & 3) {
          case 0:
            r = palette[c * 3], g = palette[c * 3 + 1], b = palette[c * 3 + 2];
            break;
          case 1:
            b = (c << 2) | (b & 3);
            break;
          case 2:
            r = (c << 2) | (r & 3);
            break;
          default:
            g = (c << 2) | (g & 3);
            break;
        }
      }
      d[0] = uint8_t(b);
      d[1] = uint8_t(g);
      d[2] = uint8_t(r);
    }
  }
  // The palette only served the lookups above; a true-colour image is set without one.
  if (format == Rgb24) {
    std::free(palette);
    palette = nullptr;
  }
  SetImagePixels(image, w, h, format, pixels, palette);
  return 1;
}

}  // namespace

// One-shot unpacking with no state kept between calls: a run that passes the end of dst is cut
// there, and a literal run also ends with src.
size_t UnpackByteRun1(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize) {
  size_t in = 0, out = 0;
  while (in < srcSize && out < dstSize) {
    const int n = src[in++];
    if (n < 128) {
      for (int k = 0; k <= n && in < srcSize && out < dstSize; ++k) dst[out++] = src[in++];
    } else if (n > 128) {
      if (in >= srcSize) break;
      const uint8_t v = src[in++];
      for (int k = 0; k < 257 - n && out < dstSize; ++k) dst[out++] = v;
    }
  }
  return out;
}

int DecodeIff(Image* image, const uint8_t* data, size_t size) {
  // The length test comes first so that both comparisons stay inside the data.
  if (size < 12 || std::memcmp(data, "FORM", 4) || std::memcmp(data + 8, "ILBM", 4)) return 0;
  IffHeader hd;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* id = data + at;
    const uint32_t length = ReadBE32(data + at + 4);
    at += 8;
    // The length comes from the file, so only the bytes really present are used.
    const size_t have = size - at < length ? size - at : length;
    const uint8_t* chunk = data + at;
    if (!std::memcmp(id, "BMHD", 4)) {
      // Byte 10, the compression, is the last one read below.
      if (have < 11) return 0;
      hd.have = true;
      hd.width = ReadBE16(chunk);
      hd.height = ReadBE16(chunk + 2);
      hd.planes = chunk[8];
      hd.masking = chunk[9];
      hd.compression = chunk[10];
    } else if (!std::memcmp(id, "CMAP", 4)) {
      // Entries the chunk lacks are black, and nothing of an earlier CMAP remains.
      hd.cmapBytes = have < 768 ? have : 768;
      std::memset(hd.cmap, 0, sizeof hd.cmap);
      std::memcpy(hd.cmap, chunk, hd.cmapBytes);
    } else if (!std::memcmp(id, "CAMG", 4)) {
      if (have >= 4) {
        hd.haveCamg = true;
        hd.camg = ReadBE32(chunk);
      }
    } else if (!std::memcmp(id, "BODY", 4)) {
      // Without a header the body's layout is unknown. A body cut short is still decoded as far as
      // it goes.
      if (!hd.have) return 0;
      return DecodeBody(image, hd, chunk, have);
    }
    if (have < length) break;
    // Chunks start at even offsets, so an odd length is followed by one pad byte: 5 bytes of data
    // advance by 6.
    at += length + (length & 1);
  }
  return 0;
}

int IffCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeIff(image, file.data(), file.size());
}
