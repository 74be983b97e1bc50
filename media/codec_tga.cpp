/*
 * Decodes Targa pictures, colour-mapped or true-colour, raw or run-length coded. DecodeTga checks
 * the 18-byte header, reads or skips the colour map, collects the pixels in file order and then
 * copies them row by row into top-first order before handing them to the image. Pixel data cut
 * short is not an error: the missing part stays zero.
 */
#include "media/codec_tga.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

// Expands packets until count pixels are done or the input ends, and returns the source bytes
// used.
size_t UnpackTgaRuns(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t count, int bpp) {
  size_t in = 0, done = 0;
  const size_t b = size_t(bpp);
  while (done < count && in < srcSize) {
    const int header = src[in++];
    // The low seven bits hold the length minus one and the top bit marks a run: 0x82 repeats one
    // pixel 3 times, 0x02 is followed by 3 separate pixels.
    size_t n = size_t(header & 0x7F) + 1;
    // A packet may claim more pixels than the picture has left.
    if (n > count - done) n = count - done;
    if (header & 0x80) {
      if (srcSize - in < b) break;
      for (size_t k = 0; k < n; ++k) std::memcpy(dst + (done + k) * b, src + in, b);
      in += b;
      done += n;
    } else {
      // Copies just the whole pixels that are present; a shorter packet means the input is used
      // up.
      size_t whole = (srcSize - in) / b;
      size_t take = n < whole ? n : whole;
      std::memcpy(dst + done * b, src + in, take * b);
      in += take * b;
      done += take;
      if (take < n) break;
    }
  }
  return in;
}

int DecodeTga(Image* image, const uint8_t* data, size_t size) {
  if (size < 18) return 0;
  const int idLength = data[0], mapType = data[1], type = data[2];
  const int mapLength = ReadLE16(data + 5), mapEntryBits = data[7];
  const int w = ReadLE16(data + 12), h = ReadLE16(data + 14);
  const int depth = data[16], descriptor = data[17];
  if (type != 1 && type != 2 && type != 9 && type != 10) return 0;
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return 0;
  if (mapType != 0 && mapType != 1) return 0;
  const bool mapped = type == 1 || type == 9;
  // Colour-mapped pictures need 24-bit map entries (at most 256) and 8-bit
  // indices; true-colour pictures need more than 8 bits.
  if (mapped && (mapEntryBits != 24 || mapLength > 256 || depth != 8)) return 0;
  if (!mapped && depth == 8) return 0;

  // Depth 8 gets here only with a colour map, hence Indexed8.
  const int format = depth == 16 ? Argb1555 : depth == 8 ? Indexed8 : depth == 24 ? Rgb24 : Argb32;
  const int bpp = Image::BytesPerPixel(format);
  if (!CheckedImageBytes(w, h, bpp)) return 0;

  ByteReader in(data, size);
  in.Seek(18 + size_t(idLength));
  uint8_t* palette = nullptr;
  if (mapped) {
    palette = AllocPalette();
    if (!palette) return 0;
    for (int i = 0; i < mapLength; ++i) {
      uint8_t bgr[3];
      in.Read(bgr, 3);
      // Map entries are stored B, G, R, the palette is R, G, B.
      palette[i * 3 + 0] = bgr[2];
      palette[i * 3 + 1] = bgr[1];
      palette[i * 3 + 2] = bgr[0];
    }
  } else {
    // A map in a true-colour file is passed over. Entry sizes round to whole bytes: 15 and 16 bits
    // give 2, 24 bits give 3.
    in.Skip(size_t(mapLength) * size_t((mapEntryBits + 1) >> 3));
  }

  const size_t count = size_t(w) * size_t(h);
  std::vector<uint8_t> stored(count * size_t(bpp), 0);  // in file row order
  if (type == 1 || type == 2)
    in.Read(stored.data(), stored.size());
  else
    UnpackTgaRuns(in.here(), in.left(), stored.data(), count, bpp);

  uint8_t* pixels = AllocImagePixels(w, h, bpp);
  if (!pixels) {
    std::free(palette);
    return 0;
  }
  const bool topFirst = (descriptor & 0x20) != 0;
  const size_t rowBytes = size_t(w) * size_t(bpp);
  for (int r = 0; r < h; ++r) {
    // Without the top-first bit the file starts with the bottom row: in a picture 3 rows high,
    // file row 0 becomes row 2.
    const int y = topFirst ? r : h - 1 - r;
    std::memcpy(pixels + size_t(y) * rowBytes, stored.data() + size_t(r) * rowBytes, rowBytes);
  }
  SetImagePixels(image, w, h, format, pixels, palette);
  return 1;
}

int TgaCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image || !ReadImageFile(name, &file)) return 0;
  return DecodeTga(image, file.data(), file.size());
}
