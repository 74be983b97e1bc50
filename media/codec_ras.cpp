/*
 * Reads Sun raster files into an Image and writes them back as uncompressed ones. DecodeRas checks
 * the eight header words, loads the colour map, then takes one padded file row at a time, either
 * directly or through RasReadRle, and unpacks it by depth. Run-length state is kept in gRasRun
 * between rows, so rows must be decoded in order and one picture at a time. Save works the other
 * way round, converting formats it cannot store to Rgb24 first.
 */
#include "media/codec_ras.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/image_file.h"

namespace {
struct RasRun {
  // Copies of value still owed to the next bytes of output.
  int pending = 0;
  uint8_t value = 0;
};
RasRun gRasRun;
}  // namespace

int RasReadBigEndian32(ByteReader* in, int* out) {
  uint8_t b[4];
  if (!in->ReadExact(b, 4)) return -1;
  *out = int(ReadBE32(b));
  return 0;
}

int RasWriteBigEndian32(uint32_t value, FileWriter* file) {
  file->U32BE(value);
  return file->ok() ? 0 : -1;
}

// 0x80 is the escape byte. 0x80 0 stands for one literal 0x80, and 0x80 c v for c + 1 copies of v:
// 80 03 41 writes one 0x41 at once and leaves 3 pending. If the buffer fills first, the rest of
// the run opens the next call.
int RasReadRle(uint8_t* buffer, int elementSize, int count, ByteReader* in, int reset) {
  if (reset) gRasRun = RasRun();
  if (elementSize <= 0 || count <= 0) return 0;
  const size_t total = size_t(elementSize) * size_t(count);
  size_t n = 0;
  while (n < total) {
    if (gRasRun.pending > 0) {
      buffer[n++] = gRasRun.value;
      --gRasRun.pending;
      continue;
    }
    int b = in->Byte();
    if (b < 0) break;
    if (b != 0x80) {
      buffer[n++] = uint8_t(b);
      continue;
    }
    int c = in->Byte();
    if (c < 0) break;
    if (c == 0) {
      buffer[n++] = 0x80;
      continue;
    }
    int v = in->Byte();
    if (v < 0) break;
    buffer[n++] = uint8_t(v);
    gRasRun.pending = c;
    gRasRun.value = uint8_t(v);
  }
  // A partly filled last element is not counted.
  return int(n / size_t(elementSize));
}

