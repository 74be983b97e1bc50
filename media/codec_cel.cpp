/*
 * Turns cel files into Gray8 images and images into 8-bit cels. DecodeCel tells the two header
 * forms apart by the first four bytes, then unpacks the rows into a buffer that it frees itself on
 * failure and gives to SetImagePixels on success. Save converts a copy when the image is not Gray8
 * yet and writes the header and the pixels in one piece each.
 */
#include "media/codec_cel.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

int DecodeCel(Image* image, const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  uint8_t head[32] = {};
  if (!in.ReadExact(head, 4)) return 0;
  int bits = 4, w, h;
  // Without the mark these same four bytes are the width and height, and the depth stays 4.
  if (std::memcmp(head, "KiSS", 4)) {
    w = ReadLE16(head);
    h = ReadLE16(head + 2);
  } else {
    if (!in.ReadExact(head + 4, 28)) return 0;
    bits = head[5];
    w = ReadLE16(head + 8);
    h = ReadLE16(head + 10);
  }
  // Only 4- and 8-bit cels have a known layout.
  if (bits != 4 && bits != 8) return 0;
  uint8_t* pixels = AllocImagePixels(w, h, 1);
  if (!pixels) return 0;
  if (bits == 4) {
    // Each row starts on a fresh byte, so a width of 5 takes 3 bytes.
    const size_t rowBytes = size_t(w + 1) / 2;
    for (int y = 0; y < h; ++y) {
      if (in.left() < rowBytes) {
        std::free(pixels);
        return 0;
      }
      const uint8_t* row = in.here();
      uint8_t* d = pixels + size_t(y) * size_t(w);
      // The left pixel is in the high half of the byte; times 16 spreads the values 0 to 15 over 0
      // to 240.
      for (int x = 0; x < w; ++x) d[x] = uint8_t(((x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4) * 16);
      in.Skip(rowBytes);
    }
  } else {
    PrintCodecLine("readin");
    if (!in.ReadExact(pixels, size_t(w) * size_t(h))) {
      std::free(pixels);
      return 0;
    }
    PrintCodecLine("ok");
  }
  SetImagePixels(image, w, h, Gray8, pixels, nullptr);
  return 1;
}

int CelCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeCel(image, file.data(), file.size());
}

int CelCodec::Save(Image* image, const char* name, void*) {
  if (!image || image->error || image->width <= 0 || image->height <= 0 || !image->format || !image->pixels) return 0;
  // The header has two bytes for each dimension.
  if (image->width > 0xFFFF || image->height > 0xFFFF) return 0;
  std::unique_ptr<Image> gray;
  const Image* src = image;
  if (image->format != Gray8) {
    // Convert works on a clone, so the caller's picture keeps its format; the unique_ptr frees the
    // clone on every return.
    gray.reset(image->Clone());
    if (!gray) return 0;
    gray->Convert(Gray8);
    if (gray->error || gray->format != Gray8) return 0;
    src = gray.get();
  }
  FileWriter out(name);
  if (!out.isOpen()) return 0;
  // DecodeCel takes the depth from byte 5, here 8; the bytes not set stay zero.
  uint8_t head[32] = {'K', 'i', 'S', 'S', 32, 8};
  head[8] = uint8_t(src->width);
  head[9] = uint8_t(src->width >> 8);
  head[10] = uint8_t(src->height);
  head[11] = uint8_t(src->height >> 8);
  out.Write(head, sizeof head);
  out.Write(src->pixels, size_t(src->width) * size_t(src->height));
  return out.Close() ? 1 : 0;
}
