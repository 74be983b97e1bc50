// Menu sprites: the flight by time, the quad at rest and its hot-spot, the
// fade-out into the anchor, and the hot-spot functions.
#include "menu/menu_sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/material.h"
#include "engine/texture.h"
#include "media/input.h"
#include "menu/curve_powers.h"
#include "tests/menu/menu_fixtures.h"
#include "tests/support/recording_device.h"

namespace {

// Constructing with a null path leaves the sprite invalid, and it becomes usable once Build has
// been given a picture. The picture goes out of scope on return, so the tests work with a sprite
// that has outlived its source.
std::unique_ptr<MenuSprite> Sprite64() {
  auto sprite = std::make_unique<MenuSprite>(nullptr);
  EXPECT_EQ(sprite->invalid, 1);
  auto picture = menutest::TestPicture(64, 64, Argb32);
  sprite->Build(picture.get());
  EXPECT_EQ(sprite->invalid, 0);
  return sprite;
}

// Puts the mouse state into the globals for the length of a scope. The member is constructed
// before the constructor body writes them, so the hot-spot functions must read the globals at the
// time of the call. Tests rely on this when they change gMouseX or gMouseButtons after
// construction.
struct MouseAt {
  MouseAt(int x, int y, int buttons = 0) {
    gMouseX = x;
    gMouseY = y;
    gMouseButtons = buttons;
  }
  // Zeroes the globals again, so that a position or a held button doesn't leak into the next test.
  ~MouseAt() { gMouseX = gMouseY = gMouseButtons = 0; }
  Mouse mouse;
};

}  // namespace

TEST(CurvePowers, HermiteRunsFromP1ToP2) {
  // Set stores t with its square and cube in the shared gCurveT, and Interpolate reads them from
  // there, so Set has to come first. The curve passes through the two middle arguments; the outer
  // two only shape the tangents.
  gCurveT.Set(0);
  EXPECT_FLOAT_EQ(gCurveT.Interpolate(-400, 0, 100, -300), 0);
  gCurveT.Set(1);
  EXPECT_FLOAT_EQ(gCurveT.Interpolate(-400, 0, 100, -300), 100);
  gCurveT.Set(0.5f);
  EXPECT_FLOAT_EQ(gCurveT.t2, 0.25f);
  EXPECT_FLOAT_EQ(gCurveT.t3, 0.125f);
  // a = 500, b = -300: 0 + 250 + (300 - 1000 + 300) / 4 + (-200 + 200) / 8
  EXPECT_FLOAT_EQ(gCurveT.Interpolate(-400, 0, 100, -300), 150);
}

TEST(MenuSprite, FlightOfOneSecondSampledEvery10Ms) {
  menutest::Clock clock;
  auto sprite = Sprite64();
  sprite->duration = 1000;
  sprite->StartFlight(0, Vec3(0, 0, 0), Vec3(200, 100, 0.8f));
  RecordingDevice device;
  // Progress after n steps of 10 ms is n(n + 1) / 200, so the flight speeds up as it goes. Step 5
  // gives 30 / 200 = 0.15 and step 13 gives 182 / 200 = 0.91. Step 14 would give 1.05 and is held
  // at 1, long before the nominal 1000 ms have passed.
  struct Row {
    int step;
    float progress;
  } rows[] = {{1, 0.01f}, {2, 0.03f}, {5, 0.15f}, {10, 0.55f}, {12, 0.78f}, {13, 0.91f}, {14, 1.0f}, {20, 1.0f}};
  int step = 0;
  for (const Row& r : rows) {
    while (step < r.step) {
      clock.Advance(10);
      ++step;
      sprite->Draw(&device);
    }
    EXPECT_NEAR(sprite->progress, r.progress, 1e-5) << "step " << r.step;
  }
}

