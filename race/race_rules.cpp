/*
 * Holds the race's decisions as functions of their arguments alone: no globals are read or
 * written, so callers may use them in any order. Distances, times, wheel levels and panel codes
 * come in, and plans, flags or new states go out for the caller to apply.
 */
#include "race/race_rules.h"

#include <cmath>

StepPlan PlanPhysicsSteps(int smoothedMs, float simulatedMs) {
  // The factor 0.04 is 1/25, the steps per millisecond. With 5000 ms smoothed and 0 simulated, n
  // is 200: 90 steps run, yet advanceMs is 5000.
  double late = (double(smoothedMs) - double(simulatedMs)) * 0.04;
  // Far beyond any real frame (a clock jump): hold the count in int range.
  if (late > 1.0e6) late = 1.0e6;
  if (late < -1.0e6) late = -1.0e6;
  int n = int(late);
  StepPlan plan;
  plan.steps = n < 0 ? 0 : (n > kMaxStepsPerFrame ? kMaxStepsPerFrame : n);
  plan.advanceMs = float(n) * float(kPhysicsStepMs);
  return plan;
}

SlotStepPlan PlanSlotStep(int slot, bool aiDriven, bool startWait, int raceState, int frameCount, int controller) {
  SlotStepPlan p{false, ControlNone, false, false};
  if (startWait) return p;
  p.laneChooser = aiDriven;
  p.respawn = true;
  if (raceState != 0) return p;
  if (slot == 1) p.camera = true;
  // Comes before the slot test, so computer-driven cars too get no control in frames 0 to 2.
  if (frameCount < 3) return p;
  if (slot == 1 && !aiDriven) {
    if (controller == 1)
      p.control = ControlMouse;
    else if (controller >= 2)
      p.control = ControlJoystick;
    else
      p.control = ControlKeyboard;
  } else {
    p.control = ControlAI;
  }
  return p;
}

int StateAfterEsc(int state) {
  if (state == 0) return 1;
  if (state == 1) return 0;
  return state;
}

bool StartInputGiven(const StartInput& in, int controller) {
  if (in.returnWas && !in.returnIs) return true;
  if (in.spaceWas && !in.spaceIs) return true;
  if (controller == 0) return in.numpad8;
  if (controller == 1) return in.mouseLeft;
  return in.joystickY < -0.5f;
}

// A start at 60 gives a line at 30; a start at 100 or more gives 100.
float AbandonLine(float startDistance) { return startDistance < 100.0f ? startDistance * 0.5f : 100.0f; }

bool IsAbandoned(float playerDistance, float startDistance, int state) {
  return state != 3 && playerDistance < AbandonLine(startDistance);
}

bool IsFinished(float borderDistance, float playerDistance, int state, int previousState) {
  return borderDistance < playerDistance && state == 0 && previousState != 2 && previousState != 6 &&
         previousState != 7;
}

float UsableBorderDistance(float borderDistance, float startDistance, float trackEnd) {
  if (borderDistance > startDistance) return borderDistance;
  return trackEnd;
}

bool IsHighScore(float thirdPlaceTime, float raceSeconds) { return thirdPlaceTime > raceSeconds; }

// Strict like IsHighScore, so a tie with the third time gives 7 and no high score.
int StateAfterPayout(float raceSeconds, float thirdPlaceTime) { return raceSeconds < thirdPlaceTime ? 6 : 7; }

// 83456 ms reads as 1 minute, 23 seconds and 45 hundredths: parts are cut off, not rounded, and
// negative input reads as zero.
ClockReading RaceClock(int64_t ms) {
  if (ms < 0) ms = 0;
  ClockReading c;
  c.hundredths = int((ms % 1000) / 10);
  c.minutes = int(ms / 60000);
  c.seconds = int(ms / 1000 - 60 * int64_t(c.minutes));
  return c;
}

float PlayerCarDamage(float value, float damagePoints, const int wheelLevels[4]) {
  float levels = 0.0f;
  for (int i = 0; i < 4; ++i) levels += float(wheelLevels[i]);
  // With a value of 20000, 500 points and wheel levels 0, 1, 0, 2 this is 10000 + 300 = 10300.
  float d = value * damagePoints * 0.001f + 100.0f * levels;
  // Must come before the caps, because NaN fails both comparisons and would pass through them.
  if (std::isnan(d)) d = value;  // a car whose damage cannot be told is written off
  if (d > value) d = value;
  if (d < 0.0f) d = 0.0f;
  return d;
}

bool IsWrecked(const int wheelLevels[4], bool isPlayer, float damage, float value) {
  if (wheelLevels[0] >= 2 || wheelLevels[1] >= 2) return true;
  if (wheelLevels[2] >= 2 && wheelLevels[3] >= 2) return true;
  return isPlayer && damage >= value;
}

bool HasToughness(const int wheelLevels[4]) {
  for (int i = 0; i < 4; ++i)
    if (wheelLevels[i] >= 2) return true;
  return false;
}

PanelAction ActionForPanelResult(int result, int runMode, int city) {
  PanelAction a;
  switch (result) {
    case 100:
    case 200:
      a.leave = true;
      a.screenId = 2;
      break;
    case 101:
    case 201:
    case 401:
    case 501:
      a.leave = true;
      a.screenId = 1003;
      break;
    case 102:
    case 202:
    case 402:
    case 502:
      a.leave = true;
      a.screenId = 5000;
      break;
    case 203:
      a.leave = true;
      a.screenId = 5000;
      // City 8 still moves on, city 9 does not; without nextCity, 203 acts just like 202.
      a.nextCity = runMode == 2 && city < 9;
      break;
    case 103:
      a.continueRacing = true;
      break;
    case 300:
      a.restartClock = true;
      break;
    case 600:
      a.insertHallOfFame = true;
      break;
    default:
      break;
  }
  return a;
}
