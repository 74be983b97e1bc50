/*
 * Converts between positions on the x/z plane and a block's own coordinates, a parameter t along
 * it and a lateral offset, and builds the ground height from them. A height query gets the current
 * block, BlockParameterAt places the point on it, and waves, lean and the side terrain are added
 * to a height blended between the two block starts. Side results such as the lateral offset, the
 * straight flag and the off-road flag stay in shared variables that later calls overwrite, so a
 * caller must read them straight after the call they belong to.
 */
#include "race/road_geometry.h"

#include <cmath>

#include "race/track_block.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesPerRadian = 360.0f / (2.0f * kPi);

float gLastLateral = 0.0f;
int gLastStraight = 0;
int gOffRoad = 0;
int gProfileEnabled = 0;

// The key is block, x and z compared exactly; block data and the profile setting are not in it, so
// a change to either needs a reset. A hit skips BlockParameterAt and OffRoadProfileHeight and
// leaves their side results as they were.
struct HeightCache {
  bool valid = false;
  int block = 0;
  float x = 0, z = 0, result = 0;
} gHeightCache;

int gQueryBlock = 0;
RoadBlockSource gBlockSource = nullptr;
void* gBlockSourceUser = nullptr;

float LengthXZ(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
// Exact comparison works because the marker is stored, not computed, and a real crossing has y =
// 0.
bool IsNoCrossing(const Vec3& x) { return x.x == kNoCrossing && x.y == kNoCrossing && x.z == kNoCrossing; }

// (0, 0, 100) turned by a block's local rotation: its across direction.
Vec3 AcrossOf(const TrackBlock* b) {
  const Matrix4& m = b->local;
  return Vec3(100.0f * m.m[2][0], 100.0f * m.m[2][1], 100.0f * m.m[2][2]);
}

// Treats a direction and its opposite as the same line: 170 becomes -10 and -100 becomes 80. Both
// 90 and -90 end up as 90.
float FoldAngle(float a) {
  if (a > 90.001f) return a - 180.0f;
  if (a < -89.999f) return a + 180.0f;
  return a;
}

float Clamp01(float t) {
  if (t < 0.0f) return 0.0f;
  if (t > 1.0f) return 1.0f;
  return t;
}

}  // namespace

Vec3 ProjectPointOnLineXZ(const Vec3& p, const Vec3& a, const Vec3& b) {
  // Lines of constant x or z go first, since the general formula divides by the slope and by the x
  // difference.
  if (a.x == b.x) return Vec3(a.x, 0, p.z);
  if (a.z == b.z) return Vec3(p.x, 0, a.z);
  const float g = (b.z - a.z) / (b.x - a.x);
  const float d = a.z - a.x * g;
  const float x = (p.z + p.x / g - d) / (g + 1.0f / g);
  return Vec3(x, 0, d + g * x);
}

Vec3 IntersectLinesXZ(const Vec3& a1, const Vec3& a2, const Vec3& b1, const Vec3& b2) {
  const Vec3 none(kNoCrossing, kNoCrossing, kNoCrossing);
  const bool aConst = a1.x == a2.x, bConst = b1.x == b2.x;
  if (aConst && bConst) return none;
  if (aConst) {
    const float gb = (b2.z - b1.z) / (b2.x - b1.x);
    const float x = a1.x;
    return Vec3(x, 0, b1.z + (x - b1.x) * gb);
  }
  if (bConst) {
    const float ga = (a2.z - a1.z) / (a2.x - a1.x);
    const float x = b1.x;
    return Vec3(x, 0, a1.z + (x - a1.x) * ga);
  }
  const float ga = (a2.z - a1.z) / (a2.x - a1.x);
  const float gb = (b2.z - b1.z) / (b2.x - b1.x);
  // Only exactly equal slopes count as parallel. Nearly parallel lines give a very distant
  // crossing, which the block functions reject with their 99999 limit.
  if (ga == gb) return none;
  const float ca = a1.z - a1.x * ga;
  const float x = (b1.z - b1.x * gb - ca) / (ga - gb);
  return Vec3(x, 0, ca + ga * x);
}

