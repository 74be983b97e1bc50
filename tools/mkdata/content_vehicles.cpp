// The demo vehicles: for each of the twelve vehicle types a main model (with
// the light markers), and for the ten that have them two lower-detail
// models, with every picture their materials name: the paints and second
// paints, glass, lamps, undersides, tyres and rims, the police light bar and
// the brake lights on and off.
//
// The one thing to know: every vehicle is designed here in the game's own
// size and axes (y up, looking along +z, right side at +x, the road at
// y = 0, world units of about 5 cm) and then written the way the preloader
// reads it back: the models under "zd.dat/eucars/" at scale 0.02 (0.12 world
// units per model unit), centred on the body's box, which the game
// re-centres; the models under "vk.dat/car/" at scale 2.3775 (14.265 per
// unit), turned half round about y (their axis flags turn them back), with
// the road at the origin.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"
#include "tools/mkdata/vehicle_pictures.h"

namespace {

using threeds::FaceSpec;
using threeds::Float2;
using threeds::Float3;
using namespace vehiclepictures;

// ---- Shapes ----

// (z, value) points of a line along the car, front first.
using Line = std::vector<std::pair<float, float>>;

float At(const Line& line, float z) {
  if (z >= line.front().first) return line.front().second;
  for (size_t i = 1; i < line.size(); ++i)
    if (z >= line[i].first) {
      const auto& a = line[i - 1];
      const auto& b = line[i];
      const float t = (a.first - z) / (a.first - b.first);
      return a.second + (b.second - a.second) * t;
    }
  return line.back().second;
}

struct Shape {
  float length;        // the body runs from +length/2 (nose) to -length/2 (tail)
  Line top;            // roof, bonnet and boot line
  Line belt;           // where the side windows begin
  Line halfWidth;      // at the shoulder
  float sill;          // lowest edge of the sides
  float roofTuck;      // roof half width as a share of the shoulder's
  float windscreenBase, roofFront, roofRear, rearWindowBase;  // z of the glass edges
  std::vector<std::pair<float, float>> sideWindows;           // z ranges of the side glass
  float wheelZ;        // front wheels at +wheelZ, rear at -wheelZ
  float wheelX;        // their centres at +-wheelX
  float tyreRadius, tyreHalfWidth;
  float headY, brakeY;  // lamp heights
  bool lightBar = false;
  bool whiteRoof = false;
  bool tailGlass = false;  // a window in the tail above the belt
  int brakeShape = 0;
};

// Saloon: bonnet, cabin and boot.
Shape Saloon() {
  Shape s;
  s.length = 86;
  s.top = {{43, 15}, {41, 18.5f}, {34, 20}, {16, 22}, {6, 30.5f}, {-12, 30.5f}, {-24, 23}, {-40, 22.5f}, {-43, 17}};
  s.belt = {{43, 14}, {16, 21}, {-24, 21.5f}, {-43, 16}};
  s.halfWidth = {{43, 15.5f}, {40, 17.6f}, {30, 18}, {-30, 18}, {-40, 17.6f}, {-43, 16}};
  s.sill = 5;
  s.roofTuck = 0.8f;
  s.windscreenBase = 16;
  s.roofFront = 6;
  s.roofRear = -12;
  s.rearWindowBase = -24;
  s.sideWindows = {{-20, -3.5f}, {-2, 14}};
  s.wheelZ = 26;
  s.wheelX = 14.6f;
  s.tyreRadius = 6.4f;
  s.tyreHalfWidth = 2.6f;
  s.headY = 11.5f;
  s.brakeY = 16.5f;
  return s;
}

// Hatchback: the roof runs to a steep tail.
Shape Hatch() {
  Shape s = Saloon();
  s.length = 80;
  s.top = {{40, 15}, {38, 18.5f}, {32, 20.5f}, {17, 22.5f}, {7, 30}, {-29, 29.5f}, {-36, 24}, {-40, 21}, {-40, 16}};
  s.belt = {{40, 14}, {17, 21.5f}, {-36, 22}, {-40, 16}};
  s.halfWidth = {{40, 15.5f}, {37, 17.5f}, {28, 17.8f}, {-34, 17.8f}, {-40, 16.5f}};
  s.windscreenBase = 17;
  s.roofFront = 7;
  s.roofRear = -29;
  s.rearWindowBase = -36;
  s.sideWindows = {{-27, -5}, {-3.5f, 15}};
  s.wheelZ = 25;
  s.brakeY = 17.5f;
  return s;
}

// Sports car: long bonnet, low cabin, fastback.
Shape Sports() {
  Shape s = Saloon();
  s.length = 84;
  s.top = {{42, 12.5f}, {39, 15.5f}, {20, 17}, {10, 18}, {0, 24.5f}, {-10, 24.5f}, {-30, 18.5f}, {-41, 18}, {-42, 14}};
  s.belt = {{42, 12}, {10, 17.2f}, {-30, 17.6f}, {-42, 13.5f}};
  s.halfWidth = {{42, 16}, {38, 18.3f}, {20, 18.6f}, {-20, 18.8f}, {-38, 18.5f}, {-42, 16.5f}};
  s.sill = 4.5f;
  s.roofTuck = 0.74f;
  s.windscreenBase = 10;
  s.roofFront = 0;
  s.roofRear = -10;
  s.rearWindowBase = -30;
  s.sideWindows = {{-16, 8}};
  s.wheelZ = 26;
  s.wheelX = 15.2f;
  s.tyreRadius = 6.6f;
  s.tyreHalfWidth = 3.0f;
  s.headY = 10.5f;
  s.brakeY = 14.5f;
  s.brakeShape = 2;
  return s;
}

// A rounder coupe.
Shape Coupe() {
  Shape s = Sports();
  s.top = {{42, 13}, {39, 16.5f}, {18, 19}, {8, 20}, {-2, 26}, {-10, 26}, {-28, 20.5f}, {-41, 19.5f}, {-42, 15}};
  s.belt = {{42, 12.5f}, {8, 19}, {-28, 19.5f}, {-42, 14.5f}};
  s.windscreenBase = 8;
  s.roofFront = -2;
  s.rearWindowBase = -28;
  s.sideWindows = {{-17, 6}};
  s.brakeShape = 1;
  return s;
}

Shape Van() {
  Shape s = Saloon();
  s.length = 86;
  s.top = {{43, 14}, {41, 20}, {36, 24}, {30, 27}, {20, 40}, {-42, 40}, {-43, 38}};
  s.belt = {{43, 13}, {30, 25}, {-43, 25}};
  s.halfWidth = {{43, 16}, {40, 18}, {-41, 18.2f}, {-43, 17.8f}};
  s.roofTuck = 0.92f;
  s.windscreenBase = 30;
  s.roofFront = 20;
  s.roofRear = -42;
  s.rearWindowBase = -42;
  s.sideWindows = {{6, 27}};
  s.tailGlass = true;
  s.wheelZ = 28;
  s.brakeY = 14;
  s.headY = 13;
  return s;
}

Shape Truck() {
  Shape s;
  s.length = 156;
  s.top = {{78, 13}, {77, 27}, {74, 35}, {70, 60}, {48, 60}, {47, 32}, {44, 32}, {43, 70}, {-77, 70}, {-78, 68}};
  s.belt = {{78, 12}, {74, 34}, {48, 34}, {47, 31}, {44, 31}, {43, 68.5f}, {-78, 66.5f}};
  s.halfWidth = {{78, 25}, {75, 27}, {47, 27}, {46, 26}, {43, 29}, {-78, 29}};
  s.sill = 10;
  s.roofTuck = 0.93f;
  s.windscreenBase = 74;
  s.roofFront = 70;
  s.roofRear = 48;
  s.rearWindowBase = 48;
  s.sideWindows = {{50, 72}};
  s.wheelZ = 50;
  s.wheelX = 23.5f;
  s.tyreRadius = 9.5f;
  s.tyreHalfWidth = 4.0f;
  s.headY = 17;
  s.brakeY = 16;
  return s;
}

Shape Suv() {
  Shape s = Saloon();
  s.length = 112;
  s.top = {{56, 22}, {54, 28}, {46, 31}, {30, 33}, {18, 44}, {-50, 44}, {-55, 42}, {-56, 34}};
  s.belt = {{56, 21}, {30, 32}, {-56, 33}};
  s.halfWidth = {{56, 19.5f}, {52, 21.8f}, {-52, 22}, {-56, 21}};
  s.sill = 11;
  s.roofTuck = 0.86f;
  s.windscreenBase = 30;
  s.roofFront = 18;
  s.roofRear = -50;
  s.rearWindowBase = -50;
  s.sideWindows = {{-47, -24}, {-22, 2}, {4, 27}};
  s.tailGlass = true;
  s.wheelZ = 36;
  s.wheelX = 17.8f;
  s.tyreRadius = 8.8f;
  s.tyreHalfWidth = 3.4f;
  s.headY = 19;
  s.brakeY = 27;
  return s;
}

Shape Mini() {
  Shape s = Saloon();
  s.length = 64;
  s.top = {{32, 12}, {30.5f, 16}, {24, 18.5f}, {14, 20}, {6, 27}, {-24, 27}, {-28.5f, 22}, {-30, 20}, {-32, 15}};
  s.belt = {{32, 11.5f}, {14, 19}, {-28.5f, 19.5f}, {-32, 14.5f}};
  s.halfWidth = {{32, 13.5f}, {29, 15.5f}, {-28, 15.5f}, {-32, 14.5f}};
  s.sill = 4;
  s.roofTuck = 0.86f;
  s.windscreenBase = 14;
  s.roofFront = 6;
  s.roofRear = -24;
  s.rearWindowBase = -28.5f;
  s.sideWindows = {{-23, -4}, {-2.5f, 12}};
  s.wheelZ = 21;
  s.wheelX = 12.6f;
  s.tyreRadius = 5.4f;
  s.tyreHalfWidth = 2.2f;
  s.headY = 10;
  s.brakeY = 14;
  s.whiteRoof = true;
  s.brakeShape = 1;
  return s;
}

// The materials a vehicle model is made of, by their names in the model.
enum Mat { kPaint, kGlass, kUnder, kHead, kBrake, kTread, kRim, kLightBar, kRoof, kMatCount };
const char* const kMatNames[kMatCount] = {"paint", "glass", "under", "head", "brake", "tread", "rim", "lightbar", "roof"};

// Triangles in the game's axes, each corner with its own texture point.
struct Mesh {
  std::vector<Float3> vertices;
  std::vector<Float2> uvs;
  std::vector<FaceSpec> faces;
  std::vector<int> faceMats;

