// Bitmap fonts: the column scan and its threshold, the atlas side rule, the
// packing, DrawText and TextWidth with their different rules, DrawTextF, the
// glow, the failures, and the demo data set's fonts.
#include "menu/bitmap_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/texture.h"
#include "menu/font_set.h"
#include "tests/media/archive_fixture.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

using menutest::Strip;

namespace {

// Builds a font from a strip; the log lines the build wrote go to *log.
std::unique_ptr<BitmapFont> Build(Image* strip, const char* chars, int space, int spacing,
                                  std::string* log = nullptr) {
  // The null path gives the constructor no strip to read, so the explicit Build below does all the
  // work on a picture the test made itself. gtest allows only one stdout capture at a time, so a
  // caller must not have its own capture open when it calls this.
  auto font = std::make_unique<BitmapFont>(nullptr, chars, space, spacing);
  testing::internal::CaptureStdout();
  font->Build(strip, chars, space, spacing);
  std::string out = testing::internal::GetCapturedStdout();
  if (log) *log = out;
  return font;
}

// The worked strip: glyphs 5, 7 and 3 wide, 10 high, "ABC", spacing -2, space 4.
std::unique_ptr<BitmapFont> WorkedFont() {
  auto strip = Strip({5, 7, 3}, 10);
  // The strip dies when this returns, so the tests using the result rely on the font keeping no
  // pointer into it. With spacing -2 the pen advances at scale 1 are 3 for A, 5 for B and 1 for C.
  return Build(strip.get(), "ABC", 4, -2);
}

// The entries point at calls the device recorded, so they have to be read before its log is
// cleared or it goes out of scope.
std::vector<const DeviceCall*> Sprites(const RecordingDevice& device) { return device.All("DrawSprite"); }

}  // namespace

// The area is (5 + 7 + 3) x 10 = 150, which gives side 16. The glyphs are packed without gaps at x
// 0, 5 and 12, and the corners are (x + 1) / 16 and (x + width) / 16. B therefore runs from 6/16
// to 12/16, and in height each glyph runs from 1/16 to 10/16.
TEST(BitmapFont, WorkedStripGivesSide16AndItsRectangles) {
  auto font = WorkedFont();
  ASSERT_EQ(font->IsInvalid(), 0);
  ASSERT_NE(font->texture, nullptr);
  EXPECT_EQ(font->texture->width, 16);
  EXPECT_EQ(font->texture->format, Argb4444);
  EXPECT_STREQ(font->texture->name.Get(), "Font");
  EXPECT_EQ(font->glyphHeight, 10);
  EXPECT_EQ(font->material.texture, font->texture);
  EXPECT_EQ(font->material.srcBlend, 4);
  EXPECT_EQ(font->material.dstBlend, 5);
  EXPECT_FLOAT_EQ(font->scale, 1.0f);
  struct Row {
    char c;
    int width;
    float u0, v0, u1, v1;
  } rows[] = {
      {'A', 5, 1 / 16.f, 1 / 16.f, 5 / 16.f, 10 / 16.f},
      {'B', 7, 6 / 16.f, 1 / 16.f, 12 / 16.f, 10 / 16.f},
      {'C', 3, 13 / 16.f, 1 / 16.f, 15 / 16.f, 10 / 16.f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.c);
    // A plain char may be signed, so the index goes through unsigned char to stay within 0 to 255.
    const FontGlyph& g = font->glyphs[static_cast<unsigned char>(r.c)];
    EXPECT_EQ(g.width, r.width);
    EXPECT_FLOAT_EQ(g.uLeft, r.u0);
    EXPECT_FLOAT_EQ(g.vTop, r.v0);
    EXPECT_FLOAT_EQ(g.uRight, r.u1);
    EXPECT_FLOAT_EQ(g.vBottom, r.v1);
  }
  // D is not in the font's string. A width of 0 is how the table marks a character without a
  // glyph.
  EXPECT_EQ(font->glyphs['D'].width, 0);
}

TEST(BitmapFont, AtlasSideRule) {
  struct Row {
    int area, side;
  } rows[] = {
      {0, 2},       {3, 2},       {4, 4},        {150, 16},      {14, 4},  {15, 8},
      {237384, 512},  // n = 511
      {238313, 0},    // n = 512: no font
  };
  // The rows agree with n being the whole part of the square root of 1.1 x area, and the side
  // being the first power of two strictly above n, but at least 2. Area 14 has n = 3 and gets 4,
  // while area 15 has n = 4 and already gets 8.
  for (const Row& r : rows) EXPECT_EQ(FontAtlasSide(r.area), r.side) << r.area;
}

