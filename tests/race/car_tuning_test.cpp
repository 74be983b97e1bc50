// A tuning file with numbers beyond the float range: the lines are refused,
// the values keep what they had, and a car driven with it stays finite.
#include <gtest/gtest.h>

#include <cmath>

#include "race/configs.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/car_fixture.h"

namespace {

TEST(CarTuningValues, NumbersBeyondTheFloatRangeAreRefused) {
  ScratchFolder folder;
  DataFolderGuard guard(folder.path());
  folder.WriteText("car.txt",
                   "-1A 1e999\r\n-1B 0.8\r\n-2B -3e40\r\n-1K 4\r\n-1K 1e300\r\n-1P3x 1e50\r\n-1P3y 0.5\r\n"
                   "-1O 1e39\r\n-1J 0.15\r\n");
  testing::internal::CaptureStdout();
  CarTuning t("car.txt");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(t.notLoaded, 0);
  EXPECT_EQ(t.A[0], 0.0f);    // the default
  EXPECT_EQ(t.B[0], 0.8f);
  EXPECT_EQ(t.B[1], 0.0f);
  EXPECT_EQ(t.K[0], 4.0f);    // the earlier line's value stays
  EXPECT_EQ(t.P[0][2].x, 0.0f);
  EXPECT_EQ(t.P[0][2].y, 0.5f);
  EXPECT_EQ(t.O[0], 1.0f);    // the default, and no "read O" line
  EXPECT_EQ(t.J[0], 0.15f);
  EXPECT_EQ(out.find("read O"), std::string::npos);
  EXPECT_NE(out.find("Car tuning \"car.txt\": the value of \"-1A 1e999\" is out of range and is ignored."),
            std::string::npos);

  carfixture::FixtureCar f;
  f.car.SetTuning(&t);
  f.car.engineEngaged = 1;
  for (int step = 0; step < 200; ++step) {
    f.car.Step(0.02f, 12.0f, 0.0f, 0, 0.0f, 0);
    ASSERT_TRUE(std::isfinite(f.car.position.x) && std::isfinite(f.car.position.y) && std::isfinite(f.car.position.z))
        << step;
  }
}

}  // namespace
