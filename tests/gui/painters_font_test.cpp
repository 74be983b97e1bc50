// The frame painters and the GUI bitmap font, checked on their pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/wobject_font.h"
#include "gui/wobject_painters.h"
#include "tests/gui/gui_fixture.h"

namespace {

using namespace guitest;

// A memory context over a bitmap of its own, black at first.
struct Canvas {
  Canvas(int w, int h) {
    dc = gdi::CreateCompatibleDc(nullptr);
    bitmap = gdi::CreateCompatibleBitmap(dc, w, h);
    gdi::SelectBitmap(dc, bitmap);
  }
  ~Canvas() {
    gdi::DeleteDc(dc);
    gdi::DeleteBitmap(bitmap);
  }
  int R(int x, int y) const { return DcAt(dc, x, y).r; }
  gdi::Dc dc;
  gdi::Bitmap bitmap;
};

// Each piece a solid picture whose red is its number.
struct Pieces {
  explicit Pieces(int n, int w = 3, int h = 2) {
    for (int i = 0; i < n; ++i) images.push_back(Solid(w, h, 10 * (i + 1), 0, 0));
  }
  ~Pieces() {
    for (Image* i : images) delete i;
  }
  Image* operator[](int i) { return images[size_t(i)]; }
  std::vector<Image*> images;
};

TEST(WObjectFrame, PaintsEachPieceIntoItsPart) {
  StartGui();
  Pieces p(9);  // 3 x 2 each: tl, t, tr, l, r, bl, b, br, fill
  WObjectFrame frame(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  ASSERT_TRUE(frame.IsOk());
  gdi::Rect m = frame.GetMargins();
  EXPECT_EQ(m.left, 3);
  EXPECT_EQ(m.top, 2);
  EXPECT_EQ(m.right, 3);
  EXPECT_EQ(m.bottom, 2);
  Canvas c(20, 12);
  frame.Paint(c.dc, 1, 1, 17, 11);  // 16 x 10
  struct At {
    int x, y, piece;
  } cases[] = {
      {1, 1, 1}, {3, 2, 1},    // top-left
      {4, 1, 2}, {13, 2, 2},   // top, tiled across
      {14, 1, 3}, {16, 2, 3},  // top-right
      {1, 3, 4}, {3, 8, 4},    // left
      {14, 3, 5}, {16, 8, 5},  // right
      {1, 9, 6}, {3, 10, 6},   // bottom-left
      {4, 9, 7}, {13, 10, 7},  // bottom
      {14, 9, 8}, {16, 10, 8}, // bottom-right
      {4, 3, 9}, {13, 8, 9},   // fill
      {0, 0, 0}, {17, 11, 0},  // outside
  };
  for (const At& a : cases) EXPECT_EQ(c.R(a.x, a.y), 10 * a.piece) << a.x << "," << a.y;
}

TEST(WObjectFrame, SmallRectanglesOverlapTheCornersAndEmptyOnesPaintNothing) {
  StartGui();
  Pieces p(8);
  WObjectFrame frame(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], nullptr);  // no fill
  ASSERT_TRUE(frame.IsOk());
  Canvas c(10, 10);
  frame.Paint(c.dc, 0, 0, 4, 3);  // narrower than two corners: the later ones lie over the earlier
  EXPECT_EQ(c.R(0, 0), 10);  // top-left
  EXPECT_EQ(c.R(2, 0), 30);  // top-right over top-left
  EXPECT_EQ(c.R(0, 1), 60);  // bottom-left over top-left
  EXPECT_EQ(c.R(2, 1), 80);  // bottom-right over all of them
  EXPECT_EQ(c.R(3, 2), 80);
  Canvas d(10, 10);
  frame.Paint(d.dc, 5, 5, 5, 9);
  frame.Paint(d.dc, 5, 5, 9, 5);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(d.R(x, y), 0);
  // A missing required piece fails the frame.
  WObjectFrame broken(p[0], nullptr, p[2], p[3], p[4], p[5], p[6], p[7], nullptr);
  EXPECT_EQ(broken.status, kWObjectFailed);
}

TEST(WObjectBars, AMissingMiddleLeavesTheGapAndMarginsFollowTheCaps) {
  StartGui();
  Image* top = Solid(4, 3, 10, 0, 0);
  Image* bottom = Solid(4, 2, 30, 0, 0);
  WObjectVerticalBar bar(top, nullptr, bottom);
  ASSERT_TRUE(bar.IsOk());
  gdi::Rect m = bar.GetMargins();
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.top, 3);
  EXPECT_EQ(m.right, 0);
  EXPECT_EQ(m.bottom, 2);
  Canvas c(6, 12);
  bar.Paint(c.dc, 0, 0, 6, 12);
  EXPECT_EQ(c.R(5, 0), 10);   // the cap is tiled across the width
  EXPECT_EQ(c.R(2, 5), 0);    // the gap
  EXPECT_EQ(c.R(2, 11), 30);
  Image* left = Solid(2, 4, 10, 0, 0);
  Image* mid = Solid(1, 4, 20, 0, 0);
  Image* right = Solid(5, 4, 30, 0, 0);
  WObjectHorizontalBar hbar(left, mid, right);
  gdi::Rect hm = hbar.GetMargins();
  EXPECT_EQ(hm.left, 2);
  EXPECT_EQ(hm.top, 0);
  EXPECT_EQ(hm.right, 5);
  EXPECT_EQ(hm.bottom, 0);
  Canvas h(12, 4);
  hbar.Paint(h.dc, 0, 0, 12, 4);
  EXPECT_EQ(h.R(1, 3), 10);
  EXPECT_EQ(h.R(5, 0), 20);
  EXPECT_EQ(h.R(7, 0), 30);
  WObjectCornerFrame corner(left, mid, right, top);
  ASSERT_TRUE(corner.IsOk());
  Canvas k(12, 12);
  corner.Paint(k.dc, 0, 0, 12, 12);
  EXPECT_EQ(k.R(0, 0), 10);   // corner 2 x 4
  EXPECT_EQ(k.R(5, 0), 20);   // top edge from the corner's width on
  EXPECT_EQ(k.R(0, 6), 30);   // left edge below the corner
  EXPECT_EQ(k.R(8, 8), 10);   // body (the 4 x 3 top picture, red 10)
  for (Image* i : {top, bottom, left, mid, right}) delete i;
}

