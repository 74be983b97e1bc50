// Every font of the demo data set, loaded from the archives the build wrote
// and drawn through the OpenGL plug-in: each frame shows the font's whole
// character string over a menu-like backdrop, and every glyph leaves ink
// where it was drawn. The frames stay in build/tests/frames (font_*.png).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "media/image.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_pointer.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"
#include "tests/support/virtual_clock.h"

namespace {

struct NamedFont {
  const char* name;
  FontFile file;
};

const NamedFont kFonts[] = {
    {"debug", kDebugFont},
    {"small_menu", kSmallMenuFont},
    {"large_display", kLargeDisplayFont},
    {"techno", kTechnoFont},
    {"statistics", kStatisticsFont},
    {"speed", kSpeedDigitFonts[0]},
    {"speed_yellow", kSpeedDigitFonts[1]},
    {"speed_red", kSpeedDigitFonts[2]},
    {"speed_blue", kSpeedDigitFonts[3]},
    {"numeral_orange", kDialNumeralFonts[0]},
    {"numeral_red", kDialNumeralFonts[1]},
    {"numeral_yellow", kDialNumeralFonts[2]},
};

// The test's name in the listing, instead of the record's bytes.
void PrintTo(const NamedFont& font, std::ostream* out) { *out << font.name; }

RenderVertex ScreenVertex(float x, float y, float r, float g, float b) {
  RenderVertex v;
  std::memset(&v, 0, sizeof v);
  v.position = Vec3(x, y, 10.0f);
  v.r = r;
  v.g = g;
  v.b = b;
  v.alpha = 1.0f;
  return v;
}

class FontFrame : public ::testing::TestWithParam<NamedFont> {
 protected:
  void SetUp() override {
    device = OpenPluginDevice();
    ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  }
  void TearDown() override {
    if (device) {
      device->ReleaseFrameBuffer();
      device->textureManager->ReleaseAll();
    }
  }

  // A backdrop like the menus': dark blue at the top, warm and light in the
  // lower half, so the edges of the letters show on both.
  void Backdrop() {
    device->SetFramePhase(0);
    const float black[3] = {0, 0, 0};
    device->SetBackgroundColor(black);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 0);
    Material plain;
    plain.SetShadeMode(0);
    plain.flags |= kMaterialTwoSided;
    device->SetMaterial(&plain);
    RenderVertex top[4] = {ScreenVertex(0, 0, 0.05f, 0.08f, 0.25f), ScreenVertex(640, 0, 0.2f, 0.05f, 0.3f),
                           ScreenVertex(640, 240, 0.15f, 0.2f, 0.45f), ScreenVertex(0, 240, 0.1f, 0.25f, 0.4f)};
    RenderVertex bottom[4] = {ScreenVertex(0, 240, 0.55f, 0.45f, 0.35f), ScreenVertex(640, 240, 0.75f, 0.55f, 0.3f),
                              ScreenVertex(640, 480, 0.85f, 0.8f, 0.7f), ScreenVertex(0, 480, 0.6f, 0.65f, 0.7f)};
    device->DrawPolygon(top, 4);
    device->DrawPolygon(bottom, 4);
    device->SetState(kStateTransform, 1);
  }

  Image* Grab() {
    device->SetFramePhase(1);
    return device->GrabFrameBuffer(1);
  }

  RenderDevice* device = nullptr;
};

struct Placed {
  unsigned char c;
  float x, y, w, h;
};

// Pixels of the box that differ clearly from the same box of the backdrop.
int InkIn(const Image* frame, const std::vector<uint8_t>& backdrop, const Placed& p) {
  int ink = 0;
  for (int y = int(p.y); y < int(p.y + p.h) && y < 480; ++y)
    for (int x = int(p.x); x < int(p.x + p.w) && x < 640; ++x) {
      if (x < 0 || y < 0) continue;
      const uint8_t* a = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
      const uint8_t* b = backdrop.data() + size_t(y) * 1920 + size_t(x) * 3;
      int d = 0;
      for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
      if (d > 40) ++ink;
    }
  return ink;
}

