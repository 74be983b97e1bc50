// The lane chooser: costs, advice and lane changes.
#include <gtest/gtest.h>

#include "race/lane_chooser.h"

namespace {

LaneChooser Chooser(int aiType, int direction, int lane, float distance = 1000.0f) {
  LaneChooser c;
  c.aiType = aiType;
  c.direction = direction;
  c.currentLane = c.targetLane = lane;
  c.distance = distance;
  c.speed = 10.0f;
  c.wantedSpeed = 10.0f;
  return c;
}

LaneNeighbour Car(int lane, float distance, int direction, int slot = 20) {
  LaneNeighbour n;
  n.slot = slot;
  n.lane = lane;
  n.distance = distance;
  n.direction = direction;
  return n;
}

TEST(LaneChooser, ConstructionLeavesEverythingEmpty) {
  LaneChooser c;
  EXPECT_EQ(c.direction, 1);
  EXPECT_EQ(c.aiType, 0);
  EXPECT_EQ(c.currentLane, 0);
  EXPECT_EQ(c.blend, 0.0f);
  EXPECT_GE(c.maskTimer, 0);
  EXPECT_LE(c.maskTimer, 31);
  EXPECT_GE(c.neighbourTimer, 0);
  EXPECT_LE(c.neighbourTimer, 15);
  EXPECT_EQ(c.rethinkTimer, 0);
  for (const LaneNeighbour& n : c.neighbours) {
    EXPECT_EQ(n.value, -1);
    EXPECT_FLOAT_EQ(n.distance, 9999999.0f);
  }
}

TEST(LaneChooser, BaseCostsMirrorByDirection) {
  LaneChooser fwd = Chooser(1, 1, 4), back = Chooser(1, -1, 1);
  const float row1[6] = {130, 110, 90, 30, 10, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(fwd.BaseCost(i), row1[i]) << i;
    EXPECT_FLOAT_EQ(back.BaseCost(i), row1[5 - i]) << i;
  }
  EXPECT_FLOAT_EQ(fwd.BaseCost(-1), 9999);
  EXPECT_FLOAT_EQ(fwd.BaseCost(6), 9999);
  EXPECT_FLOAT_EQ(fwd.TrafficCost(6), 9999);
}

TEST(LaneChooser, ClosedLanesCost) {
  LaneChooser fwd = Chooser(2, 1, 4);
  fwd.SetLaneMasks(1 << 3, 1 << 4, 1 << 5, 0, 0);
  EXPECT_FLOAT_EQ(fwd.BaseCost(3), 1 + 10);
  EXPECT_FLOAT_EQ(fwd.BaseCost(4), 0 + 50);
  EXPECT_FLOAT_EQ(fwd.BaseCost(5), 9999);
  EXPECT_GE(fwd.maskTimer, 30);
  EXPECT_LE(fwd.maskTimer, 37);
  LaneChooser back = Chooser(2, -1, 1);
  back.SetLaneMasks(1 << 0, 1 << 0, 0, 1 << 1, 1 << 2);
  EXPECT_FLOAT_EQ(back.BaseCost(0), 2);  // block +2 and +1 do not count backwards
  EXPECT_FLOAT_EQ(back.BaseCost(1), 0 + 50);
  EXPECT_FLOAT_EQ(back.BaseCost(2), 1 + 10);
}

TEST(LaneChooser, TrafficCosts) {
  LaneChooser c = Chooser(1, 1, 4, 1000);
  LaneNeighbour n[6];
  n[0] = Car(0, 1050, -1);  // oncoming ahead
  n[1] = Car(1, 950, -1);   // oncoming behind
  n[2] = Car(2, 1005, 1);   // alongside
  n[3] = Car(3, 1025, 1);   // half the look-ahead ahead
  n[4] = Car(4, 990, 1);    // half the look-behind behind
  n[5] = Car(5, 1200, 1);   // out of reach
  c.SetNeighbours(n);
  EXPECT_GE(c.neighbourTimer, 15);
  EXPECT_LE(c.neighbourTimer, 18);
  EXPECT_FLOAT_EQ(c.TrafficCost(0), 200);
  EXPECT_FLOAT_EQ(c.TrafficCost(1), 0);
  // Ahead 5 of 50: 120 x 0.9, times the floor 0.05 (the other car's speed is
  // 0 in an empty slot, so the closing term is 10 / 30), plus 100 alongside.
  float u = 10.0f / 30.0f;
  u += 0.05f * (1 - u);
  EXPECT_NEAR(c.TrafficCost(2), u * 120 * 0.9f + 100, 1e-3);
  EXPECT_NEAR(c.TrafficCost(3), u * 120 * 0.5f, 1e-3);
  EXPECT_NEAR(c.TrafficCost(4), 0.05f * 15 * 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(c.TrafficCost(5), 0);
  EXPECT_FLOAT_EQ(ClosingSpeedTerm(5, 4, 10, 0), 0);
  EXPECT_FLOAT_EQ(ClosingSpeedTerm(4, 5, 10, 4), 0.2f);
  EXPECT_FLOAT_EQ(ClosingSpeedTerm(4, 5, 4, 10), 0);
}

TEST(LaneChooser, RethinkLooksDownFirstThenUp) {
  // Lane 4 costs 10, lane 5 costs 0: not cheaper by the hysteresis of 15.
  LaneChooser stay = Chooser(1, 1, 4);
  stay.Rethink();
  EXPECT_EQ(stay.targetLane, 4);
  // A car alongside in lane 4: both neighbours are cheaper, lane 3 is
  // looked at first and taken although lane 5 is cheaper still.
  LaneChooser c = Chooser(1, 1, 4);
  LaneNeighbour n[6];
  n[4] = Car(4, 1003, 1);
  c.SetNeighbours(n);
  c.Rethink();
  EXPECT_EQ(c.targetLane, 3);
  LaneChooser back = Chooser(1, -1, 1);
  back.SetNeighbours(n);
  n[1] = Car(1, 997, -1);
  back.SetNeighbours(n);
  back.Rethink();
  EXPECT_EQ(back.targetLane, 2);  // direction -1: one lane up first
  LaneChooser p = Chooser(2, 1, 5);
  p.masks[2] = 1 << 5;  // own lane closed here
  p.Rethink();
  EXPECT_EQ(p.targetLane, 4);
}

TEST(LaneChooser, AdviceToBrakeOrAccelerate) {
  LaneChooser c = Chooser(1, 1, 5);
  c.wantedSpeed = 12;
  c.Rethink();
  EXPECT_EQ(c.accelerate, 1);
  EXPECT_EQ(c.brake, 0);
  c.wantedSpeed = 8;
  c.Rethink();
  EXPECT_EQ(c.accelerate, 0);
  EXPECT_EQ(c.brake, 1);
  c.wantedSpeed = 10;
  c.Rethink();
  EXPECT_EQ(c.accelerate, 0);
  EXPECT_EQ(c.brake, 0);
  // A lane blocked right ahead on every side: brake.
  LaneChooser b = Chooser(0, 1, 5);
  b.masks[2] = (1 << 4);
  LaneNeighbour n[6];
  n[5] = Car(5, 1004, 1);
  b.SetNeighbours(n);
  b.Rethink();
  EXPECT_EQ(b.targetLane, 5);
  EXPECT_EQ(b.brake, 1);
}

TEST(LaneChooser, LaneChangeTakesFiftySteps) {
  LaneChooser c = Chooser(1, 1, 4);
  c.rethinkTimer = 1000;
  c.SetTargetLane(5);
  EXPECT_EQ(c.CurrentLane(), 4);
  int steps = 0;
  while (c.currentLane != 5 && steps < 100) {
    c.Tick();
    ++steps;
  }
  EXPECT_GE(steps, 50);
  EXPECT_LE(steps, 52);
  EXPECT_EQ(c.targetLane, 5);
  EXPECT_EQ(c.blend, 0.0f);
}

TEST(LaneChooser, TurningBackAndRefusals) {
  LaneChooser c = Chooser(1, 1, 4);
  c.SetTargetLane(5);
  c.blend = 0.3f;
  c.SetTargetLane(4);  // back to the lane just left
  EXPECT_EQ(c.currentLane, 5);
  EXPECT_EQ(c.targetLane, 4);
  EXPECT_FLOAT_EQ(c.blend, 0.7f);
  EXPECT_EQ(c.CurrentLane(), 4);
  c.blend = 0.8f;
  c.SetTargetLane(3);  // too late to pick another
  EXPECT_EQ(c.targetLane, 4);
  LaneChooser same = Chooser(1, 1, 4);
  same.SetTargetLane(4);
  EXPECT_EQ(same.targetLane, 4);
  EXPECT_EQ(same.blend, 0.0f);
  same.SetTargetLane(6);
  same.SetTargetLane(-1);
  EXPECT_EQ(same.targetLane, 4);
}

TEST(LaneChooser, TickRethinksWhenDue) {
  LaneChooser c = Chooser(1, 1, 3);
  c.rethinkTimer = 1;
  c.Tick();
  EXPECT_GE(c.rethinkTimer, 16);
  EXPECT_LE(c.rethinkTimer, 31);
  EXPECT_EQ(c.targetLane, 4);  // 10 is cheaper than 30 by more than 15
  int before = c.maskTimer;
  c.Tick();
  EXPECT_EQ(c.maskTimer, before - 1);
}

TEST(LaneChooser, AnOddAiTypeDrivesAsTraffic) {
  LaneChooser c = Chooser(7, 1, 4);
  EXPECT_FLOAT_EQ(c.BaseCost(3), 30);
}

}  // namespace