TEST(FillRectColor, FillsWithASolidBrush) {
  StartGui();
  Canvas c(4, 4);
  FillRectColor(c.dc, {1, 1, 3, 3}, 9, 8, 7);
  EXPECT_EQ(DcAt(c.dc, 1, 1), (Rgb{9, 8, 7}));
  EXPECT_EQ(DcAt(c.dc, 3, 3), (Rgb{0, 0, 0}));
  FillRectColor(nullptr, {0, 0, 4, 4}, 1, 1, 1);
}

// A strip with glyph columns given by their alpha, white where alpha is set.
Image* Strip(const std::vector<int>& columnAlpha, int height = 3) {
  Image* img = new Image(int(columnAlpha.size()), height, Argb32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < img->width; ++x) {
      uint8_t* p = img->pixels + size_t(y) * img->bytesPerRow + size_t(x) * 4;
      int a = y == 0 ? columnAlpha[size_t(x)] : (columnAlpha[size_t(x)] > 20 ? 30 : 0);
      p[0] = p[1] = p[2] = uint8_t(a ? 200 : 0);
      p[3] = uint8_t(a);
    }
  return img;
}

TEST(WObjectFont, FindsGlyphsByTheirTransparency) {
  StartGui();
  // A: columns 2-4; a speck at 7; B: 9-10; a column of exactly 20 inside C
  // (12-15) does not end it; D runs to the right edge and still closes.
  Image* strip = Strip({0, 0, 255, 255, 255, 0, 0, 200, 0, 255, 255, 0, 255, 20, 255, 255, 0, 255, 255});
  WObjectFont font(strip, "ABCD", 2, 5);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(font.glyphStart['A'], 2);
  EXPECT_EQ(font.glyphWidth['A'], 3);
  EXPECT_EQ(font.glyphStart['B'], 9);
  EXPECT_EQ(font.glyphWidth['B'], 2);
  EXPECT_EQ(font.glyphStart['C'], 12);
  EXPECT_EQ(font.glyphWidth['C'], 4);
  EXPECT_EQ(font.glyphStart['D'], 17);
  EXPECT_EQ(font.glyphWidth['D'], 2);
  EXPECT_EQ(font.glyphStart['E'], -1);
  EXPECT_EQ(font.LineHeight(), 3);
  // Width of "A B": width(A) + spacing + space width + width(B) + spacing.
  EXPECT_EQ(font.TextWidth("A B"), 3 + 2 + 5 + 2 + 2);
  EXPECT_EQ(font.CharWidth(' '), 5);
  EXPECT_EQ(font.CharWidth('Z'), 0);
  EXPECT_EQ(font.TextWidth(nullptr), 0);
  delete strip;
}

TEST(WObjectFont, AStripWithoutAlphaTakesItsLuminance) {
  StartGui();
  Image* strip = Solid(6, 2, 0, 0, 0);
  for (int x : {1, 2, 4, 5})
    for (int y = 0; y < 2; ++y) strip->pixels[size_t(y) * strip->bytesPerRow + size_t(x) * 3 + 1] = 200;  // green
  WObjectFont font(strip, "XY", 0, 3);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(font.strip->pixels[4 + 3], 117);  // 0.587 x 200 = 117.4, rounded
  EXPECT_EQ(font.glyphStart['X'], 1);
  EXPECT_EQ(font.glyphStart['Y'], 4);
  // The mask form: the mask is stretched and becomes the alpha.
  Image* pic = Solid(8, 2, 100, 100, 100);
  Image* mask = new Image(4, 1, Gray8);
  const uint8_t m[4] = {0, 255, 0, 255};
  std::memcpy(mask->pixels, m, 4);
  WObjectFont masked(pic, mask, "PQ", 1, 1);
  ASSERT_TRUE(masked.IsOk());
  EXPECT_EQ(pic->format, Argb32);
  EXPECT_EQ(masked.glyphWidth['P'] + masked.glyphWidth['Q'] > 0, true);
  WObjectFont none(nullptr, "A", 0, 0);
  EXPECT_EQ(none.status, kWObjectFailed);
  WObjectFont badMode(pic, "A", 0, 0, 2);
  EXPECT_EQ(badMode.status, kWObjectFailed);
  EXPECT_EQ(badMode.TextWidth("A"), 0);
  delete strip;
  delete pic;
  delete mask;
}