  // A triangle facing away from inside (for outward-facing surfaces the
  // game lights as the front). st are picture coordinates from the top left.
  void Triangle(Float3 a, Float3 b, Float3 c, Float2 sa, Float2 sb, Float2 sc, int mat, Float3 outward) {
    const Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const Float3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const float area = n.x * n.x + n.y * n.y + n.z * n.z;
    if (!(area > 1e-10f)) return;  // nothing to draw
    if (n.x * outward.x + n.y * outward.y + n.z * outward.z < 0) {
      std::swap(b, c);
      std::swap(sb, sc);
    }
    const uint16_t i = uint16_t(vertices.size());
    for (const Float3& p : {a, b, c}) vertices.push_back(p);
    for (const Float2& s : {sa, sb, sc}) uvs.push_back(s);
    faces.push_back(FaceSpec{i, uint16_t(i + 1), uint16_t(i + 2)});
    faceMats.push_back(mat);
  }
  void Quad(Float3 a, Float3 b, Float3 c, Float3 d, Float2 sa, Float2 sb, Float2 sc, Float2 sd, int mat,
            Float3 outward) {
    Triangle(a, b, c, sa, sb, sc, mat, outward);
    Triangle(a, c, d, sa, sc, sd, mat, outward);
  }
};

// One cross-section of the body: right sill, flank, shoulder, roof edge,
// then the same on the left.
struct Section {
  float z;
  Float3 p[8];
};

// Body detail 0 (main), 1 and 2 (lower-detail models).
void BuildBody(Mesh& m, const Shape& s, int detail) {
  const float half = s.length / 2;
  std::vector<float> zs;
  const int steps = detail == 0 ? 28 : detail == 1 ? 12 : 6;
  for (int i = 0; i <= steps; ++i) zs.push_back(half - s.length * float(i) / float(steps));
  for (float z : {s.windscreenBase, s.roofFront, s.roofRear, s.rearWindowBase, half - 2.0f, -half + 2.0f}) zs.push_back(z);
  for (const auto& w : s.sideWindows) {
    zs.push_back(w.first);
    zs.push_back(w.second);
  }
  for (const auto& pt : s.top) zs.push_back(pt.first);
  const float archRadius = s.tyreRadius + 1.6f;
  const int archSamples = detail == 0 ? 9 : detail == 1 ? 5 : 3;
  for (float wz : {s.wheelZ, -s.wheelZ})
    for (int i = 0; i < archSamples; ++i)
      zs.push_back(wz + archRadius * (2.0f * float(i) / float(archSamples - 1) - 1.0f));
  std::sort(zs.begin(), zs.end(), [](float a, float b) { return a > b; });
  std::vector<float> unique;
  for (float z : zs)
    if (z <= half + 1e-3f && z >= -half - 1e-3f && (unique.empty() || unique.back() - z > 0.4f)) unique.push_back(z);
  unique.front() = half;
  unique.back() = -half;

  const float roofY = At(s.top, (s.roofFront + s.roofRear) * 0.5f);
  std::vector<Section> sections;
  for (float z : unique) {
    Section sec;
    sec.z = z;
    const float top = At(s.top, z);
    const float belt = std::min(At(s.belt, z), top - 0.8f);
    float bottom = s.sill;
    for (float wz : {s.wheelZ, -s.wheelZ}) {
      const float dz = z - wz;
      if (std::fabs(dz) < archRadius)
        bottom = std::max(bottom, s.tyreRadius + std::sqrt(archRadius * archRadius - dz * dz) * 0.92f);
    }
    bottom = std::min(bottom, belt - 2.0f);
    const float w = At(s.halfWidth, z);
    const float cabin = std::clamp((top - belt) / std::max(roofY - belt, 1.0f), 0.0f, 1.0f);
    const float wr = w * (0.95f + (s.roofTuck - 0.95f) * cabin);
    const float flank = bottom + (belt - bottom) * 0.42f;
    const Float3 right[4] = {{w * 0.94f, bottom, z}, {w, flank, z}, {w * 0.985f, belt, z}, {wr, top, z}};
    for (int i = 0; i < 4; ++i) {
      sec.p[i] = right[i];
      sec.p[7 - i] = Float3{-right[i].x, right[i].y, z};
    }
    sections.push_back(sec);
  }

  // Picture coordinates of the paint: sides in the top half.
  const float W = 2.0f * At(s.halfWidth, 0.0f);
  const float beltRef = At(s.belt, 0.0f);
  auto sideUv = [&](Float3 p, bool rightSide) {
    const float along = rightSide ? (p.z + half) / s.length : (half - p.z) / s.length;
    const float t = std::clamp((beltRef + 1.0f - p.y) / (beltRef + 1.0f - s.sill) * 0.5f, 0.0f, 0.5f);
    return Float2{std::clamp(along, 0.0f, 1.0f), t};
  };
  auto topUv = [&](Float3 p) {
    return Float2{(p.z + half) / s.length, 0.5f + 0.25f * std::clamp(p.x / W + 0.5f, 0.0f, 1.0f)};
  };
  auto glassUv = [&](Float3 p, bool along) {
    return along ? Float2{(p.z + half) / s.length, std::clamp((roofY - p.y) / (roofY - beltRef + 0.5f), 0.0f, 1.0f)}
                 : Float2{p.x / W + 0.5f, std::clamp((p.z + half) / s.length, 0.0f, 1.0f)};
  };
  auto inWindow = [&](float z) {
    for (const auto& w : s.sideWindows)
      if (z > w.first && z < w.second) return true;
    return false;
  };

  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const Section& a = sections[i];
    const Section& b = sections[i + 1];
    const float zm = (a.z + b.z) * 0.5f;
    for (int seg = 0; seg < 8; ++seg) {
      const int j = seg, k = (seg + 1) % 8;
      const Float3 a0 = a.p[j], a1 = a.p[k], b0 = b.p[j], b1 = b.p[k];
      if (seg == 7) {  // underneath
        m.Quad(a0, a1, b1, b0, {a0.x / W + 0.5f, a0.z / s.length}, {a1.x / W + 0.5f, a1.z / s.length},
               {b1.x / W + 0.5f, b1.z / s.length}, {b0.x / W + 0.5f, b0.z / s.length}, kUnder, Float3{0, -1, 0});
        continue;
      }
      if (seg == 3) {  // the top: bonnet, windscreen, roof, rear window, boot
        const bool windscreen = zm < s.windscreenBase && zm > s.roofFront;
        const bool rearWindow = zm < s.roofRear && zm > s.rearWindowBase;
        if (windscreen || rearWindow) {
          m.Quad(a0, a1, b1, b0, glassUv(a0, false), glassUv(a1, false), glassUv(b1, false), glassUv(b0, false),
                 kGlass, Float3{0, 1, 0});
        } else {
          const int mat = s.whiteRoof && zm <= s.roofFront && zm >= s.roofRear ? kRoof : kPaint;
          m.Quad(a0, a1, b1, b0, topUv(a0), topUv(a1), topUv(b1), topUv(b0), mat, Float3{0, 1, 0});
        }
        continue;
      }
      const bool rightSide = seg < 3;
      const Float3 sideOut{rightSide ? 1.0f : -1.0f, (seg == 2 || seg == 4) ? 0.6f : (seg == 0 || seg == 6) ? -0.3f : 0.0f, 0};
      const bool window = (seg == 2 || seg == 4) && inWindow(zm);
      if (window)
        m.Quad(a0, a1, b1, b0, glassUv(a0, true), glassUv(a1, true), glassUv(b1, true), glassUv(b0, true), kGlass,
               sideOut);
      else
        m.Quad(a0, a1, b1, b0, sideUv(a0, rightSide), sideUv(a1, rightSide), sideUv(b1, rightSide),
               sideUv(b0, rightSide), kPaint, sideOut);
    }
  }

