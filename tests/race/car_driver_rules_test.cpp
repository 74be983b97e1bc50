// The car driver's small formulas: steering side, mouse steering, engine pitch.
#include <gtest/gtest.h>

#include "race/car_driver.h"

namespace {

TEST(CarDriverRules, MouseSteering) {
  EXPECT_FLOAT_EQ(MouseSteer(320), 0.0f);
  EXPECT_FLOAT_EQ(MouseSteer(640), 1.0f);
  EXPECT_FLOAT_EQ(MouseSteer(0), -1.0f);
  EXPECT_NEAR(MouseSteer(480), 0.125f, 1e-6);
}

TEST(CarDriverRules, EngineFrequencies) {
  EXPECT_EQ(EngineFrequency(10.0f), 14000);
  EXPECT_EQ(EngineFrequency(2.5f), 16000);
  EXPECT_EQ(EngineFrequency(0.0f), 10000);
}

TEST(CarDriverRules, SteerSide) {
  Vec3 p(0, 0, 0), f(0, 0, 1);
  // g = (f.z, -f.x) = (1, 0): a target on the +x side, where a positive
  // steering angle turns the wheels, is positive.
  EXPECT_GT(SteerSide(p, f, Vec3(10, 0, 10)), 0.0f);
  EXPECT_LT(SteerSide(p, f, Vec3(-10, 0, 10)), 0.0f);
  EXPECT_EQ(SteerSide(p, f, Vec3(0, 0, 10)), 0.0f);
}

}  // namespace
