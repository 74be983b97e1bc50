// BMP: every bit count, row padding, orientation, run-length bodies, the
// refusals and the writer of the demo data.
#include <gtest/gtest.h>

#include <cstring>

#include "media/codec_bmp.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"
#include "tools/mkdata/image_writers.h"

namespace {

using fixtures::Bytes;

// A BMP with the given header values; rows as stored (bottom first for a
// positive height), each already padded.
Bytes MakeBmp(int32_t width, int32_t height, int bits, const Bytes& paletteBgrx, const Bytes& rows,
              uint32_t compression = 0) {
  fixtures::Sink f;
  const uint32_t offset = 54 + uint32_t(paletteBgrx.size());
  f.Text("BM");
  f.U32LE(offset + uint32_t(rows.size()));
  f.U32LE(0);
  f.U32LE(offset);
  f.U32LE(40);
  f.U32LE(uint32_t(width));
  f.U32LE(uint32_t(height));
  f.U16LE(1);
  f.U16LE(bits);
  f.U32LE(compression);
  f.U32LE(uint32_t(rows.size()));
  for (int i = 0; i < 4; ++i) f.U32LE(0);
  f.Append(paletteBgrx);
  f.Append(rows);
  return f.b;
}

Bytes GrayPalette(int entries) {
  Bytes p;
  for (int i = 0; i < entries; ++i) p.insert(p.end(), {uint8_t(i * 3), uint8_t(i * 2), uint8_t(i), 0});
  return p;
}

TEST(BmpCodec, TwentyFourBitsThreeWideAndTheWriter) {
  Picture pic(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.Set(x, y, 10 * x + 1, 20 * y + 2, 30 + x + y);
  Bytes file = WriteBmp24(pic);
  ASSERT_EQ(file.size(), 54u + 2 * 12);  // 9 data bytes and 3 padding bytes per row
  uint32_t sizeField = file[2] | file[3] << 8 | file[4] << 16 | uint32_t(file[5]) << 24;
  EXPECT_EQ(sizeField, file.size());
  Image img;
  ASSERT_EQ(DecodeBmp(&img, file.data(), file.size()), 1);
  EXPECT_EQ(img.format, Rgb24);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(0, std::memcmp(img.pixels + (y * 3 + x) * 3, pic.At(x, y), 3)) << x << y;
  // Through the registry as a file.
  Image loaded;
  EXPECT_EQ(fixtures::LoadBytes(&loaded, file, ".bmp"), 1);
  EXPECT_EQ(loaded.bytesPerRow, 9);
}

TEST(BmpCodec, EightBitsFiveWide) {
  Bytes rows = {0, 1, 2, 3, 4, 0, 0, 0,   // bottom row
                5, 6, 7, 8, 9, 0, 0, 0};  // top row
  Bytes file = MakeBmp(5, 2, 8, GrayPalette(256), rows);
  Image img;
  ASSERT_EQ(DecodeBmp(&img, file.data(), file.size()), 1);
  EXPECT_EQ(img.format, Indexed8);
  const uint8_t expected[10] = {5, 6, 7, 8, 9, 0, 1, 2, 3, 4};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 10));
  ASSERT_NE(img.palette, nullptr);
  EXPECT_EQ(img.palette[9 * 3 + 0], 9);  // R from the third byte
  EXPECT_EQ(img.palette[9 * 3 + 1], 18);
  EXPECT_EQ(img.palette[9 * 3 + 2], 27);
}

