/*
 * Drives a car among six lanes by comparing costs. SetLaneMasks and SetNeighbours supply the
 * surroundings, BaseCost and TrafficCost price a lane from them, and Tick advances the lane change
 * and calls Rethink at intervals. Rethink either asks SetTargetLane for an adjacent lane or sets
 * the brake and accelerate flags.
 */
#include "race/lane_chooser.h"

#include <cmath>

#include "engine/timer.h"

const LaneCostRow gLaneCostTable[3] = {
    {{230, 190, 150, 40, 20, 0}, 40, 120, 20, 15, 0.05f, 25, -1, 80},
    {{130, 110, 90, 30, 10, 0}, 50, 120, 20, 15, 0.05f, 15, -1, 100},
    {{70, 60, 50, 1, 0, 2}, 80, 120, 20, 15, 0.05f, 9, -1, 200},
};

// Own speed 60 against 45 ahead gives 0.5; another car level or behind gives 0.
float ClosingSpeedTerm(float ownPos, float otherPos, float ownSpeed, float otherSpeed) {
  if (ownPos >= otherPos) return 0.0f;
  return ownSpeed > otherSpeed ? (ownSpeed - otherSpeed) / 30.0f : 0.0f;
}

LaneChooser::LaneChooser() {
  maskTimer = NextRandom() & 31;
  neighbourTimer = NextRandom() & 15;
  rethinkTimer = 0;
}

const LaneCostRow& LaneChooser::Row() const {
  // A type from outside (a damaged driver record) drives as ordinary traffic.
  int t = aiType >= 0 && aiType < 3 ? aiType : 1;
  return gLaneCostTable[t];
}

float LaneChooser::TrafficCost(int i) const {
  if (i < 0 || i > 5) return 9999.0f;
  const LaneCostRow& T = Row();
  const LaneNeighbour& n = neighbours[i];
  float d = direction >= 0 ? 1.0f : -1.0f;
  float c = distance, b = n.distance;
  if (std::fabs(b - c) > 100.0f) return 0.0f;
  if (n.direction != direction) {
    bool ahead = d > 0 ? b > c : b < c;
    return ahead ? 200.0f : 0.0f;
  }
  float f = 0.0f;
  // The cost fades linearly with distance, to half at half the reach. Multiplying by d mirrors the
  // positions, so one test serves both directions.
  if (d * b < d * c && d * b > d * (c - d * T.behindReach)) f = T.behindCost * (1.0f - std::fabs(c - b) / T.behindReach);
  if (d * b > d * c && d * b < d * (c + d * T.aheadReach)) f += T.aheadCost * (1.0f - std::fabs(b - c) / T.aheadReach);
  float u = ClosingSpeedTerm(d * c, d * b, speed, LaneChooserSlotSpeed(n.slot));
  // Lifts the term towards 1: with a floor of 0.05, 0 becomes 0.05 and 0.5 becomes 0.525. A car
  // behind thus still costs something.
  u += T.closingFloor * (1.0f - u);
  u *= f;
  if (std::fabs(b - c) < 10.0f) u += 100.0f;
  return u;
}

float LaneChooser::BaseCost(int i) const {
  if (i < 0 || i > 5) return 9999.0f;
  const LaneCostRow& T = Row();
  // The row is read backwards for the opposite direction, so lane 0 then costs what lane 5 does
  // otherwise.
  float r = direction >= 0 ? T.base[i] : T.base[5 - i];
  int bit = 1 << i;
  if (direction >= 0) {
    if (masks[0] & bit) r += 10.0f;
    if (masks[1] & bit) r += 50.0f;
  } else {
    if (masks[4] & bit) r += 10.0f;
    if (masks[3] & bit) r += 50.0f;
  }
  if (masks[2] & bit) r = 9999.0f;
  if (LaneChooserDividerHere()) {
    bool here = CurrentLane() >= 3;
    bool there = i >= 3;
    if (here != there) r = 9999.0f;
  }
  return r;
}

void LaneChooser::Rethink() {
  for (int i = 0; i < 6; ++i) costs[i] = LaneCost(i);
  const LaneCostRow& T = Row();
  int k = CurrentLane();
  int s = T.laneStep * (direction >= 0 ? 1 : -1);
  float h = T.hysteresis;
  float here = LaneCost(k);
  // With a cost of 100 here and a hysteresis of 15, a neighbour must cost under 85. The side of s
  // wins if it qualifies, even when the other is cheaper.
  if (LaneCost(k + s) < here - h) {
    SetTargetLane(k + s);
    return;
  }
  if (LaneCost(k - s) < here - h) {
    SetTargetLane(k - s);
    return;
  }
  if (here > T.brakeAbove) {
    brake = 1;
    accelerate = 0;
    return;
  }
  if (wantedSpeed - 0.1f > speed) {
    accelerate = 1;
  } else {
    accelerate = 0;
    if (speed > wantedSpeed + 1.0f) {
      brake = 1;
      return;
    }
  }
  brake = 0;
}

void LaneChooser::Tick() {
  // Tested before the countdown, so a timer set to 16 fires on the sixteenth tick, and the initial
  // 0 fires on the first.
  bool rethink = rethinkTimer <= 1;
  maskTimer -= 1;
  neighbourTimer -= 1;
  rethinkTimer -= 1;
  if (currentLane != targetLane) {
    if (blend >= 1.0f) {
      currentLane = targetLane;
      blend = 0.0f;
    } else {
      blend += 0.02f;
    }
  }
  if (rethink) {
    Rethink();
    rethinkTimer = NextRandom() % 16 + 16;
  }
}

void LaneChooser::SetTargetLane(int a) {
  if (a < 0 || a > 5) return;
  // Turning back swaps the lanes and mirrors the blend: 0.3 of the way from 2 to 3 becomes 0.7
  // from 3 to 2, the same position.
  if (currentLane != targetLane && a == currentLane && blend > 0.0f) {
    int old = targetLane;
    currentLane = old;
    targetLane = a;
    blend = 1.0f - blend;
    return;
  }
  // From 0.75 onwards a new target is ignored until the change is complete.
  if (a != targetLane && blend < 0.75f) {
    targetLane = a;
    blend = 0.0f;
  }
}

void LaneChooser::SetLaneMasks(int m2, int m1, int m0, int mMinus1, int mMinus2) {
  masks[0] = m2;
  masks[1] = m1;
  masks[2] = m0;
  masks[3] = mMinus1;
  masks[4] = mMinus2;
  // Gives 30 to 37 ticks; SetNeighbours gives 15 to 18.
  maskTimer = (NextRandom() & 7) + 30;
}

void LaneChooser::SetNeighbours(const LaneNeighbour records[6]) {
  for (int i = 0; i < 6; ++i) neighbours[i] = records[i];
  neighbourTimer = (NextRandom() & 3) + 15;
}
