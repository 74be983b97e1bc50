// The physics step on the fixture car: the curve lookup, the plane angle,
// the wheel operations one by one, a first step from rest worked through by
// hand, and the edge cases of the step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "race/car_physics.h"
#include "race/road_geometry.h"
#include "race/sound_list.h"
#include "tests/race/car_fixture.h"

using namespace carfixture;

namespace {

const Vec2 kDefaultLong[4] = {{0, 0}, {0, 0}, {2.0f, 0.85f}, {15.0f, 0.99f}};

TEST(CarCurve, CatmullRomLookupTable) {
  const Vec2 overshoot[4] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
  const Vec2 dip[4] = {{0, 1}, {1, 0}, {2, 0}, {3, 1}};
  const struct {
    const Vec2* curve;
    float d, expected;
  } cases[] = {
      {kDefaultLong, 0.0f, 0.0f},        // below x1 with x0 = x1: y1
      {kDefaultLong, 1.0f, 0.41625f},    // half way to the third point
      {kDefaultLong, 2.0f, 0.85f},       // on a point
      {kDefaultLong, 8.5f, 0.973125f},   // half way along the last segment
      {kDefaultLong, 15.0f, 0.99f},
      {kDefaultLong, 40.0f, 0.99f},      // beyond x3: y3
      {kDefaultLong, -3.0f, 0.0f},       // before x0
      {overshoot, 1.5f, 1.0f},           // 1.0625 is held to 1
      {dip, 1.5f, 0.0f},                 // -0.0625 is held to 0
  };
  for (const auto& c : cases) EXPECT_NEAR(CatmullRomLookup(c.curve, c.d), c.expected, 1e-6f) << c.d;
}

TEST(CarCurve, SignedAngleXZ) {
  const float rad = 3.14159265f / 180.0f;
  const AngleArithmetic car = AngleArithmetic::kCarPhysics;
  for (float a : {30.0f, 90.0f, 150.0f}) {
    EXPECT_NEAR(SignedAngleXZ(Vec3(0, 0, 1), Vec3(-std::sin(a * rad), 0, std::cos(a * rad)), car), a, 1e-3f);
    EXPECT_NEAR(SignedAngleXZ(Vec3(0, 0, 1), Vec3(std::sin(a * rad), 0, std::cos(a * rad)), car), -a, 1e-3f);
  }
  EXPECT_EQ(SignedAngleXZ(Vec3(0, 0, 0), Vec3(1, 0, 0), car), 0.0f);
  EXPECT_EQ(SignedAngleXZ(Vec3(3, 0, 4), Vec3(0, 5, 0), car), 0.0f);  // no length in the plane
  // Equal directions whose rounded cosine lands just past 1 still give 0,
  // not the acos of an impossible cosine.
  int pastOne = 0;
  for (int i = 1; i < 2000; ++i) {
    const Vec3 v(std::sin(float(i) * 0.37f) * float(i), 0, std::cos(float(i) * 0.11f) * 3.0f + 0.1f);
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    const Vec3 u(v.x / l, 0, v.z / l);
    if (u.x * u.x + u.z * u.z > 1.0f) ++pastOne;
    const float angle = SignedAngleXZ(v, v, car);
    ASSERT_FALSE(std::isnan(angle)) << i;
    EXPECT_NEAR(angle, 0.0f, 0.05f) << i;
  }
  EXPECT_GT(pastOne, 0);  // the table above does reach the case
}

TEST(CarWheel, GroundedIsLostOnlyAfterTwentyFiveStepsWithoutContact) {
  Wheel w;
  w.UpdateGroundContact(1);
  for (int step = 1; step <= 30; ++step) {
    w.UpdateGroundContact(0);
    EXPECT_EQ(w.IsGrounded(), step < 25 ? 1 : 0) << step;
    EXPECT_EQ(w.airSteps, step < 24 ? step : 24) << step;
  }
  w.UpdateGroundContact(1);
  EXPECT_EQ(w.IsGrounded(), 1);
  EXPECT_EQ(w.airSteps, 0);
}

TEST(CarWheel, SpinMovesTowardItsTargetByAtMost99) {
  Wheel w;
  w.driven = 1;
  const struct {
    float spin, drive;
    int engaged;
    float brake, velocityZ, expected;
  } cases[] = {
      {0, 50, 1, 0, 0, 50},      // driven: the drive speed
      {0, 300, 1, 0, 0, 99},     // at most 99 a step
      {250, 0, 0, 1, 40, 151},   // braked to 0 from 250: 151, then 52, then 0
      {151, 0, 0, 1, 40, 52},
      {52, 0, 0, 1, 40, 0},      // never past the target
      {10, 50, 0, 0, 30, 30},    // not engaged: the car's speed
      {10, 50, 1, 0.5f, 0, 25},  // half braked
  };
  for (const auto& c : cases) {
    w.spin = c.spin;
    w.SetBrake(c.brake);
    w.UpdateSpin(Vec3(0, 0, c.velocityZ), c.drive, c.engaged);
    EXPECT_FLOAT_EQ(w.spin, c.expected) << c.spin << " " << c.drive;
  }
  w.damageLevel = 2;
  w.spin = 40;
  w.UpdateSpin(Vec3(0, 0, 30), 50, 1);
  EXPECT_EQ(w.spin, 0.0f);
}

TEST(CarWheel, BrakeIsHeldBetweenZeroAndOne) {
  Wheel w;
  for (auto [in, out] : {std::pair{-2.0f, 0.0f}, {0.4f, 0.4f}, {7.0f, 1.0f}, {std::nanf(""), 0.0f}}) {
    w.SetBrake(in);
    EXPECT_EQ(w.GetBrake(), out) << in;
  }
}

TEST(CarWheel, SlipSpeedZeroGivesSlideZeroWithTheDefaultCurves) {
  Wheel w;  // no tuning: the wheel's own default curves
  const Vec3 v(3, 0, 4);
  EXPECT_EQ(w.ComputeSlide(v, v), 0.0f);
  EXPECT_EQ(w.cachedLongitudinalSpeed, 0.0f);
  // Straight along the rolling direction the longitudinal curve counts, across
  // it the lateral one.
  EXPECT_NEAR(w.ComputeSlide(Vec3(0, 0, 2), Vec3(0, 0, 0)), 0.85f, 1e-5f);
  EXPECT_NEAR(w.ComputeSlide(Vec3(2, 0, 0), Vec3(0, 0, 1e-3f)), 0.55f, 1e-3f);
}

TEST(CarWheel, ComputerCarsReuseTheirSlideWhileTheSlipStaysNear) {
  QuietRace race;
  RaceGuard guard(&race);
  race.currentSlot = 5;
  Wheel w;
  const float first = w.ComputeSlide(Vec3(0, 0, 2), Vec3(0, 0, 0));
  EXPECT_EQ(w.ComputeSlide(Vec3(0, 0, 2.15f), Vec3(0, 0, 0)), first);  // within 0.2
  EXPECT_NE(w.ComputeSlide(Vec3(0, 0, 2.5f), Vec3(0, 0, 0)), first);
  race.currentSlot = kPlayerCarSlot;  // the player's wheels look up every time
  const float again = w.ComputeSlide(Vec3(0, 0, 2.55f), Vec3(0, 0, 0));
  EXPECT_NEAR(again, CatmullRomLookup(kDefaultLong, 2.55f), 1e-6f);
}

TEST(CarWheel, ATyreThatHasComeOffNeitherSpinsNorSprings) {
  FixtureCar f;
  Wheel& w = f.car.wheels[0];
  w.damageLevel = 2;
  for (float target : {3.0f, -7.0f, 12.5f}) {
    EXPECT_EQ(w.UpdateSuspension(target), target);
    EXPECT_EQ(w.GetSuspensionHeight(), target);
  }
}

TEST(CarWheel, AHardLandingOfTheSoundCarIsHeard) {
  // Falling at 1 a step onto a target 2 above: x = 0.941 - 0.1, volume
  // 0.841 x 0.6 + 0.15.
  const struct {
    int soundFlag;
    bool playing;
    size_t sounds;
  } cases[] = {{1, false, 1}, {0, false, 0}, {1, true, 0}};
  for (const auto& c : cases) {
    QuietRace race;
    RaceGuard guard(&race);
    if (c.playing) race.playing = {SlotHardLanding};
    FixtureCar f;
    f.car.soundFlag = c.soundFlag;
    Wheel& w = f.car.wheels[0];
    w.ResetSuspension(0.0f);
    w.heightVelocity = -1.0f;
    const float h = w.UpdateSuspension(2.0f);
    EXPECT_NEAR(h, -0.655f, 1e-5f);
    EXPECT_NEAR(w.heightVelocity, -0.941f, 1e-5f);
    ASSERT_EQ(race.played.size(), c.sounds);
    if (c.sounds) {
      EXPECT_EQ(race.played[0].slot, SlotHardLanding);
      EXPECT_NEAR(race.played[0].volume, 0.841f * 0.6f + 0.15f, 1e-5f);
    }
  }
}

TEST(CarWheel, AWheelTouchesWhileItHangsNoMoreThanKAboveItsTarget) {
  // On the flat road the fixture's target is 0 and K is 4. From a height H at
  // rest the spring takes the wheel to 0.975 H in one step.
  const struct {
    float from;
    int touching;
  } rows[] = {{4.1f / 0.975f, 0}, {3.9f / 0.975f, 1}, {-2.0f, 1}};
  for (const auto& r : rows) {
    FixtureCar f;
    Wheel& w = f.car.wheels[0];
    w.height = w.contact.y = r.from;
    w.heightVelocity = w.heightError = w.fallAcceleration = w.lastTarget = 0.0f;
    w.airSteps = 3;
    EXPECT_EQ(w.ProbeGround(), 0.0f);
    EXPECT_NEAR(w.contact.y, r.from * 0.975f, 1e-5f);
    EXPECT_EQ(w.airSteps, r.touching ? 0 : 4) << r.from;
    EXPECT_EQ(w.surfaceSet, 0);
  }
}

TEST(CarWheel, SuspensionResetAndImpulse) {
  Wheel w;
  w.ResetSuspension(2.5f);
  EXPECT_EQ(w.height, 2.5f);
  EXPECT_EQ(w.lastTarget, 2.5f);
  EXPECT_EQ(w.heightVelocity, -0.1f);
  EXPECT_EQ(w.heightError, 0.0f);
  EXPECT_EQ(w.fallAcceleration, 0.0f);
  w.AddSuspensionImpulse(0.5f);
  EXPECT_FLOAT_EQ(w.heightVelocity, 0.4f);
  EXPECT_FLOAT_EQ(w.heightError, 0.5f);
}

// ---- The step ----

TEST(CarStep, TheFixtureStandsOnTheFlatRoad) {
  FixtureCar f;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(f.car.wheels[k].diameter, 20.0f);
    EXPECT_EQ(f.car.wheels[k].parent, &f.car);
    EXPECT_EQ(f.car.wheels[k].contact.y, 0.0f);
  }
  EXPECT_EQ(f.car.position.x, 0.0f);
  EXPECT_EQ(f.car.position.y, 0.0f);
  EXPECT_EQ(f.car.position.z, 0.0f);
}

