// The race's pair of generators and their seeding from a track file.
#include <gtest/gtest.h>

#include "race/race_random.h"

namespace {

TEST(RaceRandom, TrackSeedSevenGivesTheFirstRaceNumbers) {
  SeedRaceRandomFromTrack(7.0f);
  EXPECT_EQ(gRaceRandomFloatState, 7.0f);
  EXPECT_EQ(gRaceRandomSeed, 7777);  // trunc(7 x 1111.1)
  const int ints[] = {25435, 6908, 14579, 4780};
  for (int v : ints) EXPECT_EQ(NextRaceRandom(), v);
  const float floats[] = {0.1196376f, 0.9836591f, 0.3306217f, 0.9019923f};
  for (float v : floats) EXPECT_NEAR(NextRaceRandomFloat(), v, 2e-7f);
  // The state keeps x = 7 x 1.7313768, ... as a single float.
  SetRaceRandomFloatState(7.0f);
  NextRaceRandomFloat();
  EXPECT_EQ(gRaceRandomFloatState, float(7.0 * 1.7313768));
}

TEST(RaceRandom, SeedZeroIsASeedAndOnlyNegativeSeedsUseTheClock) {
  SeedRaceRandomFromTrack(0.0f);
  EXPECT_EQ(gRaceRandomSeed, 0);
  EXPECT_EQ(gRaceRandomFloatState, 0.0f);
  EXPECT_EQ(NextRaceRandom(), 38);
  EXPECT_EQ(NextRaceRandomFloat(), 0.0f);  // 0 stays 0
  SeedRaceRandomFromTrack(-3.0f);
  EXPECT_GE(gRaceRandomSeed, 0);
  EXPECT_LE(gRaceRandomSeed, 0xFFFF);
  EXPECT_TRUE(gRaceRandomFloatState == 2.52f || (gRaceRandomFloatState >= 0 && gRaceRandomFloatState <= 999999));
}

TEST(RaceRandom, OnlyTheLowSixteenBitsOfTheProductSeed) {
  SeedRaceRandomFromTrack(1234.0f);
  EXPECT_EQ(gRaceRandomSeed, 60377);  // trunc(1234 x 1111.1) = 1371097, low 16 bits
  SeedRaceRandomFromTrack(3.0e9f);    // far past the int range: no overflow
  EXPECT_GE(gRaceRandomSeed, 0);
  EXPECT_LE(gRaceRandomSeed, 0xFFFF);
}

TEST(RaceRandom, TheFloatGeneratorStaysInTheUnitInterval) {
  SetRaceRandomFloatState(2.52f);
  for (int i = 0; i < 10000; ++i) {
    const float f = NextRaceRandomFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
}

}  // namespace