  // Nose and tail, in the paint's bottom quarter.
  for (int end = 0; end < 2; ++end) {
    const Section& sec = end == 0 ? sections.front() : sections.back();
    const float dir = end == 0 ? 1.0f : -1.0f;
    float lo = 1e9f, hi = -1e9f;
    for (const Float3& p : sec.p) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    // The panel picture covers the lowest 24 units; a taller end (a van's
    // doors, a lorry's box) continues in plain paint above it.
    const float panelTop = std::min(hi, lo + 24.0f);
    auto capUv = [&](Float3 p) {
      const float across = std::clamp(p.x / W + 0.5f, 0.0f, 1.0f);
      const float down = std::clamp((panelTop - p.y) / (panelTop - lo), 0.0f, 1.0f);
      return end == 0 ? Float2{0.5f + 0.5f * (1.0f - across), 0.75f + 0.25f * down}
                      : Float2{0.5f * across, 0.75f + 0.25f * down};
    };
    // Three strips across: sill to flank, flank to belt, belt to roof.
    for (int level = 0; level < 3; ++level) {
      const Float3 r0 = sec.p[level], r1 = sec.p[level + 1], l1 = sec.p[6 - level], l0 = sec.p[7 - level];
      m.Quad(r0, r1, l1, l0, capUv(r0), capUv(r1), capUv(l1), capUv(l0), kPaint, Float3{0, 0, dir});
      if (level != 2 || end != 1 || !s.tailGlass) continue;
      // The rear window, set in the tail a little above the belt.
      auto inset = [&](Float3 p, float dy) { return Float3{p.x * 0.84f, p.y + dy, p.z + 0.06f * dir}; };
      m.Quad(inset(r0, 1.0f), inset(r1, -1.0f), inset(l1, -1.0f), inset(l0, 1.0f), {0.9f, 0.9f}, {0.9f, 0.1f},
             {0.1f, 0.1f}, {0.1f, 0.9f}, kGlass, Float3{0, 0, dir});
    }
  }

