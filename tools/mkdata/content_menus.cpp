// The menus' pictures in the demo data set: eight night-time backgrounds of
// 640 x 480 (a harbour, a skyline, the docks, a wet street, a motorway, a
// coast road, a chase and the works), the title emblem, the backdrop of
// glowing wires, the menu and option buttons, the difficulty medals, the
// ten city postcards, the credit pictures and the music loop's siblings.
//
// The one thing to know: the menus mix the second background into the
// first by multiplying (twice the product), so every background is painted
// in middle tones; and the backdrop and the second credit picture are drawn
// additively, so they are light on black.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/content_menus.h"
#include "tools/mkdata/content_menus_art.h"
#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"

using namespace menuart;

namespace {

// JPEG carries no alpha, so this suits pictures that fill their canvas: the eight backgrounds, and
// the two pictures laid on opaque black. ToPicture clamps the float colours to bytes before the
// encoder sees them.
std::vector<uint8_t> Jpeg(const Canvas& c, int quality = 88) {
  JpegWriteOptions o;
  o.quality = quality;
  return WriteJpeg(c.ToPicture(), o);
}

// The form for pictures with a transparent surround, whose alpha has to survive: the emblem,
// buttons, medals, postcards and the bar picture. JPEG would lose it.
std::vector<uint8_t> Tga(const Canvas& c) { return WriteTga(c.ToPicture(), 32); }

constexpr float kPi = 3.14159265f;

// ---- pieces of the night scenes ----

void Stars(Canvas& c, int yMax, int count, uint32_t seed) {
  // Place and strength come from Hash01 with the star's index and a different second argument for
  // each property, so one seed gives the same sky on every run. Hash01 can return exactly 1, which
  // puts x at the canvas width; AddLight ignores such a point. Strength runs from 0.15 to 0.5.
  // Call this after the sky gradient, which overwrites pixels, and before the buildings that
  // should hide stars.
  for (int i = 0; i < count; ++i) {
    const float x = Hash01(i, 1, seed) * float(c.width()), y = Hash01(i, 2, seed) * float(yMax);
    const float k = 0.3f + 0.7f * Hash01(i, 3, seed);
    c.AddLight(int(x), int(y), Rgb{0.9f, 0.9f, 1.0f}, 0.5f * k);
  }
}

// The halo goes down first so that the disc covers its bright middle. The seven blotches lie at
// most half a radius from the centre and measure at most 0.22 of it, so they stay on the disc:
// with r 40 the furthest edge is 20 + 8.8 = 28.8 out.
void Moon(Canvas& c, float cx, float cy, float r, const Rgb& tint) {
  Glow(c, cx, cy, r * 2.2f, tint, 0.25f);
  FillCircle(c, cx, cy, r, Mix(tint, Rgb{1, 1, 1}, 0.6f));
  for (int i = 0; i < 7; ++i) {
    const float a = float(i) * 2.1f, d = r * 0.5f * Hash01(i, 9, 77);
    FillCircle(c, cx + std::cos(a) * d, cy + std::sin(a) * d, r * (0.1f + 0.12f * Hash01(i, 4, 77)),
               Mix(tint, Rgb{0.5f, 0.5f, 0.6f}, 0.5f), 0.35f);
  }
}

// Buildings standing on baseY, with lit windows.
void Skyline(Canvas& c, float baseY, float minH, float maxH, const Rgb& body, const Rgb& lit, float litShare,
             uint32_t seed, float widthScale = 1.0f) {
  // Buildings are laid from just left of the canvas until x passes its right edge. Hash channels 0
  // to 4 of building n give width, height, shade, mast and gap, so changing one property leaves
  // the others alone. Before scaling, a width is 24 to 70 pixels, and gaps are 2 to 12.
  float x = -10;
  int n = 0;
  while (x < float(c.width()) + 10) {
    const float w = (24 + 46 * Hash01(n, 0, seed)) * widthScale;
    const float h = minH + (maxH - minH) * Hash01(n, 1, seed);
    const float top = baseY - h;
    const Rgb shade = Mix(body, Rgb{0, 0, 0}, 0.3f * Hash01(n, 2, seed));
    FillRect(c, x, top, x + w, baseY + 1, shade);
    // Some roofs carry a mast with a red light.
    if (Hash01(n, 3, seed) > 0.8f) {
      StrokeLine(c, x + w / 2, top, x + w / 2, top - 18, 1.5f, shade);
      Glow(c, x + w / 2, top - 18, 3, Rgb{1, 0.15f, 0.1f}, 0.8f);
    }
    // Windows sit on a 9 by 7 pixel grid that starts at the building's own corner and stops short
    // of its right and lower edges.
    for (float wy = top + 6; wy < baseY - 5; wy += 9)
      for (float wx = x + 4; wx < x + w - 5; wx += 7) {
        // Seed + 1 keeps the windows apart from the building's own numbers. The same hash decides
        // whether a window is lit and how brightly: with litShare 0.28, a hash of 0.14 gives 0.6 +
        // 0.4 * 0.5 = 0.8 of the colour. A litShare of 0 lights nothing and so never reaches the
        // division.
        const float h01 = Hash01(int(wx * 3), int(wy * 5), seed + 1);
        if (h01 < litShare) FillRect(c, wx, wy, wx + 3.5f, wy + 4.5f, Scaled(lit, 0.6f + 0.4f * h01 / litShare));
      }
    x += w + 2 + 10 * Hash01(n, 4, seed);
    ++n;
  }
}

// Mirrors the rows above y0 into the water below it, rippled and dimmed.
void Reflect(Canvas& c, int y0, const Rgb& water, float dim, uint32_t seed) {
  // Works in place because it writes rows from y0 down and, while y0 is at least 1, reads rows
  // above it. Whatever should be mirrored must be drawn before the call, and whatever was already
  // below y0 is replaced.
  for (int y = y0; y < c.height(); ++y) {
    const int d = y - y0;
    for (int x = 0; x < c.width(); ++x) {
      // The sideways shift grows with depth: at most 3 pixels at the waterline, and at most 18
      // pixels 100 rows down. Noise changes much faster along y than along x, so whole stretches
      // of a row move together.
      const float ripple = 6.0f * (Noise(float(x) * 0.02f, float(y) * 0.35f, seed) - 0.5f) * (1 + d * 0.05f);
      const int sx = std::clamp(int(float(x) + ripple), 0, c.width() - 1);
      const int sy = std::clamp(y0 - 1 - d / 1, 0, c.height() - 1);
      const Rgb src = c.Get(sx, sy);
      // The mirror image fades from dim at the waterline towards 0.4 * dim at the bottom edge, and
      // the water colour takes the rest.
      const float k = dim * (1.0f - 0.6f * float(d) / float(c.height() - y0));
      c.Set(x, y, Mix(water, src, k));
    }
  }
}

// A ribbon of car lights along a curve: y(x) given.
template <typename Curve>
void LightTrail(Canvas& c, const Rgb& colour, float width, Curve curve, float x0, float x1, float k) {
  // One weak glow per pixel step, which add up along the curve. With a width of 3, about 7.5
  // glows' worth overlap at the centre, so the colour reaches roughly 7.5 * 0.08 = 0.6 of k there.
  // Changing the step would change the brightness too. x1 itself is left out.
  for (float x = x0; x < x1; x += 1.0f) {
    const float y = curve(x);
    Glow(c, x, y, width, colour, k * 0.08f);
    c.AddLight(int(x), int(y), Rgb{1, 1, 1}, k * 0.25f);
  }
}

// Discs have radii of 10 to 50 and are blended, not added, so many overlapping ones tend towards
// the two colours instead of burning out to white. The slightly brighter ring marks the outer 15
// percent of the radius.
void Bokeh(Canvas& c, int count, const Rgb& a, const Rgb& b, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    const float x = Hash01(i, 1, seed) * float(c.width()), y = Hash01(i, 2, seed) * float(c.height());
    const float r = 10 + 40 * Hash01(i, 3, seed);
    const Rgb colour = Hash01(i, 4, seed) > 0.5f ? a : b;
    FillCircle(c, x, y, r, colour, 0.12f + 0.15f * Hash01(i, 5, seed));
    FillRing(c, x, y, r * 0.85f, r, Mix(colour, Rgb{1, 1, 1}, 0.3f), 0.15f);
  }
}

