// TGA: true colour and colour-mapped, plain and run-length, orientation,
// the demo data's writer and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "media/codec_tga.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"
#include "tools/mkdata/image_writers.h"

namespace {

using fixtures::Bytes;

// Builds small TGA files in memory and checks what the decoder makes of them. TgaHeader writes the
// 18-byte header plus any identification bytes; each test appends map and pixel bytes by hand and
// passes the result to Decode, or to LoadBytes with the .tga extension to go through loading by
// name. A return of 1 means a picture was produced and 0 a refusal. Expected pixels are in B, G, R
// order with the top row first.
Bytes TgaHeader(int type, int depth, int w, int h, int descriptor, int mapType = 0, int mapLength = 0,
                int mapBits = 0, int idLength = 0) {
  fixtures::Sink f;
  f.U8(idLength), f.U8(mapType), f.U8(type);
  f.U16LE(0), f.U16LE(mapLength), f.U8(mapBits);
  f.U16LE(0), f.U16LE(0), f.U16LE(w), f.U16LE(h);
  f.U8(depth), f.U8(descriptor);
  for (int i = 0; i < idLength; ++i) f.U8('i');
  return f.b;
}

int Decode(Image* img, const Bytes& file) { return DecodeTga(img, file.data(), file.size()); }

TEST(TgaCodec, WriterOutputLoadsTopRowFirst) {
  Picture pic(3, 2);
  // x * 40 and y * 90 give each of the six pixels its own colour, so a swapped row or column fails
  // the comparison below.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.Set(x, y, x * 40, y * 90, 7, 16 * x + y);
  for (int bits : {24, 32}) {
    Bytes file = WriteTga(pic, bits);
    // The offsets follow the header layout in TgaHeader: the type at byte 2, the depth at 16, the
    // descriptor at 17. Bit 0x20 of the descriptor says that the top row is stored first.
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], bits);
    EXPECT_EQ(file[17] & 0x20, 0x20);
    Image img;
    ASSERT_EQ(fixtures::LoadBytes(&img, file, ".tga"), 1);
    EXPECT_EQ(img.format, bits == 32 ? Argb32 : Rgb24);
    const int bpp = bits / 8;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(0, std::memcmp(img.pixels + (y * 3 + x) * bpp, pic.At(x, y), size_t(bpp))) << bits << x << y;
  }
}

TEST(TgaCodec, UncompressedOrientation) {
  const Bytes px = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  // If the three identification bytes were not skipped, the first pixel would read 'i' instead of
  // 1.
  Bytes top = TgaHeader(2, 24, 2, 2, 0x20, 0, 0, 0, 3);  // with an identification field
  top.insert(top.end(), px.begin(), px.end());
  Image a;
  ASSERT_EQ(Decode(&a, top), 1);
  EXPECT_EQ(a.pixels[0], 1);  // the first stored pixel is the top-left corner
  EXPECT_EQ(a.pixels[9], 4);

  // With bit 0x20 clear the bottom row is stored first, so the second stored row (3, 4) must end
  // up on top. Honouring bit 0x10 as well would put 4 at pixels[0].
  Bytes bottom = TgaHeader(2, 24, 2, 2, 0x10);  // right-to-left bit ignored
  bottom.insert(bottom.end(), px.begin(), px.end());
  Image b;
  ASSERT_EQ(Decode(&b, bottom), 1);
  EXPECT_EQ(b.pixels[0], 3);
  EXPECT_EQ(b.pixels[6], 1);
}