  // Lamps on the nose and the tail.
  if (detail < 2) {
    const Section& nose = sections.front();
    const Section& tail = sections.back();
    const float wn = nose.p[1].x, wt = tail.p[1].x;
    for (float side : {1.0f, -1.0f}) {
      const float hx = side * wn * 0.64f, hw = wn * 0.2f, hh = 2.2f;
      const float z = half + 0.08f;
      m.Quad({hx - hw, s.headY - hh, z}, {hx + hw, s.headY - hh, z}, {hx + hw, s.headY + hh, z}, {hx - hw, s.headY + hh, z},
             {0, 1}, {1, 1}, {1, 0}, {0, 0}, kHead, Float3{0, 0, 1});
      const float bx = side * wt * 0.68f, bw = wt * 0.22f, bh = 2.6f;
      const float zt = -half - 0.08f;
      // The picture's left edge towards the middle of the car.
      const Float2 inner0{side > 0 ? 0.0f : 1.0f, 1}, inner1{side > 0 ? 1.0f : 0.0f, 1};
      m.Quad({bx - bw, s.brakeY - bh, zt}, {bx + bw, s.brakeY - bh, zt}, {bx + bw, s.brakeY + bh, zt},
             {bx - bw, s.brakeY + bh, zt}, inner0, inner1, {inner1.u, 0}, {inner0.u, 0}, kBrake, Float3{0, 0, -1});
    }
  }