// Worked by hand: tuning A 0, B 0.5, K 4, front drive, slide curves of
// zeros (no slide at all); drive speed 2 from rest.
TEST(CarStep, AFirstStepFromRestWorkedByHand) {
  FixtureCar f;
  for (int s = 0; s < 2; ++s) {
    f.tuning.A[s] = 0.0f;
    f.tuning.B[s] = 0.5f;
    f.tuning.G[s] = 0.1f;
    for (int i = 0; i < 4; ++i) f.tuning.P[s][i] = f.tuning.S[s][i] = Vec2(float(i), 0.0f);
  }
  f.car.engineEngaged = 1;
  f.car.Step(0.0f, 2.0f, 0.0f, 0, 0.0f, 0);

  // Front wheels spin at 2 and roll 2 forward, dragging the rear axle 1
  // forward (B 0.5 of the 2-unit stretch); the rectangle centres at z 1.5.
  // The suspension, reset to 0 with velocity -0.1, sinks to -0.0735.
  const struct {
    int wheel;
    float x, z, spin;
  } wheels[] = {{0, 10, 31.5f, 2}, {1, -10, 31.5f, 2}, {2, 10, -28.5f, 0}, {3, -10, -28.5f, 0}};
  for (const auto& w : wheels) {
    const Wheel& wheel = f.car.wheels[w.wheel];
    EXPECT_NEAR(wheel.contact.x, w.x, 1e-5f) << w.wheel;
    EXPECT_NEAR(wheel.contact.y, -0.0735f, 1e-6f) << w.wheel;
    EXPECT_NEAR(wheel.contact.z, w.z, 1e-5f) << w.wheel;
    EXPECT_EQ(wheel.spin, w.spin) << w.wheel;
    EXPECT_NEAR(wheel.heightVelocity, -0.099f, 1e-6f);
    EXPECT_NEAR(wheel.heightError, 0.0f, 1e-6f);
    EXPECT_EQ(wheel.IsGrounded(), 1);
    EXPECT_EQ(wheel.slide, 0.0f);
    EXPECT_NEAR(wheel.skid, w.spin * 0.05f, 1e-6f);
    EXPECT_NEAR(wheel.rollAngle, w.spin * 0.1f, 1e-6f);  // 2 x spin / diameter
  }
  EXPECT_NEAR(f.car.position.x, 0.0f, 1e-6f);
  EXPECT_NEAR(f.car.position.y, -0.0735f, 1e-6f);
  EXPECT_NEAR(f.car.position.z, 1.5f, 1e-5f);
  EXPECT_NEAR(f.car.velocity.z, 1.5f, 1e-5f);
  EXPECT_NEAR(f.car.velocity.y, -0.0735f, 1e-6f);
  // Speeding up leans the body back: q.z = 1.5 x 0.5 x (0 - 1.5018) is
  // -1.1263, a 0.15 share of it is -0.169, held to the limit 0.1.
  EXPECT_NEAR(f.car.tilt.z, -0.1f, 1e-6f);
  EXPECT_NEAR(f.car.tilt.y, 0.15f * 0.5f * 0.0735f * 1.5017998f, 1e-5f);
  EXPECT_EQ(f.car.tilt.x, 0.0f);
  EXPECT_NEAR(f.body->position.y, 0.4f - 30.0f * 0.1f, 1e-5f);  // the player's car
}

