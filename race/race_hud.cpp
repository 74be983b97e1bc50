/*
 * Draws the race overlay in 640 x 480 screen coordinates: a minimap, a round speedometer with a
 * needle, digits, warnings and statistics, and also handles the screenshot and the fade from
 * black. Load must come first, since it creates the fonts, textures and materials that the drawing
 * methods use; parts whose resource is null are mostly skipped. Draw then runs the steps in a
 * fixed order, taking its numbers from the RaceHudFrame, while the minimap asks the current race
 * view instead. Screen-space steps switch the transform state off and put it back on when they
 * end.
 */
#include "race/race_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/owned_string.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "media/helper_window.h"
#include "media/image.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "race/race_camera.h"
#include "race/race_draw.h"
#include "race/race_resources.h"

GlowElement* gSpeedometerDial = nullptr;
GlowElement* gSpeedometerNeedle = nullptr;

// ---- The minimap ----

namespace {

constexpr int kLaneSteps = 40;  // lane-path points to the heading's point ahead

// Maps a world point to the screen so that the player sits at a fixed spot and the heading points
// up. A point straight ahead changes only the screen y, which gets smaller. With heading (0, 1)
// and scale 0.1, a point 50 further along x lands 5 to the right.
struct MapFrame {
  float xp, zp, ux, uz, s;
  Vec3 Map(const Vec2& w) const {
    const float ex = (w.x - xp) * s, ez = (w.y - zp) * s;
    return Vec3(kMinimapPlayerX + uz * ex - ux * ez, kMinimapPlayerY - (ux * ex + uz * ez), 1.0f);
  }
};

// The edges themselves count as outside, so the edge distance used for the road's brightness is
// above zero for any point drawn.
bool InsideMap(const Vec3& p) {
  return kMinimapLeft < p.x && p.x < kMinimapRight && kMinimapTop < p.y && p.y < kMinimapBottom;
}

RenderVertex MapVertex(const Vec3& p, float grey) {
  RenderVertex v = MakeVertex(p, grey, grey, grey, 0.0f);
  return v;
}

// Turns a block and the place within it into a lane-path index: block 3, place 5 gives 125. The
// clamp keeps cars beyond either end on the path, and count must be at least 1.
int PositionIndex(RaceView& view, int slot, int count) {
  const int i = view.CarBlock(slot) * kLaneSteps + view.CarPositionInBlock(slot);
  return std::clamp(i, 0, count - 1);
}

void DrawMarker(RenderDevice* device, const Vec3& p, float k, float r, float g, float b) {
  device->BeginPrimitive(kPrimLineStrip);
  // The first corner is repeated at the end so that the strip closes into a square.
  const float corners[5][2] = {{-k, -k}, {k, -k}, {k, k}, {-k, k}, {-k, -k}};
  for (const auto& c : corners) {
    RenderVertex v = MakeVertex(Vec3(p.x + c[0], p.y + c[1], 1.0f), r, g, b, 0.0f);
    device->AddVertex(&v);
  }
  device->AddVertex(nullptr);
}

}  // namespace

