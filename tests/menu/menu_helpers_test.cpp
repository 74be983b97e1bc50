// The menu drawing helpers: the two backgrounds, the sway, queued text,
// sprite flights and placing, and the two-stage fade.
#include "menu/menu_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "menu/bitmap_font.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

namespace {

// Maps a sine from -1..1 to 0..1, the form in which the expected corner colours are written. W(0)
// is 0.5.
float W(double phase) { return float((std::sin(phase) + 1) / 2); }

// Advances at scale 1 are 5 - 2 = 3 for A and 7 - 2 = 5 for B; the text tests below build their
// expected positions on these.
std::unique_ptr<BitmapFont> WorkedFont() {
  auto strip = menutest::Strip({5, 7, 3}, 10);
  auto font = std::make_unique<BitmapFont>(nullptr, "ABC", 4, -2);
  font->Build(strip.get(), "ABC", 4, -2);
  return font;
}

}  // namespace

// The corners run top left, top right, bottom left, bottom right. The top left is g itself, the
// next two are a factor x b x W(phase), and the bottom right uses neither g nor b. The second
// background starts from phases 4, 5 and 6 instead of 1, 2 and 3, and its rectangle and seam from
// phase 5: 10 sin 5 is about -9.59, so left is about -24.59 and right 645.41.
TEST(MenuHelpers, BackgroundCornersAtTimeZero) {
  const float g = 0.6f, b = 0.5f;
  struct Row {
    int which;
    float depth;
    float tr, bl, br;  // each corner is grey at t = 0: every channel shares the phase
    float left, top, right, bottom, seam;
  } rows[] = {
      {0, 2000, 0.9f * b * W(1), 0.8f * b * W(2), 0.7f * W(3), -10, -10, 650, 490, 0},
      {1, 0.8f, 0.9f * b * W(4), 0.8f * b * W(5), 0.7f * W(6), float(10 * std::sin(5.0) - 15),
       float(10 * std::sin(5.0) - 15), float(10 * std::sin(5.0) + 655), float(10 * std::sin(5.0) + 495),
       float(32 * std::sin(5.0))},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.which);
    TiledImageCorners k;
    ScreenRect rect;
    // Neither row expects 9, so a seam the function failed to write cannot pass by chance.
    float seamX = 9, seamY = 9;
    MenuBackgroundCorners(r.which, g, b, 0, &k, &rect, &seamX, &seamY);
    const float colour[4] = {g, r.tr, r.bl, r.br};
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(k.depth[c], r.depth);
      EXPECT_FLOAT_EQ(k.alpha[c], 1);
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(k.colour[c][ch], colour[c], 1e-6) << c << "/" << ch;
    }
    EXPECT_NEAR(rect.left, r.left, 1e-4);
    EXPECT_NEAR(rect.top, r.top, 1e-4);
    EXPECT_NEAR(rect.right, r.right, 1e-4);
    EXPECT_NEAR(rect.bottom, r.bottom, 1e-4);
    EXPECT_NEAR(seamX, r.seam, 1e-4);
    EXPECT_NEAR(seamY, r.seam, 1e-4);
  }
  // Later the channels part: top-right at t = 100.
  TiledImageCorners k;
  ScreenRect rect;
  float sx, sy;
  // At t = 100 the phases of red, green and blue have moved by 1.9, 1.7 and 1.0, so the corner is
  // no longer grey. The bottom edge swings by at most 10 around 490 and so never rises above 480,
  // the lower edge of the screen.
  MenuBackgroundCorners(0, g, b, 100, &k, &rect, &sx, &sy);
  EXPECT_NEAR(k.colour[1][0], 0.9f * b * W(1.9 + 1), 1e-6);
  EXPECT_NEAR(k.colour[1][1], 0.9f * b * W(1.7 + 1), 1e-6);
  EXPECT_NEAR(k.colour[1][2], 0.9f * b * W(1.0 + 1), 1e-6);
  EXPECT_NEAR(sx, 32 * std::sin(0.51), 1e-5);
  EXPECT_NEAR(rect.bottom, 10 * std::sin(0.17) + 490, 1e-4);
}

