// The car driver on a straight lane path laid along +x: distance queries,
// their caches, respawning, the player's steering and the radio lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/timer.h"
#include "media/input.h"
#include "race/car.h"
#include "race/car_driver.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/race_globals.h"
#include "race/race_random.h"
#include "race/race_resources.h"

namespace {

// 140 blocks of 40 points, one point every 20 units along +x (distance 1
// each), lanes across z.
void LayStraightPath() {
  // Lanes 0 to 2 lie on the negative side of z and 3 to 5 on the positive side. Expected z values
  // in the tests, such as 116 for lane 4, come from here.
  const float across[6] = {-184, -116, -50, 50, 116, 184};
  for (int i = 0; i < 5600; ++i)
    for (int l = 0; l < 6; ++l) {
      LaneSample& s = gLanePath[i].lanes[l];
      s.x = 20.0f * float(i);
      s.y = 0.0f;
      s.z = across[l];
      // Point 100, for example, falls in block 2 at position 20 and lies at x = 2000.
      s.block = i / 40;
      s.laneClass = 3;
      s.distance = float(i);
    }
  gLanePositionCount = 5600;
  // Points count from 0, so 5600 of them span a distance of 5599.
  gTrackLength = 5599.0f;
  gBlockCount = 140;
}

class CarDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is laid afresh for each test because some tests move its points.
    LayStraightPath();
    gPoliceChase = 1;
    gRaceControlsLocked = 0;
    gRaceState = 0;
    tuning = new CarTuning(nullptr);
    // The steering tests derive their expected step sizes from this E, so changing it changes
    // their numbers.
    tuning->E[0] = tuning->E[1] = 0.035f;
    tuning->F[0] = tuning->F[1] = 20.0f;
    for (int s = 0; s < 32; ++s) gCarDrivers[s] = nullptr;
  }
  void TearDown() override {
    // Tests register drivers that live on their own stack. Those are gone by now, so the slots
    // must not keep pointing at them.
    for (int s = 0; s < 32; ++s) gCarDrivers[s] = nullptr;
    delete tuning;
  }
  CarTuning* tuning = nullptr;
};

TEST_F(CarDriverTest, ConstructionBySlot) {
  BasicCar a, b;
  a.soundFlag = 1;
  CarDriver player(&a, 1, 0, 7);
  EXPECT_EQ(a.soundFlag, 0);
  EXPECT_EQ(player.active, 1);
  EXPECT_EQ(player.chasing, 1);
  EXPECT_EQ(player.laneChooser.aiType, 2);
  EXPECT_EQ(player.laneChooser.currentLane, 5);
  EXPECT_FLOAT_EQ(player.laneChooser.distance, 50.0f);
  EXPECT_EQ(player.pulseCounter, 99999);
  EXPECT_EQ(player.settleSteps, 2);
  CarDriver traffic(&b, 20, 10, 6);
  EXPECT_EQ(traffic.active, 0);
  EXPECT_EQ(traffic.chasing, 0);
  EXPECT_EQ(traffic.laneChooser.aiType, 0);  // a truck
  // Either direction is accepted; what must hold is that the lane agrees with it, 3 to 5 for a
  // positive direction and 0 to 2 otherwise.
  int lane = traffic.laneChooser.currentLane;
  if (traffic.laneChooser.direction > 0)
    EXPECT_GE(lane, 3);
  else
    EXPECT_LE(lane, 2);
  EXPECT_GE(traffic.index, 0);
  EXPECT_LT(traffic.index, 40);
}

TEST_F(CarDriverTest, InactiveDriversAnswerWithNothing) {
  BasicCar car;
  // A driver in slot 20 starts inactive, and that alone makes the queries below return their
  // fallback values.
  CarDriver d(&car, 20, 10, 3);
  EXPECT_FLOAT_EQ(d.DistanceAlongPath(Vec3(400, 0, 50)), 0.0f);
  EXPECT_EQ(d.PositionAt(100.0f), 0);
  EXPECT_EQ(d.BlockAt(100.0f), 0);
  // Here the fallback is a point far outside the laid path, not zero, which would be a plausible
  // position at its start.
  Vec3 far = d.GroundPointAt(100.0f, 3);
  EXPECT_FLOAT_EQ(far.x, -9999999.0f);
  EXPECT_FLOAT_EQ(far.z, -100000000.0f);
}