int DrawMinimap(RenderDevice* device, int, int) {
  if (!device) return 0;
  RaceView& view = CurrentRaceView();
  const int n = view.LanePositionCount();
  if (n <= 0) return 0;
  const Vec2 extent = view.LaneSample3(n - 1);
  // Both coordinates are divisors below, so a path whose last point has a zero in either gives no
  // map.
  if (extent.x == 0 || extent.y == 0) return 0;
  // The smaller ratio wins, so the path's end point would fit within 300 units on both axes. An
  // end at (3000, 60000) gives 0.1 and 0.005, and 0.005 is used. The floor of 0.004 keeps very
  // long tracks from shrinking further, and their far parts are cut at the box.
  float s = std::min(std::fabs(300.0f / extent.x), std::fabs(300.0f / extent.y));
  if (s < 0.004f) s = 0.004f;

  const int p = PositionIndex(view, 1, n);
  const int q = std::min(p + kLaneSteps, n - 1);
  const Vec2 here = view.LaneSample3(p), ahead = view.LaneSample3(q);
  Vec3 heading(ahead.x - here.x, ahead.y - here.y, 0);
  heading.Normalize();
  const MapFrame map{here.x, here.y, heading.x, heading.y, s};

  Material material;
  material.SetBlend(1, 1);
  device->SetMaterial(&material);
  device->SetState(kStateTransform, 0);

  // The road: every k-th point, in strips broken where the road leaves the box.
  const int k = std::max(1, n / 256);
  device->BeginPrimitive(kPrimLineStrip);
  int run = 0;
  Vec3 last(1, 1, 1);
  for (int i = 0; i < n; i += k) {
    const Vec3 pt = map.Map(view.LaneSample3(i));
    if (InsideMap(pt)) {
      // The road fades out near the box edge. At 40 or more units inside, the grey is 0.5; at 10
      // units it is 0.125.
      const float m = std::min({40.0f, pt.x - kMinimapLeft, kMinimapRight - pt.x, pt.y - kMinimapTop,
                                kMinimapBottom - pt.y});
      RenderVertex v = MapVertex(pt, 0.5f * 0.025f * m);
      device->AddVertex(&v);
      last = pt;
      ++run;
    } else if (run >= 2) {
      device->AddVertex(nullptr);
      device->BeginPrimitive(kPrimLineStrip);
      run = 0;
    }
  }
  if (run < 2) {
    // A strip is never ended with fewer than two vertices. The padding sits
    // on the strip's own last point, so a lone point draws no stray line.
    const Vec3 pad = run == 1 ? last : Vec3(1, 1, 1);
    RenderVertex v = MapVertex(pad, 0.0f);
    device->AddVertex(&v);
    device->AddVertex(&v);
  }
  device->AddVertex(nullptr);

  // The cars: the player red, the chasing police blue.
  for (int slot = 31; slot >= 0; --slot) {
    float kk = 0, r = 0, b = 0;
    if (slot == 1) {
      kk = 3;
      r = 0.4f;
    } else if (slot < 16 && view.PoliceChase() && view.DriverActive(slot)) {
      kk = 2;
      b = 0.4f;
    } else {
      continue;
    }
    const Vec3 pt = map.Map(view.LaneSample3(PositionIndex(view, slot, n)));
    if (InsideMap(pt)) DrawMarker(device, pt, kk, r, 0, b);
  }
  // Later drawing expects the transform to be on again.
  device->SetState(kStateTransform, 1);
  return 1;
}

// ---- The rest of the HUD ----

HudPictures HudPicturesForCar(int chosenCar) {
  switch (chosenCar) {
    case 2:
      return {"vk.dat/overlay/vauhtiY.tga", "vk.dat/font/numeralO.tga", "vk.dat/overlay/speedoBR.tga",
              "vk.dat/overlay/handORAN.tga"};
    case 3:
      return {"vk.dat/overlay/vauhtiR.tga", "vk.dat/font/numeralR.tga", "vk.dat/overlay/speedoR.tga",
              "vk.dat/overlay/handRED.tga"};
    case 4:
      return {"vk.dat/overlay/vauhtiY.tga", "vk.dat/font/numeralY.tga", "vk.dat/overlay/speedoBR.tga",
              "vk.dat/overlay/handORAN.tga"};
    case 5:
      return {"vk.dat/overlay/vauhtiB.tga", "vk.dat/font/numeralY.tga", "vk.dat/overlay/speedoY.tga",
              "vk.dat/overlay/handORAN.tga"};
    default:
      return {"vk.dat/overlay/vauhti.tga", "vk.dat/font/numeralR.tga", "vk.dat/overlay/speedoR.tga",
              "vk.dat/overlay/handYELL.tga"};
  }
}

