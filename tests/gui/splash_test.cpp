// The library's bitmaps and the splash: the blend by its formula, the mask
// stretched to the picture, the place on the screen, showing and hiding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/wobject_bitmap.h"
#include "gui/wobject_splash.h"
#include "media/data_path.h"
#include "platform/splash_surface.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/frame_png.h"

namespace {

using namespace guitest;

struct BlendCase {
  int m, p, d;
  int width, index;  // the pixel's index in a picture of that width
  int expected;
};

TEST(SplashBlend, FollowsTheFormula) {
  const BlendCase cases[] = {
      {128, 200, 100, 4, 0, 150},  // (128 x 200 + 128 x 100) >> 8, no dither at i = 0, row 0
      {128, 200, 100, 4, 1, 151},  // i odd: + 1
      {128, 200, 100, 4, 4, 151},  // row 1: + 1
      {128, 200, 100, 4, 5, 152},  // both
      {128, 203, 100, 4, 5, 156},  // p & 3 = 3: (128 x 203 + 12800) >> 8 = 151, + 1 + 1 + 3
      {255, 255, 0, 4, 5, 254},    // 254 + 5 would pass 255: no dither, never a wrap
      {255, 250, 0, 4, 0, 251},    // 249 + (250 & 3 = 2)
      {0, 1, 50, 4, 5, 53},        // only the desktop, and the dither
      {256 - 1, 0, 255, 4, 0, 0},  // m 255 over white desktop: (0 + 255) >> 8 = 0
  };
  for (const BlendCase& c : cases) {
    std::vector<uint8_t> picture(size_t(c.width) * 4 * 3), mask(size_t(c.width) * 4), desk(size_t(c.width) * 4 * 3);
    for (size_t i = 0; i < mask.size(); ++i) {
      mask[i] = uint8_t(c.m);
      for (int k = 0; k < 3; ++k) {
        picture[i * 3 + k] = uint8_t(c.p);
        desk[i * 3 + k] = uint8_t(c.d);
      }
    }
    BlendSplashPixels(picture.data(), mask.data(), desk.data(), c.width, int(mask.size()));
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(desk[size_t(c.index) * 3 + k], c.expected)
          << "m " << c.m << " p " << c.p << " d " << c.d << " i " << c.index;
  }
}

TEST(SplashBlend, TheRowComesFromTheSinglePrecisionReciprocal) {
  // Width 41: 41 x (1/41 in single precision) is 0.99999994, so pixel 41 is
  // still on row 0 (+ 1 for the odd index only), and pixel 42 on row 1;
  // pixel 82 is on row 1 likewise. A
  // mask of 0 shows the desktop byte plus the dither.
  const int w = 41, n = 3 * w;
  std::vector<uint8_t> picture(size_t(n) * 3, 0), mask(size_t(n), 0), desk(size_t(n) * 3, 10);
  BlendSplashPixels(picture.data(), mask.data(), desk.data(), w, n);
  const int cases[][2] = {{0, 10}, {1, 11}, {40, 10}, {41, 11}, {42, 11}, {43, 12}, {82, 11}, {83, 11}};
  for (const auto& c : cases) EXPECT_EQ(desk[size_t(c[0]) * 3], c[1]) << "pixel " << c[0];
}

TEST(WObjectBitmap, UpdateTakesOnlyAPictureOfItsOwnSize) {
  StartGui();
  Image* red = Solid(8, 4, 255, 0, 0);
  WObjectBitmap bitmap(red);
  ASSERT_TRUE(bitmap.IsOk());
  EXPECT_EQ(bitmap.width, 8);
  EXPECT_EQ(bitmap.height, 4);
  Image* other = Solid(9, 4, 0, 255, 0);
  EXPECT_EQ(bitmap.Update(nullptr, other), 0);
  std::vector<uint8_t> px(8 * 4 * 3);
  gdi::GetBitmapPixels(bitmap.bitmap, px.data(), 8 * 3);
  EXPECT_EQ(px[2], 255);  // still red
  // The same size in another format is converted in place, then copied.
  Image* blue = Solid(8, 4, 0, 0, 255, 255);
  EXPECT_EQ(bitmap.Update(nullptr, blue), 1);
  EXPECT_EQ(blue->format, Rgb24);
  gdi::GetBitmapPixels(bitmap.bitmap, px.data(), 8 * 3);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[2], 0);
  delete red;
  delete other;
  delete blue;
}

