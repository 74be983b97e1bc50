// IFF/ILBM: indexed colour, extra half-brite, HAM6, HAM8, deep colour,
// ByteRun1 and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "media/codec_iff.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::IffSpec;

int Decode(Image* img, const Bytes& file) { return DecodeIff(img, file.data(), file.size()); }

Bytes Cmap(int entries) {
  Bytes c;
  for (int i = 0; i < entries; ++i) c.insert(c.end(), {uint8_t(i * 8 + 0x12), uint8_t(i * 4 + 0x34), uint8_t(0x56)});
  return c;
}

TEST(IffCodec, FivePlanesIndexedWithFourBitPalette) {
  for (bool compress : {false, true}) {
    IffSpec s;
    s.width = 20;  // two 16-pixel words per plane row
    s.height = 3;
    s.planes = 5;
    s.cmap = Cmap(32);
    s.compress = compress;
    for (int i = 0; i < 60; ++i) s.values.push_back(uint32_t(i % 32));
    Bytes file = fixtures::MakeIff(s);
    Image img;
    ASSERT_EQ(Decode(&img, file), 1) << compress;
    EXPECT_EQ(img.format, Indexed8);
    EXPECT_EQ(img.width, 20);
    EXPECT_EQ(img.height, 3);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(img.pixels[i], i % 32) << i;
    // Entry 0 (0x12, 0x34, 0x56) keeps only its upper four bits.
    EXPECT_EQ(img.palette[0], 0x11);
    EXPECT_EQ(img.palette[1], 0x33);
    EXPECT_EQ(img.palette[2], 0x55);
    EXPECT_EQ(img.palette[32 * 3], 0);  // beyond the CMAP
  }
  // Through the registry, under each of the codec's names.
  IffSpec s{4, 1, 1, {0, 1, 1, 0}, Cmap(2)};
  for (const char* ext : {".iff", ".lbm", ".ilbm", ".ehb", ".ham", ".ham8"}) {
    Image img;
    EXPECT_EQ(fixtures::LoadBytes(&img, fixtures::MakeIff(s), ext), 1) << ext;
  }
}

TEST(IffCodec, ExtraHalfBrite) {
  IffSpec s;
  s.width = 4;
  s.height = 1;
  s.planes = 6;
  s.camg = true;
  s.camgValue = 0x80;
  s.values = {1, 33, 63, 0};
  s.cmap = {0, 0, 0, 0xF0, 0x80, 0x40};  // two entries only: 32 to 63 derived from 0 to 31
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeIff(s)), 1);
  EXPECT_EQ(img.format, Indexed8);
  EXPECT_EQ(img.pixels[1], 33);
  EXPECT_EQ(img.palette[3], 0xFF);  // 0xF0 to four bits
  EXPECT_EQ(img.palette[33 * 3 + 0], 0x7F);
  EXPECT_EQ(img.palette[33 * 3 + 1], 0x44);
  EXPECT_EQ(img.palette[33 * 3 + 2], 0x22);

  // A 64-entry CMAP: entries 32 to 63 are its own, halved.
  s.cmap = Cmap(64);
  Image full;
  ASSERT_EQ(Decode(&full, fixtures::MakeIff(s)), 1);
  EXPECT_EQ(full.palette[40 * 3], uint8_t(40 * 8 + 0x12) >> 1);
}

TEST(IffCodec, Ham6) {
  IffSpec s;
  s.width = 4;
  s.height = 2;
  s.planes = 6;
  s.camg = true;
  s.camgValue = 0x800;
  s.cmap = {0x12, 0x34, 0x56, 0xA0, 0xB0, 0xC0};
  // 0x2F new red 15, 0x15 new blue 5, 0x33 new green 3, 0x01 palette entry 1.
  s.values = {0x2F, 0x15, 0x33, 0x01, 0x01, 0x2F, 0x00, 0x00};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeIff(s)), 1);
  EXPECT_EQ(img.format, Rgb24);
  EXPECT_EQ(img.palette, nullptr);
  const uint8_t row0[12] = {0x55, 0x33, 255, 85, 0x33, 255, 85, 51, 255, 0xCC, 0xBB, 0xAA};
  EXPECT_EQ(0, std::memcmp(img.pixels, row0, 12));
  // Each row starts again from palette entry 0.
  const uint8_t row1[6] = {0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 255};
  EXPECT_EQ(0, std::memcmp(img.pixels + 12, row1, 6));
}