TEST(BitmapFont, TextWidthAndDrawTextDifferOnBlanksAtAFractionalScale) {
  auto font = WorkedFont();
  font->scale = 1.3f;
  // TextWidth scales each advance and cuts nothing: A 3.9, B 6.5, the blank 4 x 1.3 = 5.2 and C
  // 1.3 make 16.9. DrawText cuts the 5.2 to a whole 5, so its pen stands at 16.7 after the same
  // text.
  EXPECT_NEAR(font->TextWidth("AB C"), 16.9f, 1e-4);
  RecordingDevice device;
  ASSERT_EQ(font->DrawText(&device, 0, 0, "AB CA"), 1);
  auto sprites = Sprites(device);
  // Five characters give four sprites because the blank only moves the pen.
  ASSERT_EQ(sprites.size(), 4u);
  // The pen after "AB C" is where the last A starts: the blank was cut to 5.
  EXPECT_NEAR(sprites[3]->vertices[0].position.x, 16.7f, 1e-4);
  struct Row {
    float x0, x1;
  } rows[] = {{0, 6.5f}, {3.9f, 3.9f + 9.1f}, {15.4f, 15.4f + 3.9f}, {16.7f, 16.7f + 6.5f}};
  // A quad has the full scaled glyph width and the spacing affects only the pen, so neighbours
  // overlap: A ends at 6.5 while B starts at 3.9. Vertex 0 is the top left corner and vertex 1 the
  // bottom right.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(sprites[i]->vertices[0].position.x, rows[i].x0, 1e-4) << i;
    EXPECT_NEAR(sprites[i]->vertices[1].position.x, rows[i].x1, 1e-4) << i;
    EXPECT_FLOAT_EQ(sprites[i]->vertices[0].position.z, 2.0f);
    EXPECT_FLOAT_EQ(sprites[i]->vertices[1].position.y, 13.0f);
  }
  EXPECT_FLOAT_EQ(sprites[1]->vertices[0].uv0.x, 6 / 16.f);
  EXPECT_FLOAT_EQ(sprites[1]->vertices[1].uv0.y, 10 / 16.f);
  EXPECT_EQ(sprites[0]->material.srcBlend, 4);
  EXPECT_EQ(device.Ops().front(), "SetMaterial");
  EXPECT_EQ(device.Count("SetState"), 0);  // the callers switch state 2
}

TEST(BitmapFont, TextWidthCountsNewlinesAndGlyphlessBytesDrawTextSkipsThem) {
  auto font = WorkedFont();
  struct Row {
    const char* text;
    float width;
    int sprites;
  } rows[] = {
      {"", 0, 0},       {"A", 3, 1},          {"\n", -2, 0},  {"Z", -2, 0},
      {"A\xFF" "A", 6, 2}, {"  ", 8, 0},         {"A\nB", 3 - 2 + 5, 2},
  };
  // A newline or Z has width 0 but still takes the spacing, hence -2, and a blank takes 4 with no
  // spacing. Byte 0xFF adds nothing at all: A, 0xFF, A is 3 + 3 = 6, where a counted spacing would
  // make it 4. The literal is split because a hex escape would otherwise take the following A as
  // another digit.
  for (const Row& r : rows) {
    RecordingDevice device;
    EXPECT_FLOAT_EQ(font->TextWidth(r.text), r.width) << r.text;
    font->DrawText(&device, 0, 0, r.text);
    EXPECT_EQ(device.Count("DrawSprite"), r.sprites) << r.text;
  }
  // A glyphless byte does not move the pen in DrawText.
  RecordingDevice device;
  // B starts at 5 - 2 = 3, straight after A, although TextWidth would count -2 for the Z in
  // between.
  font->DrawText(&device, 0, 0, "AZ\xFF" "B");
  EXPECT_FLOAT_EQ(Sprites(device)[1]->vertices[0].position.x, 3.0f);
}