TEST(CarStep, AllWheelsOffTheGroundKeepTheVelocity) {
  FixtureCar f;
  const Vec3 v(3, 0, 5);
  f.car.Place(Vec3(0, 0, 1), v, Vec3(0, 0, 0));
  for (Wheel& w : f.car.wheels) {
    w.grounded = 0;
    w.airSteps = 24;
  }
  f.car.Step(0.0f, 0.0f, 0.0f, 0, 0.0f, 0);
  EXPECT_NEAR(f.car.position.x, 3.0f, 1e-5f);
  EXPECT_NEAR(f.car.position.z, 5.0f, 1e-5f);
  for (const Wheel& w : f.car.wheels) EXPECT_EQ(w.slide, -1.0f);
}

class FallingRoad : public RoadSurface {
 public:
  float HeightAt(float, float) override { return height; }
  int OffRoad() override { return 0; }
  float height = 0;
};

TEST(CarStep, AWheelLeavesTheGroundOnTheTwentyFifthStepInTheAir) {
  FallingRoad road;
  RoadGuard guard(&road);
  FixtureCar f;
  // The ground falls away faster than the springs can follow.
  int steps = 0;
  while (f.car.wheels[0].IsGrounded() && steps < 100) {
    ++steps;
    road.height = -1000.0f * float(steps * steps);
    f.car.Step(0.0f, 0.0f, 0.0f, 0, 0.0f, 0);
    for (const Wheel& w : f.car.wheels) EXPECT_EQ(w.airSteps, steps < 24 ? steps : 24);
  }
  EXPECT_EQ(steps, 25);
}