TEST_F(CarDriverTest, DistanceAlongThePath) {
  BasicCar car;
  CarDriver d(&car, 1, 0, 7);
  d.laneChooser.targetLane = 4;
  // Settling: the whole path is searched.
  EXPECT_NEAR(d.DistanceAlongPath(Vec3(2010, 0, 116)), 100.5f, 1e-3);
  EXPECT_NEAR(d.DistanceAlongPath(Vec3(90050, 0, 100)), 4502.5f, 1e-2);
  // Settled: a window around the current block and index.
  d.settleSteps = 0;
  // Block 2, index 20 is point 100, and the car is 21 points further on, at 121.
  d.block = 2, d.index = 20;
  EXPECT_NEAR(d.DistanceAlongPath(Vec3(2000 + 20 * 21, 0, 116)), 121.0f, 1e-3);
  // This is point 158, while the car at 161 is already in block 4.
  d.block = 3, d.index = 38;  // the window reaches into the next block
  EXPECT_NEAR(d.DistanceAlongPath(Vec3(20 * 161, 0, 116)), 161.0f, 1e-3);
}

TEST_F(CarDriverTest, PointsAndPositions) {
  BasicCar car;
  CarDriver d(&car, 1, 0, 7);
  // A quarter of the way from point 100 to point 101: 2000 + 0.25 * 20 = 2005.
  Vec3 p = d.GroundPointAt(100.25f, 3);
  EXPECT_NEAR(p.x, 2005.0f, 1e-3);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.z, 50.0f);
  EXPECT_EQ(d.PositionAt(100.25f), 100 % 40);
  EXPECT_EQ(d.BlockAt(100.25f), 2);
  EXPECT_EQ(d.BlockAt(5599.0f), 139);  // the last point has no next to blend with
  Vec3 last = d.GroundPointAt(5599.0f, 0);
  EXPECT_FLOAT_EQ(last.x, 20.0f * 5599);
}

TEST_F(CarDriverTest, RepeatedQueriesAreCached) {
  BasicCar car;
  CarDriver d(&car, 1, 0, 7);
  Vec3 a = d.GroundPointAt(300.0f, 4);
  gLanePath[300].lanes[4].x = 12345.0f;  // the path changes under the cache
  Vec3 b = d.GroundPointAt(300.0f, 4);
  EXPECT_FLOAT_EQ(a.x, b.x);
  // Asking for lane 3 replaces the remembered answer, so the next question about lane 4 reads the
  // moved point and returns 12345.
  Vec3 c = d.GroundPointAt(300.0f, 3);  // another lane searches again
  EXPECT_FLOAT_EQ(c.x, 6000.0f);
  Vec3 e = d.GroundPointAt(300.0f, 4);
  EXPECT_FLOAT_EQ(e.x, 12345.0f);
  // Each question keeps its own answer.
  EXPECT_EQ(d.BlockAt(100.0f), 2);
  // Distance 300 is in block 7. If both queries shared one memory, the following BlockAt(100)
  // could wrongly answer 7.
  EXPECT_EQ(d.PositionAt(300.0f), 20);
  EXPECT_EQ(d.BlockAt(100.0f), 2);
  EXPECT_EQ(d.PositionAt(300.0f), 20);
}

TEST_F(CarDriverTest, AZeroLengthSegmentIsNotDividedBy) {
  BasicCar car;
  CarDriver d(&car, 1, 0, 7);
  d.laneChooser.targetLane = 3;
  // Points 200 and 201 now coincide and the car stands right on them, so the segment between them
  // has length zero. Either point's distance is an acceptable answer.
  for (int l = 0; l < 6; ++l) gLanePath[201].lanes[l].x = gLanePath[200].lanes[l].x;
  float got = d.DistanceAlongPath(Vec3(4000, 0, 60));
  EXPECT_TRUE(std::isfinite(got));
  EXPECT_GE(got, 199.0f);
  EXPECT_LE(got, 202.0f);
}

