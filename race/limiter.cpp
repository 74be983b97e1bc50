/*
 * Holds the wall outlines as constant point lists and works out the push for a point that has
 * crossed one. A Limiter copies its row, so the copy can be converted and moved while the table
 * stays constant. The markers stay in the copied list, where PushOut uses them to tell which side
 * a wall point belongs to and where a run of points stops. Code that converts or moves the points
 * must therefore leave the markers as they are. UpdateSide only sets the active flag, which
 * PushOut does not read.
 */
#include "race/limiter.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

constexpr float M = kLimiterMarker;

// Edge profiles: side 2 at +w for x = 0, 10, ..., 100 (or the row's own x),
// then side 1 at -w.
#define KR_EDGE(x0, w0, x1, w1, x2, w2, x3, w3, x4, w4, x5, w5, x6, w6, x7, w7, x8, w8, x9, w9, x10, w10)      \
  {                                                                                                              \
    {M, 2, 0}, {x0, 0, w0}, {x1, 0, w1}, {x2, 0, w2}, {x3, 0, w3}, {x4, 0, w4}, {x5, 0, w5}, {x6, 0, w6},     \
        {x7, 0, w7}, {x8, 0, w8}, {x9, 0, w9}, {x10, 0, w10}, {M, 1, 0}, {x0, 0, -(w0)}, {x1, 0, -(w1)},       \
        {x2, 0, -(w2)}, {x3, 0, -(w3)}, {x4, 0, -(w4)}, {x5, 0, -(w5)}, {x6, 0, -(w6)}, {x7, 0, -(w7)},       \
        {x8, 0, -(w8)}, {x9, 0, -(w9)}, {x10, 0, -(w10)}, { M, 317, 0 }                                         \
  }
// The eleven widths stand at 0, 10, ... 100 percent. With both sides and the two side markers, a
// row counts 24 points before its end marker.
#define KR_EVEN(w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10) \
  KR_EDGE(0, w0, 10, w1, 20, w2, 30, w3, 40, w4, 50, w5, 60, w6, 70, w7, 80, w8, 90, w9, 100, w10)
#define KR_FLAT(w) KR_EVEN(w, w, w, w, w, w, w, w, w, w, w)

// Constant widths. The tapering rows below start and end on them, as row 7 does with 20 (row 0)
// and 12 (row 3). A width changed here must change there too, or adjoining walls stop lining up.
const Vec3 kRow0[] = KR_FLAT(20);
const Vec3 kRow1[] = KR_FLAT(17);
const Vec3 kRow2[] = KR_FLAT(13);
const Vec3 kRow3[] = KR_FLAT(12);
const Vec3 kRow4[] = KR_FLAT(8.5f);
const Vec3 kRow5[] = KR_FLAT(4.3f);
const Vec3 kRow6[] = KR_FLAT(16);
// Tunnel mouths: the road narrows into the tunnel and widens out of it.
const Vec3 kRow7[] = KR_EDGE(0, 20, 10, 20, 20, 20, 30, 17, 44, 12, 50, 12, 60, 12, 70, 12, 80, 12, 90, 12, 100, 12);
// Not an exact mirror of row 7: this one widens between 55 and 70 percent, while row 7 narrows
// between 20 and 44.
const Vec3 kRow8[] = KR_EDGE(0, 12, 10, 12, 20, 12, 30, 12, 40, 12, 55, 12, 60, 17, 70, 20, 80, 20, 90, 20, 100, 20);
const Vec3 kRow9[] = KR_EDGE(0, 17, 10, 17, 20, 17, 30, 14, 44, 8.5f, 50, 8.5f, 60, 8.5f, 70, 8.5f, 80, 8.5f, 90, 8.5f,
                             100, 8.5f);
const Vec3 kRow10[] = KR_EDGE(0, 8.5f, 10, 8.5f, 20, 8.5f, 30, 8.5f, 40, 8.5f, 55, 8.5f, 60, 14, 70, 17, 80, 17, 90, 17,
                              100, 17);
// Rows 11 and 12, 13 and 14, 15 and 16 are mirrored pairs: the widths of one read backwards give
// the other.
const Vec3 kRow11[] = KR_EVEN(17, 17, 17, 17, 16, 14, 12, 10, 8, 6, 4.3f);
const Vec3 kRow12[] = KR_EVEN(4.3f, 6, 8, 10, 12, 14, 16, 17, 17, 17, 17);
const Vec3 kRow13[] = KR_EVEN(17, 17, 17, 17, 17, 17, 16, 16, 16, 16, 16);
const Vec3 kRow14[] = KR_EVEN(16, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17);
const Vec3 kRow15[] = KR_EVEN(16, 15.2f, 14.4f, 13.6f, 12.8f, 12, 11.2f, 10.4f, 9.6f, 8.7f, 8.5f);
const Vec3 kRow16[] = KR_EVEN(8.5f, 8.7f, 9.6f, 10.4f, 11.2f, 12, 12.8f, 13.6f, 14.4f, 15.2f, 16);