TEST(MenuHelpers, DrawMenuBackgroundDrawsTheTilesInScreenSpace) {
  auto picture = menutest::TestPicture(640, 480);
  TiledImage image(picture.get());
  RecordingDevice device;
  DrawMenuBackground(&device, &image, 0.6f, 0.5f, 0);
  const auto ops = device.Ops();
  // One SetState, twelve calls for the tiles, then SetFramePhase and the closing SetState. The
  // twelve tile calls take indices 1 to 12, which puts the frame phase at 13.
  ASSERT_EQ(ops.size(), 1u + 12u + 2u);
  EXPECT_EQ(device.calls.front().op, "SetState");
  EXPECT_EQ(device.calls.front().args, (std::vector<float>{2, 0}));
  EXPECT_EQ(device.calls[13].op, "SetFramePhase");
  EXPECT_EQ(device.calls[13].args, (std::vector<float>{1}));
  EXPECT_EQ(device.calls[14].args, (std::vector<float>{2, 1}));
  const auto polygons = device.All("DrawPolygon");
  EXPECT_FLOAT_EQ(polygons[0]->vertices[0].position.x, -10);
  EXPECT_FLOAT_EQ(polygons[0]->vertices[0].r, 0.6f);
  // Polygon 5 is the bottom right tile: its vertex 2 has the rectangle's lower edge and the colour
  // of the bottom right corner.
  EXPECT_FLOAT_EQ(polygons[5]->vertices[2].position.y, 490);
  EXPECT_NEAR(polygons[5]->vertices[2].b, 0.7f * W(3), 1e-6);
  EXPECT_FLOAT_EQ(image.seamX, 0);

  RecordingDevice second;
  DrawMenuBackground2(&second, &image, 1, 1, 0);
  EXPECT_FLOAT_EQ(second.All("DrawPolygon")[0]->vertices[0].position.z, 0.8f);
  // The seam is stored in the image, so drawing the second background with the same image replaces
  // the 0 left by the first.
  EXPECT_NEAR(image.seamX, 32 * std::sin(5.0), 1e-4);
  RecordingDevice none;
  DrawMenuBackground(&none, nullptr, 1, 1, 0);
  EXPECT_EQ(none.Count("DrawPolygon"), 0);
}

TEST(MenuHelpers, SwayTextEffect) {
  TextEffect effect(4);
  SwayTextEffect(&effect, 0);
  EXPECT_FLOAT_EQ(effect.wobbleX, 0);
  EXPECT_FLOAT_EQ(effect.wobbleY, 0);
  EXPECT_FLOAT_EQ(effect.centreX, 320);
  EXPECT_FLOAT_EQ(effect.centreY, 240);
  // The centre follows c + (960 - c) x slide + 320, where c is the sway. A slide of 1 cancels the
  // sway and gives 960 + 320 = 1280, outside the 640 wide screen.
  effect.slide = 1;
  SwayTextEffect(&effect, 0);
  EXPECT_FLOAT_EQ(effect.centreX, 1280);
  effect.slide = 0.5f;
  SwayTextEffect(&effect, 1000);
  // At t = 1000 c is about -44.9, and a slide of 0.5 puts the centre at about 777.5. The slide
  // acts on x only; centreY is just its own sway around 240.
  const float c = float(128 * std::sin(3.5));
  EXPECT_NEAR(effect.centreX, c + (960 - c) * 0.5f + 320, 1e-3);
  EXPECT_NEAR(effect.centreY, 128 * std::sin(3.1) + 240, 1e-3);
  EXPECT_NEAR(effect.wobbleX, 16 * std::sin(5.1), 1e-4);
}

TEST(MenuHelpers, QueuedTextComesFromTheLowerLeft) {
  // Puts gTimer on a clock that starts at 0 and stands still, so real time cannot affect the
  // particles.
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  QueueMenuText(&effect, font.get(), 500, 208, 96, 1.5f, "AB");
  EXPECT_FLOAT_EQ(effect.startScale, 0.2f);
  EXPECT_FLOAT_EQ(effect.endScale, 1.5f);
  const TextParticle& a = effect.particles[0];
  EXPECT_EQ(a.startMs, 500);
  EXPECT_FLOAT_EQ(a.p1.x, -100);
  EXPECT_FLOAT_EQ(a.p1.y, 480);
  EXPECT_FLOAT_EQ(a.p1.z, 0.1f);
  EXPECT_FLOAT_EQ(a.p2.x, 208);
  EXPECT_FLOAT_EQ(a.p2.y, 96);
  EXPECT_FLOAT_EQ(a.p2.z, 0.8f);
  // Targets advance by the scaled advance of the character before: A moves the pen 3 x 1.5 = 4.5,
  // so B ends at 212.5.
  EXPECT_FLOAT_EQ(effect.particles[1].p2.x, 208 + 3 * 1.5f);
}