TEST(MenuSprite, FlightFollowsTimeNotTheFrameRate) {
  // These frame times all divide 130, so the loop ends at exactly 130 ms for each of them. With t
  // in ms the closed form is t(t + 10) / (20 x duration), here 130 x 140 / 20000 = 0.91. Adding a
  // fixed amount per draw would give a different result for each frame time.
  for (int frameMs : {1, 5, 10, 13, 26, 65, 130}) {
    menutest::Clock clock;
    auto sprite = Sprite64();
    sprite->duration = 1000;
    sprite->StartFlight(0, Vec3(0, 0, 0), Vec3(200, 100, 0.8f));
    RecordingDevice device;
    for (int t = 0; t < 130; t += frameMs) {
      clock.Advance(frameMs);
      sprite->Draw(&device);
    }
    EXPECT_NEAR(sprite->progress, 0.91f, 1e-5) << frameMs;
    // Two draws in the same millisecond add nothing.
    sprite->Draw(&device);
    EXPECT_NEAR(sprite->progress, 0.91f, 1e-5) << frameMs;
  }
}

TEST(MenuSprite, AtRestIsTheSquareOfItsDiagonalWithTheHotSpotAtItsCorners) {
  menutest::Clock clock;
  auto sprite = Sprite64();
  sprite->StartFlight(0, Vec3(-100, 280, 0.1f), Vec3(200, 100, 0.8f));
  // One corner is dimmed to show that brightness is applied per vertex: index 2 is the
  // bottom-right corner in the clockwise order checked below.
  sprite->brightness[2] = 0.5f;
  // Far longer than the flight needs, so a single draw takes the sprite straight to its resting
  // place.
  clock.Advance(100000);
  RecordingDevice device;
  sprite->Draw(&device);
  EXPECT_FLOAT_EQ(sprite->progress, 1.0f);
  // The centre is the target plus half the picture, (200 + 32, 100 + 32) = (232, 132). The half
  // side is 32 x sqrt(2) = 45.255, which gives 186.745 to 277.255 across and 86.745 to 177.255
  // down.
  EXPECT_NEAR(sprite->hotLeft, 186.745f, 1e-3);
  EXPECT_NEAR(sprite->hotTop, 86.745f, 1e-3);
  EXPECT_NEAR(sprite->hotRight, 277.255f, 1e-3);
  EXPECT_NEAR(sprite->hotBottom, 177.255f, 1e-3);
  ASSERT_EQ(device.Ops(), (std::vector<std::string>{"SetState", "SetMaterial", "DrawPolygon", "SetState"}));
  EXPECT_EQ(device.calls[0].args, (std::vector<float>{2, 0}));
  EXPECT_EQ(device.calls[1].material.address, sprite->material);
  // Vertices run clockwise from the top-left, so vertices 0 and 2 carry the same corners as the
  // hot-spot.
  const auto& v = device.calls[2].vertices;
  const float corners[4][4] = {{186.745f, 86.745f, 0, 0},
                               {277.255f, 86.745f, 1, 0},
                               {277.255f, 177.255f, 1, 1},
                               {186.745f, 177.255f, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].position.x, corners[i][0], 1e-3) << i;
    EXPECT_NEAR(v[i].position.y, corners[i][1], 1e-3) << i;
    EXPECT_FLOAT_EQ(v[i].position.z, 3.0f);
    EXPECT_FLOAT_EQ(v[i].uv0.x, corners[i][2]);
    EXPECT_FLOAT_EQ(v[i].uv0.y, corners[i][3]);
    EXPECT_FLOAT_EQ(v[i].r, i == 2 ? 0.5f : 1.0f);
    EXPECT_FLOAT_EQ(v[i].alpha, 1.0f);
  }
  // It stays there.
  clock.Advance(5000);
  sprite->Draw(&device);
  EXPECT_NEAR(sprite->hotLeft, 186.745f, 1e-3);
}

