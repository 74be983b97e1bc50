// The two palette reductions: NeuQuant and the fixed-palette mapping with
// its alpha threshold, error diffusion and mip levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/helper_window.h"
#include "media/image.h"
#include "media/quantise.h"

namespace {

// Puts the alpha generator back to its state at program start for a test.
class AlphaSeed {
 public:
  AlphaSeed() : saved_(gAlphaRandomSeed) { gAlphaRandomSeed = 1; }
  ~AlphaSeed() { gAlphaRandomSeed = saved_; }

 private:
  uint32_t saved_;
};

const uint8_t* Entry(int i) { return gFixedPalette + i * 3; }

TEST(AlphaRandom, FirstValuesFromTheInitialState) {
  AlphaSeed seed;
  EXPECT_EQ(NextAlphaRandom(), 41);
  EXPECT_EQ(NextAlphaRandom(), 18467);
  EXPECT_EQ(NextAlphaRandom(), 6334);
  for (int i = 0; i < 1000; ++i) {
    int v = NextAlphaRandom();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST(FixedPalette, Transcription) {
  const struct {
    int index;
    uint8_t r, g, b;
  } cases[] = {{0, 0, 0, 0},       {1, 16, 16, 16},     {15, 240, 240, 240}, {16, 24, 24, 24},
               {19, 104, 104, 104}, {20, 0, 0, 51},      {25, 0, 51, 51},     {48, 0, 255, 51},
               {53, 51, 0, 51},     {67, 51, 102, 153},  {88, 102, 0, 0},     {95, 102, 51, 51},
               {125, 153, 0, 51},   {161, 204, 0, 51},   {196, 255, 0, 51},   {200, 255, 51, 0},
               {224, 255, 255, 51}, {227, 255, 255, 204}, {237, 51, 0, 0},    {240, 204, 0, 0},
               {241, 0, 51, 0},     {245, 204, 51, 0},   {249, 255, 0, 0},    {250, 0, 255, 0},
               {251, 255, 255, 0},  {252, 0, 0, 255},    {253, 255, 0, 255},  {254, 0, 255, 255}};
  for (auto c : cases) {
    EXPECT_EQ(Entry(c.index)[0], c.r) << c.index;
    EXPECT_EQ(Entry(c.index)[1], c.g) << c.index;
    EXPECT_EQ(Entry(c.index)[2], c.b) << c.index;
  }
  // The white filler entries.
  const int whites[] = {24,  52,  58,  94,  124, 130, 160, 166, 228, 229, 230,
                        231, 232, 233, 234, 235, 236, 246, 247, 248, 255};
  int count = 0;
  unsigned sum = 0;
  for (int i = 0; i < 256; ++i) {
    count += Entry(i)[0] == 255 && Entry(i)[1] == 255 && Entry(i)[2] == 255;
    sum += Entry(i)[0] + Entry(i)[1] + Entry(i)[2];
  }
  for (int w : whites) EXPECT_EQ(Entry(w)[0] & Entry(w)[1] & Entry(w)[2], 255) << w;
  EXPECT_EQ(count, 21);
  EXPECT_EQ(sum, 104550u);
}

TEST(FixedPalette, MortonKey) {
  EXPECT_EQ(MortonColourKey(0, 0, 1), 1u);
  EXPECT_EQ(MortonColourKey(1, 0, 0), 2u);
  EXPECT_EQ(MortonColourKey(0, 1, 0), 4u);
  EXPECT_EQ(MortonColourKey(2, 0, 0), 16u);
  EXPECT_EQ(MortonColourKey(0, 0, 128), 1u << 21);
  EXPECT_EQ(MortonColourKey(0, 128, 0), 1u << 23);
  EXPECT_EQ(MortonColourKey(255, 255, 255), 0xFFFFFFu);
}

std::vector<uint8_t> MapRow(const std::vector<uint32_t>& argb, int width, int height, int dither) {
  std::vector<uint8_t> out(argb.size());
  MapLevelToPalette(width, height, reinterpret_cast<const uint8_t*>(argb.data()), out.data(), gFixedPalette, 2,
                    dither);
  return out;
}

TEST(FixedPalette, OpaqueColoursOfThePaletteMapToThemselves) {
  AlphaSeed seed;
  // A fully opaque picture never takes index 255 through the alpha test,
  // and every colour of the palette is found exactly.
  for (int i = 0; i < 256; ++i) {
    const uint8_t* p = Entry(i);
    std::vector<uint32_t> px(64, 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    for (uint8_t o : MapRow(px, 8, 8, 1)) {
      const uint8_t* q = Entry(o);
      const bool white = (p[0] & p[1] & p[2]) == 255;  // entry 255 is white too
      if (!white) {
        ASSERT_NE(o, 255);
      }
      ASSERT_EQ(q[0], p[0]) << i;
      ASSERT_EQ(q[1], p[1]) << i;
      ASSERT_EQ(q[2], p[2]) << i;
    }
  }
}

TEST(FixedPalette, AlphaThreshold) {
  AlphaSeed seed;
  // Alpha 0: index 255 unless the random byte is 0.
  std::vector<uint32_t> px(4000, 0x00336699u);
  std::vector<uint8_t> out = MapRow(px, 4000, 1, 0);
  gAlphaRandomSeed = 1;
  int transparent = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    bool zero = (NextAlphaRandom() & 0xFF) == 0;
    EXPECT_EQ(out[i] == 255, !zero) << i;
    transparent += out[i] == 255;
  }
  EXPECT_GT(transparent, 3900);
  EXPECT_LT(transparent, 4000);
}

TEST(FixedPalette, BlackAndDithering) {
  AlphaSeed seed;
  for (int dither : {0, 1})
    for (uint8_t o : MapRow(std::vector<uint32_t>(30, 0xFF000000u), 10, 3, dither)) EXPECT_EQ(o, 0);

  // Gray 8 lies between entries 0 (black) and 1 (gray 16). Undithered it is
  // black throughout; dithered the error of each black pixel lifts the next
  // to 16, which is exact, so the row alternates. Every row starts afresh.
  std::vector<uint32_t> gray(12, 0xFF080808u);
  std::vector<uint8_t> plain = MapRow(gray, 6, 2, 0);
  std::vector<uint8_t> dithered = MapRow(gray, 6, 2, 1);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(plain[size_t(i)], 0) << i;
    EXPECT_EQ(dithered[size_t(i)], (i % 6) % 2 == 0 ? 0 : 1) << i;
  }
}

TEST(FixedPalette, ConvertMapsEveryMipLevel) {
  AlphaSeed seed;
  // A 4 x 4 texture holding 21 pixels: levels 4 x 4, 2 x 2 and 1 x 1.
  Image img(4, 4, Argb32);
  std::free(img.pixels);
  img.pixels = static_cast<uint8_t*>(std::malloc(21 * 4));
  img.pixelCount = 21;
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};  // entries 249, 250, 252
  for (int i = 0; i < 21; ++i) {
    uint32_t c = colours[i < 16 ? 0 : i < 20 ? 1 : 2];
    std::memcpy(img.pixels + i * 4, &c, 4);
  }
  img.Convert(FixedPalette8);
  ASSERT_EQ(img.error, 0);
  EXPECT_EQ(img.format, FixedPalette8);
  EXPECT_EQ(img.bytesPerPixel, 1);
  EXPECT_EQ(img.bytesPerRow, 4);
  ASSERT_NE(img.palette, nullptr);
  EXPECT_NE(img.palette, gFixedPalette);
  EXPECT_EQ(0, std::memcmp(img.palette, gFixedPalette, 768));
  for (int i = 0; i < 21; ++i) EXPECT_EQ(img.pixels[i], i < 16 ? 249 : i < 20 ? 250 : 252) << i;
  // One random draw per pixel of the three levels.
  uint32_t expected = 1;
  for (int i = 0; i < 21; ++i) expected = expected * 214013u + 2531011u;
  EXPECT_EQ(gAlphaRandomSeed, expected);
}

TEST(FixedPalette, ChainShorterThanItsLevelsStops) {
  AlphaSeed seed;
  // 4 x 4 with 18 pixels: the 2 x 2 level is incomplete and left unmapped.
  Image img(4, 4, Argb32);
  std::free(img.pixels);
  img.pixels = static_cast<uint8_t*>(std::malloc(18 * 4));
  img.pixelCount = 18;
  const uint32_t red = 0xFFFF0000u;
  for (int i = 0; i < 18; ++i) std::memcpy(img.pixels + i * 4, &red, 4);
  img.Convert(FixedPalette8);
  EXPECT_EQ(img.pixels[15], 249);
  EXPECT_EQ(img.pixels[16], 0);
  EXPECT_EQ(img.pixels[17], 0);
}

TEST(NeuQuant, OneColourPicture) {
  Image img(64, 64, Rgb24);
  for (int i = 0; i < 64 * 64; ++i) {
    img.pixels[i * 3 + 0] = 30;   // B
    img.pixels[i * 3 + 1] = 200;  // G
    img.pixels[i * 3 + 2] = 10;   // R
  }
  img.Convert(Indexed8);
  ASSERT_EQ(img.error, 0);
  ASSERT_EQ(img.format, Indexed8);
  EXPECT_EQ(img.bytesPerPixel, 1);
  EXPECT_EQ(img.bytesPerRow, 64);
  ASSERT_NE(img.palette, nullptr);
  const int k = img.pixels[0];
  EXPECT_EQ(img.palette[k * 3 + 0], 10);
  EXPECT_EQ(img.palette[k * 3 + 1], 200);
  EXPECT_EQ(img.palette[k * 3 + 2], 30);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(img.pixels[i], k);
}

TEST(NeuQuant, FewColoursAreLearnt) {
  // Four colours in bands; every pixel maps to a palette entry close to it.
  const uint8_t colours[4][3] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {128, 128, 0}};
  Image img(80, 80, Argb32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint8_t* c = colours[(x / 20 + y / 40) % 4];
      uint8_t* p = img.pixels + (y * 80 + x) * 4;
      p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 255;
    }
  img.Convert(Indexed8);
  ASSERT_EQ(img.format, Indexed8);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint8_t* c = colours[(x / 20 + y / 40) % 4];
      const uint8_t* p = img.palette + img.pixels[y * 80 + x] * 3;
      ASSERT_LE(std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]), 12) << x << "," << y;
    }
}