void Haze(Canvas& c, const Rgb& colour, float amount, uint32_t seed) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // Noise is stretched to twice as wide as it is high, like lying mist. Squaring it keeps thin
      // places clear: noise of 0.5 gives a quarter of amount. The scenes that use this call it
      // last, so it veils everything drawn before.
      const float n = Fbm(float(x) * 0.006f, float(y) * 0.012f, 4, seed);
      c.Set(x, y, Mix(c.Get(x, y), colour, amount * n * n));
    }
}

// The menus multiply the two backgrounds and dim them with their breathing
// colours, so the pictures are lifted into light tones before they are saved.
void Lift(Canvas& c, float floor, float gamma) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const Rgb p = c.Get(x, y);
      // Black becomes floor and full light stays 1; with 0.38 and 0.7, a value of 0.25 becomes
      // 0.38 + 0.62 * 0.38, about 0.61. The clamp must come before the power: glows can push a
      // colour past 1, and a negative base with a fractional exponent gives NaN.
      auto f = [&](float v) { return floor + (1 - floor) * std::pow(std::clamp(v, 0.0f, 1.0f), gamma); };
      c.Set(x, y, Rgb{f(p.r), f(p.g), f(p.b)});
    }
}

void Grain(Canvas& c, float amount, uint32_t seed) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // One offset is shared by the three channels, so the grain changes brightness and not hue.
      // An amount of 0.03 means at most 0.015 either way, just under 4 steps of 255. Values that
      // leave 0 to 1 are clamped later in ToPicture.
      const float n = (Hash01(x, y, seed) - 0.5f) * amount;
      const Rgb p = c.Get(x, y);
      c.Set(x, y, Rgb{p.r + n, p.g + n, p.b + n});
    }
}

// ---- the eight backgrounds ----

// A harbour at dusk: the skyline over the water, a ferry with its lights.
Canvas HarbourDusk() {
  // The scene is built from back to front: sky, sun glow, stars, skyline, then the ferry over the
  // buildings. The hull ends at row 306, where Reflect starts, so it meets its own mirror image.
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x2a2458), Hex(0xd0785a), 0, 300);
  Glow(c, 470, 300, 90, Hex(0xffb070), 0.35f);
  Stars(c, 150, 120, 11);
  Skyline(c, 300, 30, 120, Hex(0x2b2038), Hex(0xffd890), 0.35f, 12);
  // The ferry: a long hull, decks and portholes.
  FillPolygon(c, {{120, 292}, {330, 292}, {315, 306}, {135, 306}}, Hex(0x1a1420));
  FillRect(c, 160, 276, 300, 292, Hex(0x3a3040));
  FillRect(c, 190, 264, 260, 276, Hex(0x4a3a48));
  FillRect(c, 270, 250, 284, 266, Hex(0x7a2a2a));
  // Fifteen portholes, from x 166 to 292, each 4 wide, so the last one ends at 296, inside the
  // deck that stops at 300.
  for (float x = 166; x < 296; x += 9) FillRect(c, x, 281, x + 4, 286, Hex(0xffe6a0));
  Reflect(c, 306, Hex(0x302a50), 0.7f, 13);
  Haze(c, Hex(0xb07080), 0.35f, 14);
  return c;
}

// A skyline at night with light trails on the ring road.
Canvas CityNight() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x0a1430), Hex(0x34507a), 0, 330);
  c.VerticalGradient(Hex(0x20242c), Hex(0x383c44), 330, 480);
  Stars(c, 200, 200, 21);
  // The far row of tall buildings stands on 330. The nearer row is lower, wider and darker and
  // stands on 340, so it hides the feet of the first.
  Skyline(c, 330, 60, 230, Hex(0x18203a), Hex(0xfff0b0), 0.28f, 22);
  Skyline(c, 340, 20, 90, Hex(0x101626), Hex(0xffc870), 0.2f, 23, 1.4f);
  FillRect(c, 0, 340, 640, 480, Hex(0x2c3038));
  // Both trails are shallow parabolas that sag in the middle of the road: this one runs at y 392
  // at x 320 and drops to about 410 at the two edges, as a bend seen from above would.
  LightTrail(c, Hex(0xff3020), 3, [](float x) { return 392 + 0.00018f * (x - 320) * (x - 320); }, 0, 640, 1.0f);
  LightTrail(c, Hex(0xfff2c0), 3, [](float x) { return 420 + 0.0002f * (x - 300) * (x - 300); }, 0, 640, 1.0f);
  for (float x = 30; x < 640; x += 80) {
    StrokeLine(c, x, 380, x, 330, 2, Hex(0x50545c));
    Glow(c, x + 8, 330, 12, Hex(0xffb050), 0.5f);
  }
  Haze(c, Hex(0x6080b0), 0.25f, 24);
  return c;
}

