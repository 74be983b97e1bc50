/*
 * Defines the race's shared variables with their starting values, plus small accessors for code
 * that should not touch them directly. The two lane chooser queries reach the drivers through
 * GetCarDriver, so a bad or empty slot gives them a neutral answer instead of a crash.
 */
#include "race/race_globals.h"

#include <cmath>

#include "race/car_driver.h"

int gViewDistance = 420;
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
float gPlayerCarValue = 0.0f;
float gPlayerCarDamage = 0.0f;
float gCameraDistanceScale = 1.0f;
int gCameraMode = 0;
int gLastPoliceLineTime = 0;
int gLastPoliceRadioTime = 0;
int gLastPoliceRadioLine = 0;
Scene* gRaceScene = nullptr;
Camera* gRaceCamera = nullptr;

int GetViewDistance() { return gViewDistance; }

int GetRaceFrameCount() { return gRaceFrameCount; }

CarDriver* GetCarDriver(int slot) { return slot >= 0 && slot < kRaceCarSlots ? gCarDrivers[slot] : nullptr; }

int GetCurrentCarSlot() { return gCurrentCarSlot; }

void SetCurrentCarSlot(int slot) { gCurrentCarSlot = slot; }


float LaneChooserSlotSpeed(int slot) {
  CarDriver* d = GetCarDriver(slot);
  return d ? d->laneChooser.speed : 0.0f;
}

int LaneChooserDividerHere() {
  CarDriver* d = GetCarDriver(gCurrentCarSlot);
  // The block is checked before it is used as an index, so a driver off the track reads as having
  // no divider. The answer belongs to the car in gCurrentCarSlot, which the caller must set first.
  if (!d || d->block < 0 || d->block >= gBlockCount) return 0;
  TrackBlock* b = gTrackBlocks[d->block];
  return b && b->divider ? 1 : 0;
}