TEST(MenuSprite, NotStartedIsNotDrawnAndHasNoHotSpot) {
  menutest::Clock clock;
  auto sprite = Sprite64();
  sprite->StartFlight(500, Vec3(0, 0, 0), Vec3(0, 0, 0.8f));
  RecordingDevice device;
  // The button is held down, so a 0 from PollHotSpot must come from the missing hot-spot and not
  // from the button.
  MouseAt at(0, 0, 1);
  // Advances by 0 and then by 500, so the second pass stands exactly on the start time. The start
  // is exclusive: the sprite is still not drawn there.
  for (int ms : {0, 500}) {
    clock.Advance(ms);
    sprite->Draw(&device);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_FLOAT_EQ(sprite->hotLeft, -1);
    // The value -1 marks a sprite without a hot-spot, and the adjustment must leave it alone.
    // Moving the edges by these amounts and clamping them would turn the marker into a real
    // rectangle in the corner of the screen.
    AdjustHotSpot(sprite.get(), -4, -4, 24, 4);
    EXPECT_FLOAT_EQ(sprite->hotLeft, -1);
    EXPECT_FLOAT_EQ(sprite->hotBottom, -1);
    // The edges count as inside, so a plain comparison would take a mouse at (-1, -1) for a hit on
    // the rectangle of -1 values. The points around it are tried as well.
    for (int x : {-1, 0, 1})
      for (int y : {-1, 0, 1}) {
        gMouseX = x;
        gMouseY = y;
        EXPECT_EQ(MouseOverHotSpot(&device, &at.mouse, sprite.get()), 0);
        EXPECT_EQ(PollHotSpot(&device, &at.mouse, sprite.get(), 0), 0);
      }
  }
  EXPECT_TRUE(device.calls.empty());
  // One millisecond past the start time is enough for the first draw.
  clock.Advance(1);
  sprite->Draw(&device);
  EXPECT_EQ(device.Count("DrawPolygon"), 1);
}

TEST(MenuSprite, RotatedSoTheCornersCrossHasAnEmptyHotSpot) {
  menutest::Clock clock;
  auto sprite = Sprite64();
  // Half a turn leaves the first axis as it was and reverses the second, which the two diagonal
  // entries of the matrix show.
  sprite->SetRotation(3.14159265f);
  EXPECT_NEAR(sprite->rotation[0][0], 1, 1e-6);
  EXPECT_NEAR(sprite->rotation[1][1], -1, 1e-6);
  sprite->StartFlight(0, Vec3(0, 0, 0), Vec3(200, 100, 0.8f));
  clock.Advance(100000);
  RecordingDevice device;
  sprite->Draw(&device);
  // The edges are stored as the rotated corners give them and are not sorted, so left ends up
  // greater than right and no point can lie between them.
  EXPECT_GT(sprite->hotLeft, sprite->hotRight);
  // This is the centre of the quad at rest, a point that would be a hit without the rotation.
  MouseAt at(232, 132);
  EXPECT_EQ(MouseOverHotSpot(&device, &at.mouse, sprite.get()), 0);
}

TEST(MenuSprite, FadeOutShrinksIntoTheAnchorThenIdles) {
  menutest::Clock clock;
  auto sprite = Sprite64();
  sprite->StartFlight(0, Vec3(0, 0, 0), Vec3(200, 100, 0.8f));
  clock.Advance(100000);
  RecordingDevice device;
  // The fade begins 100 ms from now and lasts 1000 ms. The 600 ms that follow put the next draw
  // 500 ms into it, hence the fade of 0.5.
  sprite->StartFadeOut(0, 100);
  clock.Advance(600);
  sprite->Draw(&device);  // drawn at fade 1, then the fade is taken
  EXPECT_FLOAT_EQ(sprite->fade, 0.5f);
  device.ClearLog();
  sprite->Draw(&device);
  // P = anchor + 0.25 (C - anchor) = (320 - 30, 240 - 35); size 64 x 0.5.
  const auto& v = device.Last("DrawPolygon")->vertices;
  const float half = 16 * std::sqrt(2.0f);
  EXPECT_NEAR(v[0].position.x, 290 + 16 - half, 1e-3);
  EXPECT_NEAR(v[0].position.y, 205 + 16 - half, 1e-3);
  clock.Advance(501);  // 1001 ms after the fade began
  sprite->Draw(&device);
  // Once the fade is over the sprite returns to its idle state: progress -1, fade back at 1 and
  // the flight points cleared. A later StartFlight therefore doesn't begin half faded.
  EXPECT_FLOAT_EQ(sprite->progress, -1);
  EXPECT_FLOAT_EQ(sprite->fade, 1);
  EXPECT_EQ(sprite->flying, 0);
  EXPECT_EQ(sprite->fadeOutStart, 0);
  EXPECT_FLOAT_EQ(sprite->p2.x, 0);
  // The log is emptied first, so that what the closing draw recorded isn't counted against the
  // idle sprite.
  device.ClearLog();
  sprite->Draw(&device);
  EXPECT_TRUE(device.calls.empty());
}