TEST(IffCodec, Ham8AndDeepColour) {
  IffSpec s;
  s.width = 3;
  s.height = 1;
  s.planes = 8;
  s.camg = true;
  s.camgValue = 0x800;
  s.cmap = {0x13, 0x27, 0x3B};  // HAM8 keeps all eight bits
  s.values = {0x80 | 0x3F, 0x40 | 0x01, 0xC0 | 0x20};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeIff(s)), 1);
  ASSERT_EQ(img.format, Rgb24);
  // New red (63 << 2) | (0x13 & 3), then new blue, then new green.
  const uint8_t e[9] = {0x3B, 0x27, 0xFF, uint8_t(4 | 3), 0x27, 0xFF, 7, uint8_t(0x80 | 3), 0xFF};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 9));

  IffSpec d;
  d.width = 2;
  d.height = 1;
  d.planes = 24;
  d.values = {0x102030, 0xABCDEF};  // blue in planes 16-23, green 8-15, red 0-7
  Image deep;
  ASSERT_EQ(Decode(&deep, fixtures::MakeIff(d)), 1);
  const uint8_t de[6] = {0x10, 0x20, 0x30, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(0, std::memcmp(deep.pixels, de, 6));
}

TEST(IffCodec, Refusals) {
  IffSpec ok{4, 1, 2, {0, 1, 2, 3}, Cmap(4)};
  Image img;
  ASSERT_EQ(Decode(&img, fixtures::MakeIff(ok)), 1);

  Bytes pbm = fixtures::MakeIff(ok);
  std::memcpy(pbm.data() + 8, "PBM ", 4);
  EXPECT_EQ(Decode(&img, pbm), 0);
  Bytes notForm = fixtures::MakeIff(ok);
  notForm[0] = 'X';
  EXPECT_EQ(Decode(&img, notForm), 0);

  for (int planes : {9, 12, 16, 23, 25, 0}) {
    IffSpec s = ok;
    s.planes = planes;
    EXPECT_EQ(Decode(&img, fixtures::MakeIff(s)), 0) << planes;
  }
  IffSpec masked = ok;
  masked.masking = 1;
  EXPECT_EQ(Decode(&img, fixtures::MakeIff(masked)), 0);

  // A BODY before the BMHD.
  fixtures::Sink f;
  f.Text("FORM"), f.U32BE(16), f.Text("ILBM"), f.Text("BODY"), f.U32BE(2), f.U8(0), f.U8(0);
  EXPECT_EQ(Decode(&img, f.b), 0);
  // No BODY at all: only the form header and the BMHD.
  Bytes whole = fixtures::MakeIff(ok);
  EXPECT_EQ(Decode(&img, Bytes(whole.begin(), whole.begin() + 12 + 8 + 20)), 0);
}

TEST(IffCodec, ByteRun1) {
  const uint8_t packed[] = {2, 'a', 'b', 'c', 0xFE, 'x', 0x80, 0, 'z'};
  uint8_t out[16] = {};
  EXPECT_EQ(UnpackByteRun1(packed, sizeof packed, out, sizeof out), 7u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), "abcxxxz");
  // Stops at the end of the output.
  uint8_t small[4] = {};
  EXPECT_EQ(UnpackByteRun1(packed, sizeof packed, small, sizeof small), 4u);
  EXPECT_EQ(small[3], 'x');
  // A body that ends early leaves the rest of the picture zero.
  IffSpec s{16, 2, 1, std::vector<uint32_t>(32, 1), Cmap(2)};
  Bytes file = fixtures::MakeIff(s);
  file.resize(file.size() - 2);
  Image img;
  ASSERT_EQ(Decode(&img, file), 1);
  EXPECT_EQ(img.pixels[0], 1);
  EXPECT_EQ(img.pixels[31], 0);
}

}  // namespace
