// Pixel formats and their conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/helper_window.h"
#include "media/image.h"
#include "media/pixel_convert.h"

namespace {

uint32_t Pixel(const Image& img, int i) {
  uint32_t v = 0;
  std::memcpy(&v, img.pixels + size_t(i) * size_t(img.bytesPerPixel), size_t(img.bytesPerPixel));
  return v;
}

// One Argb32 pixel converted by the image itself.
uint32_t ConvertOne(uint32_t argb, int target) {
  Image img(1, 1, Argb32);
  std::memcpy(img.pixels, &argb, 4);
  img.Convert(target);
  EXPECT_EQ(img.format, target);
  EXPECT_EQ(img.bytesPerPixel, Image::BytesPerPixel(target));
  EXPECT_EQ(img.bytesPerRow, Image::BytesPerPixel(target));
  return Pixel(img, 0);
}

TEST(PixelReduce, WorkedValues) {
  const struct {
    uint32_t argb;
    int target;
    uint32_t expected;
  } cases[] = {
      {0x80FF8040, Argb1555, 0xFE08},
      {0x80FF8040, Rgb565, 0xFC08},
      {0x80FF8040, Gray8, 158},  // truncate(0.299 x 255 + 0.587 x 128 + 0.114 x 64)
      {0x80FF8040, Xrgb1555, 0xFE08},
      {0x00FF8040, Xrgb1555, 0xFE08},  // the top bit is forced
      {0x00FF8040, Argb1555, 0x7E08},
      {0x80FF8040, Argb4444, 0x8F84},
      {0x80FF8040, Rgb332, 0xF1},  // (7 << 5) | (4 << 2) | 1
      {0x80FF8040, Rgb24, 0x00FF8040},
      {0x12345678, Argb32, 0x12345678},
      {0xFF000000, Gray8, 0},
  };
  for (auto c : cases) {
    EXPECT_EQ(ConvertOne(c.argb, c.target), c.expected) << std::hex << c.argb << " to " << std::dec << c.target;
    EXPECT_EQ(ReducePixel(c.argb, c.target), c.expected);
  }
}

TEST(PixelExpand, LowBitsZeroAndAlphaRules) {
  const struct {
    uint32_t value;
    int format;
    uint32_t argb;
  } cases[] = {
      {0xFFFF, Rgb565, 0xFFF8FCF8},     // B 248, G 252, R 248, A 255
      {0x7FFF, Argb1555, 0x00F8F8F8},   // bit 15 clear: alpha 0
      {0xFFFF, Argb1555, 0xFFF8F8F8},
      {0x7FFF, Xrgb1555, 0xFFF8F8F8},   // always opaque
      {0x8F84, Argb4444, 0x80F08040},
      {0xF1, Rgb332, 0xFFE08040},
      {0x9E, Gray8, 0xFF9E9E9E},
      {0x112233, Rgb24, 0xFF112233},
  };
  for (auto c : cases) {
    EXPECT_EQ(ExpandPixel(c.value, c.format, nullptr), c.argb) << std::hex << c.value << " of " << std::dec << c.format;
    Image img(1, 1, c.format);
    std::memcpy(img.pixels, &c.value, size_t(img.bytesPerPixel));
    img.Convert(Argb32);
    EXPECT_EQ(Pixel(img, 0), c.argb);
  }
}

TEST(PixelExpand, PaletteFormatsReadThePalette) {
  Image img(2, 1, Indexed8);
  std::memset(img.palette, 0, 768);
  img.palette[5 * 3 + 0] = 0x10;  // R
  img.palette[5 * 3 + 1] = 0x20;  // G
  img.palette[5 * 3 + 2] = 0x30;  // B
  img.pixels[0] = 5;
  img.pixels[1] = 0;
  img.Convert(Rgb24);
  EXPECT_EQ(img.format, Rgb24);
  EXPECT_EQ(img.palette, nullptr);  // freed
  const uint8_t expected[6] = {0x30, 0x20, 0x10, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(img.pixels, expected, 6));
}

TEST(ImageConvert, Argb1555ToRgb565DropsAlphaOnly) {
  // 3 x 3: every pixel converted, the clear alpha bit of one not spreading.
  Image img(3, 3, Argb1555);
  const uint16_t in[9] = {0x7FFF, 0xFFFF, 0x001F, 0x03E0, 0x7C00, 0x8000, 0x0421, 0xFC1F, 0x1234};
  std::memcpy(img.pixels, in, sizeof in);
  img.Convert(Rgb565);
  ASSERT_EQ(img.format, Rgb565);
  for (int i = 0; i < 9; ++i) {
    uint32_t argb = ExpandPixel(in[i], Argb1555, nullptr);
    EXPECT_EQ(Pixel(img, i), ReducePixel(argb, Rgb565)) << i;
  }
  EXPECT_EQ(Pixel(img, 0), 0xFFDFu);
  EXPECT_EQ(Pixel(img, 1), 0xFFDFu);
}

TEST(ImageConvert, SameFormatAndRefusals) {
  Image img(2, 2, Indexed8);
  uint8_t* pixels = img.pixels;
  uint8_t* palette = img.palette;
  img.Convert(Indexed8);
  EXPECT_EQ(img.pixels, pixels);
  EXPECT_EQ(img.palette, palette);

  Image bad(2, 2, Rgb24);
  bad.Convert(12);  // not a format
  EXPECT_EQ(bad.error, 301);
  EXPECT_EQ(bad.format, Rgb24);

  Image failed(2, 2, Rgb24);
  failed.error = 303;
  failed.Convert(Argb32);
  EXPECT_EQ(failed.format, Rgb24);
  Image invalid(2, 2, Rgb24);
  invalid.valid = 0;
  invalid.Convert(Argb32);
  EXPECT_EQ(invalid.format, Rgb24);
}

TEST(ImageConvert, ConvertsEveryPixelOfAMipChain) {
  // 4 x 4 with its 2 x 2 and 1 x 1 levels: 21 pixels.
  Image img(4, 4, Argb32);
  std::free(img.pixels);
  img.pixels = static_cast<uint8_t*>(std::malloc(21 * 4));
  img.pixelCount = 21;
  for (int i = 0; i < 21; ++i) {
    uint32_t v = 0xFF000000u | uint32_t(i) << 3;
    std::memcpy(img.pixels + i * 4, &v, 4);
  }
  img.Convert(Rgb565);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(Pixel(img, i), uint32_t(i)) << i;
}

TEST(ImageConvert, RoundTripsThroughEveryFormat) {
  // Colours that every format holds exactly come back unchanged.
  const int formats[] = {Gray8, Xrgb1555, Argb1555, Rgb565, Argb4444, Rgb24, Argb32};
  for (int f : formats) {
    Image img(2, 1, Argb32);
    const uint32_t px[2] = {0xFF000000, 0xFFF0F0F0};
    std::memcpy(img.pixels, px, 8);
    img.Convert(f);
    img.Convert(Argb32);
    ASSERT_EQ(img.format, Argb32);
    const uint32_t alpha = f == Argb4444 ? 0xF0000000u : 0xFF000000u;  // four bits of alpha
    EXPECT_EQ(Pixel(img, 0), alpha) << f;
    if (f == Gray8) continue;
    EXPECT_EQ(Pixel(img, 1), alpha | 0xF0F0F0u) << f;
  }
}

// The dithered 4-4-4-4 rule, written out for one channel value per pixel.
std::vector<uint16_t> Dither(const std::vector<uint32_t>& argb, int width) {
  std::vector<uint16_t> out;
  int e[3] = {0, 0, 0};
  for (size_t i = 0; i < argb.size(); ++i) {
    int c[3] = {int(argb[i] >> 16 & 255), int(argb[i] >> 8 & 255), int(argb[i] & 255)};
    for (int k = 0; k < 3; ++k) {
      c[k] += e[k];
      c[k] = c[k] < 0 ? 0 : c[k] > 255 ? 255 : c[k];
      e[k] += (c[k] & 15) - 7;
    }
    bool reset = false;
    for (int k = 0; k < 3; ++k) reset |= e[k] < -16 || e[k] > 16;
    if (reset || i % size_t(width) == 0) e[0] = e[1] = e[2] = 0;
    out.push_back(uint16_t((argb[i] >> 28) << 12 | (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4)));
  }
  return out;
}

// A picture of several thousand pixels, every one converted as it would be
// alone, between formats with and without a palette.
TEST(ImageConvert, LargePicturesConvertEveryPixelAsItsOwn) {
  const struct {
    int from, to;
  } cases[] = {{Rgb24, Rgb565}, {Rgb24, Argb1555}, {Indexed8, Rgb565}, {Rgb565, Rgb24}, {Argb4444, Gray8}};
  for (const auto& c : cases) {
    Image img(101, 37, c.from);  // 3737 pixels, not a whole number of any run
    for (int i = 0; i < img.pixelCount * img.bytesPerPixel; ++i) img.pixels[i] = uint8_t(i * 37 + i / 7);
    if (img.palette)
      for (int i = 0; i < 768; ++i) img.palette[i] = uint8_t(255 - i);
    std::vector<uint32_t> expected;
    for (int i = 0; i < img.pixelCount; ++i)
      expected.push_back(ReducePixel(ExpandPixel(Pixel(img, i), c.from, img.palette), c.to));
    img.Convert(c.to);
    ASSERT_EQ(img.format, c.to);
    ASSERT_EQ(img.bytesPerRow, 101 * Image::BytesPerPixel(c.to));
    EXPECT_EQ(img.palette, nullptr);
    int wrong = 0;
    for (int i = 0; i < img.pixelCount; ++i) wrong += Pixel(img, i) != expected[size_t(i)];
    EXPECT_EQ(wrong, 0) << c.from << " to " << c.to;
  }
}

TEST(ImageConvert, DitheredArgb4444) {
  SetDitherFlag(1);
  const int w = 4;
  std::vector<uint32_t> in;
  for (int i = 0; i < 12; ++i) in.push_back(0xF0000000u | uint32_t(0x0C + i * 3) << 16 | uint32_t(0x1B + i) << 8 | 0x09);
  Image img(w, 3, Argb32);
  std::memcpy(img.pixels, in.data(), in.size() * 4);
  img.Convert(Argb4444);
  SetDitherFlag(0);
  std::vector<uint16_t> expected = Dither(in, w);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Pixel(img, i), expected[size_t(i)]) << i;
  // Worked: pixel 1 (R 0x0F, G 0x1C, B 0x09) gets the errors of pixel 0
  // only after the row start reset of pixel 0, so it is unchanged.
  EXPECT_EQ(expected[1], 0xF010);
  // Pixel 1 leaves errors of 8, 5 and 2 (15 & 15, 28 & 15 and 9 & 15, each
  // less 7), which lift pixel 2 (R 0x12, G 0x1D, B 0x09) to R' 26, G' 34,
  // B' 11: 0xF120 where the plain rule gives 0xF110.
  EXPECT_EQ(Pixel(img, 2), 0xF120);
  // The undithered rule differs once errors pile up.
  Image plain(w, 3, Argb32);
  std::memcpy(plain.pixels, in.data(), in.size() * 4);
  plain.Convert(Argb4444);
  bool differs = false;
  for (int i = 0; i < 12; ++i) differs |= Pixel(plain, i) != Pixel(img, i);
  EXPECT_TRUE(differs);
}

}  // namespace