int PointSideXZ(const Vec3& a, const Vec3& o, const Vec3& b) {
  const float px = a.z - o.z, pz = o.x - a.x;
  const float l1 = LengthXZ(Vec3(a.x + px - b.x, 0, a.z + pz - b.z));
  const float l2 = LengthXZ(Vec3(a.x - px - b.x, 0, a.z - pz - b.z));
  // A tie gives 0, so SignedAngleXZ keeps angles of 0 and 180 positive.
  return l1 < l2 ? 1 : 0;
}

float SignedAngleXZ(const Vec3& u0, const Vec3& v0, AngleArithmetic arithmetic) {
  const bool car = arithmetic == AngleArithmetic::kCarPhysics;
  const float lu = LengthXZ(u0), lv = LengthXZ(v0);
  if (car ? lu == 0.0f || lv == 0.0f : !(lu > 0.0f) || !(lv > 0.0f)) return 0.0f;
  const Vec3 u = car ? Vec3(u0.x / lu, u0.y / lu, u0.z / lu) : u0.Scale(1.0f / lu);
  const Vec3 v = car ? Vec3(v0.x / lv, v0.y / lv, v0.z / lv) : v0.Scale(1.0f / lv);
  for (float c : {u.x, u.z, v.x, v.z})
    if (c > 2.0f || c < -2.0f) return 0.0f;
  // The dot product of two unit vectors may come out a hair beyond 1.
  float dot = u.x * v.x + u.y * v.y + u.z * v.z;
  // acos gives NaN outside -1..1. The vectors were scaled by x/z length alone, so a y component
  // can also push the product past 1.
  if (dot > 1.0f) dot = 1.0f;
  if (dot < -1.0f) dot = -1.0f;
  float angle = car ? std::acos(dot) * 360.0f / 6.2831855f : std::acos(dot) * kDegreesPerRadian;
  if (PointSideXZ(u, Vec3(0, 0, 0), v) == 1) angle = -angle;
  return angle;
}

float BlockParameterAt(const Vec3& p, const Vec3& s, const Vec3& sd, const Vec3& e, const Vec3& ed) {
  const Vec3 x = IntersectLinesXZ(s, sd, e, ed);
  if (!IsNoCrossing(x) && LengthXZ(x.Subtract(p)) <= 99999.0f) {
    const float lateral = LengthXZ(x.Subtract(p)) - LengthXZ(x.Subtract(s));
    const float a1 = FoldAngle(SignedAngleXZ(p.Subtract(x), sd.Subtract(s)));
    const float a2 = FoldAngle(SignedAngleXZ(p.Subtract(x), ed.Subtract(e)));
    // Equal angles would leave no sweep to divide and could mean 0/0. Otherwise t is the start
    // angle's share of both: -10 and 30 give 10 / 40 = 0.25.
    if (a1 != a2) {
      gLastLateral = lateral;
      gLastStraight = 0;
      return std::fabs(a1) / (std::fabs(a1) + std::fabs(a2));
    }
  }
  // A chord of zero length would divide by zero below.
  if (e.x == s.x && e.z == s.z) {
    gLastLateral = 0.0f;
    return 0.0f;
  }
  const Vec3 f = ProjectPointOnLineXZ(p, s, e);
  const float t = Clamp01(LengthXZ(f.Subtract(s)) / LengthXZ(e.Subtract(s)));
  gLastStraight = 1;
  gLastLateral = LengthXZ(f.Subtract(p));
  return t;
}

float GetLastLateralOffset() { return gLastLateral; }
int GetLastStraightFlag() { return gLastStraight; }

namespace {

// A block without an arc: along the chord from S to E, with the lateral
// offset turning from the across direction at S to the one at E. A block
// that runs along +x with both across lines along z gets exactly
// (|E - S| t, 0, lateral); one that turns too little to have an arc still
// starts and ends on the across lines of its neighbours.
Vec3 StraightPointAt(float t, float lateral, const Vec3& s, const Vec3& sd, const Vec3& e, const Vec3& ed) {
  const Vec3 chord = e.Subtract(s);
  const float length = LengthXZ(chord);
  const float ux = chord.x / length, uz = chord.z / length;
  auto across = [&](const Vec3& d) {
    const float l = LengthXZ(d);
    return l > 0.0f ? Vec3(d.x / l, 0, d.z / l) : Vec3(-uz, 0, ux);
  };
  const Vec3 a0 = across(sd.Subtract(s)), a1 = across(ed.Subtract(e));
  const float ax = a0.x + (a1.x - a0.x) * t, az = a0.z + (a1.z - a0.z) * t;
  // S is not added: the result is relative to S, which agrees with the arc case because
  // BlockPointAt expects S at the origin.
  return Vec3(ux * length * t + ax * lateral, 0, uz * length * t + az * lateral);
}

}  // namespace

