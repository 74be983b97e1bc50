// The race's rules: physics steps per frame, what a car does in a step,
// the state changes, damage, wrecks and the panel's result codes.
#include <gtest/gtest.h>

#include "race/race_rules.h"

namespace {

// Exercises the race's rule functions, which turn plain numbers and flags into a step plan, a
// state, a yes or no, or a panel action. The tests share no fixture and no globals; each passes
// its arguments directly and checks the returned value. Where a rule spans frames, as with the
// physics steps, the caller carries the state: it adds the returned advance to its simulated time
// and passes the sum in again. Most cases sit on both sides of a limit, so a changed comparison
// such as > to >= shows up here.
struct StepCase {
  int smoothed;
  float simulated;
  int steps;
  float advance;
};

class StepTable : public ::testing::TestWithParam<StepCase> {};

// The lag is the smoothed clock minus the simulated time. It is cut into steps of 25 ms, at most
// 90 of them, and advanceMs is what the caller must add to its simulated time.
TEST_P(StepTable, StepsAndTimeAdvance) {
  const StepCase& c = GetParam();
  StepPlan p = PlanPhysicsSteps(c.smoothed, c.simulated);
  EXPECT_EQ(p.steps, c.steps);
  EXPECT_FLOAT_EQ(p.advanceMs, c.advance);
}

// Below the cap the advance is steps x 25, so a lag of 74 gives 2 steps and 50 ms, and 24 ms wait
// for the next frame. At the cap it is the whole lag: 3000 ms late runs 90 steps, worth 2250 ms,
// but still advances 3000. A negative lag runs no step and moves simulated time back.
INSTANTIATE_TEST_SUITE_P(
    Frames, StepTable,
    ::testing::Values(StepCase{20, 0, 0, 0},              // a short frame waits
                      StepCase{25, 0, 1, 25},             // one step
                      StepCase{1000, 0, 40, 1000},        // 1 s late: 40 steps
                      StepCase{5000, 2000, 90, 3000},     // 3 s late: 90 steps, the rest dropped
                      StepCase{10000, 0, 90, 10000},      // never more than 90
                      StepCase{74, 0, 2, 50},             // whole steps only
                      StepCase{0, 5000, 0, -5000}));      // a reset clock snaps simulated time back

TEST(StepPlan, DroppedTimeIsNotCarried) {
  float simulated = 0;
  StepPlan late = PlanPhysicsSteps(3000, simulated);
  // Adding the full 3000 leaves a lag of 20 ms in the next frame, too short for a step. Had only
  // the 2250 ms actually run been added, the lag would be 770 and another 30 steps would follow.
  simulated += late.advanceMs;
  EXPECT_EQ(late.steps, 90);
  StepPlan next = PlanPhysicsSteps(3020, simulated);
  EXPECT_EQ(next.steps, 0);
}

TEST(SlotStep, StartWaitRunsOnlyCollisions) {
  // Frame 100 is far beyond the opening frames that hold control back, so the frame number is not
  // what switches control off here.
  SlotStepPlan p = PlanSlotStep(5, true, true, 3, 100, 0);
  EXPECT_FALSE(p.laneChooser);
  EXPECT_EQ(p.control, ControlNone);
  EXPECT_FALSE(p.camera);
  EXPECT_FALSE(p.respawn);
}

TEST(SlotStep, NoCarIsControlledBeforeFrameThree) {
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(PlanSlotStep(1, false, false, 0, frame, 0).control, ControlNone);
    EXPECT_EQ(PlanSlotStep(20, true, false, 0, frame, 0).control, ControlNone);
  }
  EXPECT_EQ(PlanSlotStep(1, false, false, 0, 3, 0).control, ControlKeyboard);
  EXPECT_EQ(PlanSlotStep(20, true, false, 0, 3, 0).control, ControlAI);
  // The camera does not wait for frame three as control does; the player's slot has it from frame
  // 0.
  EXPECT_TRUE(PlanSlotStep(1, false, false, 0, 0, 0).camera);
}

TEST(SlotStep, ThePlayersControllerPicksTheControl) {
  // Indexed by the controller number: 0 is the keyboard, 1 the mouse, and 2 to 4 all count as a
  // joystick.
  const int kinds[] = {ControlKeyboard, ControlMouse, ControlJoystick, ControlJoystick, ControlJoystick};
  for (int controller = 0; controller < 5; ++controller)
    EXPECT_EQ(PlanSlotStep(1, false, false, 0, 10, controller).control, kinds[controller]) << controller;
  // An autopilot player is driven like every computer car.
  EXPECT_EQ(PlanSlotStep(1, true, false, 0, 10, 1).control, ControlAI);
  EXPECT_TRUE(PlanSlotStep(1, true, false, 0, 10, 1).laneChooser);
}