float DigitalSpeed(float stepDistance) {
  // A step distance of 10 shows as 90, and the cap of 300 is reached at about 33.3. The negated
  // test below turns NaN into 0 as well as negative values.
  const float s = stepDistance * 0.03f * 300.0f;
  if (!(s > 0)) return 0.0f;
  return std::min(s, 300.0f);
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDialX = 634.0f, kDialY = 474.0f, kDialRadius = 120.0f;

void CentredText(RenderDevice* device, BitmapFont* font, float y, const char* text) {
  if (!font) return;
  // Cutting to a whole number keeps the text on a pixel column: a width of 101 starts at 269, not
  // 269.5.
  font->DrawText(device, float(int(320.0f - font->TextWidth(text) / 2.0f)), y, text);
}

}  // namespace

RaceHud::~RaceHud() { Release(); }

void RaceHud::Load(int chosenCar, RenderDevice* device) {
  // Frees the earlier set, so that Load can be called again for another car without leaking.
  Release();
  const HudPictures pictures = HudPicturesForCar(chosenCar);
  digits = new BitmapFont(pictures.digitFont, kSpeedDigitChars, 8, 0);
  if (digits->IsInvalid()) FatalError("[FONT: Init failed]");
  numerals = new BitmapFont(pictures.numeralFont, kDialNumeralChars, 12, 0);
  if (numerals->IsInvalid()) FatalError("[FONT2: Init failed]");
  stats = new BitmapFont(kStatisticsFont.path, kStatisticsFont.chars, 12, 0);
  if (stats->IsInvalid()) FatalError("[FONT3: Init failed]");
  stats->scale = 0.8f;
  // The dither flag is global, so it is set for the dial texture alone and cleared before the
  // needle is made.
  SetDitherFlag(1);
  dialTexture = gRaceTextureFiles.Make(pictures.dial, Argb4444, kTextureDeviceBit);
  SetDitherFlag(0);
  needleTexture = gRaceTextureFiles.Make(pictures.needle, Argb4444, kTextureDeviceBit);
  if (device) {
    for (BitmapFont* f : {digits, numerals, stats})
      if (f->texture) f->texture->Upload(device);
    dialTexture->Upload(device);
    needleTexture->Upload(device);
  }
  GlowElement::Init(&dial, dialTexture);
  GlowElement::Init(&needle, needleTexture);
  dial.material->SetBlend(4, 5);
  needle.material->SetBlend(4, 5);
  dial.material->SetTransparency(1);
  needle.material->SetTransparency(1);
  // These globals point into this object, so the HUD must stay where it is until Release clears
  // them.
  gSpeedometerDial = &dial;
  gSpeedometerNeedle = &needle;
  fadeMaterial_ = new Material;
  fadeMaterial_->SetShadeMode(2);
  fadeMaterial_->SetTransparency(1);
  fadeMaterial_->SetBlend(0, 4);
  fadeMaterial_->flags |= kMaterialTwoSided;
  StartRace();
}

void RaceHud::Release() {
  delete digits;
  delete numerals;
  delete stats;
  // Each pointer is cleared after its delete, because Release runs from both Load and the
  // destructor and must be harmless the second time.
  digits = numerals = stats = nullptr;
  delete dial.material;
  delete needle.material;
  dial = GlowElement{};
  needle = GlowElement{};
  // Cleared only when they still point here, so releasing an old HUD does not detach a newer one.
  if (gSpeedometerDial == &dial) gSpeedometerDial = nullptr;
  if (gSpeedometerNeedle == &needle) gSpeedometerNeedle = nullptr;
  delete dialTexture;
  delete needleTexture;
  dialTexture = needleTexture = nullptr;
  delete fadeMaterial_;
  fadeMaterial_ = nullptr;
}

void RaceHud::StartRace() {
  wrongWay[0] = wrongWay[1] = wrongWay[2] = 0;
  fade = 0;
  shotCount = 0;
}