// The docks: cranes against a teal sky, stacks of containers.
Canvas Docks() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x0c3a44), Hex(0x6aa0a0), 0, 340);
  Moon(c, 540, 90, 26, Hex(0xd0f0ff));
  const Rgb steel = Hex(0x102226);
  for (int i = 0; i < 3; ++i) {
    // The middle crane is 30 pixels lower than its neighbours. The other parts are placed from x
    // and top, so a crane can be moved by changing these two.
    const float x = 90 + 190 * float(i), top = 120 + 30 * float(i % 2);
    StrokeLine(c, x, 340, x, top, 7, steel);
    StrokeLine(c, x + 40, 340, x + 40, top, 7, steel);
    StrokeLine(c, x - 60, top, x + 150, top, 6, steel);
    StrokeLine(c, x + 20, top - 40, x - 60, top, 3, steel);
    StrokeLine(c, x + 20, top - 40, x + 150, top, 3, steel);
    for (float y = top + 20; y < 340; y += 30) StrokeLine(c, x, y, x + 40, y + 26, 2.5f, steel);
    Glow(c, x + 20, top - 40, 4, Hex(0xff3020), 0.9f);
    StrokeLine(c, x + 120, top, x + 120, top + 90, 1.5f, steel);
  }
  const Rgb boxes[5] = {Hex(0xa03020), Hex(0x2050a0), Hex(0xc08020), Hex(0x308040), Hex(0x806040)};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 12; ++i) {
      const float x = float(i) * 56 - 10 + float(row % 2) * 20, y = 340 - float(row + 1) * 24;
      // The bottom row has a threshold of 0 and is therefore complete; about a quarter of the
      // second row and half of the third are left out, which makes the top of the stack ragged.
      if (Hash01(i, row, 31) < 0.25f * float(row)) continue;
      // Row + 7 gives the colour a hash of its own, separate from the one that leaves boxes out.
      // The remainder keeps the index in the table when the hash is exactly 1 and the product is
      // 5.
      const Rgb b = Scaled(boxes[int(Hash01(i, row + 7, 31) * 5) % 5], 0.55f);
      FillRect(c, x, y, x + 54, y + 23, b);
      for (float sx = x + 4; sx < x + 52; sx += 5) StrokeLine(c, sx, y + 2, sx, y + 21, 1, Scaled(b, 0.7f));
    }
  FillRect(c, 0, 340, 640, 350, Hex(0x1a2224));
  // Starts at the lower edge of the quay drawn just above, so cranes, boxes and quay are all in
  // place to be mirrored.
  Reflect(c, 350, Hex(0x0a2a30), 0.6f, 32);
  return c;
}

// A wet street: neon signs and their reflections, rain.
Canvas RainStreet() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x100c20), Hex(0x2a2040), 0, 300);
  for (int i = 0; i < 6; ++i) {
    const float x = float(i) * 110 + 10;
    FillRect(c, x, 60 + 30 * Hash01(i, 0, 41), x + 100, 300, Scaled(Hex(0x241c38), 0.7f + 0.3f * Hash01(i, 1, 41)));
  }
  const Rgb neon[4] = {Hex(0xff3aa0), Hex(0x30e0ff), Hex(0xffd030), Hex(0x60ff80)};
  const char* signs[4] = {"BAR", "HOTEL", "OPEN", "GARAGE"};
  for (int i = 0; i < 4; ++i) {
    const float x = 40 + 150 * float(i), y = 120 + 40 * float(i % 2);
    // Three faint strokes of widths 6, 10 and 14 make the neon's halo. Close to the letter all
    // three overlap and cover 1 - 0.88 * 0.88 * 0.88, about 0.32; at the outer rim a single one
    // leaves 0.12. The thin pale stroke after them is the tube itself.
    for (int g = 0; g < 3; ++g) StrokeText(c, signs[i], x, y, 26, 6 + 4 * float(g), neon[i], 0.12f);
    StrokeText(c, signs[i], x, y, 26, 3, Mix(neon[i], Rgb{1, 1, 1}, 0.5f));
  }
  c.VerticalGradient(Hex(0x141020), Hex(0x2a2438), 300, 480);
  Reflect(c, 300, Hex(0x181424), 0.55f, 42);
  for (int i = 0; i < 500; ++i) {
    // Drops start between x -30 and 670, beyond both edges, so the slanting streaks do not thin
    // out at the sides. The rain comes after Reflect and so is not mirrored.
    const float x = Hash01(i, 1, 43) * 700 - 30, y = Hash01(i, 2, 43) * 480;
    StrokeLine(c, x, y, x - 4, y + 16, 1, Hex(0xa0b0d0), 0.25f);
  }
  return c;
}

