// The race module's globals: one race at a time, set up by RaceScreen::Run
// and read by the drivers, the road, the camera and the HUD. Set-up resets
// every one the next race reads; between races they keep their last values.
//
// Slot 1 is always the player; slots 0 and 2..15 are police, 16..31 traffic.
// gCurrentCarSlot names the car being processed: the road height, the lane
// chooser's divider rule and the limiter tests read it as implicit context.
#pragma once
#include <cstdint>

class Car;
class CarDriver;
class TrackBlock;
class TrackAiConfig;

inline constexpr int kRaceCarSlots = 32;
inline constexpr int kPlayerSlot = 1;
inline constexpr int kRaceBlockCount = 140;
inline constexpr int kLanePointsPerBlock = 40;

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

extern int gBlockCount;         // 140 for every race
extern int gLanePositionCount;  // 5600 = 140 x 40
extern int gViewDistance;       // by detail level: 420, 226, 146
extern float gRaceRandomFloatState;
extern int32_t gRaceRandomSeed;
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
extern TrackBlock* gTrackBlocks[kRaceBlockCount];
extern float gPlayerCarValue;
extern float gPlayerCarDamage;
extern float gCameraDistanceScale;
extern int gCameraMode;
extern TrackAiConfig* gTrackAiConfig;
extern float gTrackLength;
extern int gLastPoliceLineTime;
extern int gLastPoliceRadioTime;
extern int gLastPoliceRadioLine;

int GetViewDistance();
void SetRaceRandomFloatState(float state);
// x = fmod(state, 100) x 1.7313768; the state becomes x as a float; the
// result is fmod(x, 1) of x at full precision: a chaotic value in [0, 1).
float NextRaceRandomFloat();
// seed = seed x 214013 + 2531011; bits 16..30.
int NextRaceRandom();
int GetRaceFrameCount();
// Null outside 0..31.
CarDriver* GetCarDriver(int slot);
int GetCurrentCarSlot();
void SetCurrentCarSlot(int slot);
int GetBlockCount();