Vec3 BlockPointAt(float t, float lateral, const Vec3& s, const Vec3& sd, const Vec3& e, const Vec3& ed,
                  int centreSide) {
  const Vec3 x = IntersectLinesXZ(s, sd, e, ed);
  if (!IsNoCrossing(x) && LengthXZ(x) <= 99999.0f) {
    float r = LengthXZ(x.Subtract(s));
    // With the radius negated, a positive lateral offset points to +z at the start whichever way
    // the block bends. Centre (0, 500), t = 0 and lateral 20 give l = -480 and z = 500 - 480 = 20.
    if (centreSide != 0) r = -r;
    const Vec3 across(0, 0, 100);
    const float a1 = SignedAngleXZ(across, sd.Subtract(s));
    const float a2 = SignedAngleXZ(across, ed.Subtract(e));
    t = Clamp01(t);
    if (a1 != a2) {
      // SignedAngleXZ counts +z towards +x as negative, while the sine and cosine below need it
      // positive, hence the minus.
      const float theta = -(a1 + (a2 - a1) * t) * 2.0f * kPi / 360.0f;
      const float l = lateral + r;
      return Vec3(x.x + l * std::sin(theta), x.y, x.z + l * std::cos(theta));
    }
  }
  if (e.x != s.x || e.z != s.z) return StraightPointAt(Clamp01(t), lateral, s, sd, e, ed);
  return Vec3(0, 0, 0);
}

float OffRoadProfileHeight(int type, float t, float b) {
  // Cleared on every call, so the flag describes the latest profile query only.
  gOffRoad = 0;
  const float x = std::fabs(b);
  switch (type) {
    case 0:
    case 8:
      if (x > 244.0f) {
        gOffRoad = 1;
        const float h = (x - 244.0f) * 0.51f;
        return h > 192.0f ? 204.0f : h;
      }
      return 0.0f;
    case 1:
      if (x > 176.0f) {
        gOffRoad = 1;
        return (x - 176.0f) * 0.2f;
      }
      return 0.0f;
    case 2:
      if (x > 136.0f) {
        gOffRoad = 1;
        const float h = (x - 136.0f) * -0.45f;
        return h < -240.0f ? -240.0f : h;
      }
      return 0.0f;
    // The bank sinks to let the crossing road through: its cap falls from 196 at t = 0.2 to 0 at
    // 0.4, and climbs back from 0.75 to 196 at 0.95. This type leaves the off-road flag at 0.
    case 4: {
      float h = x > 244.0f ? (x - 244.0f) * 0.49f : 0.0f;
      // The crossing road runs through the middle of the block.
      if (t > 0.2f && t < 0.95f) {
        if (t <= 0.4f) {
          const float cap = (0.4f - t) * 5.0f * 196.0f;
          if (h > cap) h = cap;
        } else if (t < 0.75f) {
          h = 0.0f;
        } else {
          const float cap = (t - 0.75f) * 5.0f * 196.0f;
          if (h > cap) h = cap;
        }
      }
      return h < 196.0f ? h : 196.0f;
    }
    case 5:
    case 6: {
      // One side drops and the other rises, mirrored between the two types. Type 5 gives -90 at b
      // = 336 and 95 at b = -336.
      const float lean = type == 5 ? b : -b;
      float h;
      if (lean > 136.0f)
        h = (lean - 136.0f) * -0.45f;
      else if (lean < -136.0f)
        h = (-lean - 136.0f) * 0.475f;
      else
        return 0.0f;
      gOffRoad = 1;
      if (h < -240.0f) h = -240.0f;
      if (h > 192.0f) h = 192.0f;
      return h;
    }
    case 7:
      if (x > 176.0f) {
        gOffRoad = 1;
        return (x - 176.0f) * 0.49f;
      }
      return 0.0f;
    case 9:
      if (x > 244.0f) {
        gOffRoad = 1;
        // The bank flattens out towards the end of the block; type 10 does the reverse and grows
        // from nothing.
        return 0.48f * (1.0f - t) * (x - 244.0f);
      }
      return 0.0f;
    case 10:
      if (x > 244.0f) {
        gOffRoad = 1;
        return 0.48f * t * (x - 244.0f);
      }
      return 0.0f;
    default:
      return 0.0f;
  }
}

