#include "race/race_globals.h"

#include <cmath>

#include "race/car_driver.h"

int gBlockCount = kRaceBlockCount;
int gLanePositionCount = kRaceBlockCount * kLanePointsPerBlock;
int gViewDistance = 420;
float gRaceRandomFloatState = 2.52f;
int32_t gRaceRandomSeed = 0;
int gRespawnLevel = 1;
int gPoliceChase = 1;
int gRaceControlsLocked = 0;
int gCurrentCarSlot = kPlayerSlot;
int gCurrentCarAiDriven = 0;
int gRaceFrameCount = 0;
int gRaceState = RaceRacing;
int gRaceExit = 0;
int gRaceQuitting = 0;
int gShowAllBlocks = 0;
Car* gRaceCars[kRaceCarSlots] = {};
CarDriver* gCarDrivers[kRaceCarSlots] = {};
TrackBlock* gTrackBlocks[kRaceBlockCount] = {};
float gPlayerCarValue = 0.0f;
float gPlayerCarDamage = 0.0f;
float gCameraDistanceScale = 1.0f;
int gCameraMode = 0;
TrackAiConfig* gTrackAiConfig = nullptr;
float gTrackLength = 0.0f;
int gLastPoliceLineTime = 0;
int gLastPoliceRadioTime = 0;
int gLastPoliceRadioLine = 0;

int GetViewDistance() { return gViewDistance; }

void SetRaceRandomFloatState(float state) { gRaceRandomFloatState = state; }

float NextRaceRandomFloat() {
  double x = std::fmod(double(gRaceRandomFloatState), 100.0) * 1.7313768;
  gRaceRandomFloatState = float(x);
  double r = std::fmod(x, 1.0);
  // A state that has gone bad (NaN or infinity from outside) is put back
  // on its start rather than spreading through the race.
  if (std::isnan(r)) {
    gRaceRandomFloatState = 2.52f;
    return 0.0f;
  }
  return float(r);
}

int NextRaceRandom() {
  uint32_t s = uint32_t(gRaceRandomSeed) * 214013u + 2531011u;
  gRaceRandomSeed = int32_t(s);
  return int((s >> 16) & 0x7FFF);
}

int GetRaceFrameCount() { return gRaceFrameCount; }

CarDriver* GetCarDriver(int slot) { return slot >= 0 && slot < kRaceCarSlots ? gCarDrivers[slot] : nullptr; }

int GetCurrentCarSlot() { return gCurrentCarSlot; }

void SetCurrentCarSlot(int slot) { gCurrentCarSlot = slot; }

int GetBlockCount() { return gBlockCount; }

float LaneChooserSlotSpeed(int slot) {
  CarDriver* d = GetCarDriver(slot);
  return d ? d->laneChooser.speed : 0.0f;
}

int LaneChooserDividerHere() {
  // The blocks' dividers come with the track; until a track is laid there is none.
  return 0;
}