TEST(TgaCodec, SixteenBitsAndColourMaps) {
  Bytes f16 = TgaHeader(2, 16, 1, 1, 0x20);
  f16.insert(f16.end(), {0x1F, 0x80});
  Image a;
  ASSERT_EQ(Decode(&a, f16), 1);
  EXPECT_EQ(a.format, Argb1555);

  // Type 1: a 2-entry 24-bit map (B, G, R stored), 8-bit indices.
  Bytes f1 = TgaHeader(1, 8, 2, 1, 0x20, 1, 2, 24);
  // Map entries are stored B, G, R but the palette holds R, G, B, so 30 20 10 becomes 10 20 30.
  // The pixels stay indices and are not expanded.
  f1.insert(f1.end(), {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 1, 0});
  Image b;
  ASSERT_EQ(Decode(&b, f1), 1);
  EXPECT_EQ(b.format, Indexed8);
  const uint8_t pal[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  EXPECT_EQ(0, std::memcmp(b.palette, pal, 6));
  EXPECT_EQ(b.pixels[0], 1);

  // True colour with a colour map to skip.
  Bytes skip = TgaHeader(2, 24, 1, 1, 0x20, 1, 2, 16);
  // Two 16-bit entries take four bytes, the nines. True colour only steps over the map, so the
  // 16-bit entries refused for type 1 are accepted here.
  skip.insert(skip.end(), {9, 9, 9, 9, 0xAA, 0xBB, 0xCC});
  Image c;
  ASSERT_EQ(Decode(&c, skip), 1);
  EXPECT_EQ(c.pixels[0], 0xAA);
}

TEST(TgaCodec, RunLengthPackets) {
  // 0x83: the next pixel four times; 0x01: two literal pixels. The packets
  // cross the rows of this 3 x 2 picture.
  Bytes f10 = TgaHeader(10, 24, 3, 2, 0x20);
  f10.insert(f10.end(), {0x83, 5, 6, 7, 0x01, 8, 8, 8, 9, 9, 9});
  Image a;
  ASSERT_EQ(Decode(&a, f10), 1);
  const uint8_t e10[18] = {5, 6, 7, 5, 6, 7, 5, 6, 7, 5, 6, 7, 8, 8, 8, 9, 9, 9};
  EXPECT_EQ(0, std::memcmp(a.pixels, e10, 18));

  Bytes f9 = TgaHeader(9, 8, 5, 1, 0x20, 1, 1, 24);
  // Index 7 lies beyond the one-entry map and is still stored unchanged.
  f9.insert(f9.end(), {1, 2, 3, 0x83, 0, 0x00, 7});
  Image b;
  ASSERT_EQ(Decode(&b, f9), 1);
  const uint8_t e9[5] = {0, 0, 0, 0, 7};
  EXPECT_EQ(0, std::memcmp(b.pixels, e9, 5));

  // Missing data leave zero pixels; a run longer than the picture stops at it.
  Bytes cut = TgaHeader(10, 24, 4, 1, 0x20);
  // 0x02 announces three literal pixels but only two bytes follow. The incomplete pixel is not
  // written, and the decode still succeeds.
  cut.insert(cut.end(), {0x81, 1, 2, 3, 0x02, 4, 4});
  Image c;
  ASSERT_EQ(Decode(&c, cut), 1);
  const uint8_t ec[12] = {1, 2, 3, 1, 2, 3, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(c.pixels, ec, 12));
  uint8_t out[6] = {};
  const uint8_t longRun[] = {0xFF, 1, 2, 3};
  // 0xFF asks for 128 pixels where the output holds two of three bytes each. The result, 4,
  // matches the input bytes used: the packet byte and one pixel.
  EXPECT_EQ(UnpackTgaRuns(longRun, sizeof longRun, out, 2, 3), 4u);
  EXPECT_EQ(out[5], 3);
}

TEST(TgaCodec, RunsAcrossSixtyFourKilobytePieces) {
  // 256 x 256 32-bit pixels in packets of 3 literal pixels (13 bytes) and
  // runs of 2 (5 bytes), so that packets straddle every 64 KB boundary.
  const int w = 256, h = 256;
  Bytes file = TgaHeader(10, 32, w, h, 0x28);
  std::vector<uint32_t> expected;
  uint32_t colour = 1;
  // Each pass adds five pixels, so the loop ends at 65540, four more than the picture holds. The
  // surplus is never compared.
  while (expected.size() < size_t(w * h)) {
    file.push_back(0x02);
    for (int k = 0; k < 3; ++k, ++colour) {
      for (int b = 0; b < 4; ++b) file.push_back(uint8_t(colour >> (8 * b)));
      expected.push_back(colour);
    }
    file.push_back(0x81);
    for (int b = 0; b < 4; ++b) file.push_back(uint8_t(colour >> (8 * b)));
    for (int k = 0; k < 2; ++k) expected.push_back(colour);
    ++colour;
  }
  ASSERT_GT(file.size(), 3 * 65536u);
  Image img;
  ASSERT_EQ(fixtures::LoadBytes(&img, file, ".tga"), 1);
  for (int i = 0; i < w * h; ++i) {
    uint32_t v;
    std::memcpy(&v, img.pixels + i * 4, 4);
    ASSERT_EQ(v, expected[size_t(i)]) << i;
  }
}

TEST(TgaCodec, Refusals) {
  const struct {
    const char* what;
    Bytes header;
  } cases[] = {
      {"type 3", TgaHeader(3, 8, 1, 1, 0)},
      {"type 11", TgaHeader(11, 24, 1, 1, 0)},
      {"depth 15", TgaHeader(2, 15, 1, 1, 0)},
      {"colour-map type 2", TgaHeader(2, 24, 1, 1, 0, 2)},
      {"16-bit map entries", TgaHeader(1, 8, 1, 1, 0, 1, 2, 16)},
      {"32-bit map entries", TgaHeader(9, 8, 1, 1, 0, 1, 2, 32)},
      {"more than 256 entries", TgaHeader(1, 8, 1, 1, 0, 1, 257, 24)},
      {"colour-mapped 16-bit indices", TgaHeader(1, 16, 1, 1, 0, 1, 2, 24)},
      {"true colour of 8 bits", TgaHeader(2, 8, 1, 1, 0)},
      {"zero width", TgaHeader(2, 24, 0, 1, 0)},
      {"short header", Bytes(17, 0)},
  };
  for (const auto& c : cases) {
    Bytes file = c.header;
    file.resize(file.size() + 64, 0);
    Image img;
    EXPECT_EQ(Decode(&img, file), 0) << c.what;
  }
  Image img;
  EXPECT_EQ(img.Save(fixtures::TempPath("x.tga").c_str()), 0);
}

}  // namespace