void RaceHud::DrawDial(RenderDevice* device) {
  if (!dial.material) return;
  device->SetFramePhase(1);
  device->SetState(kStateTransform, 0);
  dial.SetRotation(0);
  device->SetMaterial(dial.material);
  for (int i = 0; i <= 50; ++i) {
    // The scale is a quarter circle in 50 steps, starting straight up from the pivot for 0 and
    // ending straight left for 300. The screen's y grows downward, so the sine of -90 degrees
    // moves the mark up. Each step is worth 6, and every fifth mark is larger.
    const float a = -kPi / 2 - float(i) * 0.03141593f;
    dial.SetRotation(kPi - a);
    const Vec3 p(kDialX + kDialRadius * std::cos(a), kDialY + kDialRadius * std::sin(a), 1.5f);
    dial.Draw(device, p, i % 5 == 0 ? 9.6f : 3.6f);
  }
  device->SetState(kStateTransform, 1);
  device->SetFramePhase(1);
  if (!numerals) return;
  for (int i = 0; i <= 50; i += 5) {
    const float a = -kPi / 2 - float(i) * 0.03141593f;
    const float ux = std::cos(a), uy = std::sin(a);
    // The numeral's anchor is moved 12 units from the mark towards the pivot, then shifted left
    // and up by a fixed amount for the glyphs.
    const float px = kDialX + kDialRadius * ux, py = kDialY + kDialRadius * uy;
    numerals->DrawTextF(device, int(px - 12 * ux) - 10, int(py - 12 * uy) - 6, "%d", 6 * i);
  }
}

void RaceHud::DrawNeedle(RenderDevice* device, float step) {
  if (!needle.material) return;
  device->SetFramePhase(1);
  device->SetState(kStateTransform, 0);
  // The same 0.03 factor as in DigitalSpeed, which keeps the needle and the digits in step. A step
  // distance of 10 gives 0.3, which points at the 90 mark while the digits show 090. The limits of
  // 0 and 1 stop the needle at the ends of the scale.
  float v = step * 0.03f;
  if (!(v > 0)) v = 0;
  if (v > 1) v = 1;
  const float b = -(v + 1) * kPi / 2;
  needle.SetRotation(kPi - b);
  device->SetMaterial(needle.material);
  needle.Draw(device, Vec3(kDialX + kDialRadius * std::cos(b), kDialY + kDialRadius * std::sin(b), 1.1f), 40.8f);
}

float RaceHud::Draw(RenderDevice* device, BitmapFont* display, BitmapFont* debug, const RaceHudFrame& f) {
  if (!device) return 0.0f;
  // 1. The minimap.
  if (f.racing) {
    device->SetFramePhase(1);
    DrawMinimap(device, 0, 0);
  }
  // 2, 3. The dial and the needle.
  DrawDial(device);
  DrawNeedle(device, f.playerStepDistance);
  // 4. Wrong Way: two 8-frame intervals in a row of falling distance.
  if (f.frame % 8 == 0) {
    // Shifted from the oldest end, so that no sample is overwritten before it is copied. Distances
    // of 500, 480 and 470 on frames 0, 8 and 16 raise the warning, which then stays until a later
    // sample breaks the fall. The zeros from StartRace cannot trigger it, because both comparisons
    // are strict.
    wrongWay[2] = wrongWay[1];
    wrongWay[1] = wrongWay[0];
    wrongWay[0] = f.playerDistance;
  }
  if (wrongWay[0] < wrongWay[1] && wrongWay[1] < wrongWay[2]) CentredText(device, display, 230, "Wrong Way");
  // 5. The digital speed.
  device->SetState(kStateTransform, 1);
  device->SetFramePhase(1);
  const float speed = DigitalSpeed(f.playerStepDistance);
  if (digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", int(speed));
    const float xs[3] = {536, 552, 568};
    // Each digit is drawn on its own at a fixed x, so the number does not shift as glyph widths
    // change. The speed lies within 0 to 300, so the padded text has exactly three digits.
    for (int i = 0; i < 3; ++i) {
      const char one[2] = {text[i], 0};
      digits->DrawText(device, xs[i], 420, one);
    }
    digits->DrawText(device, 584, 420, "K");
  }
  // 6, 7. The warning lines and the race texts.
  DrawTexts(device, display, debug, f);
  return speed;
}