TEST(BmpCodec, OneAndFourBitsMostSignificantFirst) {
  // 1 bit, 10 wide: 4 bytes per row; pixel 0 is the top bit of byte 0.
  Bytes rows1 = {0x80, 0x40, 0, 0};
  Bytes file1 = MakeBmp(10, 1, 1, GrayPalette(2), rows1);
  Image a;
  ASSERT_EQ(DecodeBmp(&a, file1.data(), file1.size()), 1);
  const uint8_t e1[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(0, std::memcmp(a.pixels, e1, 10));
  EXPECT_EQ(a.palette[1 * 3], 1);
  EXPECT_EQ(a.palette[2 * 3], 0);  // only two entries read

  Bytes rows4 = {0x12, 0x3F, 0, 0};
  Bytes file4 = MakeBmp(3, 1, 4, GrayPalette(16), rows4);
  Image b;
  ASSERT_EQ(DecodeBmp(&b, file4.data(), file4.size()), 1);
  const uint8_t e4[3] = {1, 2, 3};
  EXPECT_EQ(0, std::memcmp(b.pixels, e4, 3));

  const uint8_t row[2] = {0x21, 0x80};
  EXPECT_EQ(GetPackedPixel(row, 4, 0), 1);
  EXPECT_EQ(GetPackedPixel(row, 4, 1), 2);
  EXPECT_EQ(GetPackedPixel(row, 1, 15), 1);
  EXPECT_EQ(GetPackedPixel(row, 1, 0), 1);
  EXPECT_EQ(GetPackedPixel(row, 1, 1), 0);
}

TEST(BmpCodec, SixteenAndThirtyTwoBits) {
  Bytes rows16 = {0x1F, 0xF8, 0, 0};  // 0xF81F, padded to 4
  Bytes f16 = MakeBmp(1, 1, 16, {}, rows16);
  Image a;
  ASSERT_EQ(DecodeBmp(&a, f16.data(), f16.size()), 1);
  EXPECT_EQ(a.format, Rgb565);
  EXPECT_EQ(a.pixels[0], 0x1F);
  EXPECT_EQ(a.pixels[1], 0xF8);

  Bytes rows32 = {1, 2, 3, 0x44};
  Bytes f32 = MakeBmp(1, 1, 32, {}, rows32);
  Image b;
  ASSERT_EQ(DecodeBmp(&b, f32.data(), f32.size()), 1);
  EXPECT_EQ(b.format, Argb32);
  EXPECT_EQ(b.pixels[3], 0x44);  // the fourth byte as stored
}

TEST(BmpCodec, OrientationFromTheSigns) {
  Bytes rows = {1, 1, 1, 2, 2, 2, 0, 0,  // first stored row
                3, 3, 3, 4, 4, 4, 0, 0};
  Bytes topFirst = MakeBmp(2, -2, 24, {}, rows);
  Image a;
  ASSERT_EQ(DecodeBmp(&a, topFirst.data(), topFirst.size()), 1);
  EXPECT_EQ(a.height, 2);
  EXPECT_EQ(a.pixels[0], 1);
  EXPECT_EQ(a.pixels[6], 3);
  // A negative width mirrors each row, pixel by pixel.
  Bytes mirrored = MakeBmp(-2, -2, 24, {}, rows);
  Image b;
  ASSERT_EQ(DecodeBmp(&b, mirrored.data(), mirrored.size()), 1);
  EXPECT_EQ(b.width, 2);
  EXPECT_EQ(b.pixels[0], 2);
  EXPECT_EQ(b.pixels[3], 1);
}

TEST(BmpCodec, Refusals) {
  Bytes good = MakeBmp(1, 1, 24, {}, {1, 2, 3, 0});
  Image img;
  ASSERT_EQ(DecodeBmp(&img, good.data(), good.size()), 1);
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  const Case cases[] = {
      {"type", 0, 'X'},          {"file size", 2, 59},       {"header size", 14, 12}, {"planes", 26, 2},
      {"bit count", 28, 2},      {"RLE8 of 24 bits", 30, 1}, {"RLE4 of 24 bits", 30, 2}, {"JPEG body", 30, 4},
      {"PNG body", 30, 5},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    bad[c.offset] = c.value;
    Image out;
    EXPECT_EQ(DecodeBmp(&out, bad.data(), bad.size()), 0) << c.what;
  }
  Bytes cut(good.begin(), good.begin() + 40);
  EXPECT_EQ(DecodeBmp(&img, cut.data(), cut.size()), 0);
  // Bit fields are read as the plain layout.
  Bytes fields = MakeBmp(1, 1, 16, {}, {0, 0, 0, 0}, 3);
  EXPECT_EQ(DecodeBmp(&img, fields.data(), fields.size()), 1);
}

TEST(BmpCodec, RunLengthEightBits) {
  // 6 x 4, bottom row first.
  const Bytes body = {
      0x03, 0x05, 0x00, 0x03, 0x07, 0x08, 0x09, 0x00,  // a run of 3, an absolute run of 3 and its pad byte
      0x00, 0x00,                                      // end of line
      0x02, 0x01, 0x00, 0x02, 0x03, 0x01,              // a run of 2, then 3 right and 1 row up
      0x01, 0x04, 0x05, 0x06,                          // one pixel; a run past the row's end is dropped
      0x00, 0x00,                                      // end of line
      0x08, 0x02,                                      // a run of 8 in a row of 6
      0x00, 0x01,                                      // end of picture
      0x04, 0x09,                                      // after the end: not read
  };
  Bytes file = MakeBmp(6, 4, 8, GrayPalette(256), body, 1);
  Image img;
  ASSERT_EQ(DecodeBmp(&img, file.data(), file.size()), 1);
  EXPECT_EQ(img.format, Indexed8);
  const uint8_t expected[24] = {
      2, 2, 2, 2, 2, 2,  // the last file row is the top
      0, 0, 0, 0, 0, 4,  //
      1, 1, 0, 0, 0, 0,  //
      5, 5, 5, 7, 8, 9,  // the first file row is the bottom
  };
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 24));
  EXPECT_EQ(img.palette[3 * 4 + 0], 4);  // palette entry 4 is (4, 8, 12): R, G, B from B, G, R, x
  EXPECT_EQ(img.palette[3 * 4 + 2], 12);

  // A negative height reads the rows top first; a negative width fills
  // each row from its right end.
  Bytes mirrored = MakeBmp(-3, -2, 8, GrayPalette(256), {0x02, 0x01, 0x01, 0x02, 0x00, 0x00, 0x03, 0x03}, 1);
  Image m;
  ASSERT_EQ(DecodeBmp(&m, mirrored.data(), mirrored.size()), 1);
  const uint8_t expectedMirrored[6] = {2, 1, 1, 3, 3, 3};
  EXPECT_EQ(0, std::memcmp(m.pixels, expectedMirrored, 6));

  // Data that end early, in a run, an absolute run or a delta, leave zero
  // pixels.
  for (const Bytes& cut : {Bytes{0x02}, Bytes{0x00, 0x04, 0x07, 0x08}, Bytes{0x00, 0x02, 0x01}, Bytes{}}) {
    Bytes f = MakeBmp(6, 4, 8, GrayPalette(256), cut, 1);
    Image c;
    ASSERT_EQ(DecodeBmp(&c, f.data(), f.size()), 1);
    EXPECT_EQ(c.pixels[18], cut.size() == 4 ? 7 : 0);
    EXPECT_EQ(c.pixels[19], cut.size() == 4 ? 8 : 0);
    EXPECT_EQ(c.pixels[20], 0);
  }
}