TEST_P(FontFrame, DrawsItsWholeCharacterString) {
  DataFolderGuard data(KR_BIN_DIR);
  const NamedFont& f = GetParam();
  BitmapFont font(f.file.path, f.file.chars, f.file.spaceWidth, f.file.spacing);
  ASSERT_FALSE(font.IsInvalid()) << f.file.path;
  ASSERT_NE(font.texture, nullptr);
  EXPECT_LE(font.texture->width, 256);
  ASSERT_TRUE(font.texture->Upload(device));

  Backdrop();
  Image* plain = Grab();
  ASSERT_NE(plain, nullptr);
  std::vector<uint8_t> backdrop(plain->pixels, plain->pixels + 480 * 1920);
  device->ReleaseFrameBuffer();

  // Small fonts are shown twice as large as well, so they can be read.
  Backdrop();
  std::vector<Placed> placed;
  const std::string chars = f.file.chars;
  float y = 12;
  for (float scale : {1.0f, font.glyphHeight < 24 ? 2.0f : 0.0f}) {
    if (scale == 0.0f) continue;
    font.scale = scale;
    float x = 12;
    for (unsigned char c : chars) {
      const char one[2] = {char(c), 0};
      const float w = font.TextWidth(one);
      if (x + float(font.glyphs[c].width) * scale > 628) {
        x = 12;
        y += float(font.glyphHeight) * scale + 4;
      }
      ASSERT_EQ(font.DrawText(device, x, y, one), 1);
      placed.push_back({c, x, y, float(font.glyphs[c].width) * scale, float(font.glyphHeight) * scale});
      x += w + 6 * scale;
    }
    y += float(font.glyphHeight) * scale + 16;
  }
  // A line of text as the game sets it, in the lower half, in the letters
  // the font has (capitals only where it has no small letters).
  font.scale = 1.0f;
  const bool small = chars.find('a') != std::string::npos;
  std::string sample;
  for (char c : std::string("Thieves' Hall of Fame: 1998 / 12:45.") + "\xC4\xFC") {
    const unsigned char u = static_cast<unsigned char>(small ? c : std::toupper(static_cast<unsigned char>(c)));
    if (u == ' ' || font.glyphs[u].width) sample += char(u);
  }
  EXPECT_EQ(font.DrawText(device, 12, 470 - float(font.glyphHeight), sample.c_str()), 1);

  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  const std::string path = FrameDir() + "/font_" + f.name + ".png";
  EXPECT_TRUE(SaveFramePng(frame, path)) << path;
  for (const Placed& p : placed) {
    if (p.y + p.h > 480) continue;
    EXPECT_GE(InkIn(frame, backdrop, p), 3) << f.file.path << ": no ink for code " << int(p.c);
  }
}

INSTANTIATE_TEST_SUITE_P(DemoFonts, FontFrame, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<NamedFont>& info) { return std::string(info.param.name); });

// The pointer's frames over the same backdrop, at the size and with the tint
// the game draws them.
TEST_F(FontFrame, PointerFramesTurnOnTheBackdrop) {
  DataFolderGuard data(KR_BIN_DIR);
  MenuPointer pointer;
  ASSERT_EQ(pointer.invalid, 0);
  pointer.Upload(device);
  ASSERT_EQ(pointer.invalid, 0);
  Backdrop();
  VirtualClock clock;
  VirtualClock::Install onClock(clock);
  gTimer.ResetBase();
  for (int i = 0; i < kPointerFrames; ++i) {
    // One frame every 32 ms: frame i at 32 i.
    pointer.x = float(20 + (i % 16) * 38);
    pointer.y = float(i < 16 ? 150 : 300);
    pointer.Draw(device);
    EXPECT_EQ(pointer.frame, i);
    clock.AdvanceMs(32);
  }
  Image* frame = Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/pointer_frames.png"));
  // The tip sits at the top-left corner: the body just right of and below it.
  const uint8_t* p = frame->pixels + size_t(150 + 14) * size_t(frame->bytesPerRow) + size_t(20 + 5) * 3;
  const uint8_t* q = frame->pixels + size_t(150 + 6) * size_t(frame->bytesPerRow) + size_t(20 + 30) * 3;
  EXPECT_GT(int(p[0]) + p[1] + p[2], 300);  // the light body
  EXPECT_LT(int(q[0]) + q[1] + q[2], 300);  // beside the arrow: the dark backdrop
  pointer.Release(device);
}

}  // namespace
