// A corpus of damaged files for every codec: every short prefix, random bit
// flips and extreme header bytes. No variant may crash or read outside its
// buffers (run under AddressSanitizer); a picture that loads has a pixel
// buffer that covers its size and survives conversion and resizing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
#include "tests/media/codec_fixtures.h"
#include "tools/mkdata/image_writers.h"

namespace {

using fixtures::Bytes;
using DecodeFn = int (*)(Image*, const uint8_t*, size_t);

// One intact file and the decoder it is fed to directly, without going through a file on disk; the
// name goes into the assertion messages.
struct Sample {
  std::string name;
  Bytes file;
  DecodeFn decode;
};

Picture Pattern(int w, int h) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.Set(x, y, x * 17, y * 29, (x * y) & 255, (x + y) * 9);
  return p;
}

// The modulo keeps each index inside a table of the given size (at most 256, to fit a byte). The i
// / 5 term shifts the sequence every five entries, so it does not simply repeat after one pass
// over the table.
Bytes Indices(int n, int colours) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.push_back(uint8_t((i * 7 + i / 5) % colours));
  return b;
}

// A 7-pixel-wide BMP; a negative height is written to the header as it is and marks rows stored
// top first, while the data size uses its absolute value.
Bytes BmpFile(int bits, int32_t height) {
  const int w = 7, h = height < 0 ? -height : height;
  // Rows are padded to 4 bytes: at 24 bits, (168 + 31) / 32 = 6 words, so 24 bytes hold 21 bytes
  // of pixels and 3 of padding.
  const size_t row = size_t((w * bits + 31) / 32) * 4;
  const int entries = bits <= 8 ? 1 << bits : 0;
  fixtures::Sink f;
  const uint32_t offset = 54 + uint32_t(entries) * 4;
  f.Text("BM"), f.U32LE(offset + uint32_t(row) * uint32_t(h)), f.U32LE(0), f.U32LE(offset);
  f.U32LE(40), f.U32LE(w), f.U32LE(uint32_t(height)), f.U16LE(1), f.U16LE(bits), f.U32LE(0);
  f.U32LE(uint32_t(row) * uint32_t(h));
  for (int i = 0; i < 4; ++i) f.U32LE(0);
  for (int i = 0; i < entries * 4; ++i) f.U8(i * 5);
  for (size_t i = 0; i < row * size_t(h); ++i) f.U8(i * 13 + 1);
  return f.b;
}

// A 9 x 5 TGA with a 2-byte identification field, so a decoder has to skip it before the colour
// map or the pixels. Types 1 and 9 get a map of 16 entries of 3 bytes.
Bytes TgaFile(int type, int depth, bool rle) {
  const int w = 9, h = 5, bpp = depth / 8;
  fixtures::Sink f;
  const bool mapped = type == 1 || type == 9;
  f.U8(2), f.U8(mapped ? 1 : 0), f.U8(type), f.U16LE(0), f.U16LE(mapped ? 16 : 0), f.U8(mapped ? 24 : 0);
  f.U16LE(0), f.U16LE(0), f.U16LE(w), f.U16LE(h), f.U8(depth), f.U8(0x20), f.U8('i'), f.U8('d');
  if (mapped)
    for (int i = 0; i < 48; ++i) f.U8(i * 5);
  int done = 0, k = 0;
  while (done < w * h) {
    if (!rle) {
      for (int b = 0; b < bpp; ++b) f.U8(done * 3 + b);
      ++done;
      continue;
    }
    // Packet lengths cycle through 1, 2, 3, 4 without regard to the rows: the fourth packet covers
    // pixels 6 to 9 and so crosses the end of the first row of 9.
    int n = 1 + (k++ % 4);
    // The last packet is clipped to the picture: 43 of 45 pixels are done when a packet of 3 comes
    // up, so it shrinks to 2.
    if (n > w * h - done) n = w * h - done;
    // k has already been advanced, so the first packet is a run and the kinds then alternate. In
    // both kinds the count is stored less one.
    if (k % 2) {
      f.U8(0x80 | (n - 1));
      for (int b = 0; b < bpp; ++b) f.U8((k * 11 + b) & (mapped ? 15 : 255));
    } else {
      f.U8(n - 1);
      for (int i = 0; i < n * bpp; ++i) f.U8((i * 7) & (mapped ? 15 : 255));
    }
    done += n;
  }
  return f.b;
}