TEST(MenuHelpers, CentredTextSetsTheFontsScaleAndCentres) {
  menutest::Clock clock;
  auto font = WorkedFont();
  TextEffect effect(16);
  QueueCentredText(&effect, font.get(), 0, 100, 50, 2.0f, "AB");
  // Width at scale 2: 2 x (3 + 5) = 16.
  EXPECT_FLOAT_EQ(effect.particles[0].p2.x, 92);
  EXPECT_FLOAT_EQ(font->scale, 2.0f);
  EXPECT_EQ(effect.particleIndex, 2);
  // An empty text adds no particle but still leaves its scale on the font, where later users of
  // that font will find it.
  QueueCentredText(&effect, font.get(), 0, 100, 50, 0.6f, "");
  EXPECT_FLOAT_EQ(font->scale, 0.6f);
  EXPECT_EQ(effect.particleIndex, 2);
}

TEST(MenuHelpers, SpriteFlightAndPlacing) {
  menutest::Clock clock;
  MenuSprite sprite(nullptr);
  auto picture = menutest::TestPicture(64, 64, Argb32);
  sprite.Build(picture.get());
  StartSpriteFlight(500, 0.6f, &sprite, 108, 80);
  EXPECT_FLOAT_EQ(sprite.startScale, 0.1f);
  EXPECT_FLOAT_EQ(sprite.endScale, 0.6f);
  EXPECT_EQ(sprite.flying, 1);
  EXPECT_EQ(sprite.flightStart, 500);
  EXPECT_FLOAT_EQ(sprite.p1.x, -100);
  EXPECT_FLOAT_EQ(sprite.p1.y, 280);
  EXPECT_FLOAT_EQ(sprite.p2.x, 108);
  EXPECT_FLOAT_EQ(sprite.p2.z, 0.8f);

  TextEffect effect(4);
  // A centre far from both the screen's middle and the sway shows which of the three each call
  // below takes as its anchor.
  effect.centreX = 700;
  effect.centreY = 100;
  RecordingDevice device;
  const float t = 1000;
  // With the third argument at 1 the sprite wobbles around the fixed point (320, 240).
  DrawMenuSprite(&device, 1, 0, &effect, t, &sprite);
  EXPECT_NEAR(sprite.wobbleX, 16 * std::sin(5.1), 1e-4);
  EXPECT_FLOAT_EQ(sprite.anchorX, 320);
  EXPECT_FLOAT_EQ(sprite.anchorY, 240);
  // With 0 the wobble is cleared and the anchor sways instead, still ignoring the effect's centre.
  // The angle is 0.002 x 1000 = 2 radians.
  DrawMenuSprite(&device, 0, 0.002f, &effect, t, &sprite);
  EXPECT_FLOAT_EQ(sprite.wobbleX, 0);
  EXPECT_NEAR(sprite.anchorX, 128 * std::sin(3.5) + 320, 1e-3);
  EXPECT_NEAR(sprite.rotation[0][0], -std::cos(2.0), 1e-6);
  sprite.fade = 0.5f;
  // Once the sprite has a fade, the anchor is the effect's centre, so text and sprite move
  // together.
  DrawMenuSprite(&device, 0, 0, &effect, t, &sprite);
  EXPECT_FLOAT_EQ(sprite.anchorX, 700);
  EXPECT_FLOAT_EQ(sprite.anchorY, 100);
}

TEST(MenuHelpers, TwoStageFade) {
  struct Row {
    int out;
    float a, b, dt;
    float ea, eb;
  } rows[] = {
      {0, 0.9f, 0, 100, 1, 0},      // A reaches 1, B waits
      {0, 1, 0, 100, 1, 0.2f},      // then B rises
      {0, 1, 0.95f, 100, 1, 1},     // capped
      {0, 1, 1, 100, 1, 1},
      {1, 1, 0.1f, 100, 1, 0},      // fading out: B first, not below 0
      {1, 1, 0, 100, 0.8f, 0},      // then A
      {1, 0.1f, 0, 500, 0, 0},
      {0, 0, 0, 250, 0.5f, 0},      // 500 ms a stage
  };
  // A step is dt / 500, so 100 ms is 0.2. What a stage has left over is not passed on: in the
  // first row A needs only 0.1 of its 0.2, and B still stays at 0 until the next call.
  for (const Row& r : rows) {
    float a = r.a, b = r.b;
    StepTwoStageFade(r.out, &a, &b, r.dt);
    EXPECT_FLOAT_EQ(a, r.ea) << r.out << " " << r.a << " " << r.b;
    EXPECT_FLOAT_EQ(b, r.eb) << r.out << " " << r.a << " " << r.b;
  }
  // Null values must be tolerated; the check is simply that the call returns.
  StepTwoStageFade(0, nullptr, nullptr, 10);
}