TEST_F(CarDriverTest, FarComputerCarsComeBackNearThePlayer) {
  BasicCar pc, tc, cc;
  CarDriver player(&pc, 1, 0, 7);
  player.laneChooser.distance = 3000.0f;
  gCarDrivers[1] = &player;
  CarDriver traffic(&tc, 20, 15, 3);
  // The car is made active by hand and put 2900 behind the player, too far to be left there.
  traffic.active = 1;
  traffic.laneChooser.distance = 100.0f;
  // Both random sources are set, so the respawn draws the same numbers on every run.
  gRaceRandomSeed = 7777;
  SetRaceRandomFloatState(7.0f);
  traffic.CheckRespawn();
  float t = traffic.laneChooser.distance;
  EXPECT_GE(t, 3000.0f - 1600.0f);
  EXPECT_LE(t, 3000.0f + 1600.0f);
  int lane = traffic.laneChooser.currentLane;
  EXPECT_EQ(lane, traffic.laneChooser.targetLane);
  // The drawn lane and direction must agree, or the car would drive against its side of the road.
  EXPECT_EQ(lane >= 3, traffic.laneChooser.direction == 1);
  EXPECT_FLOAT_EQ(traffic.laneChooser.speed, 10.0f);
  EXPECT_EQ(traffic.settleSteps, 2);
  // Police come back within 800, around the player.
  CarDriver cop(&cc, 3, 10, 1);
  cop.active = 1;
  cop.police = 1;
  cop.laneChooser.distance = 10.0f;
  cop.CheckRespawn();
  EXPECT_GE(cop.laneChooser.distance, 3000.0f - 800.0f);
  EXPECT_LE(cop.laneChooser.distance, 3000.0f + 800.0f);
  // A car within reach stays where it is.
  cop.laneChooser.distance = 3100.0f;
  cop.CheckRespawn();
  EXPECT_FLOAT_EQ(cop.laneChooser.distance, 3100.0f);
}

TEST_F(CarDriverTest, SteeringReturnsToZeroWithoutOvershooting) {
  BasicCar car;
  car.SetTuning(tuning);
  CarDriver d(&car, 1, 0, 7);
  d.tuning = tuning;
  d.aiDriven = 0;
  unsigned char keys[256] = {};
  keys[0x4B] = 1;  // left
  for (int i = 0; i < 5; ++i) d.ControlByKeyboard(keys);
  EXPECT_LT(d.steer, 0.0f);
  EXPECT_GE(d.steer, -0.75f);
  keys[0x4B] = 0;
  float last = d.steer;
  // Returning from the limit of 0.75 at 0.0125 a step takes 60 steps; the cap of 400 only keeps a
  // failure from looping forever.
  for (int i = 0; i < 400 && d.steer != 0.0f; ++i) {
    d.ControlByKeyboard(keys);
    EXPECT_LE(d.steer, 0.0f);
    EXPECT_LE(d.steer - last, 0.0125f + 1e-6f);
    last = d.steer;
  }
  // An exact comparison is right here: the last step has to land on zero, not hover around it.
  EXPECT_EQ(d.steer, 0.0f);
  // Every key at once: nothing breaks.
  std::memset(keys, 1, sizeof keys);
  for (int i = 0; i < 50; ++i) d.ControlByKeyboard(keys);
  EXPECT_TRUE(std::isfinite(d.steer));
  EXPECT_TRUE(std::isfinite(d.targetSpeed));
  EXPECT_TRUE(std::isfinite(car.position.x));
}

TEST_F(CarDriverTest, MouseSteeringAtTheRightEdgeReachesTheLimit) {
  BasicCar car;
  car.SetTuning(tuning);
  CarDriver d(&car, 1, 0, 7);
  d.tuning = tuning;
  // The fixture does not reset the mouse globals, so the test restores them itself.
  const int savedX = gMouseX, savedButtons = gMouseButtons;
  gMouseX = 640;
  gMouseButtons = 0;
  d.ControlByMouse(nullptr);
  // One step moves the wheel by at most 1.5 E toward the pointer's 1.0.
  EXPECT_NEAR(d.steer, 1.5f * 0.035f, 1e-5);
  for (int i = 0; i < 40; ++i) d.ControlByMouse(nullptr);
  // At 0.0525 a step the limit is reached in about 15 steps. The steering stops at 0.75 even
  // though the pointer asks for 1.0.
  EXPECT_FLOAT_EQ(d.steer, 0.75f);
  gMouseX = 320;
  d.ControlByMouse(nullptr);
  EXPECT_NEAR(d.steer, 0.75f - 0.0125f, 1e-5);  // centred: back by 0.0125 a step
  gMouseX = savedX;
  gMouseButtons = savedButtons;
}