void RasExpandMono(uint8_t* out, const uint8_t* packed, int width) {
  // Pixel 9, for example, is bit 6 of byte 1.
  for (int x = 0; x < width; ++x) out[x] = (packed[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
}

void SwapRedBlue(uint8_t* p, int width, int height) {
  const size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i, p += 3) {
    uint8_t t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
}

int DecodeRas(Image* image, const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  int word[8];
  for (int& v : word)
    if (RasReadBigEndian32(&in, &v)) return 0;
  const uint32_t magic = uint32_t(word[0]);
  const int w = word[1], h = word[2], depth = word[3], type = word[5], mapType = word[6], mapLength = word[7];
  if (magic != kRasMagic) return 0;
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return 0;
  if (type < 0 || type > 3 || mapType < 0 || mapType > 2 || mapLength < 0 || mapLength > 768) return 0;
  // Checked at four bytes per pixel whatever the depth, so the row and picture sizes computed
  // below stay within range for each accepted depth.
  if (!CheckedImageBytes(w, h, 4)) return 0;

  char line[96];
  std::snprintf(line, sizeof line, "noh nyt m\x84nn\x94\x94 hyvin.. %dx%dx%d", w, h, depth);
  PrintCodecLine(line);

  // Rows are padded to 16 bits: 5 pixels of 8 bits take (40 + 15) / 16 * 2 = 6 bytes, and 17
  // pixels of 1 bit take 4.
  const size_t fileRow = size_t((int64_t(depth) * w + 15) / 16) * 2;
  uint8_t* palette = nullptr;
  if (mapType == 1 && mapLength > 0) {
    std::vector<uint8_t> map(static_cast<size_t>(mapLength));
    if (!in.ReadExact(map.data(), map.size())) return 0;
    palette = AllocPalette();
    if (!palette) return 0;
    const int n = mapLength / 3;
    // The file stores all reds, then all greens, then all blues, while the palette interleaves
    // them. With a length of 6, n is 2 and entry 1 comes from bytes 1, 3 and 5. Entries past n
    // stay zero.
    for (int i = 0; i < n; ++i) {
      palette[i * 3 + 0] = map[size_t(i)];
      palette[i * 3 + 1] = map[size_t(i + n)];
      palette[i * 3 + 2] = map[size_t(i + 2 * n)];
    }
  } else if (mapType == 2) {
    in.Skip(size_t(mapLength));
  }
  int format;
  if (depth == 24 || depth == 32) {
    format = Rgb24;
    // True-colour pictures have no use for a map, but it had to be read to reach the pixels.
    std::free(palette);
    palette = nullptr;
  } else {
    format = palette ? Indexed8 : Gray8;
  }
  const int bpp = Image::BytesPerPixel(format);
  uint8_t* pixels = AllocImagePixels(w, h, bpp);
  if (!pixels) {
    std::free(palette);
    return 0;
  }
  std::vector<uint8_t> row(fileRow);
  for (int y = 0; y < h; ++y) {
    if (type == 2) {
      // The reset on row 0 drops a run left by an earlier file; later rows may continue a run
      // begun in the row above. When the data runs out, the rows decoded so far are kept and the
      // rest stay zero, whereas an uncompressed file cut short fails.
      if (size_t(RasReadRle(row.data(), 1, int(fileRow), &in, y == 0)) < fileRow) break;
    } else if (!in.ReadExact(row.data(), fileRow)) {
      std::free(pixels);
      std::free(palette);
      return 0;
    }
    uint8_t* d = pixels + size_t(y) * size_t(w) * bpp;
    if (depth == 1) {
      RasExpandMono(d, row.data(), w);
    } else if (depth == 8) {
      std::memcpy(d, row.data(), size_t(w));
    } else if (depth == 24) {
      std::memcpy(d, row.data(), size_t(w) * 3);
    } else {
      PrintCodecLine("doing 32 bit copy");
      // The first of the four bytes is padding and is left out.
      for (int x = 0; x < w; ++x) std::memcpy(d + size_t(x) * 3, row.data() + size_t(x) * 4 + 1, 3);
    }
  }
  // Type 3 holds R, G, B; the other types already have the B, G, R order of Rgb24.
  if (type == 3 && format == Rgb24) SwapRedBlue(pixels, w, h);
  SetImagePixels(image, w, h, format, pixels, palette);
  return 1;
}

int RasCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeRas(image, file.data(), file.size());
}

int RasCodec::Save(Image* image, const char* name, void*) {
  if (!image || image->error || image->width <= 0 || image->height <= 0 || !image->pixels) return 0;
  FileWriter out(name);
  if (!out.isOpen()) return 0;
  std::unique_ptr<Image> converted;
  const Image* src = image;
  int depth = 8;
  if (image->format == Gray8) {
    PrintCodecLine("safe gray");
  } else if (image->format == Rgb24) {
    PrintCodecLine("safe 24");
    depth = 24;
  } else if (image->format == Indexed8) {
    PrintCodecLine("safe index");
  } else {
    PrintCodecLine("safe freak");
    converted.reset(image->Clone());
    if (!converted) return 0;
    converted->Convert(Rgb24);
    if (converted->error || converted->format != Rgb24) return 0;
    src = converted.get();
    depth = 24;
  }
  const int w = src->width, h = src->height;
  const size_t data = depth == 8 ? size_t(w) : size_t(w) * 3;
  // Rounds up to an even length: 5 pixels of 24 bits are 15 bytes, stored as 16.
  const size_t rowLength = (data + 1) & ~size_t(1);
  // The picture length has to fit a 32-bit header word.
  if (uint64_t(rowLength) * uint64_t(h) > 0xFFFFFFFFu) return 0;
  const uint32_t header[8] = {kRasMagic,
                              uint32_t(w),
                              uint32_t(h),
                              uint32_t(depth),
                              uint32_t(rowLength * size_t(h)),
                              1,
                              depth == 8 ? 1u : 0u,
                              depth == 8 ? 768u : 0u};
  for (uint32_t v : header)
    if (RasWriteBigEndian32(v, &out)) return 0;
  if (depth == 8) {
    uint8_t map[768];
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i)
        map[c * 256 + i] = src->format == Indexed8 && src->palette ? src->palette[i * 3 + c] : uint8_t(i);
    out.Write(map, sizeof map);
  }
  // The zero fill supplies the pad byte, which the copy below never touches.
  std::vector<uint8_t> row(rowLength, 0);
  for (int y = 0; y < h && out.ok(); ++y) {
    std::memcpy(row.data(), src->pixels + size_t(y) * data, data);
    out.Write(row.data(), rowLength);
  }
  return out.Close() ? 1 : 0;
}