Bytes RasFile(int depth, int type) {
  const int w = 5, h = 4;
  // Rows are padded to 16 bits: 5 pixels of 24 bits are 15 bytes, stored as 16.
  const size_t row = size_t((depth * w + 15) / 16) * 2;
  Bytes rows;
  // Every third byte is 0x80, the escape byte of the run-length form, and no other value repeats
  // more than twice in a row. The type 2 samples therefore consist of literals and lone escapes.
  for (size_t i = 0; i < row * h; ++i) rows.push_back(uint8_t(i % 3 == 0 ? 0x80 : (i / 4) * 9));
  Bytes map;
  if (depth == 8)
    for (int i = 0; i < 48; ++i) map.push_back(uint8_t(i * 5));
  return fixtures::MakeRas(w, h, depth, type, depth == 8 ? 1 : 0, map, rows);
}

Bytes PngFile(int colorType, int depth, bool interlace, bool trns) {
  fixtures::PngSpec s;
  s.width = 6;
  s.height = 5;
  s.colorType = colorType;
  s.bitDepth = depth;
  s.interlace = interlace;
  int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                 : colorType == PNG_COLOR_TYPE_GRAY_ALPHA                                   ? 2
                                                                                            : 1;
  // Samples are packed and each row is rounded up to whole bytes: 6 gray pixels of 2 bits take 12
  // bits, so 2 bytes.
  const size_t rowBytes = (size_t(s.width) * size_t(channels) * size_t(depth) + 7) / 8;
  for (size_t i = 0; i < rowBytes * size_t(s.height); ++i) s.rows.push_back(uint8_t(i * 37 % 251));
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // The palette has an entry for every value the bit depth can hold, so no index in the rows
    // falls outside it.
    for (int i = 0; i < (1 << depth); ++i) s.palette.push_back({uint8_t(i * 9), uint8_t(i * 3), uint8_t(255 - i)});
    // Only the first three entries get an alpha value; PNG treats the entries after them as
    // opaque.
    if (trns) s.trnsAlpha = {0, 100, 200};
  } else if (trns) {
    s.trnsColor = true;
    s.trnsValue.gray = 1;
    s.trnsValue.red = 1;
  }
  return fixtures::MakePng(s);
}