TEST_F(CarDriverTest, LockedControlsHoldTheCar) {
  BasicCar car;
  car.SetTuning(tuning);
  CarDriver d(&car, 1, 0, 7);
  d.tuning = tuning;
  gRaceControlsLocked = 1;
  unsigned char keys[256] = {};
  keys[0x48] = 1;
  d.ControlByKeyboard(keys);
  EXPECT_EQ(d.targetSpeed, 0.0f);
  EXPECT_EQ(d.steer, 0.0f);
  EXPECT_EQ(d.reverse, 0);
  gRaceControlsLocked = 0;
}

TEST_F(CarDriverTest, JoystickThatIsNotThereReadsCentred) {
  BasicCar car;
  car.SetTuning(tuning);
  CarDriver d(&car, 1, 0, 7);
  d.tuning = tuning;
  for (int controller : {2, 3, 4}) d.ControlByJoystick(nullptr, controller);
  EXPECT_EQ(d.steer, 0.0f);
  // Steering carries over from step to step, so a single not-a-number input would spoil it for
  // good if it were let in.
  d.ApplyControls(0, 0, 0, 0, std::nanf(""), std::nanf(""), 0);
  EXPECT_EQ(d.steer, 0.0f);
}

TEST_F(CarDriverTest, FarCarsSlideAlongTheirLaneAtTheirSpeed) {
  BasicCar pc, tc;
  CarDriver player(&pc, 1, 0, 7);
  player.laneChooser.distance = 3000.0f;
  gCarDrivers[1] = &player;
  CarDriver traffic(&tc, 20, 15, 3);
  gCarDrivers[20] = &traffic;
  traffic.active = 1;
  traffic.tuning = tuning;
  traffic.laneChooser.direction = 1;
  traffic.laneChooser.currentLane = traffic.laneChooser.targetLane = 4;
  traffic.laneChooser.distance = 2000.0f;
  traffic.laneChooser.wantedSpeed = 12.0f;
  traffic.laneChooser.speed = 12.0f;
  // DriveAI works with these globals for the car being driven, so they are set before the calls.
  gCurrentCarSlot = 20;
  gCurrentCarAiDriven = 1;
  // A damaged AI file: its speed factors are not numbers.
  TrackAiConfig ai(nullptr);
  for (float& f : ai.speedFactor) f = std::nanf("");
  TrackAiConfig* saved = gTrackAiConfig;
  gTrackAiConfig = &ai;
  for (int i = 0; i < 100; ++i) traffic.DriveAI(nullptr, nullptr, nullptr, 3000.0f);
  // The configuration is a local object, so the global pointer has to be put back before the test
  // returns.
  gTrackAiConfig = saved;
  gCurrentCarSlot = 1;
  EXPECT_EQ(traffic.detailed, 0);  // 1000 from the player: not in the scene
  // Each step covers speed times 0.05, so 100 steps at 12 add 60 and the car ends near 2060.
  EXPECT_NEAR(traffic.laneChooser.distance, 2000.0f + 100 * 12.0f * 0.05f, 1.0f);
  EXPECT_TRUE(std::isfinite(traffic.laneChooser.speed));
  EXPECT_NEAR(tc.position.z, 116.0f, 1e-3);  // on lane 4
}

TEST(PoliceRadio, NeverTheSameLineTwiceInARow) {
  int last = 0;
  for (int i = 0; i < 2000; ++i) {
    int k = PoliceRadioLine(float(i) * 3.7f, last);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 7);
    ASSERT_NE(k, last);
    last = k;
  }
  // A negative number and a previous line outside 0 to 6 are both accepted; only a repeatable
  // answer is required.
  EXPECT_EQ(PoliceRadioLine(-50.0f, 9), PoliceRadioLine(-50.0f, 9));
}

}  // namespace