// The motorway from a bridge: lanes running to the horizon, lamps, trails.
Canvas Motorway() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x1a1030), Hex(0x60304a), 0, 180);
  Skyline(c, 180, 10, 50, Hex(0x201428), Hex(0xffd080), 0.3f, 51, 0.6f);
  c.VerticalGradient(Hex(0x221c24), Hex(0x3a343a), 180, 480);
  const float vx = 320, vy = 180;
  // Gives a straight line from the vanishing point at t 0 to bottomX on the lower edge at t 1: for
  // bottomX 840, t 0.5 is the point (580, 330). The inner lambda copies its values because bottomX
  // is gone once the outer one returns.
  auto lane = [&](float bottomX) { return [=](float t) { return std::pair<float, float>{vx + (bottomX - vx) * t, vy + 300 * t}; }; };
  for (float bx : {-200.0f, 80.0f, 320.0f, 560.0f, 840.0f}) {
    auto l = lane(bx);
    // A dash covers 0.025 of t out of a period of 0.06, and its width grows from about 1 to 5
    // pixels towards the viewer. The exact comparison with 320 is sound because bx is taken from
    // the same literal in the list.
    for (float t = 0.02f; t < 1.0f; t += 0.06f) {
      auto [x0, y0] = l(t);
      auto [x1, y1] = l(t + 0.025f);
      StrokeLine(c, x0, y0, x1, y1, 1 + 4 * t, Hex(0xd0d0c0), bx == 320.0f ? 0.7f : 0.45f);
    }
  }
  // Red lights run on the left half of the road and white ones, in the next loop, on the right.
  // The glows grow with t like the lane marks do, and their steps are small enough to merge into a
  // continuous streak.
  for (float bx : {-60.0f, 200.0f}) {
    auto l = lane(bx);
    for (float t = 0; t < 1; t += 0.004f) {
      auto [x, y] = l(t);
      Glow(c, x, y, 1 + 6 * t, Hex(0xff2a1a), 0.06f);
    }
  }
  for (float bx : {440.0f, 700.0f}) {
    auto l = lane(bx);
    for (float t = 0; t < 1; t += 0.004f) {
      auto [x, y] = l(t);
      Glow(c, x, y, 1 + 6 * t, Hex(0xfff4d0), 0.07f);
    }
  }
  for (int i = 0; i < 8; ++i) {
    // The power crowds the lamps towards the horizon: the first pair has t of about 0.04, the
    // fourth 0.33 and the last 1. Height, thickness, arm length and glow all follow the same t,
    // which keeps the perspective consistent.
    const float t = std::pow(float(i + 1) / 8.0f, 1.6f);
    for (float side : {-1.0f, 1.0f}) {
      const float x = vx + side * 420 * t, y = vy + 300 * t, h = 160 * t;
      StrokeLine(c, x, y, x, y - h, 1 + 3 * t, Hex(0x504850));
      Glow(c, x - side * 14 * t, y - h, 4 + 14 * t, Hex(0xffa040), 0.7f);
    }
  }
  Haze(c, Hex(0x804060), 0.3f, 52);
  return c;
}

// The coast road under a full moon: cliffs, the sea and a lighthouse.
Canvas CoastRoad() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x06102a), Hex(0x2a4a78), 0, 260);
  Stars(c, 240, 260, 61);
  Moon(c, 170, 110, 40, Hex(0xe8f0ff));
  // The sea has to be painted after the moon. The moon's halo reaches far below row 260, and this
  // gradient replaces those pixels, cutting the halo off at the horizon.
  c.VerticalGradient(Hex(0x1a3050), Hex(0x0a1626), 260, 480);
  for (int y = 262; y < 480; ++y) {
    // The moon's path on the water is a wedge centred on the moon's x of 170, from 11 pixels to
    // each side at the top to almost 120 at the bottom.
    const float spread = float(y - 260) * 0.5f + 10;
    for (int x = int(170 - spread); x < int(170 + spread); ++x) {
      // Noise that varies slowly along x and quickly along y gives flat, wide glints. Subtracting
      // the threshold lets a glint fade in from nothing instead of starting with a hard edge.
      const float n = Noise(float(x) * 0.08f, float(y) * 0.6f, 62);
      if (n > 0.62f) c.AddLight(x, y, Hex(0xc0d8ff), (n - 0.62f) * 1.2f);
    }
  }
  Points cliff = {{330, 480}, {360, 300}, {420, 250}, {470, 240}, {520, 210}, {600, 200}, {640, 190}, {640, 480}};
  FillPolygon(c, cliff, Hex(0x101418));
  StrokeLine(c, 560, 205, 560, 150, 10, Hex(0xd8d0c8));
  FillRect(c, 552, 140, 568, 152, Hex(0x303030));
  Glow(c, 560, 145, 10, Hex(0xfff0b0), 1.0f);
  // The road is a single pixel per column along a sine. Every 40 pixels two neighbouring columns
  // get a glow, which reads as a marker post.
  for (float x = 380; x < 640; x += 1) {
    const float y = 330 + 60 * std::sin((x - 380) * 0.012f);
    c.Over(int(x), int(y), Hex(0x606060), 1);
    if (int(x) % 40 < 2) Glow(c, x, y - 2, 3, Hex(0xfff0c0), 0.6f);
  }
  // The same sine as the road, lifted by 5 pixels, so a change to one curve needs the same change
  // here for the lights to stay on the road.
  LightTrail(c, Hex(0xfff0c0), 3, [](float x) { return 325 + 60 * std::sin((x - 380) * 0.012f); }, 420, 520, 0.9f);
  return c;
}

// The chase: blurred blue and red lights of police cars in the rain.
Canvas Chase() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x080a18), Hex(0x181828), 0, 480);
  Bokeh(c, 60, Hex(0x2050ff), Hex(0xff2030), 71);
  Bokeh(c, 30, Hex(0xffd080), Hex(0xffffff), 72);
  // The streaks are built from many weak glows: at a spacing of 2 and a sigma of 6 about 7.5 of
  // them overlap, giving roughly 0.15 of the colour at the centre.
  for (float x = 0; x < 640; x += 2) {
    Glow(c, x, 300 + 6 * std::sin(x * 0.01f), 6, Hex(0xff3020), 0.02f);
    Glow(c, x, 330 + 8 * std::sin(x * 0.013f + 1), 6, Hex(0x3060ff), 0.02f);
  }
  // A car's dark outline in front of the lights.
  FillPolygon(c, {{90, 400}, {140, 340}, {250, 320}, {380, 322}, {470, 350}, {560, 360}, {570, 400}},
              Hex(0x06060a));
  // The wheels are centred on the body's lower edge at y 400, so their lower halves show beneath
  // it.
  FillCircle(c, 170, 400, 32, Hex(0x040406));
  FillCircle(c, 480, 400, 32, Hex(0x040406));
  Glow(c, 556, 372, 10, Hex(0xff2010), 0.9f);
  Haze(c, Hex(0x303050), 0.4f, 73);
  return c;
}