void RaceHud::DrawTexts(RenderDevice* device, BitmapFont* display, BitmapFont* debug, const RaceHudFrame& f) {
  // A wreck hides the damage warning. Both are drawn before the racing test, so they also show
  // when the race is not running.
  if (f.wreckLines) {
    CentredText(device, display, 300, "Chase Over!");
    CentredText(device, debug, 330, "The vehicle is destroyed!");
  } else if (f.damageLines) {
    CentredText(device, display, 300, "Car Seriously Damaged");
    CentredText(device, debug, 330, "Reduced maneuverability!");
  }
  if (!f.racing || !display) return;
  display->DrawText(device, 10, 20, "Time");
  if (stats) {
    stats->DrawTextF(device, 10, 40, "%2.2d", f.minutes);
    stats->DrawText(device, 60, 40, ":");
    stats->DrawTextF(device, 70, 40, "%2.2d", f.seconds);
    stats->DrawText(device, 120, 40, ":");
    stats->DrawTextF(device, 130, 40, "%2.2d", f.hundredths);
  }
  display->DrawText(device, 10, 80, "Border");
  // Held at zero once the player is past the border. With 10000 units left, the result is 6.215
  // and the text is 6.2.
  const float miles = std::max(0.0f, (f.borderDistance - f.playerDistance) * 0.621504068f) * 0.001f;
  if (stats) stats->DrawTextF(device, 10, 100, "%.1f", double(miles));
  // The display font belongs to the caller and is used again below, so its scale must be put back.
  const float kept = display->scale;
  display->scale = 0.5f;
  display->DrawText(device, 82, 118, "Miles");
  display->scale = kept;
  display->DrawText(device, 10, 140, "Price");
  if (stats) stats->DrawTextF(device, 10, 160, "%.0f", double(f.priceLeft));
  // A mode outside the table falls back to 0, since the value is used as an index into the names.
  const int mode = f.cameraMode >= 0 && f.cameraMode < kCameraModeCount ? f.cameraMode : 0;
  display->DrawText(device, 10, 450, gCameraModeNames[mode]);
}

int RaceHud::Screenshot(RenderDevice* device, int keyDown) {
  if (!device || !keyDown) return 0;
  device->SetFramePhase(1);
  Image* image = device->GrabFrameBuffer(1);
  // Counted even when the grab or the save fails, so a number is not used twice until StartRace
  // sets the count back to zero. The first file is snap1.jpg.
  ++shotCount;
  int written = 0;
  if (image) {
    char name[32];
    std::snprintf(name, sizeof name, "snap%d.jpg", shotCount);
    written = image->Save(name) ? 1 : 0;
  }
  device->ReleaseFrameBuffer();
  return written;
}

void RaceHud::Fade(RenderDevice* device, int frame, int* controlsLocked) {
  if (!controlsLocked || !*controlsLocked) return;
  // The screen holds still until frame 65, then brightens by 0.01 a call, so the controls unlock
  // after about a hundred more calls. The call that unlocks them draws no quad.
  if (frame >= 65) {
    fade += 0.01f;
    if (fade >= 1.0f) *controlsLocked = 0;
  }
  if (*controlsLocked) DrawFadeQuad(device, fade);
}

void RaceHud::DrawFadeQuad(RenderDevice* device, float f) {
  // Written as a negated range test so that NaN is refused along with values outside 0 to 1.
  if (!device || !fadeMaterial_ || !(f >= 0 && f <= 1)) return;
  const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
  RenderVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = MakeVertex(Vec3(corners[i][0], corners[i][1], 1.0f), f, f, f, f);
  device->SetState(kStateTransform, 0);
  device->SetMaterial(fadeMaterial_);
  device->DrawPolygon(v, 4);
  device->SetState(kStateTransform, 1);
}