TEST(WObjectBitmap, TileBlitCutsAndRepeats) {
  StartGui();
  // A 4 x 2 picture, columns 0..3 of red 10, 20, 30, 40.
  Image* pic = Solid(4, 2, 0, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) pic->pixels[size_t(y) * pic->bytesPerRow + size_t(x) * 3 + 2] = uint8_t(10 * (x + 1));
  WObjectBitmap bitmap(pic);
  gdi::Dc dc = gdi::CreateCompatibleDc(nullptr);
  gdi::Bitmap target = gdi::CreateCompatibleBitmap(dc, 12, 6);
  gdi::SelectBitmap(dc, target);
  bitmap.TileBlit(dc, 1, 1, 3, 2);  // narrower than the bitmap: its left part
  EXPECT_EQ(DcAt(dc, 1, 1).r, 10);
  EXPECT_EQ(DcAt(dc, 2, 1).r, 20);
  EXPECT_EQ(DcAt(dc, 3, 1).r, 0);
  EXPECT_EQ(DcAt(dc, 1, 2).r, 0);
  bitmap.TileBlit(dc, 0, 2, 10, 6);  // larger: repeated, the last column cut
  EXPECT_EQ(DcAt(dc, 4, 2).r, 10);
  EXPECT_EQ(DcAt(dc, 9, 5).r, 20);
  EXPECT_EQ(DcAt(dc, 10, 5).r, 0);
  bitmap.TileBlit(dc, 5, 0, 5, 6);  // empty: nothing
  bitmap.TileBlit(nullptr, 0, 0, 4, 4);
  gdi::DeleteDc(dc);
  gdi::DeleteBitmap(target);
  delete pic;
}

TEST(WObjectSplash, BlendsOverTheDesktopCentredInTheWorkArea) {
  StartGui();
  ClearScreen();
  Image* picture = Solid(40, 20, 200, 100, 50);
  Image* mask = new Image(20, 10, Gray8);  // half the size: stretched to the picture
  for (int i = 0; i < 200; ++i) mask->pixels[i] = 128;
  WObjectSplash splash(picture, mask);
  ASSERT_TRUE(splash.IsOk());
  EXPECT_EQ(mask->width, 40);
  EXPECT_EQ(mask->height, 20);
  // The work area is 640 x 440: (320 - 20, 220 - 10).
  EXPECT_EQ(splash.rect.left, 300);
  EXPECT_EQ(splash.rect.top, 210);
  EXPECT_EQ(splash.rect.right, 340);
  EXPECT_EQ(splash.rect.bottom, 230);
  EXPECT_FALSE(gdi::IsWindowVisible(splash.window));
  EXPECT_EQ(gdi::GetParent(splash.window), GetWObjectHiddenWindow());
  splash.Show();
  EXPECT_TRUE(gdi::IsWindowVisible(splash.window));
  // Every pixel is the blend of the picture over the desktop that was there.
  for (int y = 0; y < 20; y += 3)
    for (int x = 0; x < 40; x += 7) {
      int i = y * 40 + x, row = y;
      int p[3] = {50, 100, 200};  // B, G, R
      Rgb got = ScreenAt(300 + x, 210 + y);
      int want[3];
      for (int c = 0; c < 3; ++c) {
        int d = DesktopByte(300 + x, 210 + y, c);
        int out = (128 * p[c] + 128 * d) >> 8;
        int e = (row & 1) + (i & 1) + (p[c] & 3);
        want[c] = out + e <= 255 ? out + e : out;
      }
      EXPECT_EQ(got, (Rgb{want[2], want[1], want[0]})) << x << "," << y;
    }
  splash.Hide();
  EXPECT_FALSE(gdi::IsWindowVisible(splash.window));
  EXPECT_EQ(ScreenAt(310, 215), (Rgb{DesktopByte(310, 215, 2), DesktopByte(310, 215, 1), DesktopByte(310, 215, 0)}));
  delete picture;
  delete mask;
}