// The works at sunset: chimneys, smoke and a red sky.
Canvas Works() {
  Canvas c(640, 480);
  c.VerticalGradient(Hex(0x301020), Hex(0xe05a30), 0, 320);
  Glow(c, 200, 320, 120, Hex(0xffc060), 0.45f);
  for (int i = 0; i < 4; ++i) {
    const float x = 300 + 70 * float(i), top = 120 + 25 * float(i % 2);
    FillRect(c, x, top, x + 22, 320, Hex(0x281418));
    // Forty puffs make one plume. Over its length it drifts 120 pixels to the right and 60 up,
    // widens from a radius of 10 towards 50 and thins out from 0.08 to almost nothing, with the
    // sine making it waver.
    for (int s = 0; s < 40; ++s) {
      const float t = float(s) / 40.0f;
      FillCircle(c, x + 11 + 120 * t + 10 * std::sin(t * 9), top - 10 - 60 * t, 10 + 40 * t, Hex(0x6a4a50),
                 0.08f * (1 - t));
    }
    Glow(c, x + 11, top + 4, 3, Hex(0xff3020), 0.9f);
  }
  // Drawn after the chimneys so that the roofs stand in front of their feet. The ground gradient
  // that follows also cuts the sunset glow, centred on row 320, off at the horizon.
  Skyline(c, 320, 20, 70, Hex(0x2a1418), Hex(0xffb060), 0.25f, 81, 1.6f);
  c.VerticalGradient(Hex(0x281a1c), Hex(0x141012), 320, 480);
  // Lines on the ground converge: their distance from the middle shrinks to a fifth at row 330, so
  // the line that starts at x 0 ends at x 256.
  for (float x = 0; x < 640; x += 48) StrokeLine(c, x, 480, 320 + (x - 320) * 0.2f, 330, 2, Hex(0x3a2a2a));
  Haze(c, Hex(0xa05040), 0.3f, 82);
  return c;
}

// ---- the title emblem and the backdrop ----

Points Kestrel(float cx, float cy, float s) {
  // A falcon stooping: wings swept back, tail fanned.
  const Points unit = {{0, -0.62f},   {0.1f, -0.45f}, {0.16f, -0.2f}, {0.95f, -0.42f}, {0.7f, -0.1f}, {0.9f, 0.05f},
                       {0.5f, 0.08f}, {0.18f, 0.12f}, {0.22f, 0.55f}, {0, 0.7f},      {-0.22f, 0.55f}, {-0.18f, 0.12f},
                       {-0.5f, 0.08f}, {-0.9f, 0.05f}, {-0.7f, -0.1f}, {-0.95f, -0.42f}, {-0.16f, -0.2f}, {-0.1f, -0.45f}};
  // The outline is symmetric about x 0 and reaches 0.95 to each side, 0.62 up and 0.7 down. With s
  // 84 the wing tips are therefore about 80 pixels from the centre.
  Points out;
  for (auto [x, y] : unit) out.push_back({cx + x * s, cy + y * s});
  return out;
}

Canvas TitleEmblem() {
  Canvas c(256, 256);
  const float cx = 128, cy = 128;
  // A dark glass disc the title text reads well over.
  FillCircle(c, cx, cy, 116, Hex(0x0a1630), 0.78f);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // The blue light fades with the square of the distance from the rim: 0.25 at the centre,
      // 0.06 halfway out. AddLight also raises alpha, so the disc goes from 0.78 to about 0.95
      // opaque in the middle.
      const float d = std::hypot(float(x) - cx, float(y) - cy);
      if (d < 116) c.AddLight(x, y, Hex(0x2a60b0), 0.25f * (1 - d / 116) * (1 - d / 116));
    }
  // Three rings on top of each other form one bevelled rim: the full band, a lighter outer half
  // and a dark line along the inner edge. The full band must come first or it would cover the
  // other two.
  FillRing(c, cx, cy, 112, 124, Hex(0xe09020));
  FillRing(c, cx, cy, 118, 124, Hex(0xffd060));
  FillRing(c, cx, cy, 112, 114, Hex(0x603008));
  // Speed lines behind the bird.
  for (int i = 0; i < 7; ++i) {
    const float y = 70 + 16 * float(i);
    StrokeLine(c, 30 + 6 * float(i % 3), y, 100 - 8 * float(i % 2), y - 30, 3, Hex(0xff8a20), 0.45f);
  }
  // The same bird three times: a dark, slightly larger copy shifted 4 pixels right and down as a
  // shadow, the orange body, and a small pale copy on its chest as a highlight.
  FillPolygon(c, Kestrel(cx + 6, cy - 8, 88), Hex(0x241006));
  FillPolygon(c, Kestrel(cx + 2, cy - 12, 84), Hex(0xf07818));
  FillPolygon(c, Kestrel(cx + 2, cy - 20, 40), Hex(0xffc050), 0.6f);
  return c;
}

Canvas Hotwired() {
  Canvas c(256, 256);
  // Opaque black is the neutral ground for additive drawing, and JPEG needs a filled canvas
  // anyway. The wires below are kept dim so that they add only a little light.
  c.Fill(Rgb{0, 0, 0});
  // Wires that spark where they cross.
  for (int w = 0; w < 3; ++w) {
    const float phase = float(w) * 1.3f, amp = 30 + 12 * float(w);
    const Rgb colour = w % 2 ? Hex(0x40a0ff) : Hex(0xff7020);
    float px = 0, py = 128;
    // 65 points 4 pixels apart span the whole width. The first has no predecessor, so no line is
    // drawn for it and the starting px and py are not used. The product of a sine and a cosine at
    // different rates keeps the wires from looking like plain waves, and the curve stays within
    // amp of row 128.
    for (int i = 0; i <= 64; ++i) {
      const float x = float(i) * 4, y = 128 + amp * std::sin(x * 0.025f + phase) * std::cos(x * 0.011f + phase * 0.5f);
      if (i) StrokeLine(c, px, py, x, y, 1.5f, Scaled(colour, 0.16f));
      Glow(c, x, y, 3, colour, 0.012f);
      px = x;
      py = y;
    }
  }
  // The margins and the small sigma, 5 at most, keep these glows clear of the picture's edges, so
  // none is cut off.
  for (int i = 0; i < 6; ++i)
    Glow(c, 20 + 220 * Hash01(i, 1, 91), 40 + 176 * Hash01(i, 2, 91), 2 + 3 * Hash01(i, 3, 91), Hex(0xfff0c0), 0.3f);
  return c;
}

// ---- buttons ----

using Symbol = void (*)(Canvas&, float, float);

