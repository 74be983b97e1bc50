// PCX: one plane with its palette, three planes, line padding, and runs
// that go on past the end of a scan line.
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

  // A run past the end of the scan line goes on in the next line.
  Bytes over = fixtures::MakePcx(2, 2, 1, 2, {0, 0, 0, 0}, nullptr);
  over.resize(128);
  over.insert(over.end(), {0xC3, 9, 1});
  Image b;
  ASSERT_EQ(fixtures::LoadBytes(&b, over, ".pcx"), 1);
  const uint8_t carried[4] = {9, 9, 9, 1};
  EXPECT_EQ(0, std::memcmp(b.pixels, carried, 4));

  // Three planes: a run from the blue plane of one line into the red and
  // green planes of the next.
  Bytes planes = fixtures::MakePcx(2, 2, 3, 2, Bytes(12, 0), nullptr);
  planes.resize(128);
  planes.insert(planes.end(), {1, 2, 3, 4, 0xC5, 7, 8, 9, 0xC1, 0xC8});
  Image p;
  ASSERT_EQ(Decode(&p, planes), 1);
  const uint8_t threePlanes[16] = {7, 3, 1, 255, 7, 4, 2, 255, 9, 7, 7, 255, 0xC8, 8, 7, 255};
  EXPECT_EQ(0, std::memcmp(p.pixels, threePlanes, 16));

  // A run past the end of the picture ends there; the palette follows the
  // run's value byte.
  Bytes last = fixtures::MakePcx(2, 1, 1, 2, {0, 0}, nullptr);
  last.resize(128);
  last.insert(last.end(), {0xFF, 5, 12});
  Bytes pal = Palette();
  last.insert(last.end(), pal.begin(), pal.end());
  Image l;
  ASSERT_EQ(Decode(&l, last), 1);
  EXPECT_EQ(l.pixels[0], 5);
  EXPECT_EQ(l.pixels[1], 5);
  EXPECT_EQ(0, std::memcmp(l.palette, pal.data(), 768));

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
