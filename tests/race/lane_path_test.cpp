// The lane path, the road centre and the standings order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "race/lane_path.h"
#include "race/track_block.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Two straight blocks along +x, 1200 long, at heights 0 and 200.
class StraightRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      blocks_[i].position = Vec3(1200.0f * float(i), 0, 0);
      blocks_[i].height = 200.0f * float(i);
      blocks_[i].section = i == 0 ? 0 : 18;
      for (int k = 0; k < kBlockCentrePoints; ++k) blocks_[i].centre[k] = Vec3(30.0f * float(k), 0, 0);
      gTrackBlocks[i] = &blocks_[i];
    }
    gBlockCount = 2;
    BuildLanePath();
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) gTrackBlocks[i] = nullptr;
    gBlockCount = 0;
  }
  TrackBlock blocks_[2];
};

TEST_F(StraightRoad, SixLanesOnEitherSideOfTheMiddle) {
  EXPECT_EQ(gLanePositionCount, 80);
  const float offsets[kLaneCount] = {-184, -116, -50, 50, 116, 184};
  for (int p : {0, 1, 39, 40, 79}) {
    const LanePathPoint& point = gLanePath[p];
    // Lanes stand midway between a point and the one before; the first
    // point has no step to turn, and its across direction is +z.
    const float midX = p == 0 ? 0.0f : 30.0f * float(p % 40) - 15.0f + (p >= 40 ? 1200.0f : 0.0f);
    for (int lane = 0; lane < kLaneCount; ++lane) {
      const LaneSample& s = point.lanes[lane];
      EXPECT_NEAR(s.x, midX, 1e-3f) << p;
      EXPECT_NEAR(s.z, offsets[lane], 1e-3f) << p << " lane " << lane;
      EXPECT_EQ(s.block, p / 40);
      EXPECT_EQ(s.spare1, 0);
      EXPECT_EQ(s.spare2, 0);
      EXPECT_EQ(s.laneClass, p < 40 ? 3 : 2);
      EXPECT_EQ(s.distance, point.lanes[0].distance);
    }
  }
  // Distances: 0.05 x the horizontal step, only growing.
  EXPECT_EQ(gLanePath[0].lanes[0].distance, 0.0f);
  EXPECT_NEAR(gLanePath[1].lanes[0].distance, 1.5f, 1e-5f);
  EXPECT_NEAR(gLanePath[40].lanes[0].distance, (39 * 30 + 30) * 0.05f, 1e-3f);
  for (int p = 1; p < gLanePositionCount; ++p) EXPECT_GT(gLanePath[p].lanes[0].distance, gLanePath[p - 1].lanes[0].distance);
  EXPECT_EQ(gTrackLength, gLanePath[79].lanes[0].distance);
}

TEST_F(StraightRoad, HeightsEaseBetweenTheBlocks) {
  for (int k : {0, 1, 20, 39}) {
    const float s = std::max(0.0f, (float(k) - 0.5f) * 0.025f);
    const float expected = 0.0f + (std::sin((s - 0.5f) * kPi) + 1.0f) * 200.0f * 0.5f;
    EXPECT_NEAR(gLanePath[k].lanes[3].y, expected, 1e-3f) << k;
  }
  // The last block eases to its own height.
  EXPECT_NEAR(gLanePath[60].lanes[0].y, 200.0f, 1e-3f);
}

TEST_F(StraightRoad, RoadCentreLiesBetweenTheMiddleLanes) {
  const Vec3 c = RoadCentreAt(1, 0);
  const LaneSample& l2 = gLanePath[40].lanes[2];
  const LaneSample& l3 = gLanePath[40].lanes[3];
  EXPECT_NEAR(c.x, (l2.x + l3.x) / 2, 1e-3f);
  EXPECT_NEAR(c.z, (l2.z + l3.z) / 2, 1e-3f);
  const Vec3 across = GetRoadAcross();
  EXPECT_NEAR(across.x, l3.x - l2.x, 1e-3f);
  EXPECT_NEAR(across.z, 100.0f, 1e-3f);  // from lane 2 towards lane 3
  EXPECT_EQ(across.y, 0.0f);
  // Halfway along block 0: between points 19 and 20.
  const Vec3 half = RoadCentreAt(0, 50);
  EXPECT_GT(half.x, gLanePath[19].lanes[2].x);
  EXPECT_LT(half.x, gLanePath[20].lanes[2].x + 1e-3f);
}

TEST(RaceOrder, RanksByDistanceAndKeepsSlotOrderOnTies) {
  gTrackLength = 1000.0f;
  float distances[kRaceSlots];
  for (int s = 0; s < kRaceSlots; ++s) distances[s] = float((s * 7) % 5) * 100.0f;  // many ties
  distances[31] = 2000.0f;  // past the end: the last rank
  distances[30] = -5.0f;    // before the start: with the first
  int ranks[kRaceSlots];
  SortRaceOrder(distances, ranks);
  EXPECT_EQ(gRaceOrder[31], 31);
  for (int r = 1; r < kRaceSlots; ++r) {
    const float a = std::clamp(distances[gRaceOrder[r - 1]], 0.0f, 1000.0f);
    const float b = std::clamp(distances[gRaceOrder[r]], 0.0f, 1000.0f);
    ASSERT_LE(a, b);
    if (a == b) {
      EXPECT_LT(gRaceOrder[r - 1], gRaceOrder[r]) << "slot order on a tie";
    }
  }
  for (int r = 0; r < kRaceSlots; ++r) EXPECT_EQ(ranks[gRaceOrder[r]], r);
}

TEST(RaceOrder, RadixSortUsesBothBytes) {
  RaceKey keys[kRaceSlots];
  for (int i = 0; i < kRaceSlots; ++i) keys[i] = RaceKey{i, (i % 4) * 256 + (31 - i)};
  RadixSortRaceKeys(keys);
  for (int i = 1; i < kRaceSlots; ++i) EXPECT_LT(keys[i - 1].key, keys[i].key);
  EXPECT_EQ(keys[0].slot, 28);  // key 3, the smallest
}

}  // namespace