TEST(MenuSprite, BuildAndUpload) {
  auto sprite = Sprite64();
  EXPECT_STREQ(sprite->texture->name.Get(), "whatever");
  EXPECT_EQ(sprite->texture->format, Argb32);
  EXPECT_EQ(sprite->texture->flags, 1);
  EXPECT_EQ(sprite->material->texture, sprite->texture);
  EXPECT_EQ(sprite->material->srcBlend, 4);
  EXPECT_EQ(sprite->material->dstBlend, 5);
  EXPECT_FLOAT_EQ(sprite->startScale, 5);
  EXPECT_EQ(sprite->duration, 30000);
  RecordingDevice device;
  EXPECT_EQ(sprite->Upload(&device), 1);
  sprite->Release(&device);
  EXPECT_EQ(device.textures.UploadedCount(), 0u);
  // A picture that can't be loaded leaves the sprite invalid, and Upload reports 0 for it.
  MenuSprite missing("vk.dat/menu/nothing_here.tga");
  EXPECT_EQ(missing.invalid, 1);
  EXPECT_EQ(missing.Upload(&device), 0);
}

TEST(HotSpot, AdjustMovesAndClampsTheEdges) {
  auto sprite = Sprite64();
  struct Row {
    float l, t, r, b;
    // The offsets come in the order top, left, bottom, right, unlike the edges around them. They
    // are added to the edges, and the results are held within 1 to 639 across and 1 to 479 down.
    // In the second row left is 3 - 4 = -1 and becomes 1, and right is 630 + 16 = 646 and becomes
    // 639. In the third row right is 140 + 360 = 500.
    float dTop, dLeft, dBottom, dRight;
    float el, et, er, eb;
  } rows[] = {
      {100, 100, 200, 200, -4, -4, 24, 4, 96, 96, 204, 224},
      {3, 2, 630, 470, -4, -4, 24, 16, 1, 1, 639, 479},
      {100, 80, 140, 120, 8, -32, -8, 360, 68, 88, 500, 112},
  };
  for (const Row& r : rows) {
    sprite->hotLeft = r.l;
    sprite->hotTop = r.t;
    sprite->hotRight = r.r;
    sprite->hotBottom = r.b;
    AdjustHotSpot(sprite.get(), r.dTop, r.dLeft, r.dBottom, r.dRight);
    EXPECT_FLOAT_EQ(sprite->hotLeft, r.el);
    EXPECT_FLOAT_EQ(sprite->hotTop, r.et);
    EXPECT_FLOAT_EQ(sprite->hotRight, r.er);
    EXPECT_FLOAT_EQ(sprite->hotBottom, r.eb);
  }
  // A null sprite is ignored.
  AdjustHotSpot(nullptr, 1, 1, 1, 1);
}

