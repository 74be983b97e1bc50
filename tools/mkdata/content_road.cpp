// The demo road: the 60 road sections of the road-section table, each one
// mesh running along +x from its "End" dummy at the origin to its "Start"
// dummy at the far end, with the lamp dummies the bridges and crossings
// carry.
//
// Every section is swept along x from cross-sections. A cross-section is
// the road's asphalt, and on each side a kerb, a pavement or verge, a bank
// that rises as the terrain beside the road does for the section's side
// type, a wall (stone, barrier, hedge, facade or tunnel wall) standing at
// or beyond the section's edge limiter, and the ground beyond it (or the
// tunnel roof). Each lane profile code has one cross-section, and every
// section starts and ends on the cross-sections of its two codes, so
// consecutive blocks meet vertex for vertex at every seam; what changes
// inside a section (a crossing, a bridge over a valley, a tunnel portal,
// the first houses of a town) lies strictly between its ends.
//
// Lengths are model units (the game scales them by 20). Plain sections are
// 30 long: the track generator doubles them on their arcs; the others are
// 60. Lane centres lie 2.5, 5.8 and 9.2 from the middle of the road.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "race/road_tables.h"
#include "tools/mkdata/content_road_art.h"

using namespace roadart;

namespace {

constexpr float kPlainLength = 30.0f;
constexpr float kOtherLength = 60.0f;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// 0 outside [a, b], 1 inside [a + ramp, b - ramp], smooth between.
float Window(float f, float a, float b, float ramp) {
  return Smooth((f - a) / ramp) * Smooth((b - f) / ramp);
}

// ---- materials ----

enum Mat {
  kLanes6, kLanes4, kLanes2, kCobbles, kJunction, kAsphalt, kKerb, kKerbRace, kPaving, kGrass, kField, kHedge,
  kGravel, kStone, kConcrete, kBarrier, kTunnelWall, kTunnelRoof, kPortal, kFacade1, kFacade2, kFacade3, kRoofs,
  kWater, kGirder, kSteel, kDarkSteel, kLampGlass, kSignalBox, kMatCount
};

struct MatInfo {
  const char* name;
  const char* map;
  float along;  // texture repeat along the road (model units, before stretching)
  float across;
};
const MatInfo kMats[kMatCount] = {
    {"lanes6", "lanes6.jpg", 11.5f, 1}, {"lanes4", "lanes4.jpg", 11.5f, 1}, {"lanes2", "lanes2.jpg", 11.5f, 1},
    {"cobbles", "cobbles.jpg", 6, 1},   {"junction", "junct.jpg", 22, 1},   {"asphalt", "asphalt.jpg", 10, 10},
    {"kerb", "kerb.jpg", 2, 0.5f},      {"kerbrace", "kerbrw.jpg", 4, 0.5f}, {"paving", "paving.jpg", 3.2f, 3.2f},
    {"grass", "grass.jpg", 8, 8},       {"field", "field.jpg", 16, 16},     {"hedge", "hedge.jpg", 4, 2},
    {"gravel", "gravel.jpg", 6, 6},     {"stone", "stonewal.jpg", 4, 2},    {"concrete", "concrete.jpg", 6, 3},
    {"barrier", "barrier.jpg", 4, 0.9f}, {"tunwall", "tunwall.jpg", 6, 6.5f}, {"tunroof", "tunroof.jpg", 8, 8},
    {"portal", "portal.jpg", 6, 6},     {"facade1", "facade1.jpg", 7.5f, 9}, {"facade2", "facade2.jpg", 10, 12},
    {"facade3", "facade3.jpg", 7.5f, 6}, {"roofs", "roofs.jpg", 8, 8},      {"water", "water.jpg", 20, 20},
    {"girder", "girder.jpg", 3, 3},     {"steel", "steel.jpg", 2, 2},       {"darksteel", "darkstee.jpg", 2, 2},
    {"lampglass", "", 2, 2},            {"signalbox", "darkstee.jpg", 1, 1},
};

enum UvMode { kUvRoad, kUvAlong, kUvWall };

// ---- cross-sections ----

struct SideShape {
  float asphalt;  // edge of the asphalt
  float kerbW, kerbH;
  float verge;    // outer edge of the pavement or verge (at kerb height)
  float slope;    // rise of the bank per unit beyond the verge
  float wallAt;   // foot of the wall
  float wallH;    // its height above the bank
  float wallT;    // its thickness
  float far;      // outer edge of the ground beyond
  float farRise;  // that ground's rise from the top of the wall
  float valley;   // 0..1: the ground falls away into a valley (bridges)
};

struct Look {
  int kerb, verge, bank, wall, far;
};

struct Shape {
  SideShape side[2];  // [0] side 1 (-z), [1] side 2 (+z)
  Look look[2];
  int road;
  bool tunnel = false;
  float roofH = 0;  // tunnels: height of the roof
  float hill = 0;   // tunnels: the ground over them
};

SideShape Blend(const SideShape& a, const SideShape& b, float t) {
  return SideShape{Lerp(a.asphalt, b.asphalt, t), Lerp(a.kerbW, b.kerbW, t), Lerp(a.kerbH, b.kerbH, t),
                   Lerp(a.verge, b.verge, t),     Lerp(a.slope, b.slope, t), Lerp(a.wallAt, b.wallAt, t),
                   Lerp(a.wallH, b.wallH, t),     Lerp(a.wallT, b.wallT, t), Lerp(a.far, b.far, t),
                   Lerp(a.farRise, b.farRise, t), Lerp(a.valley, b.valley, t)};
}
// Geometry from both, looks from `looks`.
Shape Blend(const Shape& a, const Shape& b, float t, const Shape& looks) {
  Shape s = looks;
  for (int i = 0; i < 2; ++i) s.side[i] = Blend(a.side[i], b.side[i], t);
  s.roofH = Lerp(a.roofH, b.roofH, t);
  s.hill = Lerp(a.hill, b.hill, t);
  return s;
}

Shape Both(SideShape side, Look look, int road) {
  Shape s;
  s.side[0] = s.side[1] = side;
  s.look[0] = s.look[1] = look;
  s.road = road;
  return s;
}

// One cross-section per lane profile code.
Shape CodeShape(int code) {
  switch (code) {
    case 3:  // the ordinary road, three lanes each way, in a cutting
      return Both({11.0f, 0.25f, 0.2f, 12.2f, 0.51f, 20.3f, 1.1f, 0.5f, 44, 4.0f, 0},
                  {kKerb, kGrass, kGrass, kStone, kField}, kLanes6);
    case 2:  // two lanes each way between gentle banks and crash barriers
      return Both({7.9f, 0.25f, 0.2f, 8.8f, 0.2f, 20.3f, 0.8f, 0.15f, 44, 3.0f, 0},
                  {kKerb, kGrass, kGrass, kBarrier, kField}, kLanes4);
    case 1:  // a lane each way between hedges
      return Both({4.5f, 0.15f, 0.12f, 6.0f, 0.0f, 6.0f, 1.7f, 1.0f, 44, 1.5f, 0},
                  {kKerb, kGrass, kGrass, kHedge, kField}, kLanes2);
    case 10:  // the same with broad verges and low stone walls
      return Both({4.5f, 0.15f, 0.08f, 9.5f, 0.0f, 10.0f, 0.9f, 0.6f, 44, 1.0f, 0},
                  {kKerb, kGrass, kGravel, kStone, kField}, kLanes2);
    case 9:    // a footpath with a railing on side 1
    case 8: {  // ... on side 2
      Shape s = CodeShape(1);
      const int path = code == 9 ? 0 : 1;
      s.side[path] = {4.5f, 0.25f, 0.2f, 7.0f, 0.0f, 7.2f, 0.9f, 0.12f, 44, 1.0f, 0};
      s.look[path] = {kKerb, kPaving, kPaving, kBarrier, kField};
      return s;
    }
    case 4: {  // tunnel, three lanes each way
      Shape s = Both({11.0f, 0.25f, 0.25f, 12.0f, 0.0f, 12.2f, 0, 0, 0, 0, 0},
                     {kKerb, kConcrete, kConcrete, kTunnelWall, kTunnelRoof}, kLanes6);
      s.tunnel = true;
      s.roofH = 7.5f;
      s.hill = 10.5f;
      return s;
    }
    case 5: {  // tunnel, two lanes each way
      Shape s = Both({7.9f, 0.25f, 0.25f, 8.5f, 0.0f, 8.7f, 0, 0, 0, 0, 0},
                     {kKerb, kConcrete, kConcrete, kTunnelWall, kTunnelRoof}, kLanes4);
      s.tunnel = true;
      s.roofH = 6.5f;
      s.hill = 9.5f;
      return s;
    }
    case 6:  // a city avenue between tall facades
      return Both({11.0f, 0.25f, 0.25f, 16.0f, 0.0f, 16.3f, 12.0f, 0.4f, 40, 0.0f, 0},
                  {kKerb, kPaving, kPaving, kFacade2, kRoofs}, kLanes6);
    case 7:  // an old town street of cobbles and brick terraces
      return Both({7.9f, 0.22f, 0.22f, 8.5f, 0.0f, 8.7f, 9.0f, 0.4f, 26, 0.0f, 0},
                  {kKerb, kPaving, kPaving, kFacade1, kRoofs}, kCobbles);
    default:
      return CodeShape(3);
  }
}

// The narrow road's underpass (sections 41 and 59).
Shape UnderpassShape() {
  Shape s = Both({4.5f, 0.25f, 0.25f, 5.3f, 0.0f, 5.5f, 0, 0, 0, 0, 0},
                 {kKerb, kConcrete, kConcrete, kTunnelWall, kTunnelRoof}, kLanes2);
  s.tunnel = true;
  s.roofH = 5.5f;
  s.hill = 8.0f;
  return s;
}

struct Pt {
  float z, y;
};
struct Band {
  int material;
  UvMode mode;
  std::vector<Pt> pts;
};

// One side's bands from the road outward (side 2 orientation).
void SideBands(const Shape& s, int i, std::vector<Band>* out) {
  const SideShape& d = s.side[i];
  const Look& l = s.look[i];
  const float a = d.asphalt, kw = d.kerbW, kh = d.kerbH;
  const float v = std::max(d.verge, a + kw), w = std::max(d.wallAt, v);
  const float yb = kh + d.slope * (w - v);
  out->push_back({l.kerb, kUvAlong, {{a, 0}, {a + kw, kh}}});
  out->push_back({l.verge, kUvAlong, {{a + kw, kh}, {v, kh}}});
  out->push_back({l.bank, kUvAlong, {{v, kh}, {(v + w) / 2, kh + d.slope * (w - v) / 2}, {w, yb}}});
  if (s.tunnel) {
    out->push_back({l.wall, kUvWall, {{w, yb}, {w + 0.05f, s.roofH - 1.2f}}});
    out->push_back({l.far, kUvAlong, {{w + 0.05f, s.roofH - 1.2f}, {w - 1.6f, s.roofH}, {0, s.roofH + 0.5f}}});
    return;
  }
  const float top = yb + d.wallH;
  out->push_back({l.wall, kUvWall, {{w, yb}, {w + 0.06f, top}, {w + d.wallT, top}}});
  const float drop = d.valley * 28.0f;
  out->push_back({l.far, kUvAlong,
                  {{w + d.wallT, top}, {w + d.wallT + 0.25f, top - d.valley * 6.0f},
                   {d.far, top + d.farRise - drop}}});
}

// All bands of a cross-section, in order round the road from side 1's
// outer edge to side 2's (so every face looks into the road's space).
std::vector<Band> Bands(const Shape& s) {
  std::vector<Band> left, right, all;
  SideBands(s, 0, &left);
  SideBands(s, 1, &right);
  for (auto it = left.rbegin(); it != left.rend(); ++it) {
    Band b = *it;
    std::reverse(b.pts.begin(), b.pts.end());
    for (Pt& p : b.pts) p.z = -p.z;
    all.push_back(b);
  }
  const float a0 = s.side[0].asphalt, a1 = s.side[1].asphalt;
  all.push_back({s.road, kUvRoad, {{-a0, 0}, {-a0 / 2, 0}, {0, 0}, {a1 / 2, 0}, {a1, 0}}});
  for (const Band& b : right) all.push_back(b);
  return all;
}

// ---- the builder of one section ----

class SectionBuilder {
 public:
  SectionBuilder(float length, bool plain) : length_(length), stretch_(plain ? 2.0f : 1.0f) {
    for (int m = 0; m < kMatCount; ++m) {
      const bool twoSided = m == kPortal || m == kGirder || m == kBarrier;
      mats_[m] = model_.Material(kMats[m].name, kMats[m].map, m == kLampGlass ? 255 : 255,
                                 m == kLampGlass ? 225 : 255, m == kLampGlass ? 170 : 255, twoSided);
    }
  }

