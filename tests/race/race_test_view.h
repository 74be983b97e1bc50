// A hand-made race for the pictures' tests: cars in slots, blocks with
// sections and light styles, a straight road along +z and a lane path that
// the test fills in.
#pragma once
#include <map>
#include <vector>

#include "race/car.h"
#include "race/race_draw.h"

class TestRaceView : public RaceView {
 public:
  TestRaceView() { SetRaceView(this); }
  ~TestRaceView() override { SetRaceView(nullptr); }

  int CurrentSlot() override { return slot; }
  Car* CarInSlot(int s) override {
    auto it = cars.find(s);
    return it == cars.end() ? nullptr : it->second;
  }
  int CarBlock(int s) override { return blocks.count(s) ? blocks[s] : 0; }
  int CarPositionInBlock(int s) override { return positions.count(s) ? positions[s] : 0; }
  void SetCarPositionInBlock(int s, int p) override {
    positions[s] = p;
    positionLog.push_back(p);
  }
  int DriverActive(int s) override { return active.count(s) ? active[s] : 0; }
  int PoliceChase() override { return chase; }
  int FrameCount() override { return frame; }
  int ViewDistance() override { return viewDistance; }
  float NextRaceRandomFloat() override {
    ++randomDraws;
    return randomValue;
  }
  int BlockCount() override { return blockCount; }
  int BlockSection(int b) override { return sections.count(b) ? sections[b] : 0; }
  int BlockLightStyle(int b) override { return styles.count(b) ? styles[b] : 3; }
  // Block b's centre line runs from z = 1000 b to 1000 (b + 1) at x = 0,
  // across it +x (twice as long, to test its normalising).
  Vec3 RoadCentreAt(int b, float percent, Vec3* across) override {
    if (across) *across = Vec3(2, 0, 0);
    centreQueries.push_back({b, percent});
    return Vec3(0, 0, 1000.0f * float(b) + percent * 10.0f);
  }
  // The ground rises 10 per place within the current car's block.
  float RoadHeightAt(float, float) override { return 10.0f * float(CarPositionInBlock(slot)); }
  int LanePositionCount() override { return int(lane3.size()); }
  Vec2 LaneSample3(int p) override { return p >= 0 && p < int(lane3.size()) ? lane3[size_t(p)] : Vec2(0, 0); }

  int slot = 1;
  std::map<int, Car*> cars;
  std::map<int, int> blocks, positions, active, sections, styles;
  std::vector<int> positionLog;
  std::vector<std::pair<int, float>> centreQueries;
  std::vector<Vec2> lane3;
  int chase = 1;
  int frame = 0;
  int viewDistance = 420;
  int blockCount = 140;
  float randomValue = 0.5f;
  int randomDraws = 0;
};