// A round button; the symbol is drawn for a button of radius 58. Smaller
// buttons leave room for a label under them.
Canvas RoundButton(const Rgb& face, Symbol symbol, float radius = 58) {
  // The button is painted at full size whatever the radius, so symbols can use fixed pixel offsets
  // from the centre. A smaller one is made by shrinking the finished picture, shadow included.
  Canvas big(128, 128);
  FillCircle(big, 66, 68, 60, Rgb{0, 0, 0}, 0.5f);  // its shadow
  Medallion(big, 64, 64, 58, face, Hex(0x101014));
  FillRing(big, 64, 64, 48, 50, Mix(face, Rgb{1, 1, 1}, 0.5f), 0.6f);
  symbol(big, 64, 64);
  if (radius >= 58) return big;
  Canvas c(128, 128);
  // Steps through the target and looks up the nearest source pixel. For radius 44 k is about 1.32,
  // so x 108, 44 from the centre, reads from x 122, 58 from it. Targets whose source falls outside
  // stay transparent, and alpha is copied along with the colour to keep the soft edges.
  const float k = 58 / radius;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int sx = int(64 + (float(x) - 64) * k), sy = int(64 + (float(y) - 64) * k);
      if (sx >= 0 && sy >= 0 && sx < 128 && sy < 128) c.Set(x, y, big.Get(sx, sy), big.Alpha(sx, sy));
    }
  return c;
}

const Rgb kWhite{1, 1, 1};

// The spokes end at 28 and 30 from the centre, inside the rim that spans 26 to 34, so no gap shows
// between them.
void SteeringWheel(Canvas& c, float cx, float cy) {
  FillRing(c, cx, cy, 26, 34, kWhite);
  FillCircle(c, cx, cy, 8, kWhite);
  StrokeLine(c, cx - 28, cy, cx + 28, cy, 6, kWhite);
  StrokeLine(c, cx, cy, cx, cy + 30, 6, kWhite);
}

void WantedPoster(Canvas& c, float cx, float cy) {
  FillRect(c, cx - 26, cy - 34, cx + 26, cy + 34, Hex(0xf0e0b0));
  FillCircle(c, cx, cy - 8, 12, Hex(0x402a18));
  FillRect(c, cx - 16, cy + 4, cx + 16, cy + 18, Hex(0x402a18));
  // Six letters at height 8 are about 43 pixels wide, so from cx - 23 the word ends near cx + 20,
  // within the sheet's 26 to each side.
  StrokeText(c, "WANTED", cx - 23, cy - 31, 8, 1.6f, Hex(0x601010));
  StrokeLine(c, cx - 20, cy + 26, cx + 20, cy + 26, 2, Hex(0x402a18));
}

void InfoSign(Canvas& c, float cx, float cy) {
  FillCircle(c, cx, cy - 24, 7, kWhite);
  FillRect(c, cx - 7, cy - 10, cx + 7, cy + 30, kWhite);
  FillRect(c, cx - 13, cy + 24, cx + 13, cy + 30, kWhite);
  FillRect(c, cx - 13, cy - 10, cx + 1, cy - 5, kWhite);
}

void Gear(Canvas& c, float cx, float cy) {
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * kPi / 4;
    // The eight teeth start at 22 from the centre, under the ring that reaches 26, so ring and
    // teeth join. The ring's open middle lets the button's face show through.
    StrokeLine(c, cx + std::cos(a) * 22, cy + std::sin(a) * 22, cx + std::cos(a) * 34, cy + std::sin(a) * 34, 10,
               kWhite);
  }
  FillRing(c, cx, cy, 10, 26, kWhite);
}

void MusicNotes(Canvas& c, float cx, float cy) {
  FillCircle(c, cx - 16, cy + 22, 9, kWhite);
  FillCircle(c, cx + 18, cy + 14, 9, kWhite);
  // The stems stand on the right-hand side of the note heads, and the slanted beam is drawn last
  // to cover both upper ends.
  StrokeLine(c, cx - 8, cy + 22, cx - 8, cy - 26, 4, kWhite);
  StrokeLine(c, cx + 26, cy + 14, cx + 26, cy - 34, 4, kWhite);
  FillPolygon(c, {{cx - 10, cy - 28}, {cx + 28, cy - 36}, {cx + 28, cy - 26}, {cx - 10, cy - 18}}, kWhite);
}

void Monitor(Canvas& c, float cx, float cy) {
  FillRect(c, cx - 32, cy - 26, cx + 32, cy + 18, kWhite);
  FillRect(c, cx - 27, cy - 21, cx + 27, cy + 13, Hex(0x2050a0));
  FillPolygon(c, {{cx - 27, cy + 13}, {cx - 8, cy - 10}, {cx + 4, cy + 2}, {cx + 12, cy - 6}, {cx + 27, cy + 13}},
              Hex(0x60c060));
  FillCircle(c, cx + 14, cy - 13, 4, Hex(0xffe060));
  FillRect(c, cx - 5, cy + 18, cx + 5, cy + 28, kWhite);
  FillRect(c, cx - 18, cy + 28, cx + 18, cy + 33, kWhite);
}

void SpeechBubble(Canvas& c, float cx, float cy) {
  FillCircle(c, cx, cy - 4, 30, kWhite);
  FillPolygon(c, {{cx - 18, cy + 14}, {cx - 26, cy + 36}, {cx + 2, cy + 20}}, kWhite);
  for (int i = -1; i <= 1; ++i) FillCircle(c, cx + 14 * float(i), cy - 4, 5, Hex(0x20306a));
}

void Trophy(Canvas& c, float cx, float cy) {
  const Rgb gold = Hex(0xffd040);
  // The cup narrows downwards. The handles are whole rings centred on its upper corners, so their
  // inner halves merge with it in the same gold, and the pale sliver at the end is a reflection.
  FillPolygon(c, {{cx - 24, cy - 32}, {cx + 24, cy - 32}, {cx + 18, cy - 2}, {cx, cy + 8}, {cx - 18, cy - 2}}, gold);
  FillRing(c, cx - 24, cy - 18, 7, 12, gold);
  FillRing(c, cx + 24, cy - 18, 7, 12, gold);
  FillRect(c, cx - 5, cy + 6, cx + 5, cy + 22, gold);
  FillRect(c, cx - 18, cy + 22, cx + 18, cy + 32, gold);
  FillPolygon(c, {{cx - 14, cy - 28}, {cx - 6, cy - 28}, {cx - 10, cy - 6}}, Hex(0xfff4c0), 0.7f);
}

