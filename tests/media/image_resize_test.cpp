// Resizing: nearest sample for one-byte formats, the table-driven bilinear
// blend for the others.
#include <gtest/gtest.h>

#include <cstring>

#include "media/image.h"
#include "media/image_resize.h"

namespace {

const uint8_t* At(const Image& img, int x, int y) { return img.pixels + (size_t(y) * img.width + x) * img.bytesPerPixel; }

TEST(ResizeTables, Values) {
  EXPECT_EQ(gResizeWeights[0][0][0], 255);  // truncate(1 x 255.5)
  EXPECT_EQ(gResizeWeights[1][0][0], 0);
  EXPECT_EQ(gResizeWeights[0][8][0], 127);  // truncate(0.5 x 255.5)
  EXPECT_EQ(gResizeWeights[2][8][0], 127);
  EXPECT_EQ(gResizeWeights[3][8][8], 63);   // truncate(0.25 x 255.5)
  EXPECT_EQ(gResizeWeights[0][15][15], 0);  // truncate(1/256 x 255.5)
  EXPECT_EQ(gResizeWeights[3][15][15], 224);
  EXPECT_EQ(gMultiplyTable[255][255], 254);
  EXPECT_EQ(gMultiplyTable[128][100], 50);
  EXPECT_EQ(gMultiplyTable[0][200], 0);
  // The four weights never add up to more than 255.
  for (int a = 0; a < 16; ++a)
    for (int i = 0; i < 16; ++i) {
      int sum = 0;
      for (int c = 0; c < 4; ++c) sum += gResizeWeights[c][a][i];
      EXPECT_LE(sum, 255);
    }
}

TEST(ImageResize, FourByFourToEightByEightBlendsRows) {
  // Each source row a gray level; resizing only vertically shows the rows.
  Image img(4, 4, Argb32);
  const uint8_t level[4] = {0, 80, 160, 240};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) std::memset(img.pixels + (y * 4 + x) * 4, level[y], 4);
  img.Resize(8, 8);
  ASSERT_EQ(img.error, 0);
  EXPECT_EQ(img.width, 8);
  EXPECT_EQ(img.height, 8);
  EXPECT_EQ(img.pixelCount, 64);
  EXPECT_EQ(img.bytesPerRow, 32);
  EXPECT_EQ(img.format, Argb32);
  // Steps 0x8000: output (x, y) samples source (x / 2, y / 2) with sixteenths
  // i = 8 on odd columns and a = 8 on odd rows.
  const auto blend = [](int top, int bottom, int a, int i) {
    return gMultiplyTable[gResizeWeights[0][a][i]][top] + gMultiplyTable[gResizeWeights[1][a][i]][top] +
           gMultiplyTable[gResizeWeights[2][a][i]][bottom] + gMultiplyTable[gResizeWeights[3][a][i]][bottom];
  };
  const int top[8] = {0, 0, 80, 80, 160, 160, 240, 240};
  const int bottom[8] = {80, 80, 160, 160, 240, 240, 240, 240};
  EXPECT_EQ(blend(160, 240, 8, 0), 198);  // row 5: sy 2, a 8: rows 2 and 3 blended
  EXPECT_EQ(blend(240, 240, 0, 0), 239);  // rows 6 and 7 use row 3 alone
  EXPECT_EQ(blend(240, 240, 8, 0), 238);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(img, x, y)[0], blend(top[y], bottom[y], (y & 1) * 8, (x & 1) * 8)) << x << "," << y;
  EXPECT_EQ(At(img, 0, 5)[0], 198);
  EXPECT_EQ(At(img, 0, 6)[0], 239);
}

TEST(ImageResize, HorizontalNeighbourAtTheRightEdge) {
  Image img(2, 1, Argb32);
  const uint32_t px[2] = {0x00000000, 0x00000080};  // blue 0, 128
  std::memcpy(img.pixels, px, 8);
  img.Resize(4, 1);
  // xStep 0x8000: columns 0..3 sample sx 0, 0, 1, 1 with i 0, 8, 0, 8.
  const int w0 = gResizeWeights[0][0][8], w1 = gResizeWeights[1][0][8];
  EXPECT_EQ(At(img, 0, 0)[0], 0);
  EXPECT_EQ(At(img, 1, 0)[0], gMultiplyTable[w0][0] + gMultiplyTable[w1][128]);
  EXPECT_EQ(At(img, 2, 0)[0], gMultiplyTable[255][128]);
  EXPECT_EQ(At(img, 3, 0)[0], gMultiplyTable[w0][128] + gMultiplyTable[w1][128]);
}

TEST(ImageResize, OtherFormatsComeBackInTheirFormat) {
  Image img(2, 2, Rgb565);
  const uint16_t px[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::memcpy(img.pixels, px, 8);
  img.Resize(1, 1);
  EXPECT_EQ(img.format, Rgb565);
  EXPECT_EQ(img.bytesPerPixel, 2);
  uint16_t v;
  std::memcpy(&v, img.pixels, 2);
  // 248 x 255 / 256 = 247 keeps red and blue at 30 of 31.
  EXPECT_EQ(v, uint16_t((247 >> 3) << 11 | (gMultiplyTable[255][252] >> 2) << 5 | (247 >> 3)));
}

TEST(ImageResize, IndexedNeverBlends) {
  Image img(2, 2, Indexed8);
  const uint8_t px[4] = {1, 2, 3, 4};
  std::memcpy(img.pixels, px, 4);
  std::memset(img.palette, 9, 768);
  uint8_t* palette = img.palette;
  img.Resize(4, 3);
  ASSERT_EQ(img.error, 0);
  EXPECT_EQ(img.format, Indexed8);
  EXPECT_EQ(img.palette, palette);
  // xStep 0x8000, yStep 0xAAAA: rows sample 0, 0, 1.
  const uint8_t expected[12] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 12));
}

TEST(ImageResize, RefusalsLeaveThePicture) {
  Image img(4, 4, Argb32);
  uint8_t* pixels = img.pixels;
  img.Resize(0, 10);
  EXPECT_EQ(img.error, 301);
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.pixels, pixels);

  Image same(4, 4, Argb32);
  pixels = same.pixels;
  same.Resize(4, 4);
  EXPECT_EQ(same.pixels, pixels);
  EXPECT_EQ(same.error, 0);

  Image failed(4, 4, Argb32);
  failed.error = 303;
  failed.Resize(2, 2);
  EXPECT_EQ(failed.width, 4);
}

}  // namespace