TEST(SlotStep, OutsideRacingNoControlButTheChooserAndRespawnRun) {
  SlotStepPlan p = PlanSlotStep(20, true, false, 1, 100, 0);
  EXPECT_EQ(p.control, ControlNone);
  EXPECT_FALSE(p.camera);
  EXPECT_TRUE(p.laneChooser);
  EXPECT_TRUE(p.respawn);
}

TEST(RaceState, EscTogglesOnlyBelowFinished) {
  EXPECT_EQ(StateAfterEsc(0), 1);
  EXPECT_EQ(StateAfterEsc(1), 0);
  for (int s : {2, 3, 4, 6, 7}) EXPECT_EQ(StateAfterEsc(s), s);
  EXPECT_EQ(kStartWaitFrame, 64);
}

TEST(RaceState, StartInputs) {
  StartInput in;
  EXPECT_FALSE(StartInputGiven(in, 0));
  // A key counts on its release: down in the last frame, up in this one. Space is accepted here
  // although controller 3 is selected, whereas numpad 8 below works for controller 0 and not for
  // 1.
  in.spaceWas = true;  // released this frame
  EXPECT_TRUE(StartInputGiven(in, 3));
  in = StartInput();
  in.returnWas = in.returnIs = true;  // still held: no edge
  EXPECT_FALSE(StartInputGiven(in, 0));
  in = StartInput();
  in.numpad8 = true;
  EXPECT_TRUE(StartInputGiven(in, 0));
  EXPECT_FALSE(StartInputGiven(in, 1));
  in = StartInput();
  in.mouseLeft = true;
  EXPECT_TRUE(StartInputGiven(in, 1));
  in = StartInput();
  // The stick must be pushed beyond -0.5; exactly -0.5 is not enough.
  in.joystickY = -0.6f;
  EXPECT_TRUE(StartInputGiven(in, 2));
  in.joystickY = -0.5f;
  EXPECT_FALSE(StartInputGiven(in, 4));
}

TEST(RaceState, AbandonAndFinish) {
  // From a start at 900 the limit is 100, so 99 abandons and 100 does not. From a start at 60 the
  // limit is half of it, 30, so that the car is not abandoned where it stands.
  EXPECT_TRUE(IsAbandoned(99, 900, 0));
  EXPECT_FALSE(IsAbandoned(100, 900, 0));
  EXPECT_FALSE(IsAbandoned(10, 900, 3));  // never during the start wait
  // A start nearer than 100: only backing off half of it abandons.
  EXPECT_FALSE(IsAbandoned(60, 60, 0));
  EXPECT_TRUE(IsAbandoned(29, 60, 0));
  EXPECT_TRUE(IsFinished(5000, 5001, 0, 0));
  EXPECT_FALSE(IsFinished(5000, 5000, 0, 0));
  EXPECT_FALSE(IsFinished(5000, 5001, 1, 0));
  for (int prev : {2, 6, 7}) EXPECT_FALSE(IsFinished(5000, 5001, 0, prev));
  // A border at or before the start distance of 900 is replaced by the fallback of 8000; only one
  // beyond the start, such as 6000, is used.
  EXPECT_FLOAT_EQ(UsableBorderDistance(500, 900, 8000), 8000);
  EXPECT_FLOAT_EQ(UsableBorderDistance(900, 900, 8000), 8000);
  EXPECT_FLOAT_EQ(UsableBorderDistance(6000, 900, 8000), 6000);
}

TEST(RaceState, HighScoreAndTheNameEntry) {
  EXPECT_TRUE(IsHighScore(200, 150));
  EXPECT_FALSE(IsHighScore(200, 200));  // equal is no record
  // The two functions take their arguments in opposite order: IsHighScore is true when the first
  // is larger, while state 6 comes when the second is.
  EXPECT_EQ(StateAfterPayout(150, 200), 6);
  EXPECT_EQ(StateAfterPayout(200, 200), 7);
  EXPECT_EQ(StateAfterPayout(250, 200), 7);
}