#undef KR_FLAT
#undef KR_EVEN
#undef KR_EDGE

// Dividers: one side each, bending away beyond the block's ends (and, for
// the islands, between them) so that a car can cross there.
const Vec3 kRow17[] = {{M, 1, 0},   {-1, 0, -20}, {0, 0, 0.1f},  {10, 0, 0.1f}, {20, 0, 0.1f}, {30, 0, 0.1f},
                       {40, 0, 0.1f}, {50, 0, 0.1f}, {60, 0, 0.1f}, {70, 0, 0.1f}, {80, 0, 0.1f}, {90, 0, 0.1f},
                       {100, 0, 0.1f}, {101, 0, -20}, {M, 317, 0}};
const Vec3 kRow18[] = {{M, 2, 0},    {-1, 0, 20},   {0, 0, -0.1f},  {10, 0, -0.1f}, {20, 0, -0.1f},
                       {30, 0, -0.1f}, {40, 0, -0.1f}, {50, 0, -0.1f}, {60, 0, -0.1f}, {70, 0, -0.1f},
                       {80, 0, -0.1f}, {90, 0, -0.1f}, {100, 0, -0.1f}, {101, 0, 20},   {M, 317, 0}};
// s = 1 gives side 1, s = -1 gives side 2 with the offsets negated. The wall stands at 0.4 over
// 0..13.75, 30..43.75 and 61.25..75 percent and swings out to 40 on the opposite side in the gaps.
#define KR_ISLANDS19(s)                                                                                          \
  {                                                                                                              \
    {M, (s) > 0 ? 1.0f : 2.0f, 0}, {-1, 0, -40 * (s)}, {0, 0, 0.4f * (s)}, {10, 0, 0.4f * (s)},                   \
        {13.75f, 0, 0.4f * (s)}, {22, 0, -40 * (s)}, {29, 0, -40 * (s)}, {30, 0, 0.4f * (s)}, {35, 0, 0.4f * (s)}, \
        {40, 0, 0.4f * (s)}, {43.75f, 0, 0.4f * (s)}, {48, 0, -40 * (s)}, {58, 0, -40 * (s)},                   \
        {61.25f, 0, 0.4f * (s)}, {65, 0, 0.4f * (s)}, {70, 0, 0.4f * (s)}, {75, 0, 0.4f * (s)},                 \
        {76, 0, -40 * (s)}, {101, 0, -40 * (s)}, { M, 317, 0 }                                                  \
  }
// The same scheme with shorter islands, at 0..9.37, 28.12..37.5 and 56.25..65.62 percent.
#define KR_ISLANDS21(s)                                                                                          \
  {                                                                                                              \
    {M, (s) > 0 ? 1.0f : 2.0f, 0}, {-1, 0, -40 * (s)}, {0, 0, 0.4f * (s)}, {9.37f, 0, 0.4f * (s)},                \
        {11, 0, -40 * (s)}, {22, 0, -40 * (s)}, {27, 0, -40 * (s)}, {28.12f, 0, 0.4f * (s)}, {32, 0, 0.4f * (s)}, \
        {35, 0, 0.4f * (s)}, {37.5f, 0, 0.4f * (s)}, {38.5f, 0, -40 * (s)}, {48, 0, -40 * (s)},                 \
        {52, 0, -40 * (s)}, {56.25f, 0, 0.4f * (s)}, {58, 0, 0.4f * (s)}, {62, 0, 0.4f * (s)},                  \
        {65.62f, 0, 0.4f * (s)}, {66.8f, 0, -40 * (s)}, {76, 0, -40 * (s)}, {101, 0, -40 * (s)}, { M, 317, 0 }  \
  }
const Vec3 kRow19[] = KR_ISLANDS19(1);
const Vec3 kRow20[] = KR_ISLANDS19(-1);
const Vec3 kRow21[] = KR_ISLANDS21(1);
const Vec3 kRow22[] = KR_ISLANDS21(-1);
#undef KR_ISLANDS19
#undef KR_ISLANDS21

// Stands for a missing neighbour in PushOut, which recognises it by x alone.
const Vec3 kInvalidPoint(-999999.0f, 0.0f, 0.0f);

float LengthXZ(float x, float z) { return std::sqrt(x * x + z * z); }

}  // namespace

// Entry N must hold kRowN, since rows are asked for by index. Raising kLimiterProfileRows without
// adding an entry would leave a null list for the point scan to read.
const LimiterProfile gLimiterProfileTable[kLimiterProfileRows] = {
    {kRow0, 1},   {kRow1, 2},   {kRow2, 3},   {kRow3, 4},   {kRow4, 5},   {kRow5, 6},   {kRow6, 7},   {kRow7, 8},
    {kRow8, 9},   {kRow9, 10},  {kRow10, 11}, {kRow11, 12}, {kRow12, 13}, {kRow13, 14}, {kRow14, 15}, {kRow15, 16},
    {kRow16, 17}, {kRow17, 18}, {kRow18, 19}, {kRow19, 20}, {kRow20, 21}, {kRow21, 22}, {kRow22, -1}};

