// The race module's globals: one race at a time, set up by RaceScreen::Run
// and read by the drivers, the road, the camera and the HUD. Set-up resets
// every one the next race reads; between races they keep their last values.
//
// Slot 1 is always the player; slots 0 and 2..15 are police, 16..31 traffic.
// gCurrentCarSlot names the car being processed: the road height, the lane
// chooser's divider rule and the limiter tests read it as implicit context.
//
// The road keeps its own part of them: the blocks (race/track_block.h), the
// lane path with its length and the race order (race/lane_path.h), the
// race's random pair (race/race_random.h) and the computer drivers' speeds
// (race/race_resources.h).
#pragma once
#include <cstdint>

#include "race/lane_path.h"
#include "race/race_random.h"
#include "race/track_block.h"

class Camera;
class Car;
class CarDriver;
class Scene;
class TrackAiConfig;

inline constexpr int kRaceCarSlots = 32;
inline constexpr int kPlayerSlot = 1;
inline constexpr int kRaceBlockCount = 140;

// The race states (gRaceState).
enum RaceState : int {
  RaceRacing = 0,
  RacePaused = 1,
  RaceFinished = 2,
  RaceStartWait = 3,
  RaceAbandoned = 4,
  RaceWrecked = 5,  // only the panel's texts use it
  RaceTopThree = 6,
  RaceEndMenu = 7,
};

extern int gViewDistance;       // by detail level: 420, 226, 146
extern int gRespawnLevel;       // 1, never changed
extern int gPoliceChase;        // 1 for every race
extern int gRaceControlsLocked; // 1 from set-up until the start fade-in ends
extern int gCurrentCarSlot;
extern int gCurrentCarAiDriven;
extern int gRaceFrameCount;
extern int gRaceState;
extern int gRaceExit;           // ends the frame loop
extern int gRaceQuitting;       // left Shift + Esc: the engine loop stays off
extern int gShowAllBlocks;
extern Car* gRaceCars[kRaceCarSlots];
extern CarDriver* gCarDrivers[kRaceCarSlots];
extern float gPlayerCarValue;
extern float gPlayerCarDamage;
extern float gCameraDistanceScale;
extern int gCameraMode;
extern int gLastPoliceLineTime;
extern int gLastPoliceRadioTime;
extern int gLastPoliceRadioLine;
// The race's scene and camera (the camera lives from the first race on).
extern Scene* gRaceScene;
extern Camera* gRaceCamera;

int GetViewDistance();
int GetRaceFrameCount();
// Null outside 0..31.
CarDriver* GetCarDriver(int slot);
int GetCurrentCarSlot();
void SetCurrentCarSlot(int slot);
