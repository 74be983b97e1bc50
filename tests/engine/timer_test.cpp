#include <gtest/gtest.h>

#include "engine/timer.h"
#include "tests/support/virtual_clock.h"

namespace {

TEST(NextRandom, Sequences) {
  int32_t saved = gRandomSeed;
  gRandomSeed = 1;
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(NextRandom(), e);
  gRandomSeed = 0;
  EXPECT_EQ(NextRandom(), 38);
  gRandomSeed = saved;
}

TEST(NextRandom, RuntimeGeneratorHasItsOwnState) {
  ResetRuntimeRandom();
  int32_t seed = gRandomSeed;
  EXPECT_EQ(NextRuntimeRandom(), 41);
  EXPECT_EQ(NextRuntimeRandom(), 18467);
  EXPECT_EQ(gRandomSeed, seed);
}

TEST(PrecisionTimer, ElapsedAfterCalibrationIsTheWait) {
  // The seed was taken right after the real calibration: a little over 120.
  // gRandomSeed has moved on since, so check the rule against a fresh timer.
  VirtualClock clock(1);
  PrecisionTimer t(clock.Source());
  EXPECT_GE(t.ElapsedMs(), 120);
  EXPECT_LT(t.ElapsedMs(), 130);
}

TEST(PrecisionTimer, CalibratesAndSmooths) {
  VirtualClock clock(1);
  PrecisionTimer t(clock.Source());
  clock.SetAutoStep(0);
  // Counter in nanoseconds: a million counts per millisecond.
  EXPECT_NEAR(double(t.countsPerSecond), 1e9, 1e7);
  t.ResetBase();
  EXPECT_EQ(t.ElapsedMs(), 0);
  clock.AdvanceMs(800);
  EXPECT_EQ(t.ElapsedMs(), 800);
  // The history still holds the calibration-time readings.
  int before = t.readings[0];
  int smoothed = t.SmoothedMs();
  EXPECT_EQ(smoothed, (7 * before + 800) / 8);
  t.ResetHistory();
  EXPECT_EQ(t.SmoothedMs(), 800);
  clock.AdvanceMs(80);
  EXPECT_EQ(t.SmoothedMs(), (7 * 800 + 880) / 8);
}

TEST(PrecisionTimer, GlobalTimerRunsOnRealTime) {
  int64_t a = gTimer.ElapsedMs();
  int64_t b = gTimer.ElapsedMs();
  EXPECT_GE(a, 120);
  EXPECT_GE(b, a);
}

}  // namespace