// Builds one or more small files per codec. Each of them has to decode intact, which
// EverySampleLoadsIntact checks, since damage to a file that was refused anyway would reach little
// of its decoder.
std::vector<Sample> Corpus() {
  std::vector<Sample> c;
  for (int bits : {1, 4, 8, 16, 24, 32}) c.push_back({"bmp" + std::to_string(bits), BmpFile(bits, 3), DecodeBmp});
  c.push_back({"bmp top first", BmpFile(24, -3), DecodeBmp});
  c.push_back({"bmp writer", WriteBmp24(Pattern(5, 4)), DecodeBmp});

  c.push_back({"ppm P3", {}, DecodePpm});
  std::string p3 = "P3\n# comment\n3 2\n255\n";
  for (int i = 0; i < 18; ++i) p3 += std::to_string(i * 14) + (i % 3 == 2 ? "\n" : " ");
  // Fills the entry pushed above through back(), so nothing may be pushed in between.
  c.back().file.assign(p3.begin(), p3.end());
  std::string p6 = "P6 3 2 255\n";
  for (int i = 0; i < 18; ++i) p6 += char(i * 14);
  c.push_back({"ppm P6", Bytes(p6.begin(), p6.end()), DecodePpm});

  {
    fixtures::IffSpec s;
    // 19 pixels need 3 bytes but a plane row is rounded up to 4, which leaves padding bits to
    // skip. 5 planes match the 32 entries in the 96 map bytes.
    s.width = 19, s.height = 3, s.planes = 5, s.cmap = Bytes(96, 0x5A), s.compress = true;
    s.values.assign(57, 0);
    for (int i = 0; i < 57; ++i) s.values[size_t(i)] = uint32_t(i % 32);
    c.push_back({"iff indexed", fixtures::MakeIff(s), DecodeIff});
    // The same spec is reused down to the deep sample, so fields that are not assigned again, such
    // as the colour map and the compression, carry over.
    s.planes = 6, s.camg = true, s.camgValue = 0x80;
    c.push_back({"iff half-brite", fixtures::MakeIff(s), DecodeIff});
    s.camgValue = 0x800;
    for (int i = 0; i < 57; ++i) s.values[size_t(i)] = uint32_t(i * 5 % 64);
    c.push_back({"iff ham6", fixtures::MakeIff(s), DecodeIff});
    s.planes = 8;
    for (int i = 0; i < 57; ++i) s.values[size_t(i)] = uint32_t(i * 13 % 256);
    c.push_back({"iff ham8", fixtures::MakeIff(s), DecodeIff});
    s.planes = 24, s.camg = false, s.compress = false;
    // The largest value, 56 * 0x030507 = 11082120, still fits the 24 planes.
    for (int i = 0; i < 57; ++i) s.values[size_t(i)] = uint32_t(i * 0x030507);
    c.push_back({"iff deep", fixtures::MakeIff(s), DecodeIff});
  }

  c.push_back({"tga 1", TgaFile(1, 8, false), DecodeTga});
  c.push_back({"tga 9", TgaFile(9, 8, true), DecodeTga});
  for (int depth : {16, 24, 32}) {
    c.push_back({"tga 2/" + std::to_string(depth), TgaFile(2, depth, false), DecodeTga});
    c.push_back({"tga 10/" + std::to_string(depth), TgaFile(10, depth, true), DecodeTga});
  }
  c.push_back({"tga writer", WriteTga(Pattern(6, 3), 32), DecodeTga});

  {
    // The one-plane picture is 3 pixels wide in lines of 4 bytes, so each line ends in a byte that
    // is not a pixel.
    Bytes lines1 = Indices(4 * 6, 200), lines3 = Indices(3 * 4 * 6, 256);
    Bytes pal(768, 0x33);
    c.push_back({"pcx 1", fixtures::MakePcx(3, 6, 1, 4, lines1, &pal), DecodePcx});
    c.push_back({"pcx 3", fixtures::MakePcx(4, 6, 3, 4, lines3, nullptr), DecodePcx});
  }

  c.push_back({"cel old", {5, 0, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, DecodeCel});
  {
    Bytes kiss(32, 0);
    std::memcpy(kiss.data(), "KiSS", 4);
    kiss[4] = 32, kiss[5] = 8, kiss[8] = 3, kiss[10] = 2;
    for (int i = 0; i < 6; ++i) kiss.push_back(uint8_t(i * 40));
    c.push_back({"cel kiss", kiss, DecodeCel});
  }

  for (int depth : {1, 8, 24, 32})
    for (int type : {1, 2, 3})
      c.push_back({"ras " + std::to_string(depth) + "/" + std::to_string(type), RasFile(depth, type), DecodeRas});

  {
    // This frame has no local table and uses the 4 global entries with 2-bit indices; the next one
    // brings its own 16 entries and 4-bit indices.
    fixtures::GifFrame a{5, 4, Indices(20, 4), {}, 2};
    fixtures::GifFrame b{7, 3, Indices(21, 16), Bytes(48, 9), 4};
    Bytes table;
    for (int i = 0; i < 12; ++i) table.push_back(uint8_t(i * 20));
    c.push_back({"gif", fixtures::MakeGif(8, 8, table, {a, b}), DecodeGif});
    // The first 320 pairs of neighbouring indices all differ, so the code table grows past 512
    // entries and the codes widen from 9 to 10 bits.
    fixtures::GifFrame big{40, 40, Indices(1600, 256), {}, 8};
    c.push_back({"gif 8 bit", fixtures::MakeGif(40, 40, Bytes(768, 1), {big}, false), DecodeGif});
  }

  // A lambda without captures converts to the plain function pointer that Sample holds.
  const DecodeFn png = [](Image* i, const uint8_t* d, size_t n) { return DecodePng(i, d, n); };
  c.push_back({"png rgb", PngFile(PNG_COLOR_TYPE_RGB, 8, false, false), png});
  c.push_back({"png rgba 16", PngFile(PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false), png});
  c.push_back({"png palette trns", PngFile(PNG_COLOR_TYPE_PALETTE, 4, false, true), png});
  c.push_back({"png gray interlaced", PngFile(PNG_COLOR_TYPE_GRAY, 8, true, false), png});
  c.push_back({"png gray trns", PngFile(PNG_COLOR_TYPE_GRAY, 2, false, true), png});
  c.push_back({"png gray alpha", PngFile(PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false), png});

  const DecodeFn jpeg = [](Image* i, const uint8_t* d, size_t n) { return DecodeJpeg(i, d, n); };
  JpegWriteOptions o;
  o.quality = 60;
  c.push_back({"jpeg baseline", WriteJpeg(Pattern(24, 16), o), jpeg});
  o.progressive = true;
  c.push_back({"jpeg progressive", WriteJpeg(Pattern(24, 16), o), jpeg});
  // The options are reused, so progressive is switched off again to make the gray sample a
  // baseline file.
  o.progressive = false;
  o.gray = true;
  c.push_back({"jpeg gray", WriteJpeg(Pattern(16, 16), o), jpeg});
  return c;
}

// Checks a picture that loaded and puts it through the operations.
void Exercise(Image& img, const std::string& what) {
  // A failed ASSERT leaves only this function; the caller goes on with its next file.
  ASSERT_NE(img.pixels, nullptr) << what;
  ASSERT_GT(img.width, 0) << what;
  ASSERT_GT(img.height, 0) << what;
  ASSERT_EQ(img.bytesPerPixel, Image::BytesPerPixel(img.format)) << what;
  ASSERT_EQ(img.pixelCount, img.width * img.height) << what;
  const size_t bytes = size_t(img.pixelCount) * size_t(img.bytesPerPixel);
  // The volatile target keeps the compiler from dropping the read, so AddressSanitizer can report
  // a buffer shorter than the header claims.
  volatile uint8_t last = img.pixels[bytes - 1];  // the buffer covers the picture
  (void)last;
  if (img.format == Indexed8) {
    ASSERT_NE(img.palette, nullptr) << what;
  }
  // A damaged header can still load as a very large picture; those get the checks above but skip
  // the costly operations.
  if (img.pixelCount > 4096) return;
  img.Resize(3, 2);
  img.Convert(Argb32);
  img.Convert(Rgb565);
  EXPECT_EQ(img.error, 0) << what;
}

// The seed is fixed and the state runs on across samples, so a fresh process repeats the same
// flips. Adding or reordering samples changes the flips of those that follow.
uint32_t gRandom = 2024;
uint32_t Random() {
  gRandom = gRandom * 1664525u + 1013904223u;
  // The low bits of a generator modulo 2^32 repeat after short periods, so the lowest 8 are
  // dropped.
  return gRandom >> 8;
}

TEST(CodecCorruptCorpus, EverySampleLoadsIntact) {
  testing::internal::CaptureStdout();
  for (const Sample& s : Corpus()) {
    Image img;
    EXPECT_EQ(s.decode(&img, s.file.data(), s.file.size()), 1) << s.name;
    if (img.pixels) Exercise(img, s.name);
  }
  testing::internal::GetCapturedStdout();
}

TEST(CodecCorruptCorpus, DamagedFilesNeverCrash) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  size_t variants = 0, loaded = 0;
  for (const Sample& s : Corpus()) {
    // Decodes one variant into a fresh Image. A refusal is a valid result; only a picture that
    // loads is checked further.
    auto run = [&](const Bytes& file, const std::string& what) {
      // An exact-size heap copy, so that any read past the end is caught.
      std::vector<uint8_t> copy(file);
      Image img;
      ++variants;
      if (s.decode(&img, copy.data(), copy.size())) {
        ++loaded;
        Exercise(img, what);
      }
    };
    // Every prefix of the first 300 bytes, then a hundred more.
    const size_t n = s.file.size();
    // Starts at the empty file and stops short of the full one. With n = 2000 the lengths go up by
    // 1 to 300 and then by 21.
    for (size_t len = 0; len < n; len += len < 300 ? 1 : (n / 100 + 1))
      run(Bytes(s.file.begin(), s.file.begin() + long(len)), s.name + " cut " + std::to_string(len));
    // Extreme values in each header byte.
    for (size_t at = 0; at < n && at < 64; ++at)
      for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        // Each variant starts from the intact file, so damage does not add up.
        Bytes b = s.file;
        b[at] = v;
        run(b, s.name + " byte " + std::to_string(at) + "=" + std::to_string(v));
      }
    // Random bit flips, half of them in the first 64 bytes.
    for (int k = 0; k < 300; ++k) {
      Bytes b = s.file;
      const int flips = 1 + int(Random() % 3);
      for (int f = 0; f < flips; ++f) {
        // Odd k aims at the first 64 bytes, or the whole file when it is shorter; even k can hit
        // any byte.
        size_t at = (k & 1) ? Random() % (n < 64 ? n : 64) : Random() % n;
        b[at] ^= uint8_t(1u << (Random() % 8));
      }
      run(b, s.name + " flip " + std::to_string(k));
    }
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  // Lower bounds that fail if the loops above stop producing variants, or if so few load that
  // Exercise hardly runs.
  EXPECT_GT(variants, 20000u);
  EXPECT_GT(loaded, 1000u);
}

}  // namespace