TEST(WObjectSplash, AFullMaskShowsThePictureWithASmallDither) {
  StartGui();
  ClearScreen();
  Image* picture = Solid(16, 8, 252, 128, 3);
  Image* mask = Solid(16, 8, 255, 255, 255);  // a colour mask is made gray
  WObjectSplash splash(picture, mask);
  ASSERT_TRUE(splash.IsOk());
  EXPECT_EQ(mask->format, Gray8);
  splash.Show();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      Rgb c = ScreenAt(splash.rect.left + x, splash.rect.top + y);
      // (255 p + d) >> 8 is p or p - 1; the dither adds at most 5.
      EXPECT_GE(c.r, 251);
      EXPECT_LE(c.r, 255);  // never wrapped to a dark value
      EXPECT_GE(c.g, 127);
      EXPECT_LE(c.g, 128 + 2);
      EXPECT_GE(c.b, 2);
      EXPECT_LE(c.b, 3 + 5);
    }
  delete picture;
  delete mask;
}

TEST(WObjectSplash, UnusablePicturesLeaveStatusOneAndItDoesNothing) {
  StartGui();
  Image* good = Solid(8, 8, 1, 2, 3);
  Image broken("no/such/picture.jpg");
  EXPECT_NE(broken.error, 0);
  WObjectSplash a(nullptr, good);
  WObjectSplash b(good, nullptr);
  WObjectSplash c(&broken, good);
  WObjectSplash d(good, &broken);
  for (WObjectSplash* s : {&a, &b, &c, &d}) {
    EXPECT_EQ(s->status, kWObjectFailed);
    s->Show();
    s->Hide();
    s->Paint(nullptr);
  }
  delete good;
}

TEST(WObjectSplash, DestroyingTheLibraryTakesAShownSplashWithIt) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        static TestDesktop desktop;
        gdi::SetDesktopSource(&desktop);
        WObjectModule module{"/tmp/kestrel-gui-test/splash/game"};
        WObjectLibrary* library = new WObjectLibrary(&module, 1);
        Image* picture = Solid(8, 8, 1, 2, 3);
        Image* mask = Solid(8, 8, 9, 9, 9);
        WObjectSplash* splash = new WObjectSplash(picture, mask);
        splash->Show();
        gdi::Window w = splash->window;
        bool shown = gdi::IsWindowVisible(w);
        delete library;
        bool gone = !gdi::IsWindow(w);
        delete splash;  // its window is gone already: nothing breaks
        std::exit(shown && gone ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

struct Checkers : gdi::DesktopSource {
  bool Size(int* w, int* h, gdi::Rect* work) override {
    *w = 640;
    *h = 480;
    *work = {0, 0, 640, 480};
    return true;
  }
  bool Capture(int x, int y, int w, int h, uint8_t* bgr) override {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        bool dark = (((x + i) / 32) + ((y + j) / 32)) & 1;
        for (int c = 0; c < 3; ++c) bgr[(size_t(j) * w + i) * 3 + c] = dark ? 60 : uint8_t(180 + 20 * c);
      }
    return true;
  }
};

// The demo data's splash over a checkerboard desktop, left as a frame to look at.
TEST(WObjectSplash, TheGamesSplashHasSoftEdges) {
  FreshDeathTests();
  EXPECT_EXIT(
      {
        static Checkers checkers;
        gdi::SetDesktopSource(&checkers);
        SetDataFolder(KR_BIN_DIR);
        WObjectModule module{"/tmp/kestrel-gui-test/demo/game"};
        WObjectLibrary library(&module, 0);
        Image picture("zd.dat/orla.jpg");
        Image mask("zd.dat/orlaa.jpg");
        WObjectSplash splash(&picture, &mask);
        if (!splash.IsOk()) std::exit(2);
        splash.Show();
        // The corner shows the desktop, the middle the picture.
        Rgb corner = ScreenAt(splash.rect.left, splash.rect.top);
        Rgb desk = ScreenAt(splash.rect.left - 1, splash.rect.top);
        bool soft = std::abs(corner.r - desk.r) <= 8 && std::abs(corner.g - desk.g) <= 8;
        Image shot(640, 480, Rgb24);
        std::memcpy(shot.pixels, gdi::ScreenPixels(), 640 * 480 * 3);
        SaveFramePng(&shot, FrameDir() + "/splash_demo.png");
        std::exit(soft && picture.width >= 320 && picture.height >= 200 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
