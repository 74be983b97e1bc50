// KiSS cels: the old 4-bit form, the "KiSS" form and the writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/codec_cel.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;

// Builds the 32-byte header only; callers append the pixels. Sizes are little endian, so a width
// of 300 gives 0x2C, 0x01 in bytes 8 and 9, and every byte not set here stays zero.
Bytes KissHeader(int bits, int w, int h) {
  Bytes b(32, 0);
  std::memcpy(b.data(), "KiSS", 4);
  b[4] = 0x20;
  b[5] = uint8_t(bits);
  b[8] = uint8_t(w), b[9] = uint8_t(w >> 8), b[10] = uint8_t(h), b[11] = uint8_t(h >> 8);
  return b;
}

TEST(CelCodec, OldFormatFourBits) {
  // 3 pixels wide: 2 bytes a row, the last nibble of each row dropped.
  Bytes file = {3, 0, 2, 0, 0xF1, 0x2A, 0x34, 0x5B};
  Image img;
  ASSERT_EQ(fixtures::LoadBytes(&img, file, ".cel"), 1);
  EXPECT_EQ(img.format, Gray8);
  EXPECT_EQ(img.palette, nullptr);
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  // Each nibble, high one first, is scaled by 16: 0xF1 gives 15 * 16 = 240 and 16, then the 2 of
  // 0x2A gives 32 and its A is padding.
  const uint8_t e[6] = {240, 16, 32, 48, 64, 80};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 6));
  // A row cut short fails the load.
  file.pop_back();
  Image cut;
  EXPECT_EQ(DecodeCel(&cut, file.data(), file.size()), 0);
}

TEST(CelCodec, KissEightBitsPrintsItsLines) {
  Bytes file = KissHeader(8, 2, 2);
  file.insert(file.end(), {1, 2, 3, 4});
  Image img;
  testing::internal::CaptureStdout();
  // "readin" comes out before the pixels are known to be complete and "ok" after a full load, so
  // the truncated file below yields the first line alone.
  int r = DecodeCel(&img, file.data(), file.size());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readin\nok\n");
  ASSERT_EQ(r, 1);
  const uint8_t e[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 4));

  file.pop_back();
  testing::internal::CaptureStdout();
  EXPECT_EQ(DecodeCel(&img, file.data(), file.size()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "readin\n");

  Bytes four = KissHeader(4, 2, 1);
  // Two pixels share this byte, high nibble first: 0xA and 0x5 become 0xA0 and 0x50.
  four.push_back(0xA5);
  Image f;
  ASSERT_EQ(DecodeCel(&f, four.data(), four.size()), 1);
  EXPECT_EQ(f.pixels[0], 0xA0);
  EXPECT_EQ(f.pixels[1], 0x50);
}

TEST(CelCodec, Refusals) {
  for (int bits : {1, 2, 16, 24, 32}) {
    Bytes file = KissHeader(bits, 1, 1);
    // Eight spare bytes cover one pixel at every depth tried, so a refusal comes from the bit
    // count and not from missing data.
    file.resize(file.size() + 8, 0);
    Image img;
    EXPECT_EQ(DecodeCel(&img, file.data(), file.size()), 0) << bits;
  }
  Image img;
  Bytes tiny = {1, 0};
  EXPECT_EQ(DecodeCel(&img, tiny.data(), tiny.size()), 0);
  Bytes shortHeader = KissHeader(8, 1, 1);
  // The signature and both sizes survive the cut; 20 of 32 header bytes must still be refused.
  shortHeader.resize(20);
  EXPECT_EQ(DecodeCel(&img, shortHeader.data(), shortHeader.size()), 0);
  Bytes empty = {0, 0, 0, 0};
  EXPECT_EQ(DecodeCel(&img, empty.data(), empty.size()), 0);
}

TEST(CelCodec, SaveWritesAnEightBitKissCel) {
  Image img(3, 1, Rgb24);
  const uint8_t px[9] = {0, 0, 0, 255, 255, 255, 64, 128, 255};
  std::memcpy(img.pixels, px, 9);
  std::string path = fixtures::TempPath("out.cel");
  ASSERT_EQ(img.Save(path.c_str()), 1);
  EXPECT_EQ(img.format, Rgb24);  // saved from a gray copy
  Bytes file = fixtures::ReadFile(path);
  Bytes expected = KissHeader(8, 3, 1);
  // The source bytes are B, G, R, so the third pixel is 76.245 + 75.136 + 7.296 = 158.677, cut to
  // 158.
  expected.insert(expected.end(), {0, 255, uint8_t(0.299 * 255 + 0.587 * 128 + 0.114 * 64)});
  EXPECT_EQ(file, expected);
  testing::internal::CaptureStdout();
  Image back(path.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(back.valid, 1);
  EXPECT_EQ(back.pixels[1], 255);
  EXPECT_EQ(img.Save("/nonexistent-folder/out.cel"), 0);
  std::remove(path.c_str());
}

}  // namespace
