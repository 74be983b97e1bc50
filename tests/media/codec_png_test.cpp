// PNG through libpng: every colour type the game may meet, 16-bit samples,
// interlacing, gamma, options and broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "media/codec_png.h"
#include "media/image.h"
#include "tests/media/codec_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::PngSpec;

// Tests for PNG loading: a PngSpec describes a file by its header fields and raw rows,
// fixtures::MakePng encodes it, and the decoded pixels are compared byte for byte. This helper
// only fills the description; Load encodes it and passes the bytes to an Image. Rows are written
// in PNG order, red first, while colour results are expected as blue, green, red, alpha. Opaque
// gray files are the exception and stay at one byte a pixel. The last test calls the memory
// decoder directly to see what a failure leaves behind.
PngSpec MakePng(int w, int h, int colorType, int bitDepth, Bytes rows) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = colorType;
  s.bitDepth = bitDepth;
  s.rows = std::move(rows);
  return s;
}

int Load(Image* img, const PngSpec& desc, void* options = nullptr) {
  Bytes file = fixtures::MakePng(desc);
  // An ASSERT cannot be used in a function that returns a value, so an encoder failure is recorded
  // here and the load is still tried.
  EXPECT_FALSE(file.empty());
  return fixtures::LoadBytes(img, file, ".png", options);
}

TEST(PngCodec, TrueColourGivesArgb32) {
  PngSpec s = MakePng(2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 1, 2, 3});
  Image img;
  ASSERT_EQ(Load(&img, s), 1);
  EXPECT_EQ(img.format, Argb32);
  EXPECT_EQ(img.bytesPerPixel, 4);
  EXPECT_EQ(img.bytesPerRow, 8);
  EXPECT_EQ(img.palette, nullptr);
  const uint8_t e[8] = {0, 0, 255, 255, 3, 2, 1, 255};  // blue first, alpha 255
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 8));

  PngSpec a = MakePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 40});
  Image alpha;
  ASSERT_EQ(Load(&alpha, a), 1);
  const uint8_t ea[4] = {30, 20, 10, 40};
  EXPECT_EQ(0, std::memcmp(alpha.pixels, ea, 4));
}

TEST(PngCodec, PaletteWithTransparency) {
  PngSpec s = MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
  s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // The alpha list may be shorter than the palette: entries 0 and 1 get 0 and 128, and entry 2,
  // which has none, is opaque.
  s.trnsAlpha = {0, 128};
  Image img;
  ASSERT_EQ(Load(&img, s), 1);
  EXPECT_EQ(img.format, Argb32);
  const uint8_t e[12] = {0, 0, 255, 0, 0, 255, 0, 128, 255, 0, 0, 255};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 12));

  // A 2-bit palette without transparency.
  PngSpec p2 = MakePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x1B});  // indices 0, 1, 2, 3
  p2.palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
  Image small;
  ASSERT_EQ(Load(&small, p2), 1);
  // Pixel n starts at byte n * 4, so byte 4 is the blue of pixel 1, byte 10 = 2 * 4 + 2 is a red,
  // and byte 15 is the alpha of pixel 3.
  EXPECT_EQ(small.pixels[4], 255);
  EXPECT_EQ(small.pixels[10], 255);  // red of pixel 2
  EXPECT_EQ(small.pixels[12], 255);  // blue of pixel 3
  EXPECT_EQ(small.pixels[15], 255);
}

TEST(PngCodec, GrayFiles) {
  PngSpec g = MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 0});
  Image img;
  ASSERT_EQ(Load(&img, g), 1);
  EXPECT_EQ(img.format, Gray8);
  EXPECT_EQ(img.bytesPerPixel, 1);
  const uint8_t e[3] = {0, 255, 0};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 3));

  // 0xA0 is 1010 0000 in bits, highest bit first. Each set bit becomes 255 rather than 1.
  PngSpec g1 = MakePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0});
  Image bits;
  ASSERT_EQ(Load(&bits, g1), 1);
  EXPECT_EQ(bits.format, Gray8);
  const uint8_t e1[8] = {255, 0, 255, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bits.pixels, e1, 8));
}

TEST(PngCodec, GrayWithTransparencyBecomesArgb32) {
  // These would come out of libpng with two bytes a pixel; they are made
  // blue-green-red with alpha instead.
  PngSpec t = MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 255, 7});
  t.trnsColor = true;
  // Gray 7 is the transparent value: pixel 2 gets alpha 0 but keeps 7 in its colour bytes.
  t.trnsValue.gray = 7;
  Image img;
  ASSERT_EQ(Load(&img, t), 1);
  EXPECT_EQ(img.format, Argb32);
  const uint8_t e[12] = {0, 0, 0, 255, 255, 255, 255, 255, 7, 7, 7, 0};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 12));

  PngSpec ga = MakePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {255, 9, 0, 200});
  Image alpha;
  ASSERT_EQ(Load(&alpha, ga), 1);
  EXPECT_EQ(alpha.format, Argb32);
  const uint8_t ea[8] = {255, 255, 255, 9, 0, 0, 0, 200};
  EXPECT_EQ(0, std::memcmp(alpha.pixels, ea, 8));

  // 0x1B holds the 2-bit samples 0, 1, 2, 3, which widen in steps of 85, so sample 1 reads 85. The
  // transparent value 3 is given in the file's own 2-bit range and must match before widening,
  // which makes pixel 3 transparent.
  PngSpec low = MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B});
  low.trnsColor = true;
  low.trnsValue.gray = 3;
  Image lowBits;
  ASSERT_EQ(Load(&lowBits, low), 1);
  EXPECT_EQ(lowBits.format, Argb32);
  EXPECT_EQ(lowBits.pixels[4 * 3 + 3], 0);
  EXPECT_EQ(lowBits.pixels[4 * 1 + 0], 85);
}