int IsOffRoad() { return gOffRoad; }

void SetOffRoadProfileEnabled(int on) {
  gProfileEnabled = on;
  // A height cached with the other setting would be wrong now.
  gHeightCache.valid = false;
}

int GetOffRoadProfileEnabled() { return gProfileEnabled; }

void ResetRoadHeightCache() { gHeightCache.valid = false; }

float RoadHeightAtBlock(int i, float x, float z) {
  const int count = gBlockCount < kMaxTrackBlocks ? gBlockCount : kMaxTrackBlocks;
  // An arc needs the next block too, so with 50 blocks only 0 to 48 have one. This path touches
  // neither the cache nor the off-road flag.
  if (i > count - 2 || i < 0) {
    // Past the last arc (or before the first): the far-field ground.
    int h = i < 0 ? 0 : i;
    if (h > count - 1) h = count - 1;
    const TrackBlock* b = h >= 0 ? gTrackBlocks[h] : nullptr;
    const float height = b ? b->height : 0.0f;
    return (std::sin(0.00312495f * x) + std::cos(0.0047593f * z)) * 20.0f + height + 0.5f;
  }
  if (gHeightCache.valid && gHeightCache.block == i && gHeightCache.x == x && gHeightCache.z == z)
    return gHeightCache.result;
  const TrackBlock* bi = gTrackBlocks[i];
  const TrackBlock* bn = gTrackBlocks[i + 1];
  if (!bi || !bn) return 0.5f;
  const Vec3& s = bi->position;
  const Vec3& e = bn->position;
  const float t = BlockParameterAt(Vec3(x, 0, z), s, s.Add(AcrossOf(bi)), e, e.Add(AcrossOf(bn)));
  const float lat = GetLastLateralOffset();
  const float h0 = bi->height, h1 = bn->height;
  // The blend has zero slope at both ends, so this part of the height has no kink between blocks.
  // From 0 to 100 at t = 0.25 it gives 15.625 + 0.5.
  const float base = h0 + (h1 - h0) * t * t * (3.0f - 2.0f * t) + 0.5f;
  const float m = std::fabs(lat * 0.005f);
  const float a = m < 3.0f ? m : 3.0f;
  float u = 0.0f;
  // The cube keeps these bumps off the road: the factor is 0.125 at offset 100 and 27 from 600 on,
  // and the term stops at 900.
  if (m < 4.5f) u = (std::sin(0.00412495f * x) + std::cos(0.0057593f * z)) * a * a * a;
  u += (std::sin(0.00162362f * x) + std::cos(0.0017125f * z)) * 30.0f -
       (std::cos(0.00191022f * x) + std::sin(0.0012234f * z)) * 30.0f;
  if (GetLastStraightFlag() == 0 && m < 4.0f) {
    // Curves lean into the bend, most in the middle of the block.
    const float w = t > 0.5f ? 1.0f - t : t;
    u += lat * std::fabs(bi->direction.z) * 2.0f * w * 0.1f;
  }
  // Fades waves and lean to nothing at mid-block for these two side types, and leaves them whole
  // at the ends.
  if (bi->sideType == 4 || bi->sideType == 8) u *= 1.0f - std::fabs(std::sin(t * kPi));
  float result = u + base;
  if (gProfileEnabled) result += OffRoadProfileHeight(bi->sideType, t, lat);
  gHeightCache = HeightCache{true, i, x, z, result};
  return result;
}

// The user pointer is kept and passed back on each query, so it must stay valid until the source
// is replaced.
void SetRoadBlockSource(RoadBlockSource source, void* user) {
  gBlockSource = source;
  gBlockSourceUser = user;
}

void SetRoadQueryBlock(int block) { gQueryBlock = block; }

// A source takes precedence; the block set by hand is kept and counts again once the source is
// null.
int GetRoadQueryBlock() { return gBlockSource ? gBlockSource(gBlockSourceUser) : gQueryBlock; }

float RoadHeightAt(float x, float z) { return RoadHeightAtBlock(GetRoadQueryBlock(), x, z); }