  // The police light bar across the roof.
  if (s.lightBar) {
    const float zc = (s.roofFront + s.roofRear) * 0.5f;
    const float y0 = roofY, y1 = roofY + 2.8f, hx = At(s.halfWidth, zc) * s.roofTuck * 0.78f, hz = 3.0f;
    const Float3 c[8] = {{-hx, y0, zc - hz}, {hx, y0, zc - hz}, {hx, y1, zc - hz}, {-hx, y1, zc - hz},
                         {-hx, y0, zc + hz}, {hx, y0, zc + hz}, {hx, y1, zc + hz}, {-hx, y1, zc + hz}};
    m.Quad(c[0], c[1], c[2], c[3], {0, 1}, {1, 1}, {1, 0}, {0, 0}, kLightBar, Float3{0, 0, -1});
    m.Quad(c[4], c[5], c[6], c[7], {1, 1}, {0, 1}, {0, 0}, {1, 0}, kLightBar, Float3{0, 0, 1});
    m.Quad(c[3], c[2], c[6], c[7], {0, 0.1f}, {1, 0.1f}, {1, 0.15f}, {0, 0.15f}, kLightBar, Float3{0, 1, 0});
    m.Quad(c[1], c[5], c[6], c[2], {0, 1}, {0.4f, 1}, {0.4f, 0}, {0, 0}, kLightBar, Float3{1, 0, 0});
    m.Quad(c[0], c[4], c[7], c[3], {0.6f, 1}, {1, 1}, {1, 0}, {0.6f, 0}, kLightBar, Float3{-1, 0, 0});
  }
}

// A tyre around its own centre, its axle along x; the rim on the outer side
// (+x for side 1, -x for side -1).
void BuildTyre(Mesh& m, const Shape& s, int segments, float side) {
  const float r = s.tyreRadius, hw = s.tyreHalfWidth, pi = 3.14159265f;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * pi * float(i) / float(segments), a1 = 2.0f * pi * float(i + 1) / float(segments);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
    const Float3 out{0, (s0 + s1) * 0.5f, (c0 + c1) * 0.5f};
    // The tread between the shoulders, and the shoulders down to the walls.
    const float tread = hw * 0.62f, wall = r * 0.9f;
    m.Quad({-tread, s0 * r, c0 * r}, {tread, s0 * r, c0 * r}, {tread, s1 * r, c1 * r}, {-tread, s1 * r, c1 * r},
           {u0 * 4, 0.2f}, {u0 * 4, 0.8f}, {u1 * 4, 0.8f}, {u1 * 4, 0.2f}, kTread, out);
    for (float x : {1.0f, -1.0f}) {
      m.Quad({x * tread, s0 * r, c0 * r}, {x * hw, s0 * wall, c0 * wall}, {x * hw, s1 * wall, c1 * wall},
             {x * tread, s1 * r, c1 * r}, {u0 * 4, x > 0 ? 0.8f : 0.2f}, {u0 * 4, x > 0 ? 1.0f : 0.0f},
             {u1 * 4, x > 0 ? 1.0f : 0.0f}, {u1 * 4, x > 0 ? 0.8f : 0.2f}, kTread, Float3{x * 0.5f, out.y, out.z});
      // The wall and rim: a fan, the rim picture on the outer side only.
      const bool outer = x == side;
      auto rimUv = [&](float yy, float zz) {
        const float k = 0.5f / wall;
        return outer ? Float2{0.5f + (side > 0 ? zz : -zz) * k, 0.5f - yy * k} : Float2{0.02f, 0.02f};
      };
      const float hub = x * hw * (outer ? 0.75f : 0.9f);
      m.Triangle({hub, 0, 0}, {x * hw, s0 * wall, c0 * wall}, {x * hw, s1 * wall, c1 * wall}, rimUv(0, 0),
                 rimUv(s0 * wall, c0 * wall), rimUv(s1 * wall, c1 * wall), kRim, Float3{x, 0, 0});
    }
  }
}

// ---- Models ----

struct Vehicle {
  const char* archive;   // "zd.dat" or "vk.dat"
  const char* model;     // member path of the main model
  const char* lod[2];    // member paths of the lower-detail models, or null
  const char* textureArchiveDir;  // where its pictures lie in the archive ("eutex/", "newtex/")
  const char* paintMap;  // the body's picture; its name carries the paint keyword
  const char* secondPaint;  // member path of the second paint, or null
  const char* brakeMap;  // the brake-light picture the model names
  Shape shape;
  PaintStyle style;
  Rgb paint, paint2;
};

struct Maps {
  const char* names[kMatCount];
};

