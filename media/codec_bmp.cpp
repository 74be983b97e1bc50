/*
 * Reads BMP files into images and writes images as BMP files. Load fetches the whole file and
 * passes it to DecodeBmp, which checks the header, allocates palette and pixels, fills them
 * through DecodeBmpRunLength or row by row, and hands both buffers to SetImagePixels. Either way
 * the rows end up top first in memory, whichever order the file uses. Save works in the other
 * direction, checking the image before it creates the FileWriter and then writing header, palette
 * and rows in file order.
 */
#include "media/codec_bmp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

// For 1 bit, n = 10 is bit 2 of row[1]; for 4 bits, n = 3 is the high half of row[1]. Any value of
// bits other than 1 is handled as 4.
int GetPackedPixel(const uint8_t* row, int bits, int n) {
  if (bits == 1) return (row[n / 8] >> (n % 8)) & 1;
  return (row[n / 2] >> ((n % 2) * 4)) & 15;
}

namespace {

constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitFields = 3;

}  // namespace

void DecodeBmpRunLength(const uint8_t* src, size_t size, int bits, int width, int height, bool bottomUp,
                        bool mirrored, uint8_t* pixels) {
  int x = 0, row = 0;  // row counts file rows: the first one stored is row 0
  // One pixel at the cursor; pixels past the end of a row are dropped, so
  // the work of a run is bounded by the picture's width.
  auto put = [&](int v) {
    if (x >= width) return;
    const int y = bottomUp ? height - 1 - row : row;
    const int dx = mirrored ? width - 1 - x : x;
    pixels[size_t(y) * size_t(width) + size_t(dx)] = uint8_t(v);
    ++x;
  };
  size_t at = 0;
  // The row test also protects the pixel index in put, which checks only x. Row changes only in
  // the end-of-line and delta codes, and both come back here before another pixel is put.
  while (at + 2 <= size && row < height) {
    const int count = src[at], value = src[at + 1];
    at += 2;
    // In RLE4 the pair 5, 0x3A gives the pixels 3, 10, 3, 10, 3.
    if (count > 0) {
      // A run: one index (RLE8) or two alternating ones, high nibble first.
      for (int i = 0; i < count && x < width; ++i)
        put(bits == 8 ? value : (i & 1) ? value & 15 : value >> 4);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of picture
      break;
    } else if (value == 2) {  // delta: right and up (in file rows) from here
      if (at + 2 > size) break;
      x += src[at];
      row += src[at + 1];
      at += 2;
      // At x == width put drops pixels until an end-of-line code sets x back to 0.
      if (x > width) x = width;
    } else {
      // Absolute run of value pixels, its bytes padded to a 16-bit word.
      const size_t bytes = bits == 8 ? size_t(value) : size_t(value + 1) / 2;
      for (int i = 0; i < value; ++i) {
        const size_t byte = bits == 8 ? size_t(i) : size_t(i / 2);
        // The data ended inside the run; the step past the run below then moves at beyond size,
        // which ends the outer loop.
        if (at + byte >= size) break;
        const int b = src[at + byte];
        put(bits == 8 ? b : (i & 1) ? b & 15 : b >> 4);
      }
      // An RLE4 run of 5 pixels has 3 bytes and one of padding, so at moves on by 4.
      at += bytes + (bytes & 1);
    }
  }
}

int DecodeBmp(Image* image, const uint8_t* data, size_t size) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return 0;
  // The size stated in the header must match exactly, so a truncated file or one with bytes added
  // is refused.
  if (ReadLE32(data + 2) != size) return 0;
  const uint32_t dataOffset = ReadLE32(data + 10);
  const int32_t biWidth = int32_t(ReadLE32(data + 18));
  const int32_t biHeight = int32_t(ReadLE32(data + 22));
  const int bits = ReadLE16(data + 28);
  const uint32_t compression = ReadLE32(data + 30);
  if (ReadLE32(data + 14) != 40 || ReadLE16(data + 26) != 1) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  // Run-length bodies (RLE8 with 8 bits, RLE4 with 4) are decoded; bit
  // fields are taken as the usual layout of the bit count; JPEG and PNG
  // bodies are not read.
  const bool runLength = compression == kBmpRle8 || compression == kBmpRle4;
  if (compression == kBmpRle8 && bits != 8) return 0;
  if (compression == kBmpRle4 && bits != 4) return 0;
  if (compression != 0 && compression != kBmpBitFields && !runLength) return 0;

  // Widened to 64 bits before negation, because the negative of -2147483648 does not fit in 32.
  const int64_t w64 = biWidth < 0 ? -int64_t(biWidth) : biWidth;
  const int64_t h64 = biHeight < 0 ? -int64_t(biHeight) : biHeight;
  const int format = bits <= 8 ? Indexed8 : bits == 16 ? Rgb565 : bits == 24 ? Rgb24 : Argb32;
  const int bpp = Image::BytesPerPixel(format);
  if (!CheckedImageBytes(w64, h64, bpp)) return 0;
  const int w = int(w64), h = int(h64);

  uint8_t* palette = nullptr;
  if (format == Indexed8) {
    palette = AllocPalette();
    if (!palette) return 0;
    // The colours follow the 14-byte and 40-byte headers, hence 54. Each is stored as blue, green,
    // red and an unused byte, and goes into the palette as red, green, blue.
    for (int i = 0; i < (1 << bits); ++i) {
      size_t at = 54 + size_t(i) * 4;
      if (at + 3 > size) break;
      palette[i * 3 + 0] = data[at + 2];
      palette[i * 3 + 1] = data[at + 1];
      palette[i * 3 + 2] = data[at + 0];
    }
  }
  uint8_t* pixels = AllocImagePixels(w, h, bpp);
  if (!pixels) {
    std::free(palette);
    return 0;
  }
  if (runLength) {
    // An offset at or beyond the end of the file leaves the pixels as allocated and still counts
    // as success.
    if (dataOffset < size)
      DecodeBmpRunLength(data + dataOffset, size - dataOffset, bits, w, h, biHeight > 0, biWidth < 0, pixels);
    SetImagePixels(image, w, h, format, pixels, palette);
    return 1;
  }
  // Rows are padded to 32 bits: 33 one-bit pixels need two words, 8 bytes.
  const size_t rowBytes = size_t((int64_t(w) * bits + 31) / 32) * 4;
  std::vector<uint8_t> row(rowBytes);
  for (int r = 0; r < h; ++r) {
    // Rows that the file does not hold stay zero.
    uint64_t at = uint64_t(dataOffset) + uint64_t(r) * rowBytes;
    if (at >= size) break;
    size_t have = size - size_t(at) < rowBytes ? size - size_t(at) : rowBytes;
    std::memcpy(row.data(), data + at, have);
    // Clears the tail of a partly present row, which would otherwise repeat bytes of the row
    // before.
    std::memset(row.data() + have, 0, rowBytes - have);
    const int y = biHeight > 0 ? h - 1 - r : r;
    uint8_t* dst = pixels + size_t(y) * size_t(w) * bpp;
    for (int x = 0; x < w; ++x) {
      // A negative width mirrors the row: the first file pixel goes last.
      const int dx = biWidth < 0 ? w - 1 - x : x;
      uint8_t* d = dst + size_t(dx) * bpp;
      // BMP puts the leftmost pixel in the highest bits while GetPackedPixel counts from the
      // lowest, so the XOR reverses the order within a byte: x = 9 becomes 14, bit 6 of the second
      // byte.
      if (bits == 1)
        *d = uint8_t(GetPackedPixel(row.data(), 1, x ^ 7));
      else if (bits == 4)
        *d = uint8_t(GetPackedPixel(row.data(), 4, x ^ 1));
      else
        std::memcpy(d, row.data() + size_t(x) * bpp, bpp);
    }
  }
  SetImagePixels(image, w, h, format, pixels, palette);
  return 1;
}

int BmpCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeBmp(image, file.data(), file.size());
}

int BmpCodec::Save(Image* image, const char* name, void*) {
  if (!image || image->error || image->width <= 0 || image->height <= 0 || !image->pixels) return 0;
  const int f = image->format;
  if (!((f == Indexed8 && image->palette) || f == Argb1555 || f == Rgb565 || f == Rgb24 || f == Argb32)) return 0;
  const int w = image->width, h = image->height;
  const int bits = f == Indexed8 ? 8 : 24;
  // 1078 is 54 header bytes plus 256 palette entries of 4 bytes.
  const uint32_t offset = f == Indexed8 ? 1078 : 54;
  // Rounds up to a multiple of 4: a 24-bit row of 5 pixels has 15 bytes and takes 16.
  const size_t rowBytes = (size_t(w) * (bits / 8) + 3) & ~size_t(3);
  const uint64_t imageSize = uint64_t(rowBytes) * uint64_t(h);
  // The header stores the file size in 32 bits.
  if (imageSize + offset > 0xFFFFFFFFu) return 0;

  FileWriter out(name);
  if (!out.isOpen()) return 0;
  out.Byte('B');
  out.Byte('M');
  out.U32LE(uint32_t(offset + imageSize));
  out.U32LE(0);
  out.U32LE(offset);
  out.U32LE(40);
  out.U32LE(uint32_t(w));
  out.U32LE(uint32_t(h));
  out.U16LE(1);
  out.U16LE(uint32_t(bits));
  out.U32LE(0);
  out.U32LE(uint32_t(imageSize));
  // Covers the two resolutions and the two colour counts; a count of 0 stands for the full palette
  // of the bit depth.
  out.Zeros(16);
  if (f == Indexed8)
    for (int i = 0; i < 256; ++i) {
      const uint8_t* p = image->palette + i * 3;
      uint8_t entry[4] = {p[2], p[1], p[0], 0};
      out.Write(entry, 4);
    }
  // The padding bytes at the end are never written to, so they stay zero in every row.
  std::vector<uint8_t> row(rowBytes, 0);
  const int bpp = image->bytesPerPixel;
  // The height is written as a positive number, which means that the bottom row comes first.
  for (int y = h - 1; y >= 0 && out.ok(); --y) {
    const uint8_t* s = image->pixels + size_t(y) * size_t(w) * bpp;
    if (f == Indexed8) {
      std::memcpy(row.data(), s, size_t(w));
    } else {
      for (int x = 0; x < w; ++x, s += bpp) {
        uint8_t* d = row.data() + size_t(x) * 3;
        if (f == Argb1555 || f == Rgb565) {
          // The low bits are filled with zeros, not scaled: white in Rgb565, 0xFFFF, becomes blue
          // 248, green 252 and red 248.
          int v = s[0] | s[1] << 8;
          d[0] = uint8_t((v & 31) << 3);
          d[1] = uint8_t(f == Rgb565 ? ((v >> 5) & 63) << 2 : ((v >> 5) & 31) << 3);
          d[2] = uint8_t(f == Rgb565 ? (v >> 11) << 3 : ((v >> 10) & 31) << 3);
        } else {
          // These formats already hold blue, green, red in file order; the fourth byte of Argb32
          // is dropped.
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
      }
    }
    out.Write(row.data(), rowBytes);
  }
  return out.Close() ? 1 : 0;
}