TEST(PngCodec, SixteenBitSamplesAndInterlace) {
  // Each sample is two bytes, high byte first: 0xFFFF, 0x0001 and 0x8000 reduce to 0xFF, 0x00 and
  // 0x80, then appear blue first.
  PngSpec s = MakePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00});
  Image img;
  ASSERT_EQ(Load(&img, s), 1);
  const uint8_t e[4] = {0x80, 0x00, 0xFF, 255};
  EXPECT_EQ(0, std::memcmp(img.pixels, e, 4));

  // Neither side is a multiple of 8, so the interlace passes end in partly filled blocks at the
  // right and bottom edges. The rows are given in normal order, and each pixel's values depend on
  // its position, so a misplaced pixel shows.
  const int w = 13, h = 9;
  PngSpec il = MakePng(w, h, PNG_COLOR_TYPE_RGB, 8, {});
  il.interlace = true;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) il.rows.insert(il.rows.end(), {uint8_t(x * 19), uint8_t(y * 28), uint8_t(x ^ y)});
  Image inter;
  ASSERT_EQ(Load(&inter, il), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = inter.pixels + (y * w + x) * 4;
      ASSERT_EQ(p[2], uint8_t(x * 19)) << x << "," << y;
      ASSERT_EQ(p[1], uint8_t(y * 28));
      ASSERT_EQ(p[0], uint8_t(x ^ y));
    }
}

TEST(PngCodec, DefaultGammaWithoutAGammaChunk) {
  // Without gAMA the file gamma is taken as 0.45 against the screen gamma
  // 1.7: the ends stay, the middle darkens.
  PngSpec s = MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255});
  s.gamma = 0;
  Image img;
  ASSERT_EQ(Load(&img, s), 1);
  EXPECT_EQ(img.pixels[0], 0);
  EXPECT_EQ(img.pixels[2], 255);
  // The exponent is 1 / 0.765, about 1.307, which takes 128 down to about 103.6.
  const double expected = 255 * std::pow(128 / 255.0, 1 / (0.45 * 1.7));
  EXPECT_NEAR(img.pixels[1], expected, 1.5);
}

TEST(PngCodec, Options) {
  PngSpec s = MakePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 255, 255, 0});
  // 20 is not the size of the struct, so the load is refused before the options count.
  PngLoadOptions wrong = {20, 0, 0, 0, 0, 0};
  Image img;
  EXPECT_EQ(Load(&img, s, &wrong), 0);
  // A background: the transparent white pixel shows the background.
  PngLoadOptions bg = {sizeof(PngLoadOptions), 0, 0, 0, 1.5f, -1};
  Image withBg;
  ASSERT_EQ(Load(&withBg, s, &bg), 1);
  // The source pixel is white with alpha 0. Green and red at 0 show that none of its white comes
  // through, and the composed pixel is opaque.
  EXPECT_EQ(withBg.pixels[0], 255);
  EXPECT_EQ(withBg.pixels[1], 0);
  EXPECT_EQ(withBg.pixels[2], 0);
  EXPECT_EQ(withBg.pixels[3], 255);
  EXPECT_EQ(bg.warnings, 0);
}

TEST(PngCodec, BrokenFiles) {
  PngSpec s = MakePng(4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 77));
  Bytes good = fixtures::MakePng(s);
  PngLoadOptions opt = {sizeof(PngLoadOptions), 0, 0, 0, 0, 0};
  // The unbroken file decodes with these options, so the failures below come from the changed
  // input.
  ASSERT_EQ(DecodePngFromMemory(&opt, good.data(), good.size()), 1);
  Bytes sig = good;
  sig[1] = 'Q';
  EXPECT_EQ(DecodePngFromMemory(&opt, sig.data(), sig.size()), 0);
  Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
  // Unlike a cut JPEG, a PNG cut in half fails as a whole, and no partly decoded pixels remain to
  // be fetched.
  EXPECT_EQ(DecodePngFromMemory(&opt, cut.data(), cut.size()), 0);
  EXPECT_EQ(PngResultPixels(), nullptr);
  EXPECT_EQ(DecodePngFromMemory(&opt, nullptr, 10), 0);
  // The memory decoder needs an options struct: the same good bytes fail without one.
  EXPECT_EQ(DecodePngFromMemory(nullptr, good.data(), good.size()), 0);
  Image img;
  EXPECT_EQ(img.Save(fixtures::TempPath("x.png").c_str()), 0);
}

}  // namespace