  float length() const { return length_; }
  ModelBuilder& model() { return model_; }
  int mat(int m) const { return mats_[m]; }

  // Sweeps the cross-sections shape(f) for f in [f0, f1] (f = x / length).
  void Sweep(float f0, float f1, int segments, const std::function<Shape(float)>& shape) {
    if (segments < 1) segments = 1;
    std::vector<std::vector<Band>> rows;
    std::vector<float> xs;
    for (int k = 0; k <= segments; ++k) {
      const float f = f0 + (f1 - f0) * float(k) / float(segments);
      xs.push_back(f * length_);
      rows.push_back(Bands(shape(f)));
    }
    for (size_t b = 0; b < rows[0].size(); ++b) EmitBand(rows, xs, b);
  }

  // A straight flat strip of material at height y (the hill over tunnels,
  // the water under bridges).
  void Flat(int material, float x0, float x1, float z0, float z1, float y, float ridge = 0) {
    const MatInfo& info = kMats[material];
    const int segs = std::max(1, int((x1 - x0) / length_ * 12));
    std::vector<int> prev;
    for (int k = 0; k <= segs; ++k) {
      const float x = x0 + (x1 - x0) * float(k) / float(segs);
      std::vector<int> row;
      const float zs[3] = {z0, (z0 + z1) / 2, z1};
      for (int j = 0; j < 3; ++j)
        row.push_back(model_.Vertex(x, y + (j == 1 ? ridge : 0), zs[j], zs[j] / info.across, x * stretch_ / info.along));
      if (!prev.empty())
        for (int j = 0; j < 2; ++j) model_.Quad(mats_[material], prev[size_t(j)], prev[size_t(j) + 1], row[size_t(j) + 1], row[size_t(j)]);
      prev = row;
    }
  }