Canvas Medal(const Rgb& metal, const std::string& digit) {
  Canvas c(128, 128);
  // The ribbons go down first because the disc has to hide their lower ends: both finish at row
  // 56, while the disc starts at row 42. The digit is 32 high from row 66, which centres it on the
  // disc's middle at 82.
  FillPolygon(c, {{34, 0}, {58, 0}, {76, 56}, {52, 56}}, Hex(0x2040b0));
  FillPolygon(c, {{94, 0}, {70, 0}, {52, 56}, {76, 56}}, Hex(0xc02030));
  FillCircle(c, 66, 84, 42, Rgb{0, 0, 0}, 0.45f);
  Medallion(c, 64, 82, 40, metal, Scaled(metal, 0.45f));
  FillRing(c, 64, 82, 28, 31, Scaled(metal, 0.6f), 0.8f);
  StrokeTextCentred(c, digit, 64, 66, 32, 6, Scaled(metal, 0.35f));
  return c;
}

// ---- the city postcards ----

struct CityLook {
  // skyTop serves three purposes in CityButton: the sky itself and, darkened, both the skyline and
  // the landmark. Changing it changes all of them. The water colour is used for the gradient and
  // again for the reflection.
  Rgb skyTop, skyBottom, water;
  int landmark;  // 0 lighthouse, 1 bridge, 2 cranes, 3 castle, 4 tower, 5 ferry, 6 cliffs
};

// The order is the track order: entry i becomes menu/track with the number i + 1, which is also
// the number printed on the card.
const CityLook kCityLooks[10] = {
    {Hex(0x14285a), Hex(0x8090c0), Hex(0x203050), 0},  // Aberdeen
    {Hex(0x302050), Hex(0xd08060), Hex(0x302838), 1},  // Hull
    {Hex(0x202a30), Hex(0x90a090), Hex(0x203028), 2},  // Port Talbot
    {Hex(0x0a2050), Hex(0x50a0d0), Hex(0x103050), 0},  // Plymouth
    {Hex(0x2a1840), Hex(0xc06080), Hex(0x281830), 2},  // Harwich
    {Hex(0x102040), Hex(0x7090b0), Hex(0x182840), 5},  // Southampton
    {Hex(0x183048), Hex(0xa0c0b0), Hex(0x183038), 6},  // Newhaven
    {Hex(0x101838), Hex(0x6070a0), Hex(0x102040), 6},  // Dover
    {Hex(0x301830), Hex(0xe09050), Hex(0x302028), 3},  // Ramsgate
    {Hex(0x0a1028), Hex(0x405080), Hex(0x0a1828), 4},  // Liverpool
};

Canvas CityButton(int city) {
  // The table is indexed without a check, so city must be 0 to 9. It is also added to the seeds,
  // which gives each city its own stars, houses and ripples.
  const CityLook& look = kCityLooks[city];
  Canvas scene(128, 128);
  scene.VerticalGradient(look.skyTop, look.skyBottom, 0, 84);
  Stars(scene, 50, 20, 100 + uint32_t(city));
  Skyline(scene, 84, 6, 30, Scaled(look.skyTop, 0.5f), Hex(0xffe0a0), 0.3f, 200 + uint32_t(city), 0.35f);
  const Rgb dark = Scaled(look.skyTop, 0.35f);
  switch (look.landmark) {
    case 0:  // lighthouse on a rock
      FillPolygon(scene, {{76, 84}, {84, 50}, {92, 50}, {100, 84}}, Hex(0xe0d8d0));
      FillRect(scene, 82, 44, 94, 50, dark);
      Glow(scene, 88, 46, 6, Hex(0xfff0b0), 1.0f);
      break;
    case 1:  // a suspension bridge
      StrokeLine(scene, 30, 40, 30, 84, 4, dark);
      StrokeLine(scene, 98, 40, 98, 84, 4, dark);
      for (float x = 0; x < 128; x += 1)
        scene.Over(int(x), int(40 + 0.006f * (x - 64) * (x - 64) - (x < 30 || x > 98 ? 0 : 0)), dark, 1);
      FillRect(scene, 0, 72, 128, 75, dark);
      break;
    case 2:  // cranes
      for (float x : {30.0f, 80.0f}) {
        StrokeLine(scene, x, 84, x, 40, 3, dark);
        StrokeLine(scene, x - 20, 40, x + 36, 40, 3, dark);
        StrokeLine(scene, x + 30, 40, x + 30, 60, 1, dark);
      }
      break;
    case 3:  // a castle
      FillRect(scene, 40, 58, 90, 84, dark);
      for (float x = 40; x < 90; x += 10) FillRect(scene, x, 52, x + 5, 58, dark);
      FillRect(scene, 58, 42, 72, 58, dark);
      Glow(scene, 65, 66, 3, Hex(0xffd070), 0.8f);
      break;
    case 4:  // a tower with a clock
      FillRect(scene, 56, 30, 72, 84, dark);
      FillPolygon(scene, {{56, 30}, {64, 18}, {72, 30}}, dark);
      FillCircle(scene, 64, 40, 5, Hex(0xfff0c0));
      break;
    case 5:  // a ferry
      FillPolygon(scene, {{20, 80}, {108, 80}, {100, 88}, {28, 88}}, dark);
      FillRect(scene, 36, 70, 92, 80, Mix(dark, Rgb{1, 1, 1}, 0.3f));
      for (float x = 40; x < 90; x += 6) FillRect(scene, x, 73, x + 3, 76, Hex(0xffe0a0));
      break;
    case 6:  // white cliffs
      FillPolygon(scene, {{0, 84}, {0, 50}, {30, 46}, {60, 56}, {90, 50}, {128, 58}, {128, 84}}, Hex(0xd8d8d0));
      break;
  }
  // The water comes after the landmark and cuts off whatever reaches below row 84, such as the
  // ferry's hull. Reflect then replaces the rows from 86 down, so of this gradient rows 84 and 85
  // remain visible.
  scene.VerticalGradient(look.water, Scaled(look.water, 0.5f), 84, 128);
  Reflect(scene, 86, look.water, 0.5f, 300 + uint32_t(city));

  // A postcard with rounded corners and a frame, inset in its square: the
  // menus draw a sprite over its whole diagonal, and the city's name is
  // written just under the picture.
  Canvas c(128, 128);
  const float left = 14, top = 10, right = 114, bottom = 100, r = 12;
  auto inside = [&](float x, float y, float inset) {
    // The point is pulled to the nearest spot of a core rectangle that lies r + inset inside the
    // card; it counts as inside when it is within r of that spot. This gives straight sides and
    // round corners in one test. For (14, 50) without inset the nearest x is 26, distance 12, just
    // inside; with inset 4 it is 30, distance 16, outside.
    const float ax = std::clamp(x, left + r + inset, right - r - inset);
    const float ay = std::clamp(y, top + r + inset, bottom - r - inset);
    return std::hypot(x - ax, y - ay) <= r;
  };
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      int outer = 0, inner = 0;
      for (int s = 0; s < 16; ++s) {
        // Sixteen sample points per pixel smooth both outlines. The counts become the opacity of
        // the cream card and of the scene on top of it, leaving a 4 pixel frame.
        const float px = float(x) + (float(s % 4) + 0.5f) / 4, py = float(y) + (float(s / 4) + 0.5f) / 4;
        outer += inside(px, py, 0);
        inner += inside(px, py, 4);
      }
      // The scene squeezed into the frame.
      const int sx = std::clamp(int((float(x) - left) * 128 / (right - left)), 0, 127);
      const int sy = std::clamp(int((float(y) - top) * 128 / (bottom - top)), 0, 127);
      if (outer) c.Over(x, y, Hex(0xe8e0d0), float(outer) / 16);
      if (inner) c.Over(x, y, scene.Get(sx, sy), float(inner) / 16);
    }
  // The longest number, 10, is 16 pixels wide at this height and spans x 92 to 108, which stays
  // inside the frame's inner edge at 110.
  StrokeTextCentred(c, std::to_string(city + 1), 100, 16, 10, 2.2f, Hex(0xffffff), 0.9f);
  return c;
}