TEST(BitmapFont, NewlineGoesBackToXAndOneUnscaledGlyphHeightDown) {
  auto font = WorkedFont();
  font->scale = 2.0f;
  RecordingDevice device;
  // The line step ignores the scale but the quad does not: B's top is 20 + 10 = 30 and its bottom
  // 30 + 2 x 10 = 50. At scale 2 the lines therefore overlap.
  font->DrawText(&device, 7, 20, "A\nB");
  auto sprites = Sprites(device);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_FLOAT_EQ(sprites[1]->vertices[0].position.x, 7);
  EXPECT_FLOAT_EQ(sprites[1]->vertices[0].position.y, 30);  // 10, not 20
  EXPECT_FLOAT_EQ(sprites[1]->vertices[1].position.y, 50);
}

TEST(BitmapFont, DrawingRefusesWithoutFontDeviceOrText) {
  auto font = WorkedFont();
  RecordingDevice device;
  EXPECT_EQ(font->DrawText(nullptr, 0, 0, "A"), 0);
  EXPECT_EQ(font->DrawText(&device, 0, 0, nullptr), 0);
  // With no path and no Build this font has no atlas, and both drawing calls must return before
  // they touch the device.
  BitmapFont empty(nullptr, "A", 4, 0);
  EXPECT_EQ(empty.IsInvalid(), 1);
  EXPECT_EQ(empty.DrawText(&device, 0, 0, "A"), 0);
  EXPECT_EQ(empty.DrawCharGlow(&device, 0, 0, "A", 1), 0);
  EXPECT_TRUE(device.calls.empty());
}

TEST(BitmapFont, EmptyStringOrStripIsUnsuitable) {
  struct Row {
    std::initializer_list<int> widths;
    const char* chars;
  } rows[] = {
      {{5, 7, 3}, ""},  // an empty character string
      {{}, "A"},        // a strip without glyphs
      {{5, 7}, "ABC"},  // fewer glyphs than characters
  };
  // An initializer_list does not own its numbers. Here they live as long as rows, because rows is
  // initialized from the braces directly; a Row copied out of this scope would be left with
  // dangling widths.
  for (const Row& r : rows) {
    auto strip = Strip(r.widths, 10);
    std::string log;
    auto font = Build(strip.get(), r.chars, 4, 0, &log);
    // A refusal leaves nothing half built. In the last row the strip does hold glyphs for A and B,
    // yet A's width is 0 again afterwards.
    EXPECT_EQ(log, "Font: Font unsuitable!\n") << r.chars;
    EXPECT_EQ(font->IsInvalid(), 1);
    EXPECT_EQ(font->texture, nullptr);
    EXPECT_EQ(font->quad, nullptr);
    EXPECT_EQ(font->glyphs['A'].width, 0);
  }
}

TEST(BitmapFont, LastGlyphAtTheRightEdgeDoesNotCount) {
  // Without the closing column C touches the right edge, and no column is left to end it. The scan
  // then finds two glyphs, too few for "ABC" but enough for "AB".
  auto open = Strip({5, 7, 3}, 10, 255, 0, /*closeLast=*/false);
  std::string log;
  auto font = Build(open.get(), "ABC", 4, 0, &log);
  EXPECT_EQ(log, "Font: Font unsuitable!\n");
  auto fewer = Strip({5, 7, 3}, 10, 255, 0, false);
  EXPECT_EQ(Build(fewer.get(), "AB", 4, 0)->IsInvalid(), 0);
}