TEST(CarStep, TheHandbrakeBrakesFrontWheelsToThreeTenthsAndRearWheelsFully) {
  FixtureCar f;
  f.car.Place(Vec3(0, 0, 1), Vec3(0, 0, 10), Vec3(0, 0, 0));
  for (float brake : {0.0f, 0.6f, 1.0f}) {
    f.car.Step(0.0f, 0.0f, brake, 0, 0.0f, 1);
    EXPECT_FLOAT_EQ(f.car.wheels[0].GetBrake(), 0.3f);
    EXPECT_FLOAT_EQ(f.car.wheels[1].GetBrake(), 0.3f);
    EXPECT_FLOAT_EQ(f.car.wheels[2].GetBrake(), 1.0f);
    EXPECT_FLOAT_EQ(f.car.wheels[3].GetBrake(), 1.0f);
    EXPECT_EQ(f.car.wheels[2].spin, 0.0f);
  }
  f.car.Step(0.0f, 0.0f, 0.6f, 0, 0.0f, 0);
  EXPECT_FLOAT_EQ(f.car.wheels[0].GetBrake(), 0.6f);
  EXPECT_FLOAT_EQ(f.car.wheels[3].GetBrake(), 0.6f);
}

TEST(CarStep, ThePlayersBodySitsFourTenthsHigher) {
  QuietRace race;
  RaceGuard guard(&race);
  float heights[2];
  for (int slot : {1, 7}) {
    race.currentSlot = slot;
    FixtureCar f;
    f.car.UpdateBodyTilt();
    heights[slot == 1 ? 0 : 1] = f.body->position.y;
  }
  EXPECT_FLOAT_EQ(heights[0], 0.4f);
  EXPECT_EQ(heights[1], 0.0f);
}