TEST(NeuQuant, TinyPicturesAreSafe) {
  // Fewer samples than cycles, and a picture smaller than the step through it.
  for (int n : {1, 2, 7, 40, 350}) {
    Image img(n, 1, Rgb24);
    for (int i = 0; i < n * 3; ++i) img.pixels[i] = uint8_t(i * 37);
    img.Convert(Indexed8);
    ASSERT_EQ(img.format, Indexed8) << n;
    ASSERT_EQ(img.error, 0);
  }
}

// NeuQuant's learning is fixed arithmetic: the same picture gives the same
// palette and indices, bit for bit, on every machine. Pinned for pictures of
// the sizes the game quantises (a plain 64 x 64, a 256 x 256 and one of the
// 87381 pixels of a 256 x 256 mip chain), so that any change to how it learns or looks up shows.
TEST(NeuQuant, PalettesAndIndicesArePinned) {
  const struct {
    int width, height;
    uint64_t hash;
  } cases[] = {{64, 64, 0x4803b37f343c0dc8ull}, {256, 256, 0xd74168ad09e825c0ull}, {219, 399, 0xef879590e58d46b4ull}};
  for (const auto& c : cases) {
    Image img(c.width, c.height, Rgb24);
    uint32_t seed = 99;
    for (int i = 0; i < c.width * c.height; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int x = i % 256, y = (i / 256) % 256;
      img.pixels[i * 3 + 0] = uint8_t(x + (seed >> 28));
      img.pixels[i * 3 + 1] = uint8_t(y ^ (x >> 2));
      img.pixels[i * 3 + 2] = uint8_t((x * y) >> 8 | (seed >> 30));
    }
    img.Convert(Indexed8);
    ASSERT_EQ(img.format, Indexed8);
    uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](uint8_t b) { hash = (hash ^ b) * 1099511628211ull; };
    for (int i = 0; i < 768; ++i) add(img.palette[i]);
    for (int i = 0; i < c.width * c.height; ++i) add(img.pixels[i]);
    EXPECT_EQ(hash, c.hash) << c.width << " x " << c.height << ": 0x" << std::hex << hash;
  }
}

TEST(HelperWindow, RecordAndMessages) {
  HelperWindow* w = GetHelperWindow();
  EXPECT_EQ(GetHelperWindow(), w);
  EXPECT_EQ(GetFixedPalette(), gFixedPalette);
  EXPECT_EQ(HelperWindowProc(kHelperGetPalette, 0, 0), reinterpret_cast<intptr_t>(gFixedPalette));
  SetDitherFlag(0);
  EXPECT_EQ(HelperWindowProc(kHelperDitherFlag, 1, 0), 0);  // lParam 0 only reads
  EXPECT_EQ(GetDitherFlag(), 0);
  EXPECT_EQ(HelperWindowProc(kHelperDitherFlag, 1, 1), 1);
  EXPECT_EQ(GetDitherFlag(), 1);
  EXPECT_EQ(w->ditherFlag, 1);
  SetDitherFlag(0);
  EXPECT_EQ(GetDitherFlag(), 0);
  EXPECT_EQ(HelperWindowProc(0x0F, 0, 0), 0);
}

}  // namespace