  // A face between two polylines lying in the plane x, turned to look along
  // `facing` (-1: towards the start of the section, +1: towards its end).
  void Curtain(int material, float x, const std::vector<Pt>& inner, const std::vector<Pt>& outer, int facing) {
    const MatInfo& info = kMats[material];
    for (size_t i = 0; i + 1 < inner.size() && i + 1 < outer.size(); ++i) {
      const Pt q[4] = {inner[i], inner[i + 1], outer[i + 1], outer[i]};
      int v[4];
      for (int k = 0; k < 4; ++k) v[k] = model_.Vertex(x, q[k].y, q[k].z, q[k].z / info.along, -q[k].y / info.across);
      // (b - a) x (c - a) has x = (b.y - a.y)(c.z - a.z) - (b.z - a.z)(c.y - a.y).
      auto nx = [&](int a, int b, int c) {
        return (q[b].y - q[a].y) * (q[c].z - q[a].z) - (q[b].z - q[a].z) * (q[c].y - q[a].y);
      };
      const float n = nx(0, 1, 2) + nx(0, 2, 3);
      if ((n > 0) == (facing > 0))
        model_.Quad(mats_[material], v[0], v[1], v[2], v[3]);
      else
        model_.Quad(mats_[material], v[3], v[2], v[1], v[0]);
    }
  }