// The game's size to model units: the eucars are centred on the body's box
// and divided by 0.12, the vk cars turned half round and divided by 14.265.
struct ModelFrame {
  bool vk;
  float centreY;  // the body box's centre height (eucars)
  Float3 Point(Float3 p) const {
    const float k = vk ? 14.265f : 0.12f;
    if (vk) return Float3{-p.x / k, p.y / k, -p.z / k};
    return Float3{p.x / k, (p.y - centreY) / k, p.z / k};
  }
  Float3 Local(Float3 p) const {  // an offset, not a place
    const float k = vk ? 14.265f : 0.12f;
    return vk ? Float3{-p.x / k, p.y / k, -p.z / k} : Float3{p.x / k, p.y / k, p.z / k};
  }
};

threeds::ObjectSpec MeshObject(const std::string& name, const Mesh& mesh, const ModelFrame& frame, bool local,
                               const Maps& maps) {
  std::vector<Float3> vertices;
  for (const Float3& v : mesh.vertices) vertices.push_back(local ? frame.Local(v) : frame.Point(v));
  threeds::ObjectSpec o = threeds::MeshObjectSpec(name, vertices, mesh.faces);
  // The reader takes (u, -v): the picture's rows from the top.
  for (const Float2& s : mesh.uvs) o.mesh.mapping.push_back(Float2{s.u, -s.v});
  for (int mat = 0; mat < kMatCount; ++mat) {
    threeds::MaterialGroup g{kMatNames[mat], {}};
    for (size_t f = 0; f < mesh.faceMats.size(); ++f)
      if (mesh.faceMats[f] == mat) g.faces.push_back(uint16_t(f));
    if (!g.faces.empty() && maps.names[mat]) o.mesh.groups.push_back(g);
  }
  return o;
}

threeds::NodeSpec Place(const std::string& name, uint16_t id, Float3 p) {
  threeds::NodeSpec n;
  n.nodeId = id;
  n.name = name;
  threeds::PositionKeySpec k;
  k.value = threeds::ToFileAxes(p.x, p.y, p.z);
  n.positions.push_back(k);
  return n;
}

float BodyCentreY(const Shape& s) {
  Mesh body;
  BuildBody(body, s, 0);
  float lo = 1e9f, hi = -1e9f;
  for (const Float3& v : body.vertices) {
    lo = std::min(lo, v.y);
    hi = std::max(hi, v.y);
  }
  return (lo + hi) * 0.5f;
}

// detail 0: the main model with its markers; 1 and 2: the lower-detail
// models ("LodBody", and the tyres under the names the game looks for first
// in the first model and under their main names in the second).
std::vector<uint8_t> VehicleModel(const Vehicle& v, const Maps& maps, int detail) {
  const Shape& s = v.shape;
  const ModelFrame frame{std::string(v.archive) == "vk.dat", BodyCentreY(s)};
  threeds::ModelSpec model;
  for (int mat = 0; mat < kMatCount; ++mat) {
    if (!maps.names[mat]) continue;
    threeds::MaterialSpec m;
    m.name = kMatNames[mat];
    m.r = m.g = m.b = 255;
    m.map0 = maps.names[mat];
    m.shading = mat == kPaint || mat == kRoof || mat == kTread ? 3 : 1;
    model.materials.push_back(m);
  }
  model.keyframer = true;
  uint16_t id = 0;

  Mesh body;
  BuildBody(body, s, detail);
  const std::string bodyName = detail == 0 ? "Body" : "LodBody";
  model.objects.push_back(MeshObject(bodyName, body, frame, false, maps));
  model.nodes.push_back(Place(bodyName, id++, Float3{0, 0, 0}));

  const char* names[4] = {"TireRF", "TireLF", "TireRB", "TireLB"};
  if (detail == 1) {
    names[0] = "Tire2R";
    names[1] = "Tire2L";
  }
  const int segments = detail == 0 ? 18 : detail == 1 ? 10 : 6;
  for (int i = 0; i < 4; ++i) {
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    Mesh tyre;
    BuildTyre(tyre, s, segments, side);
    model.objects.push_back(MeshObject(names[i], tyre, frame, true, maps));
    const Float3 centre{side * s.wheelX, s.tyreRadius, i < 2 ? s.wheelZ : -s.wheelZ};
    model.nodes.push_back(Place(names[i], id++, frame.Point(centre)));
  }

  if (detail == 0) {
    const float half = s.length / 2;
    const float wn = At(s.halfWidth, half) * 0.64f, wt = At(s.halfWidth, -half) * 0.68f;
    const struct {
      const char* name;
      Float3 p;
    } markers[] = {
        {"HeadR", {wn, s.headY, half + 0.5f}},         {"HeadL", {-wn, s.headY, half + 0.5f}},
        {"BrakeR", {wt, s.brakeY, -half - 0.5f}},      {"BrakeL", {-wt, s.brakeY, -half - 0.5f}},
        {"SignalRF", {wn * 1.38f, s.headY, half}},     {"SignalRB", {wt * 1.3f, s.brakeY, -half}},
        {"SignalLF", {-wn * 1.38f, s.headY, half}},    {"SignalLB", {-wt * 1.3f, s.brakeY, -half}},
    };
    for (const auto& mk : markers) {
      const Float3 p = frame.Point(mk.p);
      model.nodes.push_back(threeds::DummyNode(mk.name, id++, p.x, p.y, p.z));
    }
  }
  return threeds::WriteModel(model);
}

