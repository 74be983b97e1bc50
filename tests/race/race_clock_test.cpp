// The race clock, the speed statistics, the time formats and the standings.
#include <gtest/gtest.h>

#include <string>

#include "race/race_clock.h"

namespace {

TEST(RaceClock, StoredTimeAndFormat) {
  SetRaceTime(0, 5, 7);
  EXPECT_STREQ(FormatRaceTime(), "00 : 05 : 07");
  // The arguments are minutes, seconds and hundredths: 60 + 2 + 0.50 = 62.5 seconds.
  SetRaceTime(1, 2, 50);
  EXPECT_FLOAT_EQ(GetRaceTimeSeconds(), 62.5f);
}

TEST(SpeedStats, TopSpeedNeedsThirtyRisesInARow) {
  ResetSpeedStats();
  for (int i = 0; i < 100; ++i) AddSpeedSample(50);
  EXPECT_FLOAT_EQ(gSpeedStats.topSpeed, 0);  // a constant speed never raises it
  // The step from 50 to 60 is the first rise and 61 to 89 add 29 more. The 100 then makes the top
  // speed 60, the sample 30 places earlier, so a short spike never counts as the top speed itself.
  AddSpeedSample(60);
  for (int i = 0; i < 29; ++i) AddSpeedSample(61 + i);
  EXPECT_FLOAT_EQ(gSpeedStats.topSpeed, 0);
  AddSpeedSample(100);
  EXPECT_FLOAT_EQ(gSpeedStats.topSpeed, 60);
  EXPECT_STREQ(FormatTopSpeed(), "60.0");
  ResetSpeedStats();
  AddSpeedSample(10);
  AddSpeedSample(20);
  EXPECT_STREQ(FormatAverageSpeed(), "15.0");
  ResetSpeedStats();
  // With no samples the average is given as 0 and not as a division by zero.
  EXPECT_STREQ(FormatAverageSpeed(), "0.0");
}

TEST(RecordTime, Format) {
  EXPECT_STREQ(FormatRecordTime(83.5f), "01m23s50");
  EXPECT_STREQ(FormatRecordTime(0), "00m00s00");
  // Hundredths are cut off, not rounded: .239 gives 23.
  EXPECT_STREQ(FormatRecordTime(61.239f), "01m01s23");
  // Minutes are not wrapped into hours and may take three digits.
  EXPECT_STREQ(FormatRecordTime(6000), "100m00s00");
  // Neither this nor the NaN below has an expected text; the calls just have to return.
  FormatRecordTime(1e30f);  // a damaged save file's time
  FormatRecordTime(0.0f / 0.0f);
}

TEST(Standings, RepeatsAndAFullListAreIgnored) {
  StandingsList list;
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.entries[3].key, -1);
  list.Add(0, 12.5f, 1, "Player Car");
  // The third argument is the key. Key 1 is already listed, so the new name and numbers are
  // dropped and the first entry stands.
  list.Add(5, 13.0f, 1, "Again");
  EXPECT_EQ(list.count, 1);
  EXPECT_STREQ(list.entries[0].name, "Player Car");
  // Keys 2 to 29 offer 28 more entries, but only 15 fit beside the first.
  for (int k = 2; k < 30; ++k) list.Add(0, 1, k, "Police Car");
  EXPECT_EQ(list.count, 16);
  list.Add(0, 1, 99, std::string(80, 'x').c_str());
  EXPECT_EQ(list.count, 16);
  list.Reset();
  EXPECT_EQ(list.count, 0);
  EXPECT_FLOAT_EQ(list.entries[0].distance, -1);
}

}  // namespace
