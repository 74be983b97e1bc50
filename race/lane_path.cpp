/*
 * Turns the built track blocks into one run of points with cumulative distances, then uses it to
 * find the road centre at a percentage of a block and to rank the cars. BuildLanePath has to run
 * first, because RoadCentreAt and SortRaceOrder read the points, the point count and the track
 * length it fills. RoadCentreAt also leaves its lane 2 to lane 3 vector in shared state, so
 * GetRoadAcross answers for the latest call. SortRaceOrder scales distances by the track length
 * into 16-bit keys and hands them to the radix sort.
 */
#include "race/lane_path.h"

#include <cmath>
#include <cstring>

#include "race/road_tables.h"
#include "race/track_block.h"

LanePathPoint gLanePath[kLanePathBlocks * kLanePointsPerBlock];
int gLanePositionCount = 0;
float gTrackLength = 0.0f;
int gRaceOrder[kRaceSlots] = {};

namespace {

Vec3 gRoadAcross(0, 0, 0);

constexpr float kPi = 3.14159265358979f;
// Signed distances along the across vector. For a step toward +z that vector is (-1, 0, 0), so
// lane 0 lands at x +184 and lane 5 at x -184.
constexpr float kLaneOffsets[kLaneCount] = {-184.0f, -116.0f, -50.0f, 50.0f, 116.0f, 184.0f};

// Rotates only, with rows 0 to 2 of the matrix; the caller adds the block position.
Vec3 Turned(const Vec3& v, const Matrix4& m) {
  return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

Vec3 Lerp(const LaneSample& a, const LaneSample& b, float l) {
  return Vec3(a.x + (b.x - a.x) * l, a.y + (b.y - a.y) * l, a.z + (b.z - a.z) * l);
}

}  // namespace

void BuildLanePath() {
  int count = gBlockCount < kLanePathBlocks ? gBlockCount : kLanePathBlocks;
  if (count < 0) count = 0;
  float dist = 0.0f;
  Vec3 q(0, 0, 0), previousD(0, 0, 0);
  bool first = true;
  int filled = 0;
  for (int b = 0; b < count; ++b) {
    const TrackBlock* block = gTrackBlocks[b];
    if (!block) break;
    const TrackBlock* next = b + 1 < count ? gTrackBlocks[b + 1] : nullptr;
    const float h0 = block->height, h1 = next ? next->height : block->height;
    const int laneClass = RoadSectionLaneClass(block->section);
    for (int k = 0; k < kLanePointsPerBlock; ++k) {
      const Vec3 p = block->position.Add(Turned(block->centre[k], block->local));
      if (first) {
        // No point comes before the first, so one is mirrored through the block position. The
        // first midpoint then falls on that position.
        q = block->position.Subtract(Turned(block->centre[0], block->local));
        first = false;
      }
      const Vec3 d = p.Subtract(q);
      Vec3 turned(d.z, d.y, -d.x);
      if (d.x == 0.0f && d.z == 0.0f) {
        // No step across the ground: keep the last heading.
        turned = (previousD.x != 0.0f || previousD.y != 0.0f || previousD.z != 0.0f) ? previousD : Vec3(0, 0, -1);
      }
      const Vec3 across = Vec3::Normalized(turned).Negated();
      dist += std::sqrt(d.x * d.x + d.z * d.z) * 0.05f;
      // Samples sit midway between two centre points, hence k - 0.5, held at 0 for k = 0. With
      // heights 0 and 100, k = 20 gives about 48 and k = 39 about 99.7; the next block starts at
      // 100.
      const float s = (float(k) - 0.5f) * 0.025f > 0.0f ? (float(k) - 0.5f) * 0.025f : 0.0f;
      const float y = h0 + (std::sin((s - 0.5f) * kPi) + 1.0f) * (h1 - h0) * 0.5f;
      const Vec3 mid = p.Add(q).Scale(0.5f);
      LanePathPoint& point = gLanePath[b * kLanePointsPerBlock + k];
      for (int lane = 0; lane < kLaneCount; ++lane) {
        const Vec3 at = mid.Add(across.Scale(kLaneOffsets[lane]));
        point.lanes[lane] = LaneSample{at.x, y, at.z, b, 0, laneClass, 0, dist};
      }
      previousD = d;
      q = p;
      ++filled;
    }
  }
  gLanePositionCount = filled;
  gTrackLength = filled > 0 ? gLanePath[filled - 1].lanes[0].distance : 0.0f;
}

Vec3 RoadCentreAt(int block, float percent) {
  const int blocks = gLanePositionCount / kLanePointsPerBlock;
  if (blocks <= 0) {
    gRoadAcross = Vec3(0, 0, 0);
    return Vec3(0, 0, 0);
  }
  if (block < 0) block = 0;
  if (block > blocks - 1) block = blocks - 1;
  const int first = block * kLanePointsPerBlock;
  const float d0 = gLanePath[first].lanes[0].distance;
  const float d39 = gLanePath[first + kLanePointsPerBlock - 1].lanes[0].distance;
  const float f = d0 + (d39 - d0) * percent * 0.01f;
  // Finds the last point of the block not beyond f. With distances 100, 102, ... 178 and 50
  // percent, f is 139, j is the point at 138 and l becomes 0.5.
  int j = first;
  for (int k = 1; k < kLanePointsPerBlock; ++k)
    if (gLanePath[first + k].lanes[0].distance <= f) j = first + k;
  float l = 0.0f;
  const bool hasNext = j + 1 < gLanePositionCount;
  if (hasNext) {
    const float span = gLanePath[j + 1].lanes[0].distance - gLanePath[j].lanes[0].distance;
    if (span > 0.0f) l = (f - gLanePath[j].lanes[0].distance) / span;
  }
  const LanePathPoint& pj = gLanePath[j];
  const LanePathPoint& pn = hasNext ? gLanePath[j + 1] : pj;
  const Vec3 a = Lerp(pj.lanes[2], pn.lanes[2], l);
  const Vec3 b = Lerp(pj.lanes[3], pn.lanes[3], l);
  gRoadAcross = Vec3(b.x - a.x, 0.0f, b.z - a.z);
  return a.Add(b).Scale(0.5f);
}

Vec3 GetRoadAcross() { return gRoadAcross; }

void RadixSortRaceKeys(RaceKey keys[kRaceSlots]) {
  RaceKey buffer[kRaceSlots];
  // The low byte goes first because the second pass keeps the order of equal high bytes. 0x0102
  // and 0x0201 swap in the first pass and swap back in the second.
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass * 8;
    int counts[256] = {};
    for (int i = 0; i < kRaceSlots; ++i) ++counts[(keys[i].key >> shift) & 0xFF];
    int starts[256];
    int sum = 0;
    for (int v = 0; v < 256; ++v) {
      starts[v] = sum;
      sum += counts[v];
    }
    for (int i = 0; i < kRaceSlots; ++i) buffer[starts[(keys[i].key >> shift) & 0xFF]++] = keys[i];
    std::memcpy(keys, buffer, sizeof buffer);
  }
}

void SortRaceOrder(const float distances[kRaceSlots], int ranks[kRaceSlots]) {
  RaceKey keys[kRaceSlots];
  for (int s = 0; s < kRaceSlots; ++s) {
    float k = gTrackLength > 0.0f ? distances[s] / gTrackLength * 65535.0f : 0.0f;
    // The negated test also turns a NaN into 0. A distance of 1000 on a track of 4000 is cut to
    // key 16383, so cars very close together can share a key.
    if (!(k > 0.0f)) k = 0.0f;
    if (k > 65535.0f) k = 65535.0f;
    keys[s] = RaceKey{s, int(k)};
  }
  RadixSortRaceKeys(keys);
  for (int r = 0; r < kRaceSlots; ++r) {
    gRaceOrder[r] = keys[r].slot;
    if (ranks) ranks[keys[r].slot] = r;
  }
}