TEST(WObjectFont, DrawsByAddingSubtractingAndBlending) {
  StartGui();
  Image* strip = Strip({0, 255, 255, 0});  // one glyph, columns 1-2, rows 0-2 (row 0 alpha 255, the rest 30)
  WObjectFont font(strip, "A", 1, 4);
  ASSERT_TRUE(font.IsOk());
  Canvas c(10, 4);
  FillRectColor(c.dc, {0, 0, 10, 4}, 100, 100, 100);
  EXPECT_EQ(font.Draw(c.dc, 2, 0, " A", 0), 1);  // the blank advances 4
  EXPECT_EQ(DcAt(c.dc, 6, 0), (Rgb{255, 255, 255}));  // 100 + 200, clamped
  EXPECT_EQ(DcAt(c.dc, 5, 0), (Rgb{100, 100, 100}));
  EXPECT_EQ(font.Draw(c.dc, 2, 0, " A", 1), 1);
  EXPECT_EQ(DcAt(c.dc, 6, 0), (Rgb{55, 55, 55}));
  EXPECT_EQ(font.Draw(c.dc, 2, 0, "A", 7), 1);  // any other style draws nothing
  EXPECT_EQ(font.Draw(nullptr, 0, 0, "A", 0), 0);
  EXPECT_EQ(font.Draw(c.dc, 0, 0, nullptr, 0), 0);
  // Blended: row 0 has alpha 255, rows 1 and 2 alpha 30.
  FillRectColor(c.dc, {0, 0, 10, 4}, 0, 0, 0);
  EXPECT_EQ(font.DrawBlended(c.dc, 0, 0, "A"), 1);
  EXPECT_EQ(DcAt(c.dc, 0, 0).r, (0 * 1 + 200 * 255) >> 8);
  EXPECT_EQ(DcAt(c.dc, 0, 1).r, (200 * 30) >> 8);
  delete strip;
}

TEST(WObjectFont, BitmapModeQuantisesAndDrawsByRasterOperations) {
  const int table[][4] = {
      // v, k, j, result
      {255, 0, 0, 255}, {191, 0, 0, 255}, {190, 0, 0, 127}, {190, 1, 0, 255}, {151, 0, 1, 255},
      {150, 0, 0, 127}, {101, 0, 0, 127}, {100, 0, 0, 63},  {100, 1, 0, 127}, {71, 0, 0, 63},
      {70, 0, 0, 63},   {46, 0, 0, 63},   {45, 0, 0, 31},   {26, 0, 0, 31},   {25, 0, 0, 15},
      {13, 0, 0, 15},   {12, 0, 0, 7},    {8, 0, 0, 7},     {7, 0, 0, 3},     {4, 0, 0, 3},
      {3, 0, 0, 1},     {2, 0, 0, 1},     {1, 0, 0, 0},     {0, 0, 0, 0},
  };
  for (const auto& t : table) EXPECT_EQ(QuantiseFontByte(t[0], t[1], t[2]), t[3]) << t[0] << " " << t[1] << " " << t[2];
  StartGui();
  Image* strip = Strip({0, 255, 255, 0});
  WObjectFont font(strip, "A", 0, 0, 0);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(font.strip, nullptr);
  EXPECT_NE(font.bitmap, nullptr);
  EXPECT_EQ(font.DrawBlended(nullptr, 0, 0, "A"), 0);
  Canvas c(4, 3);
  FillRectColor(c.dc, {0, 0, 4, 3}, 0x0F, 0x0F, 0x0F);
  font.Draw(c.dc, 0, 0, "A", 0);  // OR with 255 (200 quantised)
  EXPECT_EQ(DcAt(c.dc, 0, 0).r, 0xFF);
  FillRectColor(c.dc, {0, 0, 4, 3}, 0xFF, 0xFF, 0xFF);
  font.Draw(c.dc, 0, 0, "A", 1);  // the glyph's bits cleared
  EXPECT_EQ(DcAt(c.dc, 0, 0).r, 0x00);
  EXPECT_EQ(DcAt(c.dc, 2, 0).r, 0xFF);  // beyond the glyph
  delete strip;
}

}  // namespace
