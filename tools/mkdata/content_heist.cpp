// The heist's own pictures in the demo data set: the five in-game icons the
// message panel flies in beside its lines (exit, back to the cities,
// restart, go on, and a chequered flag), round 64 x 64 buttons with alpha.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"

namespace {

struct Colour {
  float r, g, b;
};

// Coverage of a pixel by a shape, from 4 x 4 samples.
float Coverage(int x, int y, const std::function<bool(float, float)>& inside) {
  int hits = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      if (inside(float(x) + (float(i) + 0.5f) / 4.0f, float(y) + (float(j) + 0.5f) / 4.0f)) ++hits;
  return float(hits) / 16.0f;
}

// Paints colour over the pixel with coverage a (premultiplied "over").
void Paint(uint8_t* px, const Colour& c, float a) {
  if (a <= 0.0f) return;
  float da = float(px[3]) / 255.0f;
  float oa = a + da * (1.0f - a);
  auto mix = [&](int idx, float v) {
    float d = float(px[idx]) / 255.0f;
    float o = oa > 0 ? (v * a + d * da * (1.0f - a)) / oa : 0.0f;
    px[idx] = uint8_t(std::clamp(o, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  mix(2, c.r);
  mix(1, c.g);
  mix(0, c.b);
  px[3] = uint8_t(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0f, 1.0f);
  float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}

bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
  auto side = [](float x1, float y1, float x2, float y2, float x3, float y3) {
    return (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  };
  float d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy), d3 = side(px, py, cx, cy, ax, ay);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// A round button: dark rim, a lit face in the base colour, a white symbol
// with a soft shadow.
Picture Icon(const Colour& base, const std::function<bool(float, float)>& symbol) {
  Picture pic(64, 64);
  pic.Fill(0, 0, 0, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* px = pic.At(x, y);
      float rim = Coverage(x, y, [](float u, float v) { return std::hypot(u - 32, v - 32) < 30.5f; });
      float face = Coverage(x, y, [](float u, float v) { return std::hypot(u - 32, v - 32) < 26.5f; });
      float light = std::clamp(0.55f - (float(x) + float(y) - 64.0f) / 80.0f, 0.0f, 1.0f);
      Paint(px, Colour{0.06f, 0.06f, 0.08f}, rim);
      Colour lit{base.r + (1 - base.r) * 0.4f * light, base.g + (1 - base.g) * 0.4f * light,
                 base.b + (1 - base.b) * 0.4f * light};
      Paint(px, lit, face);
      float shadow = Coverage(x, y, [&](float u, float v) { return symbol(u - 1.5f, v - 1.5f); });
      Paint(px, Colour{0, 0, 0}, 0.35f * shadow * face);
      Paint(px, Colour{1, 1, 1}, Coverage(x, y, symbol));
    }
  return pic;
}

bool Cross(float x, float y) {
  return SegmentDistance(x, y, 21, 21, 43, 43) < 4.5f || SegmentDistance(x, y, 43, 21, 21, 43) < 4.5f;
}

bool LeftArrow(float x, float y) {
  return InTriangle(x, y, 15, 32, 32, 16, 32, 48) || (x >= 30 && x <= 48 && y >= 27 && y <= 37);
}

bool RightArrow(float x, float y) { return LeftArrow(64 - x, y); }

// Three quarters of a ring with an arrow head: go round again.
bool Restart(float x, float y) {
  float r = std::hypot(x - 32, y - 32);
  float a = std::atan2(y - 32, x - 32);  // -pi..pi, 0 to the right, y down
  bool ring = r > 11.5f && r < 18.5f && !(a > -1.9f && a < -0.25f);
  bool head = InTriangle(x, y, 38, 8, 38, 28, 54, 18);
  return ring || head;
}

// A small chequered flag on a pole.
bool Flag(float x, float y) {
  bool pole = x >= 18 && x <= 22 && y >= 14 && y <= 52;
  if (pole) return true;
  if (x < 22 || x > 46 || y < 14 || y > 32) return false;
  int cx = int((x - 22) / 6), cy = int((y - 14) / 6);
  return ((cx + cy) & 1) == 0;
}

}  // namespace

void AddHeistData(DataSet& data) {
  const Picture icons[5] = {Icon(Colour{0.8f, 0.12f, 0.1f}, Cross), Icon(Colour{0.15f, 0.35f, 0.85f}, LeftArrow),
                            Icon(Colour{0.9f, 0.55f, 0.08f}, Restart), Icon(Colour{0.12f, 0.6f, 0.2f}, RightArrow),
                            Icon(Colour{0.45f, 0.45f, 0.5f}, Flag)};
  for (int i = 0; i < 5; ++i)
    data.Add("vk.dat", "ingame/icon" + std::to_string(i + 1) + ".tga", WriteTga(icons[i], 32));
}