int LimiterProfilePointCount(int row) {
  if (row < 0 || row >= kLimiterProfileRows) return 0;
  const Vec3* p = gLimiterProfileTable[row].points;
  // The side markers are counted too. The scan has no bound of its own, so a list without the 317
  // marker would be read past its end.
  int n = 0;
  while (!(p[n].x == kLimiterMarker && p[n].y == 317.0f)) ++n;
  return n;
}

Limiter::Limiter(int row, int block, int s) : profileRow(row), blockIndex(block), side(s) {
  const int n = LimiterProfilePointCount(row);
  if (row < 0 || row >= kLimiterProfileRows) {
    std::printf("Limiter profile %d does not exist.\n", row);
    std::fflush(stdout);
    return;
  }
  // The extra place is for the end marker, which the loop below copies by running to i <= n. If
  // the allocation fails, count stays 0 and points null, and PushOut returns zero.
  points = new (std::nothrow) Vec3[size_t(n) + 1];
  if (!points) {
    std::printf("Out of memory.\n");
    std::fflush(stdout);
    return;
  }
  for (int i = 0; i <= n; ++i) points[i] = gLimiterProfileTable[row].points[i];
  count = n;
}

Limiter::~Limiter() { delete[] points; }

// At s = 0 neither divider half is active. A new limiter, the edge included, starts inactive until
// this is called.
void Limiter::UpdateSide(float s) {
  if (side == 1)
    active = s < 0.0f ? 1 : 0;
  else if (side == 2)
    active = s > 0.0f ? 1 : 0;
  else
    active = 1;
}

// Takes the nearest wall point, tries the two segments that meet there, and answers from the first
// one the point has crossed. No other segment is looked at.
Vec3 Limiter::PushOut(float x, float z) const {
  const Vec3 zero(0, 0, 0);
  if (!points) return zero;
  // The nearest point below 400, and the side of the sublist it is in.
  int nearest = -1, nearestSide = 0, currentSide = 0;
  float best = 400.0f;
  for (int i = 0; i <= count; ++i) {
    const Vec3& p = points[i];
    if (IsLimiterMarker(p)) {
      if (p.y == 1.0f || p.y == 2.0f) currentSide = int(p.y);
      continue;
    }
    const float d = LengthXZ(p.x - x, p.z - z);
    if (d < best) {
      best = d;
      nearest = i;
      nearestSide = currentSide;
    }
  }
  if (nearest < 0) return zero;
  auto neighbour = [this](int i) {
    // A marker counts as no neighbour, so no segment joins the end of side 2 to the start of side
    // 1.
    if (i < 0 || i > count || IsLimiterMarker(points[i])) return kInvalidPoint;
    return points[i];
  };
  Vec3 a = neighbour(nearest - 1), b = neighbour(nearest + 1);
  const Vec3 n = points[nearest];
  // Side 1 runs the other way, so that both walls push toward the road.
  if (nearestSide == 1) std::swap(a, b);
  const Vec3 segments[2][2] = {{a, n}, {n, b}};
  for (const auto& seg : segments) {
    const Vec3& u = seg[0];
    const Vec3& v = seg[1];
    if (u.x == kInvalidPoint.x || v.x == kInvalidPoint.x) continue;
    // u + p lies behind the wall and u - p on the road side, so a point closer to u + p has
    // crossed. For u (0, 20), v (10, 20) and the point (5, 23), the distances are 8.6 and 13.9.
    const float px = u.z - v.z, pz = v.x - u.x;
    const float l1 = LengthXZ(u.x + px - x, u.z + pz - z);
    const float l2 = LengthXZ(u.x - px - x, u.z - pz - z);
    const float uv = LengthXZ(v.x - u.x, v.z - u.z);
    // The point must be nearer to both ends than the segment is long, which rejects points past
    // its ends or far behind it: a wall 10 long reaches about 8.7 at its middle. A segment of zero
    // length fails too, so Normalized gets no zero vector from here.
    if (l1 < l2 && uv > LengthXZ(v.x - x, v.z - z) && uv > LengthXZ(u.x - x, u.z - z)) {
      const Vec3 dir = Vec3::Normalized(v.Subtract(u));
      // The push is the difference of the two distances, not the depth. In the example, 3 behind
      // the wall, it is 5.3 and the result is (0, 0, -5.3).
      const float k = std::fabs(l2 - l1);
      return Vec3(k * dir.z, 0.0f, -k * dir.x);
    }
  }
  return zero;
}