TEST(BitmapFont, ExtraGlyphsAreIgnored) {
  // Glyphs are matched to characters by position, so the scan's first two go to A and B and the
  // other three have no character to belong to.
  auto strip = Strip({5, 7, 3, 9, 9}, 10);
  auto font = Build(strip.get(), "AB", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  EXPECT_EQ(font->glyphs['A'].width, 5);
  EXPECT_EQ(font->glyphs['B'].width, 7);
  EXPECT_EQ(font->glyphs['C'].width, 0);
}

TEST(BitmapFont, ColumnOfExactlyTheThresholdNeitherStartsNorEnds) {
  // Separators of alpha 1: at threshold 1 the three glyphs run together, so
  // the search goes on to 2, where they split.
  auto strip = Strip({5, 7, 3}, 10, 255, 1);
  FontGlyph glyphs[256];
  const unsigned char abc[] = "ABC";
  // A column starts a glyph only above the threshold and ends it only below. The separators equal
  // the threshold 1, so the first glyph never ends and the measurement fails with 0.
  EXPECT_EQ(MeasureGlyphs(strip.get(), abc, 3, 1, glyphs), 0);
  // The table is cleared between measurements so that nothing left by the previous one can enter
  // the next result.
  for (FontGlyph& g : glyphs) g = FontGlyph();
  // At 2 the separators lie below the threshold, and the result is the glyph area, 15 columns x 10
  // rows = 150.
  EXPECT_EQ(MeasureGlyphs(strip.get(), abc, 3, 2, glyphs), 150);
  auto font = Build(strip.get(), "ABC", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  EXPECT_EQ(font->glyphs['A'].width, 5);
  EXPECT_EQ(font->glyphs['B'].width, 7);
  EXPECT_EQ(font->glyphs['C'].width, 3);
  // A glyph whose columns are all exactly the threshold never starts.
  auto faint = Strip({5}, 4, 3);
  for (FontGlyph& g : glyphs) g = FontGlyph();
  EXPECT_EQ(MeasureGlyphs(faint.get(), abc, 1, 3, glyphs), 0);
  // Alpha 3 is above 2, so the same strip now gives its 5 x 4 = 20 pixels.
  EXPECT_EQ(MeasureGlyphs(faint.get(), abc, 1, 2, glyphs), 20);
}

TEST(BitmapFont, OnlyPixelsAboveHalfTheThresholdAreCopied) {
  // Separators of alpha 1 make the threshold 2, so pixels of alpha 1 stay
  // out of the atlas (transparent black) and pixels of alpha 2 go in.
  auto strip = Strip({2, 2, 2, 2, 2}, 3, 255, 1);
  // Both pixels lie in strip column 1, the first column of glyph A. Row 2 of that column keeps
  // alpha 255, so the glyph still starts there and its width stays 2.
  strip->pixels[(0 * size_t(strip->width) + 1) * 4 + 3] = 1;
  strip->pixels[(1 * size_t(strip->width) + 1) * 4 + 3] = 2;
  auto font = Build(strip.get(), "ABCDE", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  // The atlas went through 4-4-4-4: alpha in the top nibble, red below it.
  Texture* t = font->texture;
  ASSERT_EQ(t->format, Argb4444);
  // Red is read because alpha cannot show the difference: an alpha of 2 out of 255 becomes 0 in
  // four bits, just like a pixel left out. The strip is white, so a copied pixel has red 15. The
  // second byte of a texel holds alpha and red.
  auto red = [&](int x, int y) { return t->pixels[(size_t(y) * size_t(t->width) + size_t(x)) * 2 + 1] & 15; };
  EXPECT_EQ(red(0, 0), 0);   // alpha 1: left out
  EXPECT_EQ(red(0, 1), 15);  // alpha 2: copied
  EXPECT_EQ(red(0, 2), 15);
}

TEST(BitmapFont, GlyphThatExactlyFillsTheRowGoesToTheNextRow) {
  // A and B take x 0 to 12 and C would end at 12 + 4 = 16. Reaching the side already counts as not
  // fitting, so C goes to (0, 4), which gives vTop (4 + 1) / 16 and vBottom (4 + 4) / 16.
  auto strip = Strip({5, 7, 4}, 4);  // area 64: side 16; C would end at 16
  auto font = Build(strip.get(), "ABC", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  EXPECT_EQ(font->texture->width, 16);
  EXPECT_FLOAT_EQ(font->glyphs['B'].uRight, 12 / 16.f);
  EXPECT_FLOAT_EQ(font->glyphs['C'].uLeft, 1 / 16.f);
  EXPECT_FLOAT_EQ(font->glyphs['C'].vTop, 5 / 16.f);
  EXPECT_FLOAT_EQ(font->glyphs['C'].vBottom, 8 / 16.f);
}

TEST(BitmapFont, FullAtlasIsRefusedWithOverflow) {
  // The second glyph does not fit beside the first, as 10 + 10 passes 16, and a second row would
  // end at 20, below the atlas. The area rule does not see such waste, so the packing has to check
  // for itself.
  auto strip = Strip({10, 10}, 10);  // area 200: side 16, room for one row only
  std::string log;
  auto font = Build(strip.get(), "AB", 4, 0, &log);
  EXPECT_EQ(log, "Font: Overflow\n");
  EXPECT_EQ(font->IsInvalid(), 1);
  EXPECT_EQ(font->texture, nullptr);
}

TEST(BitmapFont, AreaOf511GivesA512AtlasKeptAt256Texels) {
  // 24 high, 237384 pixels: 19 glyphs of 500 columns and one of 391.
  std::vector<int> widths(19, 500);
  widths.push_back(391);
  int total = 1;
  for (int w : widths) total += w + 1;
  // Only the glyph columns are written below. The separators rely on a new Image being clear.
  Image strip(total, 24, Argb32);
  std::string chars;
  int x = 1;
  for (size_t i = 0; i < widths.size(); ++i) {
    chars += char('A' + i);
    for (int c = 0; c < widths[i]; ++c, ++x)
      for (int y = 0; y < 24; ++y) strip.pixels[(size_t(y) * total + x) * 4 + 3] = 200;
    ++x;
  }
  auto font = Build(&strip, chars.c_str(), 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  EXPECT_EQ(font->texture->width, 256);
  // The corners are fractions of the 512 side used for packing. They hold for the smaller texture
  // too, because a fraction does not depend on the texel count. B sits in the second row, at (24 +
  // 1) / 512.
  EXPECT_FLOAT_EQ(font->glyphs['B'].vTop, 25 / 512.f);
  EXPECT_FLOAT_EQ(font->glyphs['A'].uRight, 500 / 512.f);
}

TEST(BitmapFont, AreaOf512OrMoreGivesNoFontAndNoLine) {
  std::vector<int> widths(19, 500);
  widths.push_back(430);  // 9930 columns x 24: n = 512
  int total = 1;
  for (int w : widths) total += w + 1;
  Image strip(total, 24, Argb32);
  std::string chars;
  int x = 1;
  for (size_t i = 0; i < widths.size(); ++i) {
    chars += char('A' + i);
    for (int c = 0; c < widths[i]; ++c, ++x)
      for (int y = 0; y < 24; ++y) strip.pixels[(size_t(y) * total + x) * 4 + 3] = 200;
    ++x;
  }
  std::string log;
  auto font = Build(&strip, chars.c_str(), 4, 0, &log);
  EXPECT_EQ(font->IsInvalid(), 1);
  // Unlike the unsuitable strip and the overflow, this refusal writes nothing, so IsInvalid is the
  // only sign of it.
  EXPECT_EQ(log, "");
}

TEST(BitmapFont, RepeatedCharacterAddsWidthsAndKeepsTheSecondGlyphsCorners) {
  auto strip = Strip({5, 2, 6, 3}, 4);
  // The widths 2 and 3 add up to 5, but uRight comes from the second glyph alone: (0 + 3) / 16. It
  // went to the next row because 13 + 3 reaches the side of 16.
  auto font = Build(strip.get(), "A'B'", 8, -3);
  ASSERT_EQ(font->IsInvalid(), 0);
  ASSERT_EQ(font->texture->width, 16);
  const FontGlyph& q = font->glyphs[static_cast<unsigned char>('\'')];
  EXPECT_EQ(q.width, 5);
  // The first apostrophe went to (5, 0), the second to the next row; the
  // corners are the second's.
  EXPECT_FLOAT_EQ(q.uLeft, 1 / 16.f);
  EXPECT_FLOAT_EQ(q.vTop, 5 / 16.f);
  EXPECT_FLOAT_EQ(q.uRight, 3 / 16.f);
}

TEST(BitmapFont, Latin1CharactersIndexAsUnsignedBytes) {
  auto strip = Strip({4, 6, 5}, 8);
  // Both bytes lie above 127 and would be negative as signed chars. The build, TextWidth and
  // DrawText must all index the table the same way to find their glyphs.
  auto font = Build(strip.get(), "a\xE4\xFC", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  EXPECT_EQ(font->glyphs[0xE4].width, 6);
  EXPECT_EQ(font->glyphs[0xFC].width, 5);
  EXPECT_FLOAT_EQ(font->TextWidth("\xE4\xFC"), 11);
  RecordingDevice device;
  font->DrawText(&device, 0, 0, "\xFC");
  ASSERT_EQ(device.Count("DrawSprite"), 1);
  EXPECT_FLOAT_EQ(device.Last("DrawSprite")->vertices[1].position.x, 5);
}

TEST(BitmapFont, DrawTextFFormatsAndCutsAt255Characters) {
  auto strip = Strip({2, 3}, 4);
  auto font = Build(strip.get(), "1x", 4, 0);
  ASSERT_EQ(font->IsInvalid(), 0);
  RecordingDevice device;
  font->DrawTextF(&device, 10, 20, "%d%s", 11, "x");
  auto sprites = Sprites(device);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_FLOAT_EQ(sprites[0]->vertices[0].position.x, 10);
  EXPECT_FLOAT_EQ(sprites[0]->vertices[0].position.y, 20);
  device.ClearLog();
  // The string has 400 characters and each one has a glyph, so the sprite count equals the number
  // of characters that survived the formatting.
  const std::string longText(400, 'x');
  font->DrawTextF(&device, 0, 0, "%s", longText.c_str());
  EXPECT_EQ(device.Count("DrawSprite"), 255);
  device.ClearLog();
  // A null format must stop before any formatting, and nothing reaches the device.
  font->DrawTextF(&device, 0, 0, nullptr);
  EXPECT_TRUE(device.calls.empty());
}

TEST(BitmapFont, GlowIsAnInsetAdditiveQuad) {
  auto font = WorkedFont();
  font->scale = 2.0f;
  RecordingDevice device;
  // At scale 2 B covers 14 x 20 from (100, 50), that is up to (114, 70). The quad lies 2 inside on
  // each side, which gives 102 to 112 and 52 to 68.
  ASSERT_EQ(font->DrawCharGlow(&device, 100, 50, "B", 0.5f), 1);
  // State 2 is switched off and on again by the glow itself, whereas DrawText leaves that to its
  // caller.
  ASSERT_EQ(device.Ops(), (std::vector<std::string>{"SetState", "SetMaterial", "DrawPolygon", "SetState"}));
  EXPECT_EQ(device.calls[0].args, (std::vector<float>{2, 0}));
  EXPECT_EQ(device.calls[3].args, (std::vector<float>{2, 1}));
  const RecordedMaterial& m = device.calls[1].material;
  EXPECT_EQ(m.address, &gGlyphGlowMaterial);
  EXPECT_EQ(m.srcBlend, 4);
  EXPECT_EQ(m.dstBlend, 1);
  EXPECT_FLOAT_EQ(m.opacity, 0.5f);
  EXPECT_EQ(m.texture, nullptr);
  EXPECT_EQ(m.shadeMode, 2);
  EXPECT_EQ(m.transparency, 1);
  EXPECT_FLOAT_EQ(m.r, 0.6f);
  EXPECT_FLOAT_EQ(m.b, 1.0f);
  EXPECT_FLOAT_EQ(m.extra[2], 1.0f);
  EXPECT_TRUE(m.flags & kMaterialTwoSided);
  const auto& v = device.calls[2].vertices;
  ASSERT_EQ(v.size(), 4u);
  const float corners[4][2] = {{102, 52}, {112, 52}, {112, 68}, {102, 68}};  // 7 x 2 wide, 10 x 2 high
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].position.x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].position.y, corners[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].position.z, 1.0f);
    EXPECT_FLOAT_EQ(v[i].r, 0.35f);
    EXPECT_FLOAT_EQ(v[i].g, 0.35f);
    EXPECT_FLOAT_EQ(v[i].b, 0.5f);
    EXPECT_FLOAT_EQ(v[i].alpha, 0.5f);
  }
}

TEST(BitmapFont, GlowRefusalsAndCharactersWithoutAGlow) {
  auto font = WorkedFont();
  // Result 0 means a refused call: no text, not exactly one character, or an alpha of 0 or less. A
  // single character without a glyph is accepted with 1, but it draws no polygon either.
  struct Row {
    const char* text;
    float alpha;
    int result;
  } rows[] = {{nullptr, 1, 0}, {"AB", 1, 0}, {"", 1, 0}, {"A", 0, 0},  {"A", -1, 0},
              {" ", 1, 1},     {"\n", 1, 1}, {"\xFF", 1, 1}, {"Z", 1, 1}};
  for (const Row& r : rows) {
    RecordingDevice device;
    EXPECT_EQ(font->DrawCharGlow(&device, 0, 0, r.text, r.alpha), r.result) << (r.text ? r.text : "null");
    EXPECT_EQ(device.Count("DrawPolygon"), 0);
  }
  EXPECT_EQ(font->DrawCharGlow(nullptr, 0, 0, "A", 1), 0);
}

TEST(BitmapFont, ConstructorReadsTheStripAndAMissingFileLeavesItSilentlyInvalid) {
  DataFolderGuard folder(KR_BIN_DIR);
  testing::internal::CaptureStdout();
  // A file that cannot be read is not reported, in contrast to a strip that was read and found
  // unsuitable.
  BitmapFont missing("zd.dat/font/nothing.tga", "ABC", 4, -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(missing.IsInvalid(), 1);
  BitmapFont debug(kDebugFont.path, kDebugFont.chars, kDebugFont.spaceWidth, kDebugFont.spacing);
  EXPECT_EQ(debug.IsInvalid(), 0);
  EXPECT_EQ(debug.spaceWidth, 4);
  EXPECT_EQ(debug.spacing, -2);
}

TEST(BitmapFont, BuildingAgainReplacesTheAtlas) {
  auto font = WorkedFont();
  auto strip = Strip({3, 3}, 6);
  // The capture only keeps Build's output out of the test log; its text is dropped.
  testing::internal::CaptureStdout();
  ASSERT_EQ(font->Build(strip.get(), "XY", 5, 1), 1);
  testing::internal::GetCapturedStdout();
  // A belonged to the first string, so its width shows that the old table was cleared and not
  // merely written over.
  EXPECT_EQ(font->glyphs['A'].width, 0);
  EXPECT_EQ(font->glyphs['X'].width, 3);
  EXPECT_EQ(font->glyphHeight, 6);
  EXPECT_EQ(font->material.texture, font->texture);
}

// Every font of the demo data set cuts into one glyph per character, fits a
// 256 atlas and measures sensibly.
TEST(BitmapFont, DemoFontsBuildFromTheDataSet) {
  DataFolderGuard folder(KR_BIN_DIR);
  std::vector<FontFile> files = {kDebugFont, kSmallMenuFont, kLargeDisplayFont, kTechnoFont, kStatisticsFont};
  for (const FontFile& s : kSpeedDigitFonts) files.push_back(s);
  for (const FontFile& s : kDialNumeralFonts) files.push_back(s);
  // Characters and glyphs pair up by position, so one character lost or doubled in this string
  // would shift all the glyphs after it.
  EXPECT_EQ(std::strlen(kSmallMenuFont.chars), 93u);
  for (const FontFile& file : files) {
    SCOPED_TRACE(file.path);
    testing::internal::CaptureStdout();
    BitmapFont font(file.path, file.chars, file.spaceWidth, file.spacing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(font.IsInvalid(), 0);
    EXPECT_LE(font.texture->width, 256);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(file.chars); *c; ++c) {
      // The advance, width plus spacing, must be at least 2 pixels, or a negative spacing would
      // pile the characters on top of each other.
      EXPECT_GT(font.glyphs[*c].width + file.spacing, 1) << int(*c);
      EXPECT_LE(font.glyphs[*c].uRight, 1.0f);
      EXPECT_LE(font.glyphs[*c].vBottom, 1.0f);
    }
    // A blank has no glyph in the strip; its advance comes from spaceWidth.
    EXPECT_EQ(font.glyphs[' '].width, 0);
  }
}

// Random strips and strings: every build ends cleanly, valid or not.
TEST(BitmapFont, RandomStripsBuildSafely) {
  // The fixed seed makes each run produce the same rounds, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + int(random() % 300), h = 1 + int(random() % 40);
    Image strip(w, h, Argb32);
    // Mode 0 is plain noise, mode 1 clears every seventh column, and mode 2 makes solid runs of
    // four columns between separators of alpha 0 to 2, which exercises the threshold search.
    const int mode = int(random() % 3);
    for (int i = 0; i < w * h; ++i) {
      const int x = i % w;
      uint8_t a = uint8_t(random());
      if (mode == 1) a = (x % 7 == 0) ? 0 : a;
      if (mode == 2) a = (x % 5 == 0) ? uint8_t(random() % 3) : uint8_t(200 + random() % 56);
      strip.pixels[i * 4 + 3] = a;
    }
    std::string chars;
    const int n = int(random() % 60);
    // Bytes run from 1 to 255. A zero would end the string early, since it is passed on as a C
    // string.
    for (int i = 0; i < n; ++i) chars += char(1 + random() % 255);
    std::string log;
    auto font = Build(&strip, chars.c_str(), 4, int(random() % 7) - 3, &log);
    RecordingDevice device;
    // Drawing and measuring run for invalid fonts too, as both must cope with a font that has no
    // atlas.
    font->DrawText(&device, 0, 0, chars.c_str());
    font->TextWidth(chars.c_str());
    if (!font->IsInvalid()) {
      for (const FontGlyph& g : font->glyphs) {
        EXPECT_LE(g.uRight, 1.0f);
        EXPECT_LE(g.vBottom, 1.0f);
      }
    }
  }
}