TEST(BmpCodec, RunLengthFourBits) {
  // 7 x 2, bottom row first; runs and absolute runs of nibbles, high first.
  const Bytes body = {
      0x05, 0x12,              // 1 2 1 2 1
      0x00, 0x03, 0x34, 0x50,  // 3 4 and a 5 past the row's end (two bytes: no pad)
      0x00, 0x00,              // end of line
      0x00, 0x05, 0x67, 0x89, 0xA0, 0x00,  // 6 7 8 9 A: three bytes and a pad byte
      0x02, 0xBC,                          // B C
      0x00, 0x01,                          // end of picture
  };
  Bytes file = MakeBmp(7, 2, 4, GrayPalette(16), body, 2);
  Image img;
  ASSERT_EQ(DecodeBmp(&img, file.data(), file.size()), 1);
  EXPECT_EQ(img.format, Indexed8);
  const uint8_t expected[14] = {6, 7, 8, 9, 10, 11, 12, 1, 2, 1, 2, 1, 3, 4};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 14));
}

TEST(BmpCodec, ShortPixelDataIsZeroFilled) {
  Bytes rows = {9, 9, 9, 0};  // only the bottom row of two
  Bytes file = MakeBmp(1, 2, 24, {}, rows);
  Image img;
  ASSERT_EQ(DecodeBmp(&img, file.data(), file.size()), 1);
  const uint8_t expected[6] = {0, 0, 0, 9, 9, 9};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 6));
}

TEST(BmpCodec, SaveAndReadBack) {
  Image img(3, 2, Rgb24);
  for (int i = 0; i < 18; ++i) img.pixels[i] = uint8_t(i * 7);
  std::string path = fixtures::TempPath("out.bmp");
  ASSERT_EQ(img.Save(path.c_str()), 1);
  Bytes file = fixtures::ReadFile(path);
  ASSERT_EQ(file.size(), 54u + 24);  // rows of 12 bytes
  EXPECT_EQ(file[10], 54);
  Image back(path.c_str());
  ASSERT_EQ(back.valid, 1);
  EXPECT_EQ(0, std::memcmp(back.pixels, img.pixels, 18));

  Image indexed(2, 1, Indexed8);
  for (int i = 0; i < 768; ++i) indexed.palette[i] = uint8_t(i / 3);
  indexed.pixels[0] = 4;
  indexed.pixels[1] = 200;
  ASSERT_EQ(indexed.Save(path.c_str()), 1);
  Bytes f8 = fixtures::ReadFile(path);
  EXPECT_EQ(f8.size(), 1078u + 4);
  EXPECT_EQ(f8[10] | f8[11] << 8, 1078);
  EXPECT_EQ(f8[28], 8);
  Image back8(path.c_str());
  ASSERT_EQ(back8.format, Indexed8);
  EXPECT_EQ(back8.pixels[1], 200);
  EXPECT_EQ(back8.palette[200 * 3], 200);

  Image r565(1, 1, Rgb565);
  r565.pixels[0] = 0xFF;
  r565.pixels[1] = 0xFF;
  ASSERT_EQ(r565.Save(path.c_str()), 1);
  Bytes f565 = fixtures::ReadFile(path);
  EXPECT_EQ(f565[54], 248);
  EXPECT_EQ(f565[55], 252);
  EXPECT_EQ(f565[56], 248);

  Image gray(1, 1, Gray8);
  EXPECT_EQ(gray.Save(path.c_str()), 0);  // not a format the writer takes
  EXPECT_EQ(img.Save("/nonexistent-folder/out.bmp"), 0);
  std::remove(path.c_str());
}

}  // namespace
