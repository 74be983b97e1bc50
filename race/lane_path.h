// The lane path: 40 points per block, six lanes each, laid once after the
// track is built. Every measure of progress along the road (the drivers,
// the lane chooser, the camera, the HUD, the standings, the dressing) is the
// cumulative distance of this path: 0.05 x the horizontal length, the same
// in all six lanes of a point.
//
// Lanes 0..2 lie on one side of the centre line, 3..5 on the other, at 184,
// 116 and 50 from it; lanes 0 and 5 are the outermost.
#pragma once
#include "engine/math3d.h"

inline constexpr int kLanePathBlocks = 148;
inline constexpr int kLanePointsPerBlock = 40;
inline constexpr int kLaneCount = 6;
inline constexpr int kRaceSlots = 32;

struct LaneSample {
  float x, y, z;  // y is the eased road height
  int block;
  int spare1;
  int laneClass;  // lanes each way on the block's section: 1, 2 or 3
  int spare2;
  float distance;  // cumulative road distance of the point
};

struct LanePathPoint {
  LaneSample lanes[kLaneCount];
};

extern LanePathPoint gLanePath[kLanePathBlocks * kLanePointsPerBlock];
extern int gLanePositionCount;  // points filled: block count x 40
extern float gTrackLength;      // the last point's lane-0 distance
extern int gRaceOrder[kRaceSlots];

// Fills the path from the blocks 0 .. gBlockCount - 1 (their positions,
// rotations, centre points and heights).
void BuildLanePath();
// The road centre at a percentage of a block's length, midway between lanes
// 2 and 3; leaves the across vector (from lane 2 to lane 3, y = 0).
Vec3 RoadCentreAt(int block, float percent);
Vec3 GetRoadAcross();

// Standings by distance along the path: gRaceOrder[rank] = slot, rank 0 the
// car farthest back; equal distances keep their slot order. ranks (if
// given) receives each slot's rank.
void SortRaceOrder(const float distances[kRaceSlots], int ranks[kRaceSlots]);

struct RaceKey {
  int slot;
  int key;  // 0..65535
};
// Stable two-pass radix sort of 32 records by key: low byte, then high byte.
void RadixSortRaceKeys(RaceKey keys[kRaceSlots]);