// ---- the credit pictures ----

Canvas SoundLogo() {
  Canvas c(256, 256);
  for (int i = 0; i < 40; ++i) {
    const float x = 24 + float(i) * 5.2f;
    // The bars extend the same distance above and below row 110, from 10 up to at most 70. The
    // product of two waves makes the heights swell and fade like a sound track.
    const float h = 10 + 60 * std::fabs(std::sin(float(i) * 0.45f) * std::cos(float(i) * 0.13f));
    FillRect(c, x, 110 - h, x + 3.5f, 110 + h, Mix(Hex(0x40c0ff), Hex(0xff60c0), float(i) / 40));
  }
  // The dark, wider copy 2 pixels lower goes first and stays visible around the white letters, so
  // they can be read on a light ground too.
  StrokeTextCentred(c, "LUMEN", 128, 186, 40, 8, Hex(0x101018));
  StrokeTextCentred(c, "LUMEN", 128, 184, 40, 5, Hex(0xffffff));
  return c;
}

Canvas LightBurst() {
  Canvas c(256, 256);
  c.Fill(Rgb{0, 0, 0});
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * kPi / 8;
    // Each ray is a row of small glows that weaken to nothing at 120. The last one, with its reach
    // of 9, still ends inside the 128 pixels to the edge.
    for (float d = 0; d < 120; d += 2)
      Glow(c, 128 + std::cos(a) * d, 128 + std::sin(a) * d, 3, Hex(0xffd8a0), 0.05f * (1 - d / 120));
  }
  Glow(c, 128, 128, 30, Hex(0xfff0d0), 0.8f);
  return c;
}

}  // namespace

void AddMenuPictureData(DataSet& data) {
  const Canvas backgrounds[8] = {HarbourDusk(), CityNight(), Docks(), RainStreet(),
                                 Motorway(),    CoastRoad(), Chase(), Works()};
  for (int i = 0; i < 8; ++i) {
    Canvas bg = backgrounds[i];
    // The order matters. Darkening the corners first lets Lift bring them back above its floor,
    // and adding the grain last keeps the gamma curve from stretching it in the dark parts. The
    // work is done on a copy because the array is const.
    Vignette(bg, 0.2f);
    Lift(bg, 0.38f, 0.7f);
    Grain(bg, 0.03f, 400 + uint32_t(i));
    char name[32];
    std::snprintf(name, sizeof name, "bg/bg%02d.jpg", i + 1);
    data.Add("zd.dat", name, Jpeg(bg));
  }
  data.Add("zd.dat", "kesrun.tga", Tga(TitleEmblem()));
  data.Add("zd.dat", "hotwired.jpg", Jpeg(Hotwired()));

  data.Add("vk.dat", "menu/main1.tga", Tga(RoundButton(Hex(0xc04018), SteeringWheel)));
  data.Add("vk.dat", "menu/main2.tga", Tga(RoundButton(Hex(0x8a6a30), WantedPoster)));
  data.Add("vk.dat", "menu/main3.tga", Tga(RoundButton(Hex(0x2060c0), InfoSign)));
  data.Add("vk.dat", "menu/main4.tga", Tga(RoundButton(Hex(0x505868), Gear)));
  data.Add("vk.dat", "menu/opti2.tga", Tga(RoundButton(Hex(0x8030a0), MusicNotes)));
  data.Add("zd.dat", "menu/optibs.tga", Tga(RoundButton(Hex(0x208070), Monitor)));
  data.Add("vk.dat", "menu/network.tga", Tga(RoundButton(Hex(0x20306a), SpeechBubble)));
  // The radius of 44 takes the shrinking path in RoundButton, unlike the other buttons here.
  data.Add("vk.dat", "menu/champ.tga", Tga(RoundButton(Hex(0x9a2020), Trophy, 44)));
  data.Add("vk.dat", "dif/bronze.tga", Tga(Medal(Hex(0xd08a4a), "1")));
  data.Add("vk.dat", "dif/silver.tga", Tga(Medal(Hex(0xd0d8e0), "2")));
  for (int i = 0; i < 10; ++i) {
    char name[32];
    // Two digits with a leading zero, counted from 1, while CityButton counts from 0: city 0 is
    // menu/track01.tga.
    std::snprintf(name, sizeof name, "menu/track%02d.tga", i + 1);
    data.Add("vk.dat", name, Tga(CityButton(i)));
  }
  data.Add("zd.dat", "menu/lumen1.tga", Tga(SoundLogo()));
  data.Add("zd.dat", "menu/lumen2.jpg", Jpeg(LightBurst()));
}

// All three parts add to the same DataSet, one after the other.
void AddMenuData(DataSet& data) {
  AddMenuPictureData(data);
  AddLogoIntroData(data);
  AddShowroomData(data);
}
