// The race's rules as small pure functions: how many physics steps a frame
// runs, what a car does in a step, when the race state changes, what the
// player's damage costs, when a car counts as wrecked and what the message
// panel's result codes mean. The frame loop and the state bookkeeping call
// them with the race's live values; the tests call them with tables.
#pragma once
#include <cstdint>

// ---- physics stepping ----

// One physics step is 25 ms; a frame runs at most 90 of them.
inline constexpr int kPhysicsStepMs = 25;
inline constexpr int kMaxStepsPerFrame = 90;

struct StepPlan {
  int steps;        // steps to run this frame, 0..90
  float advanceMs;  // what simulated time moves by: 25 x the uncapped count
};
// n = trunc((smoothed - simulated) x 0.04). The frame runs min(n, 90) steps
// and simulated time moves by n x 25 whatever ran, so time a slow frame
// could not catch up with is dropped, not carried into the next frame, and a
// timer reset snaps simulated time back (n negative).
StepPlan PlanPhysicsSteps(int smoothedMs, float simulatedMs);

// What one car does in one physics step, besides the collisions that every
// detailed car takes part in.
enum ControlKind : int {
  ControlNone = 0,
  ControlAI = 1,        // CarDriver::DriveAI
  ControlKeyboard = 2,
  ControlMouse = 3,
  ControlJoystick = 4,
};
struct SlotStepPlan {
  bool laneChooser;  // neighbour or lane scans and LaneChooser::Tick
  int control;       // ControlKind
  bool camera;       // UpdateRaceCamera (slot 1)
  bool respawn;      // CarDriver::CheckRespawn
};
// During the start wait only collisions run; the lane chooser runs for AI
// drivers otherwise; control and camera only while racing, the player's
// control from frame 3 on, by the career's controller (1 mouse, 2 and up
// joystick, else keyboard); every other car (and an AI-driven player) is
// driven by the computer.
SlotStepPlan PlanSlotStep(int slot, bool aiDriven, bool startWait, int raceState, int frameCount, int controller);

// ---- race states ----

// Esc toggles racing and paused, only below Finished.
int StateAfterEsc(int state);
// The start wait begins at exactly this frame.
inline constexpr int kStartWaitFrame = 64;

struct StartInput {
  bool returnWas = false, returnIs = false;  // last frame, this frame
  bool spaceWas = false, spaceIs = false;
  bool numpad8 = false;                      // controller 0's throttle
  bool mouseLeft = false;                    // controller 1's throttle
  float joystickY = 0.0f;                    // controller 2 and up
};
// Return or Space released (down last frame, up now), or the controller's
// throttle held.
bool StartInputGiven(const StartInput& in, int controller);

// The distance below which the player counts as back at the start: 100, or
// half the start distance when the start lies nearer than 100, so a track
// that starts close to its beginning is not abandoned before anyone drove.
float AbandonLine(float startDistance);
bool IsAbandoned(float playerDistance, float startDistance, int state);

// The border is passed while racing, unless the previous frame had already
// finished (2, 6 or 7).
bool IsFinished(float borderDistance, float playerDistance, int state, int previousState);
// A border that does not lie beyond the start would pay without driving: it
// is moved to the end of the track (trackEnd) instead.
float UsableBorderDistance(float borderDistance, float startDistance, float trackEnd);

// The high-score flag: the city's third time is greater than the race time.
bool IsHighScore(float thirdPlaceTime, float raceSeconds);
// After the success page: TopThree (6) when the race time is below the
// third time, else EndMenu (7).
int StateAfterPayout(float raceSeconds, float thirdPlaceTime);

// The race clock of elapsed milliseconds.
struct ClockReading {
  int minutes, seconds, hundredths;
};
ClockReading RaceClock(int64_t ms);

// ---- damage and wrecks ----

// value x damagePoints x 0.001 + 100 x (sum of wheel levels), capped at
// the value (and never negative or NaN).
float PlayerCarDamage(float value, float damagePoints, const int wheelLevels[4]);
// A front wheel at level 2 or more, or both rear wheels; for the player
// also when the damage has reached the value.
bool IsWrecked(const int wheelLevels[4], bool isPlayer, float damage, float value);
// Any wheel at level 2 or more.
bool HasToughness(const int wheelLevels[4]);
// The player is caught once wrecked for more than 2000 ms while racing.
inline constexpr int kCaughtAfterMs = 2000;

// ---- message panel results ----

struct PanelAction {
  bool leave = false;           // ends the race
  int screenId = 0;             // when leaving
  bool continueRacing = false;  // 103: state 0 and the controls unlocked
  bool restartClock = false;    // 300
  bool insertHallOfFame = false;  // 600
  bool nextCity = false;        // 203 in run mode 2 below city 9
};
// 100/200 main menu; 101/201/401/501 city selection; 102/202/402/502 the
// race again; 203 the race again (the next city first in run mode 2 below
// city 9); 103 continue; 300 restart the clock; 600 the hall-of-fame entry;
// anything else goes on.
PanelAction ActionForPanelResult(int result, int runMode, int city);