TEST(HotSpot, MouseOverIncludesTheEdges) {
  auto sprite = Sprite64();
  sprite->hotLeft = 10;
  sprite->hotTop = 20;
  sprite->hotRight = 30;
  sprite->hotBottom = 40;
  RecordingDevice device;
  MouseAt at(0, 0);
  struct Row {
    // Two opposite corners and the middle are hits; one pixel beyond any of the four edges is a
    // miss.
    int x, y, over;
  } rows[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0}, {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
  for (const Row& r : rows) {
    gMouseX = r.x;
    gMouseY = r.y;
    EXPECT_EQ(MouseOverHotSpot(&device, &at.mouse, sprite.get()), r.over) << r.x << "," << r.y;
  }
  // With the mouse still where the last row left it, a null device, mouse or sprite each gives 0.
  EXPECT_EQ(MouseOverHotSpot(nullptr, &at.mouse, sprite.get()), 0);
  EXPECT_EQ(MouseOverHotSpot(&device, nullptr, sprite.get()), 0);
  EXPECT_EQ(MouseOverHotSpot(&device, &at.mouse, nullptr), 0);
}

TEST(HotSpot, PollDrawsThePulsingHighlightAndReturnsTheLeftButton) {
  auto sprite = Sprite64();
  sprite->hotLeft = 10;
  sprite->hotTop = 20;
  sprite->hotRight = 30;
  sprite->hotBottom = 40;
  RecordingDevice device;
  // Both low button bits are set; bit 1 is the left button, the one PollHotSpot reports.
  MouseAt at(15, 25, 3);
  EXPECT_EQ(PollHotSpot(&device, &at.mouse, sprite.get(), 10), 1);
  ASSERT_EQ(device.Ops(), (std::vector<std::string>{"SetState", "SetMaterial", "BeginPrimitive", "AddVertex",
                                                    "AddVertex", "AddVertex", "AddVertex", "AddVertex", "SetState"}));
  // For a last argument of 10 the sine is taken at 1.6. The pulse swings between 0.2 and 0.6, and
  // here it is close to its top, about 0.6.
  const float alpha = 0.4f + 0.2f * std::sin(1.6f);
  EXPECT_EQ(device.calls[2].args, (std::vector<float>{7}));
  const RecordedMaterial& m = device.calls[1].material;
  EXPECT_EQ(m.address, HotSpotMaterial());
  EXPECT_EQ(m.srcBlend, 4);
  EXPECT_EQ(m.dstBlend, 1);
  EXPECT_NEAR(m.opacity, alpha, 1e-6);
  EXPECT_EQ(m.transparency, 1);
  EXPECT_EQ(m.texture, nullptr);
  const float corners[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
  for (int i = 0; i < 4; ++i) {
    // Calls 3 to 6 are the four corners, after the state, the material and the start of the
    // primitive. Their colour is already multiplied by the pulse, so red is 0.7 x alpha.
    const RenderVertex& v = device.calls[3 + i].vertices.at(0);
    EXPECT_FLOAT_EQ(v.position.x, corners[i][0]);
    EXPECT_FLOAT_EQ(v.position.y, corners[i][1]);
    EXPECT_FLOAT_EQ(v.position.z, 0.5f);
    EXPECT_NEAR(v.r, 0.7f * alpha, 1e-6);
    EXPECT_NEAR(v.b, alpha, 1e-6);
    EXPECT_NEAR(v.alpha, alpha, 1e-6);
  }
  EXPECT_TRUE(device.calls[7].vertices.empty());  // the null vertex ends the quad
  // The mouse is still over the hot-spot but the left bit is clear, so the result is 0.
  gMouseButtons = 2;
  EXPECT_EQ(PollHotSpot(&device, &at.mouse, sprite.get(), 10), 0);
  // Left of the hot-spot the held left button doesn't count, and no highlight is drawn.
  gMouseX = 5;
  device.ClearLog();
  gMouseButtons = 1;
  EXPECT_EQ(PollHotSpot(&device, &at.mouse, sprite.get(), 10), 0);
  EXPECT_TRUE(device.calls.empty());
}
