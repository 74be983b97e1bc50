// PCX: one plane with its palette, three planes, line padding, and runs
// that would pass the end of a scan line.
#include <gtest/gtest.h>

#include <cstring>

#include "media/codec_pcx.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;

int Decode(Image* img, const Bytes& file) { return DecodePcx(img, file.data(), file.size()); }

Bytes Palette() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t(i * 7);
  return p;
}

TEST(PcxCodec, OnePlaneDropsThePaddingByte) {
  // 3 pixels wide, 4 bytes per line: the fourth byte of each line is dropped.
  Bytes lines = {1, 2, 200, 0xEE, 4, 4, 4, 0xEE};
  Bytes pal = Palette();
  Bytes file = fixtures::MakePcx(3, 2, 1, 4, lines, &pal);
  Image img;
  ASSERT_EQ(fixtures::LoadBytes(&img, file, ".pcx"), 1);
  EXPECT_EQ(img.format, Indexed8);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  const uint8_t e[6] = {1, 2, 200, 4, 4, 4};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 6));
  ASSERT_NE(img.palette, nullptr);
  EXPECT_EQ(0, std::memcmp(img.palette, pal.data(), 768));
}

TEST(PcxCodec, ThreePlanes) {
  // Plane bytes 10, 20, 30 give B 30, G 20, R 10, A 255.
  Bytes lines = {10, 11, 20, 21, 30, 31};
  Bytes file = fixtures::MakePcx(2, 1, 3, 2, lines, nullptr);
  Image img;
  ASSERT_EQ(Decode(&img, file), 1);
  EXPECT_EQ(img.format, Argb32);
  EXPECT_EQ(img.palette, nullptr);
  const uint8_t e[8] = {30, 20, 10, 255, 31, 21, 11, 255};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 8));
}

TEST(PcxCodec, RunsAndTheirLimits) {
  // A run may cross from one plane line into the next within a scan line.
  Bytes file = fixtures::MakePcx(2, 1, 3, 2, {0, 0, 0, 0, 0, 0}, nullptr);
  file.resize(128);
  file.insert(file.end(), {0xC3, 5, 0xC3, 6});
  Image a;
  ASSERT_EQ(Decode(&a, file), 1);
  const uint8_t e[8] = {6, 5, 5, 255, 6, 6, 5, 255};
  EXPECT_EQ(0, std::memcmp(a.pixels, e, 8));

  // A run past the end of the scan line is refused.
  Bytes over = fixtures::MakePcx(2, 2, 1, 2, {0, 0, 0, 0}, nullptr);
  over.resize(128);
  over.insert(over.end(), {0xC3, 9, 1});
  Image b;
  EXPECT_EQ(Decode(&b, over), 0);
  EXPECT_EQ(fixtures::LoadBytes(&b, over, ".pcx"), 0);
  EXPECT_EQ(b.error, 303);

  // Data that end early leave zero pixels and a black palette.
  Bytes cut = fixtures::MakePcx(2, 2, 1, 2, {0, 0, 0, 0}, nullptr);
  cut.resize(128);
  cut.insert(cut.end(), {7, 0xC1});
  Image c;
  ASSERT_EQ(Decode(&c, cut), 1);
  EXPECT_EQ(c.pixels[0], 7);
  EXPECT_EQ(c.pixels[1], 0);
  EXPECT_EQ(c.palette[0], 0);
}

TEST(PcxCodec, Refusals) {
  Bytes good = fixtures::MakePcx(2, 1, 1, 2, {1, 2}, nullptr);
  Image img;
  ASSERT_EQ(Decode(&img, good), 1);
  Bytes maker = good;
  maker[0] = 11;
  EXPECT_EQ(Decode(&img, maker), 0);
  Bytes planes = good;
  planes[65] = 4;
  EXPECT_EQ(Decode(&img, planes), 0);
  Bytes narrow = good;
  narrow[66] = 1;  // fewer bytes per line than pixels
  EXPECT_EQ(Decode(&img, narrow), 0);
  Bytes inverted = good;
  inverted[8] = 0xFE, inverted[9] = 0xFF;  // xMax -2
  EXPECT_EQ(Decode(&img, inverted), 0);
  EXPECT_EQ(Decode(&img, Bytes(good.begin(), good.begin() + 100)), 0);
  EXPECT_EQ(img.Save(fixtures::TempPath("x.pcx").c_str()), 0);
}

}  // namespace