TEST(CarStep, NoDrivenWheelsWithOZero) {
  FixtureCar f;
  f.tuning.O[0] = 0.0f;
  f.car.Place(Vec3(0, 0, 1), Vec3(0, 0, 12), Vec3(0, 0, 0));
  f.car.engineEngaged = 1;
  for (int step = 0; step < 5; ++step) {
    const float speed = std::sqrt(Vec3::LengthSquared(f.car.velocity));
    f.car.Step(0.0f, 60.0f, 0.0f, 0, 0.0f, 0);
    for (const Wheel& w : f.car.wheels) {
      EXPECT_EQ(w.driven, 0);
      EXPECT_FLOAT_EQ(w.spin, speed) << step;
    }
  }
}

TEST(CarStep, DriveBitsOfO) {
  FixtureCar f;
  const struct {
    float o;
    int front, rear;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {3.9f, 1, 1}};
  for (const auto& c : cases) {
    f.tuning.O[0] = c.o;
    f.car.Step(0.0f, 0.0f, 0.0f, 0, 0.0f, 0);
    EXPECT_EQ(f.car.wheels[0].driven, c.front) << c.o;
    EXPECT_EQ(f.car.wheels[1].driven, c.front) << c.o;
    EXPECT_EQ(f.car.wheels[2].driven, c.rear) << c.o;
    EXPECT_EQ(f.car.wheels[3].driven, c.rear) << c.o;
  }
}

TEST(CarStep, SteeringTurnsTheFrontWheelsAndTheCar) {
  FixtureCar f;
  f.car.engineEngaged = 1;
  for (int step = 0; step < 15; ++step) f.car.Step(0.3f, 6.0f, 0.0f, 0, 0.0f, 0);
  // A positive steering angle turns the wheels towards +x, the car's right.
  EXPECT_GT(f.car.position.x, 5.0f);
  EXPECT_GT(f.car.position.z, 40.0f);
  EXPECT_NEAR(f.car.wheels[0].steerAngle, 0.3f, 1e-6f);
  EXPECT_EQ(f.car.wheels[2].steerAngle, 0.0f);
  // The wheels keep their rectangle.
  const Vec3 side = f.car.wheels[0].contact.Subtract(f.car.wheels[1].contact);
  EXPECT_NEAR(HorizontalLength(side), 20.0f, 1e-3f);
  const Vec3 base = f.car.wheels[0].contact.Subtract(f.car.wheels[2].contact);
  EXPECT_NEAR(HorizontalLength(base), 60.0f, 1e-3f);
}