std::vector<Vehicle> Vehicles() {
  const PaintStyle saloonDoors{{0.30f, 0.46f, 0.62f}, {0.42f, 0.58f}, Livery::kPlain, "KR51 RUN"};
  const PaintStyle coupeDoors{{0.36f, 0.60f}, {0.56f}, Livery::kPlain, "V8 FAST"};
  std::vector<Vehicle> v;
  auto eucar = [](const char* model, const char* lod1, const char* lod2, const char* paint, const char* second,
                  const char* brake, Shape shape, PaintStyle style, Rgb c1, Rgb c2) {
    return Vehicle{"zd.dat", model, {lod1, lod2}, "eutex/", paint, second, brake, shape, style, c1, c2};
  };
  Shape police = Saloon();
  police.lightBar = true;
  PaintStyle policeStyle = saloonDoors;
  policeStyle.livery = Livery::kPolice;
  policeStyle.handles.clear();
  policeStyle.plate = "PC99 KRP";
  Shape hooptie = Coupe();
  hooptie.brakeShape = 0;
  PaintStyle vanStyle{{0.62f, 0.78f}, {0.74f}, Livery::kVan, "VN02 KRP"};
  PaintStyle truckStyle{{0.70f, 0.86f}, {0.82f}, Livery::kFreight, "HG77 KRT"};
  PaintStyle hatchStyle{{0.40f, 0.64f}, {0.60f}, Livery::kStripe, "GT12 BMW"};

  v.push_back(eucar("eucars/van.3ds", "eucars/lod/vanLOD1.3ds", "eucars/lod/vanLOD2.3ds", "VAN_WHT.JPG",
                    "eutex/van_yel.jpg", "B0_van.jpg", Van(), vanStyle, {225, 225, 220}, {235, 190, 30}));
  v.push_back(eucar("eucars/ukpolice.3ds", "eucars/lod/uk_lod1.3ds", "eucars/lod/uk_lod2.3ds", "CAVALIER.JPG",
                    "eutex/cav_org.jpg", "TBRKOFF.BMP", police, policeStyle, {235, 235, 235}, {240, 140, 30}));
  v.push_back(eucar("eucars/bmw.3ds", "eucars/lod/bmwLOD1.3ds", "eucars/lod/bmwLOD2.3ds", "BMW_RED.JPG",
                    "eutex/bmw_blu.jpg", "TBRKOFF.BMP", Hatch(), hatchStyle, {170, 25, 25}, {30, 70, 170}));
  v.push_back(Vehicle{"vk.dat", "car/basic.3ds", {"car/lod/basilod1.3ds", "car/lod/basilod2.3ds"}, "newtex/",
                      "carbasic.jpg", nullptr, "BBRKOFF.BMP", Saloon(), saloonDoors, {60, 110, 70}, {60, 110, 70}});
  v.push_back(eucar("eucars/tt.3ds", "eucars/lod/ttLOD1.3ds", "eucars/lod/ttLOD2.3ds", "TT_SLV.JPG",
                    "eutex/tt_blu.jpg", "B0_tt.jpg", Coupe(), coupeDoors, {175, 178, 185}, {40, 80, 190}));
  v.push_back(eucar("eucars/prelude.3ds", "eucars/lod/preLOD1.3ds", "eucars/lod/preLOD2.3ds", "HPRELUDE.JPG",
                    "eutex/hprelude2.jpg", "TBRKOFF.BMP", hooptie, coupeDoors, {120, 100, 70}, {90, 40, 90}));
  v.push_back(eucar("eucars/truck.3ds", "eucars/lod/trkLOD1.3ds", "eucars/lod/trkLOD2.3ds", "TRUCK_RD.JPG",
                    "eutex/trk_grn.jpg", "BBRKOFF.BMP", Truck(), truckStyle, {170, 30, 28}, {30, 120, 50}));
  v.push_back(eucar("eucars/mercedes.3ds", "eucars/lod/merLOD1.3ds", "eucars/lod/merLOD2.3ds", "MERCEDES.JPG",
                    "eutex/merc_slv.jpg", "B0_merc.jpg", Saloon(), saloonDoors, {40, 52, 96}, {185, 188, 195}));
  Shape porsche = Sports();
  v.push_back(eucar("eucars/porsche.3ds", "eucars/lod/porLOD1.3ds", "eucars/lod/porLOD2.3ds", "PORSCHE.JPG",
                    "eutex/pors_blk.jpg", "PBRKOFF.BMP", porsche, coupeDoors, {200, 30, 20}, {25, 25, 28}));
  Shape ferrari = Sports();
  ferrari.top = {{42, 11.5f}, {39, 14.5f}, {18, 16}, {8, 17}, {-1, 23}, {-9, 23}, {-30, 17.5f}, {-41, 17.5f}, {-42, 13}};
  ferrari.belt = {{42, 11}, {8, 16.2f}, {-30, 16.8f}, {-42, 12.5f}};
  ferrari.windscreenBase = 8;
  ferrari.roofFront = -1;
  ferrari.roofRear = -9;
  ferrari.sideWindows = {{-15, 6}};
  PaintStyle ferrariStyle = coupeDoors;
  ferrariStyle.livery = Livery::kStripe;
  v.push_back(eucar("eucars/ferrari.3ds", "eucars/lod/ferLOD1.3ds", "eucars/lod/ferLOD2.3ds", "FERRARI.JPG",
                    "eutex/fer_blu.jpg", "PBRKOFF.BMP", ferrari, ferrariStyle, {215, 20, 20}, {30, 60, 200}));
  PaintStyle suvStyle{{0.24f, 0.42f, 0.62f}, {0.38f, 0.58f}, Livery::kPlain, "SU51 VEE"};
  v.push_back(Vehicle{"vk.dat", "car/suv.3ds", {nullptr, nullptr}, "newtex/", "carsuv.jpg", nullptr, "BRKOFF.BMP",
                      Suv(), suvStyle, {55, 85, 145}, {55, 85, 145}});
  PaintStyle miniStyle{{0.34f, 0.62f}, {0.58f}, Livery::kStripe, "M1 NIKR"};
  v.push_back(Vehicle{"vk.dat", "car/mini.3ds", {nullptr, nullptr}, "newtex/", "carmini.jpg", nullptr, "MBRKOFF.BMP",
                      Mini(), miniStyle, {30, 90, 45}, {30, 90, 45}});
  return v;
}

