// The lane chooser: every computer car decides, every 16 to 31 physics
// steps, which of the six lanes it wants and whether to speed up or brake.
// Each lane is scored by a fixed cost table per personality (aiType) plus
// the traffic in it; a lane change blends over 50 steps (1.25 s).
//
// Lanes are numbered 0..5 across the road: cars with direction +1 drive in
// 3..5, cars with direction -1 in 0..2. The race loop feeds the chooser the
// nearest car in each lane (every 15 to 18 steps) and the closed lanes of
// the blocks around the car (every 30 to 37 steps) and ticks it each step.
#pragma once
#include <cstdint>

struct LaneNeighbour {
  int32_t slot = 0;
  int32_t value = -1;  // the other car's speed (the race fills it; not read here)
  int32_t lane = 0;
  float distance = 9999999.0f;
  int32_t direction = 0;
};

// Per aiType (0 vans and trucks, 1 other traffic, 2 police and the player).
struct LaneCostRow {
  float base[6];        // lanes 0..5 for direction +1 (mirrored for -1)
  float aheadReach;     // look-ahead for a car ahead
  float aheadCost;      // a car right ahead
  float behindReach;
  float behindCost;
  float closingFloor;   // floor of the closing-speed factor
  float hysteresis;     // how much cheaper a neighbouring lane must be
  int32_t laneStep;     // -1
  float brakeAbove;     // a cost above which the advice is to brake
};
extern const LaneCostRow gLaneCostTable[3];

// 0 when own >= other; else (ownSpeed - otherSpeed) / 30 when closing in.
float ClosingSpeedTerm(float ownPos, float otherPos, float ownSpeed, float otherSpeed);

class LaneChooser {
 public:
  LaneChooser();

  float TrafficCost(int lane) const;
  float BaseCost(int lane) const;
  float LaneCost(int lane) const { return TrafficCost(lane) + BaseCost(lane); }
  void Rethink();
  void Tick();
  // targetLane once the change is past 0.4, else currentLane.
  int CurrentLane() const { return blend > 0.4f ? targetLane : currentLane; }
  void SetTargetLane(int lane);
  int IsLaneScanDue() const { return maskTimer < 0; }
  int IsNeighbourScanDue() const { return neighbourTimer < 0; }
  void SetLaneMasks(int m2, int m1, int m0, int mMinus1, int mMinus2);
  void SetNeighbours(const LaneNeighbour records[6]);

  float speed = 0.0f;
  float wantedSpeed = 0.0f;
  float distance = 0.0f;
  int32_t direction = 1;
  int32_t aiType = 0;
  int32_t currentLane = 0;
  int32_t targetLane = 0;
  float blend = 0.0f;
  float costs[6] = {};
  int32_t masks[5] = {};  // blocks +2, +1, 0, -1, -2 (bit i = lane i closed)
  LaneNeighbour neighbours[6];
  int32_t maskTimer = 0;
  int32_t neighbourTimer = 0;
  int32_t rethinkTimer = 0;
  int32_t spare = 0;
  int32_t accelerate = 0;
  int32_t brake = 0;

 private:
  const LaneCostRow& Row() const;
};

// What the chooser asks of the race: the speed of another slot's driver
// (0 for an empty slot) and whether the block of the car being processed
// has a centre divider.
float LaneChooserSlotSpeed(int slot);
int LaneChooserDividerHere();