  void Box(int material, float x0, float x1, float y0, float y1, float z0, float z1, float uv = 2.0f) {
    model_.Box(mats_[material], x0, x1, y0, y1, z0, z1, uv);
  }

  std::vector<uint8_t> Finish() {
    model_.Dummy("End", 0, 0, 0);
    model_.Dummy("Start", length_, 0, 0);
    return model_.Write("road");
  }

 private:
  void EmitBand(const std::vector<std::vector<Band>>& rows, const std::vector<float>& xs, size_t b) {
    const int material = rows[0][b].material;
    const MatInfo& info = kMats[material];
    std::vector<int> prev;
    for (size_t r = 0; r < rows.size(); ++r) {
      const Band& band = rows[r][b];
      const float x = xs[r];
      std::vector<float> dist(band.pts.size(), 0.0f);
      for (size_t i = 1; i < band.pts.size(); ++i)
        dist[i] = dist[i - 1] + std::hypot(band.pts[i].z - band.pts[i - 1].z, band.pts[i].y - band.pts[i - 1].y);
      const float total = dist.back();
      const float zMin = band.pts.front().z, zMax = band.pts.back().z;
      std::vector<int> row;
      for (size_t i = 0; i < band.pts.size(); ++i) {
        const Pt& p = band.pts[i];
        float u = 0, v = 0;
        const float along = x * stretch_ / info.along;
        switch (band.mode) {
          case kUvRoad:
            u = zMax > zMin ? (p.z - zMin) / (zMax - zMin) : 0;
            v = along;
            break;
          case kUvAlong:
            u = p.z / info.across;
            if (std::fabs(zMax - zMin) < 0.25f * total) u = dist[i] / info.across;
            v = along;
            break;
          case kUvWall: {
            // Up the wall is down the picture; side 1's walls run top to foot.
            const bool upward = band.pts.back().y >= band.pts.front().y;
            u = along;
            v = (upward ? total - dist[i] : dist[i]) / info.across;
            break;
          }
        }
        row.push_back(model_.Vertex(x, p.y, p.z, u, v));
      }
      if (!prev.empty())
        for (size_t i = 0; i + 1 < row.size(); ++i) model_.Quad(mats_[material], prev[i], prev[i + 1], row[i + 1], row[i]);
      prev = row;
    }
  }

