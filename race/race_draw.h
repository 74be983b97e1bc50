// What the race's pictures ask of the running race, in one small view.
//
// The camera, the minimap, the specks in the air and the overhead wires
// only look at the race: which car is being processed, where the cars are
// along the lane path, which road section a block is, where the road runs
// and how high the ground is. They ask it through RaceView, so each of them
// can be driven by a test's hand-made race as well as by the real one. The
// race sets its view with SetRaceView; without one every question has a
// harmless answer (no cars, no road).
#pragma once
#include "engine/math3d.h"

class Car;

class RaceView {
 public:
  virtual ~RaceView();

  // The car slot being processed (1, the player, outside the per-car passes).
  virtual int CurrentSlot();
  // The car of a slot 0..31, or null.
  virtual Car* CarInSlot(int slot);
  // The track block the slot's driver is on, and its place (0..39) within it.
  virtual int CarBlock(int slot);
  virtual int CarPositionInBlock(int slot);
  // Sets the place within the block the road height is asked for (the
  // camera asks the height at a block's middle).
  virtual void SetCarPositionInBlock(int slot, int position);
  // 1 for a driver that takes part in the race.
  virtual int DriverActive(int slot);
  // 1 while the police chase the player (every race).
  virtual int PoliceChase();
  virtual int FrameCount();
  virtual int ViewDistance();
  virtual float NextRaceRandomFloat();

  virtual int BlockCount();
  // The road section a block is made of, and the section's lamp sides (the
  // block's light style: bit 0 lamps on side 1, bit 1 on side 2).
  virtual int BlockSection(int block);
  virtual int BlockLightStyle(int block);
  // The road centre at a percentage of a block, with the across vector.
  virtual Vec3 RoadCentreAt(int block, float percent, Vec3* across);
  // The ground height for the slot being processed.
  virtual float RoadHeightAt(float x, float z);

  // The lane path: how many points, and lane 3's x and z at a point.
  virtual int LanePositionCount();
  virtual Vec2 LaneSample3(int position);
};

// Null puts the empty view back.
void SetRaceView(RaceView* view);
RaceView& CurrentRaceView();