TEST(CarStep, SpeedPositionAndSuspensionCanBeReadEveryStep) {
  FixtureCar f;
  f.car.engineEngaged = 1;
  std::vector<StepRecord> trace;
  for (int step = 0; step < 400; ++step) {
    f.car.Step(step > 200 ? 0.05f : 0.0f, 15.0f, 0.0f, 0, 0.0f, 0);
    trace.push_back(Record(f.car));
  }
  // It gathers speed and settles on its springs.
  EXPECT_GT(trace[10].speed, trace[1].speed);
  EXPECT_GT(trace[200].speed, 10.0f);
  EXPECT_LT(trace[200].speed, 15.01f);
  for (const StepRecord& r : trace) {
    ASSERT_TRUE(std::isfinite(r.position.x) && std::isfinite(r.position.y) && std::isfinite(r.position.z));
    for (float h : r.suspension) EXPECT_LT(std::fabs(h), 4.0f);
    for (int g : r.grounded) EXPECT_EQ(g, 1);
  }
  EXPECT_NEAR(trace[199].suspension[0], 0.0f, 0.2f);
}

TEST(CarStep, SteeringAndAccelerationFactorsFollowTheirCurves) {
  FixtureCar f;
  for (int i = 0; i < 4; ++i) {
    f.tuning.C[0][i] = Vec2(float(i) * 10.0f, 1.0f - 0.25f * float(i));
    f.tuning.D[1][i] = Vec2(float(i) * 10.0f, 0.9f);
  }
  f.car.prevPosition = Vec3(0, 0, 0);
  f.car.position = Vec3(20, 99, 0);  // horizontal speed 20: the third point
  EXPECT_NEAR(f.car.SteeringFactor(), 0.5f, 1e-6f);
  EXPECT_NEAR(f.car.AccelerationFactor(), 0.2f, 1e-6f);
  f.car.wheels[0].surfaceSet = f.car.wheels[3].surfaceSet = 1;  // two wheels off the road
  EXPECT_EQ(f.car.SurfaceSet(), 1);
  EXPECT_NEAR(f.car.AccelerationFactor(), 0.9f, 1e-6f);
  EXPECT_EQ(f.car.accelerationCurve[2].y, 0.9f);
}

TEST(CarStep, ACarPlacedWithoutADirectionStepsWithoutNaN) {
  FixtureCar f;
  f.car.Place(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(5, 0, 5));
  for (int step = 0; step < 10; ++step) f.car.Step(0.2f, 4.0f, 0.0f, 0, 0.0f, 0);
  EXPECT_TRUE(std::isfinite(f.car.position.x) && std::isfinite(f.car.position.y) && std::isfinite(f.car.position.z));
  EXPECT_TRUE(std::isfinite(f.car.tilt.x) && std::isfinite(f.car.tilt.z));
  EXPECT_TRUE(std::isfinite(f.body->position.y));
}

TEST(CarStep, FarCarsSkipTheWheelVisualsAndTheTilt) {
  FixtureCar f;
  f.car.engineEngaged = 1;
  f.car.Step(0.2f, 5.0f, 0.0f, 0, 700.0f, 0);
  // Only the steering rotation: no roll about x.
  EXPECT_NEAR(f.car.wheels[0].local.m[1][1], 1.0f, 1e-6f);
  EXPECT_EQ(f.car.tilt.z, 0.0f);
  f.car.Step(0.2f, 5.0f, 0.0f, 0, 500.0f, 0);  // near enough to roll, too far to tilt
  EXPECT_LT(f.car.wheels[0].local.m[1][1], 1.0f);
  EXPECT_EQ(f.car.tilt.z, 0.0f);
  f.car.flags |= kNodeHidden;  // a hidden car is never near enough
  f.car.Step(0.2f, 5.0f, 0.0f, 0, 0.0f, 0);
  EXPECT_NEAR(f.car.wheels[0].local.m[1][1], 1.0f, 1e-6f);
  EXPECT_EQ(f.car.tilt.z, 0.0f);
}

}  // namespace