  float length_;
  float stretch_;
  ModelBuilder model_;
  int mats_[kMatCount];
};

// ---- the sections ----

// Segments for a part of the section, about one every two units of a plain
// section (they are bent onto arcs) and every four of the others.
int Segments(const SectionBuilder& b, float f0, float f1, bool plain) {
  return std::max(2, int(std::ceil((f1 - f0) * b.length() / (plain ? 1.9f : 3.75f))));
}

// A section that runs from the cross-section of one code to another's;
// the looks switch halfway.
void Transition(SectionBuilder& b, bool plain, int from, int to, const std::function<void(Shape&, float)>& adjust = {}) {
  const Shape a = CodeShape(from), c = CodeShape(to);
  auto shape = [&](float f, const Shape& looks) {
    Shape s = Blend(a, c, Smooth((f - 0.1f) / 0.8f), looks);
    if (adjust) adjust(s, f);
    return s;
  };
  b.Sweep(0.0f, 0.5f, Segments(b, 0, 0.5f, plain), [&](float f) { return shape(f, a); });
  b.Sweep(0.5f, 1.0f, Segments(b, 0.5f, 1, plain), [&](float f) { return shape(f, c); });
}

// A steel crash barrier down the middle, clear of both seams.
void CentreBarrier(SectionBuilder& b) {
  const float x0 = 0.3f, x1 = b.length() - 0.3f;
  b.Box(kBarrier, x0, x1, 0.25f, 0.85f, -0.1f, 0.1f, 4.0f);
  b.Box(kConcrete, x0, x1, 0.0f, 0.25f, -0.3f, 0.3f, 4.0f);
  for (float x = x0 + 1.0f; x < x1; x += 4.0f) b.Box(kDarkSteel, x, x + 0.15f, 0.2f, 0.9f, -0.15f, 0.15f, 1.0f);
}

// Raised kerb islands down the middle, in percent of the length.
void Islands(SectionBuilder& b, const std::vector<std::pair<float, float>>& spans) {
  for (auto [p0, p1] : spans) {
    const float x0 = std::max(0.3f, p0 / 100 * b.length()), x1 = std::min(b.length() - 0.3f, p1 / 100 * b.length());
    b.Box(kKerb, x0, x1, 0.0f, 0.3f, -0.4f, 0.4f, 1.0f);
    b.Box(kDarkSteel, (x0 + x1) / 2 - 0.1f, (x0 + x1) / 2 + 0.1f, 0.3f, 1.6f, -0.1f, 0.1f, 1.0f);
  }
}

// A traffic light on a post with its yellow lamp dummy.
void TrafficLight(SectionBuilder& b, const std::string& dummy, float x, float z, float facing) {
  b.model().Post(b.mat(kDarkSteel), x, z, 0.12f, 0.2f, 5.0f, 1.0f);
  b.Box(kSignalBox, x - 0.25f, x + 0.25f, 4.0f, 5.6f, z - 0.25f, z + 0.25f, 1.0f);
  b.Box(kLampGlass, x + facing * 0.25f, x + facing * 0.3f, 4.65f, 4.95f, z - 0.15f, z + 0.15f, 1.0f);
  b.model().Dummy(dummy, x + facing * 0.35f, 4.8f, z);
}

// A street lamp on a post, its lamp head over the road, with its dummy.
void BridgeLamp(SectionBuilder& b, const std::string& dummy, float x, float z, float y) {
  const float in = z > 0 ? -1.0f : 1.0f;
  b.model().Post(b.mat(kSteel), x, z, 0.12f, y, y + 7.0f, 1.0f);
  b.Box(kSteel, x - 0.08f, x + 0.08f, y + 6.9f, y + 7.05f, std::min(z, z + in * 1.4f), std::max(z, z + in * 1.4f), 1.0f);
  b.Box(kLampGlass, x - 0.3f, x + 0.3f, y + 6.7f, y + 6.9f, z + in * 1.4f - 0.3f, z + in * 1.4f + 0.3f, 1.0f);
  b.model().Dummy(dummy, x, y + 6.6f, z + in * 1.4f);
}

// The lamp dummies of the bridges: "light1", "light2", "light03" .. "light12".
std::string BridgeLampName(int i) {
  if (i < 2) return "light" + std::to_string(i + 1);
  char buf[16];
  std::snprintf(buf, sizeof buf, "light%02d", i + 1);
  return buf;
}

void Bridge(SectionBuilder& b, int code, bool steel) {
  const Shape base = CodeShape(code);
  auto valley = [](float f) { return Window(f, 0.04f, 0.96f, 0.2f); };
  auto shape = [&](float f, bool span) {
    Shape s = base;
    const float v = valley(f);
    for (int i = 0; i < 2; ++i) {
      s.side[i].valley = v;
      if (steel) s.side[i].slope = Lerp(s.side[i].slope, 0.49f, v);
      if (span) s.look[i] = {kKerb, kPaving, kConcrete, steel ? kBarrier : kConcrete, kConcrete};
    }
    return s;
  };
  b.Sweep(0.0f, 0.2f, 4, [&](float f) { return shape(f, false); });
  b.Sweep(0.2f, 0.8f, 10, [&](float f) { return shape(f, true); });
  b.Sweep(0.8f, 1.0f, 4, [&](float f) { return shape(f, false); });
  const float L = b.length();
  b.Flat(kWater, 0.1f * L, 0.9f * L, -70, 70, -24.5f);
  // Piers under the deck.
  for (float f : {0.36f, 0.64f})
    for (float z : {-8.0f, 8.0f}) b.Box(kConcrete, f * L - 1.2f, f * L + 1.2f, -25.0f, -0.3f, z - 1.5f, z + 1.5f, 4.0f);
  b.Box(kConcrete, 0.2f * L, 0.8f * L, -1.6f, -0.3f, -13.0f, 13.0f, 6.0f);
  // The parapet's top: where the bank meets the wall.
  const SideShape& d = base.side[1];
  const float slope = steel ? 0.49f : d.slope;
  const float deck = d.kerbH + slope * (d.wallAt - d.verge) + d.wallH;
  if (steel) {
    // A through truss: posts, a top chord and cross beams.
    for (float z : {-21.0f, 21.0f}) {
      b.Box(kGirder, 0.12f * L, 0.88f * L, deck + 7.5f, deck + 8.3f, z - 0.4f, z + 0.4f, 3.0f);
      for (int k = 0; k <= 8; ++k) {
        const float x = (0.12f + 0.76f * k / 8.0f) * L;
        b.Box(kGirder, x - 0.3f, x + 0.3f, deck - 1.0f, deck + 7.5f, z - 0.3f, z + 0.3f, 3.0f);
      }
    }
    for (int k = 0; k <= 8; k += 2) {
      const float x = (0.12f + 0.76f * k / 8.0f) * L;
      b.Box(kGirder, x - 0.3f, x + 0.3f, deck + 7.5f, deck + 8.1f, -21.0f, 21.0f, 3.0f);
    }
  }
  for (int i = 0; i < 12; ++i) {
    const float x = (0.15f + 0.7f * float(i / 2) / 5.0f) * L;
    const float z = (i % 2 == 0 ? 1.0f : -1.0f) * (d.wallAt + 0.3f);
    BridgeLamp(b, BridgeLampName(i), x, z, deck);
  }
}

// Crossroads: the banks and walls give way to a road across the middle
// (from 40 to 75 percent, where the terrain is level).
void Crossroads(SectionBuilder& b, int code, bool city, bool islands) {
  const Shape base = CodeShape(code);
  auto open = [&](float f) {  // 1 where the crossing road runs
    return Window(f, 0.34f, 0.81f, 0.06f);
  };
  auto shape = [&](float f, bool crossing) {
    Shape s = base;
    const float w = open(f);
    for (int i = 0; i < 2; ++i) {
      SideShape& d = s.side[i];
      d.kerbH *= 1 - w;
      d.slope *= 1 - w;
      d.wallH *= 1 - w;
      d.farRise *= 1 - w;
      if (city) d.far = Lerp(d.far, 44, w);
      if (crossing) s.look[i] = {kJunction, kJunction, kJunction, kJunction, kJunction};
    }
    if (crossing) s.road = kJunction;
    return s;
  };
  b.Sweep(0.0f, 0.4f, 8, [&](float f) { return shape(f, false); });
  b.Sweep(0.4f, 0.75f, 6, [&](float f) { return shape(f, true); });
  b.Sweep(0.75f, 1.0f, 5, [&](float f) { return shape(f, false); });
  const float L = b.length();
  const float corner = base.side[0].asphalt + 1.6f;
  TrafficLight(b, "S-Yellow01", 0.37f * L, -corner, -1);
  TrafficLight(b, "E-Yellow01", 0.37f * L, corner, -1);
  TrafficLight(b, "N-Yellow01", 0.78f * L, corner, 1);
  TrafficLight(b, "W-Yellow01", 0.78f * L, -corner, 1);
  if (islands)
    for (float z : {-30.0f, 30.0f}) b.Box(kKerb, 0.555f * L, 0.595f * L, 0.0f, 0.3f, z - 5.0f, z + 5.0f, 1.0f);
}

// The open road's approach to a tunnel mouth at fraction fp, swept over
// [f0, f1]: near the mouth the banks become retaining walls as high as the
// hill over the tunnel. The seam end of the sweep keeps the open road's own
// cross-section.
void Cutting(SectionBuilder& b, int openCode, const Shape& tunnel, float f0, float f1, float fp) {
  const Shape open = CodeShape(openCode);
  const bool tunnelFirst = f0 >= fp;
  const float span = tunnelFirst ? f1 - fp : fp - f0;
  auto shape = [&](float f) {
    const float away = tunnelFirst ? f - fp : fp - f;  // distance from the mouth
    const float k = Smooth((span - away - 0.35f * span) / (0.6f * span));
    Shape s = open;
    for (int i = 0; i < 2; ++i) {
      SideShape& d = s.side[i];
      const SideShape& t = tunnel.side[i];
      const SideShape target{t.asphalt, t.kerbW, t.kerbH, t.verge, 0.0f, t.wallAt, tunnel.hill - t.kerbH,
                             1.0f, std::max(d.far, 30.0f), 0.0f, 0};
      d = Blend(d, target, k);
      if (k > 0.5f) s.look[i].wall = kPortal;
    }
    return s;
  };
  b.Sweep(f0, f1, Segments(b, f0, f1, true), shape);
}

// A stretch of tunnel with the hill over it.
void Tunnel(SectionBuilder& b, const Shape& tunnel, float f0, float f1) {
  b.Sweep(f0, f1, Segments(b, f0, f1, true), [&](float) { return tunnel; });
  b.Flat(kGrass, f0 * b.length(), f1 * b.length(), -44.0f, 44.0f, tunnel.hill, 0.4f);
}

// The portal's face round the opening at fraction fp, looking along facing.
void PortalFace(SectionBuilder& b, const Shape& tunnel, float fp, int facing) {
  std::vector<Pt> inner, outer;
  const SideShape& t = tunnel.side[1];
  const float zs[] = {-t.wallAt, -t.wallAt, -(t.wallAt - 1.6f), 0.0f, t.wallAt - 1.6f, t.wallAt, t.wallAt};
  const float ys[] = {t.kerbH, tunnel.roofH - 1.2f, tunnel.roofH, tunnel.roofH + 0.5f, tunnel.roofH, tunnel.roofH - 1.2f,
                      t.kerbH};
  const float wz = t.wallAt + 1.0f, top = tunnel.hill;
  const float oz[] = {-wz, -wz, -wz, 0.0f, wz, wz, wz};
  const float oy[] = {t.kerbH, top, top, top, top, top, t.kerbH};
  for (int i = 0; i < 7; ++i) {
    inner.push_back({zs[i], ys[i]});
    outer.push_back({oz[i], oy[i]});
  }
  b.Curtain(kPortal, fp * b.length(), inner, outer, facing);
}

std::vector<uint8_t> BuildSection(int s) {
  const RoadSectionInfo& row = gRoadSectionTable[s];
  const bool plain = row.plain != 0;
  SectionBuilder b(plain ? kPlainLength : kOtherLength, plain);
  const int in = row.lanes[0] < 0 ? 1 : row.lanes[0], out = row.lanes[1];
  auto raceKerbs = [](Shape& sh, float) {
    for (Look& l : sh.look) {
      l.kerb = kKerbRace;
      if (l.wall == kStone) l.wall = kBarrier;
    }
  };
  auto hedgeWalls = [](Shape& sh, float) {
    for (Look& l : sh.look)
      if (l.wall == kStone || l.wall == kBarrier) l.wall = kHedge;
  };
  switch (s) {
    case 4:  // tunnels
    case 5:
    case 30:
    case 31: {
      Tunnel(b, CodeShape(in), 0.0f, 1.0f);
      if (s == 4) Islands(b, {{0, 13.75f}, {30, 43.75f}, {61.25f, 75}});
      if (s == 30) Islands(b, {{0, 9.37f}, {28.12f, 37.5f}, {56.25f, 65.62f}});
      break;
    }
    case 6:  // into a tunnel, and out of it
    case 32: {
      const Shape t = CodeShape(out);
      Cutting(b, in, t, 0.0f, 0.47f, 0.47f);
      Tunnel(b, t, 0.47f, 1.0f);
      PortalFace(b, t, 0.47f, -1);
      break;
    }
    case 7:
    case 33: {
      const Shape t = CodeShape(in);
      Tunnel(b, t, 0.0f, 0.53f);
      Cutting(b, out, t, 0.53f, 1.0f, 0.53f);
      PortalFace(b, t, 0.53f, 1);
      break;
    }
    case 41:  // the narrow road's underpasses
    case 59: {
      const Shape t = UnderpassShape();
      Cutting(b, in, t, 0.0f, 0.14f, 0.14f);
      Tunnel(b, t, 0.14f, 0.86f);
      Cutting(b, in, t, 0.86f, 1.0f, 0.86f);
      PortalFace(b, t, 0.14f, -1);
      PortalFace(b, t, 0.86f, 1);
      break;
    }
    case 8:
      Bridge(b, 3, false);
      break;
    case 58:
      Bridge(b, 2, true);
      break;
    case 9:
      Crossroads(b, 3, false, true);
      break;
    case 10:
      Crossroads(b, 3, false, false);
      break;
    case 14:
      Crossroads(b, 6, true, false);
      break;
    case 12:  // into town: the cutting gives way to houses, then the city
    case 13:
    case 16:
    case 17:
      Transition(b, plain, in, out);
      break;
    default:
      if (s >= 50 && s <= 57)
        Transition(b, plain, in, out, raceKerbs);
      else if (IsRareSection(s))
        Transition(b, plain, in, out, hedgeWalls);
      else
        Transition(b, plain, in, out);
      break;
  }
  if (row.divider) CentreBarrier(b);
  return b.Finish();
}

}  // namespace

void AddRoadSections(DataSet& data) {
  for (int s = 0; s < kRoadSectionRows; ++s) AddAtPath(data, gRoadSectionTable[s].path, BuildSection(s));
}

void AddRoadData(DataSet& data) {
  AddRoadTextures(data);
  AddRoadSections(data);
  AddRoadScenery(data);
}