TEST(RaceState, Clock) {
  // 125678 ms is 2 x 60000 plus 5678, hence 5 s and 678 ms, cut to 67 hundredths. Nothing is
  // rounded up, so 59999 stays at 0:59.99.
  ClockReading c = RaceClock(125678);
  EXPECT_EQ(c.minutes, 2);
  EXPECT_EQ(c.seconds, 5);
  EXPECT_EQ(c.hundredths, 67);
  c = RaceClock(59999);
  EXPECT_EQ(c.minutes, 0);
  EXPECT_EQ(c.seconds, 59);
  EXPECT_EQ(c.hundredths, 99);
}

TEST(Damage, PlayerDamageIsCappedAtTheValue) {
  const int none[4] = {0, 0, 0, 0};
  const int dented[4] = {1, 0, 1, 0};
  const int off[4] = {2, 2, 2, 2};
  EXPECT_FLOAT_EQ(PlayerCarDamage(1250, 0, none), 0);
  EXPECT_FLOAT_EQ(PlayerCarDamage(1000, 100, none), 100);
  // Each of the two parts in state 1 adds 100 to the base damage of 100.
  EXPECT_FLOAT_EQ(PlayerCarDamage(1000, 100, dented), 300);
  EXPECT_FLOAT_EQ(PlayerCarDamage(1000, 5000, off), 1000);
  // 0/0 is NaN, and comparisons with NaN are false, so a plain "greater than value" cap would let
  // it through. It has to come out as the full value.
  EXPECT_FLOAT_EQ(PlayerCarDamage(1000, 0.0f / 0.0f, none), 1000);
}

TEST(Damage, Wrecks) {
  // Entries 0 and 1 are the front, 2 and 3 the rear. One front part at 2 wrecks the car, but the
  // rear needs both, and 3 counts like 2. The damage total matters only with the flag set, and
  // then reaching the value is enough.
  const int front[4] = {2, 0, 0, 0};
  const int oneRear[4] = {0, 0, 2, 0};
  const int bothRear[4] = {0, 0, 2, 3};
  const int fine[4] = {1, 1, 1, 1};
  EXPECT_TRUE(IsWrecked(front, false, 0, 1000));
  EXPECT_FALSE(IsWrecked(oneRear, false, 0, 1000));
  EXPECT_TRUE(HasToughness(oneRear));
  EXPECT_TRUE(IsWrecked(bothRear, false, 0, 1000));
  EXPECT_FALSE(IsWrecked(fine, true, 999, 1000));
  EXPECT_TRUE(IsWrecked(fine, true, 1000, 1000));
  EXPECT_FALSE(IsWrecked(fine, false, 1000, 1000));
  EXPECT_FALSE(HasToughness(fine));
}

TEST(PanelResults, CodesNameTheNextScreen) {
  struct Case {
    int code, screen;
  } leaving[] = {{100, 2},    {200, 2},    {101, 1003}, {201, 1003}, {401, 1003}, {501, 1003},
                 {102, 5000}, {202, 5000}, {402, 5000}, {502, 5000}, {203, 5000}};
  // The last digit mostly picks the screen, but not reliably: 203 leads to 5000, 300 restarts the
  // clock and 400 does nothing. Codes must therefore be matched whole.
  for (const Case& c : leaving) {
    PanelAction a = ActionForPanelResult(c.code, 1, 3);
    EXPECT_TRUE(a.leave) << c.code;
    EXPECT_EQ(a.screenId, c.screen) << c.code;
  }
  EXPECT_TRUE(ActionForPanelResult(103, 1, 0).continueRacing);
  EXPECT_FALSE(ActionForPanelResult(103, 1, 0).leave);
  EXPECT_TRUE(ActionForPanelResult(300, 1, 0).restartClock);
  EXPECT_TRUE(ActionForPanelResult(600, 1, 0).insertHallOfFame);
  // The next city needs code 203, a second argument of 2 and a city below 9; the other two calls
  // each break one condition.
  EXPECT_TRUE(ActionForPanelResult(203, 2, 3).nextCity);
  EXPECT_FALSE(ActionForPanelResult(203, 2, 9).nextCity);
  EXPECT_FALSE(ActionForPanelResult(203, 1, 3).nextCity);
  for (int other : {0, 1, 104, 400, 503, 601, -5}) {
    PanelAction a = ActionForPanelResult(other, 2, 3);
    EXPECT_FALSE(a.leave || a.continueRacing || a.restartClock || a.insertHallOfFame) << other;
  }
}

}  // namespace