std::vector<uint8_t> Jpeg(const Picture& p) {
  JpegWriteOptions o;
  o.quality = 88;
  return WriteJpeg(p, o);
}

// "zd.dat/eutex/van_yel.jpg" -> archive "zd.dat", member "eutex/van_yel.jpg".
void AddPath(DataSet& data, const std::string& path, std::vector<uint8_t> bytes) {
  const size_t slash = path.find('/');
  data.Add(path.substr(0, slash), path.substr(slash + 1), std::move(bytes));
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void AddVehicleData(DataSet& data) {
  // Pictures that every vehicle of an archive shares.
  for (const char* dir : {"zd.dat/eutex/", "vk.dat/newtex/"}) {
    const std::string d = dir;
    AddPath(data, d + "carglass.jpg", Jpeg(GlassPicture(Rgb{12, 15, 22})));
    AddPath(data, d + "carunder.jpg", Jpeg(UnderPicture()));
    AddPath(data, d + "carlamp.jpg", Jpeg(HeadlampPicture()));
    AddPath(data, d + "cartread.jpg", Jpeg(TyrePicture()));
    AddPath(data, d + "carrim.jpg", Jpeg(RimPicture(Rgb{185, 188, 195})));
    AddPath(data, d + "carbar.jpg", Jpeg(LightbarPicture()));
    AddPath(data, d + "carroof.jpg", Jpeg(PlainPicture(Rgb{235, 235, 230}, 21)));
  }
  // The brake lights on and off of every type (the preloader's table), in
  // the shapes of their cars.
  const struct {
    const char* on;
    const char* off;
    int shape;
  } brakes[] = {
      {"zd.dat/eutex/b1_van.jpg", "zd.dat/eutex/b0_van.jpg", 0},  {"zd.dat/eutex/tbrkon.bmp", "zd.dat/eutex/tbrkoff.bmp", 0},
      {"vk.dat/newtex/bbrkon.bmp", "vk.dat/newtex/bbrkoff.bmp", 0}, {"zd.dat/eutex/b1_tt.jpg", "zd.dat/eutex/b0_tt.jpg", 1},
      {"zd.dat/eutex/bbrkon.bmp", "zd.dat/eutex/bbrkoff.bmp", 0},  {"zd.dat/eutex/b1_merc.jpg", "zd.dat/eutex/b0_merc.jpg", 2},
      {"zd.dat/eutex/pbrkon.bmp", "zd.dat/eutex/pbrkoff.bmp", 2},  {"vk.dat/newtex/brkon.bmp", "vk.dat/newtex/brkoff.bmp", 0},
      {"vk.dat/newtex/mbrkon.bmp", "vk.dat/newtex/mbrkoff.bmp", 1},
  };
  for (const auto& b : brakes)
    for (int lit = 0; lit < 2; ++lit) {
      const std::string path = lit ? b.on : b.off;
      const Picture p = BrakePicture(b.shape, lit != 0);
      AddPath(data, path, path.ends_with(".bmp") ? WriteBmp24(p) : Jpeg(p));
    }
  // The race's chrome reflection of the player's cars.
  AddPath(data, "vk.dat/newtex/chrome.jpg", Jpeg(ChromePicture()));

  uint32_t seed = 100;
  for (const Vehicle& v : Vehicles()) {
    const std::string dir = v.textureArchiveDir;
    AddPath(data, std::string(v.archive) + "/" + dir + Lower(v.paintMap), Jpeg(PaintPicture(v.style, v.paint, seed)));
    if (v.secondPaint)
      AddPath(data, std::string("zd.dat/") + v.secondPaint, Jpeg(PaintPicture(v.style, v.paint2, seed + 1)));
    seed += 7;
    Maps maps{};
    maps.names[kPaint] = v.paintMap;
    maps.names[kGlass] = "carglass.jpg";
    maps.names[kUnder] = "CARUNDER.JPG";
    maps.names[kHead] = "carlamp.jpg";
    maps.names[kBrake] = v.brakeMap;
    maps.names[kTread] = "cartread.jpg";
    maps.names[kRim] = "carrim.jpg";
    maps.names[kLightBar] = v.shape.lightBar ? "carbar.jpg" : nullptr;
    maps.names[kRoof] = v.shape.whiteRoof ? "carroof.jpg" : nullptr;
    data.Add(v.archive, v.model, VehicleModel(v, maps, 0));
    for (int l = 0; l < 2; ++l)
      if (v.lod[l]) data.Add(v.archive, v.lod[l], VehicleModel(v, maps, l + 1));
  }
}
