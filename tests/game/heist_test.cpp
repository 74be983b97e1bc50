// Whole heists on the demo data, as the heist runner plays them: the real
// race screen on a virtual clock with the recording device, the player's
// car on autopilot and the message panel answered with its defaults.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "race/career.h"
#include "race/payout.h"
#include "race/race_resources.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/heist_run.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float FloatAt(const std::vector<uint8_t>& v, size_t at) {
  float f;
  std::memcpy(&f, &v[at], 4);
  return f;
}
int32_t IntAt(const std::vector<uint8_t>& v, size_t at) {
  int32_t i;
  std::memcpy(&i, &v[at], 4);
  return i;
}

HeistSummary PlayHeist(int city, int car, float seed, const std::string& saveDir, double limit = 600) {
  HeistOptions o;
  o.city = city;
  o.car = car;
  o.paint = 1;
  o.seed = seed;
  o.saveDir = saveDir;
  o.limitSeconds = limit;
  std::string error;
  HeistSummary s = RunHeist(o, {}, &error);
  EXPECT_EQ(error, "");
  return s;
}

std::string WithoutWallClock(HeistSummary s) {
  s.wallSeconds = 0;
  return FormatHeistJson(s);
}

HeistSummary PlayKeys(const std::string& script, double limit) {
  HeistOptions o;
  o.autopilot = false;
  o.limitSeconds = limit;
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseKeysScript(script, &events, &error)) << error;
  HeistSummary s = RunHeist(o, events, &error);
  EXPECT_EQ(error, "");
  return s;
}

TEST(Heist, WithoutTheStartInputTheRaceWaitsFromFrame64) {
  ASSERT_TRUE(PrepareHeists());
  HeistSummary s = PlayKeys("", 20);
  EXPECT_EQ(s.ending, "time-up");
  EXPECT_EQ(s.state, 3);                 // the start wait
  EXPECT_NEAR(s.raceSeconds, 64 * 0.02, 0.05);  // the clock ran for the 64 frames before it
  EXPECT_LT(s.distance, 10.0);  // the car only settles on its springs
}

TEST(Heist, TheKeyboardDrivesThePlayersCar) {
  ASSERT_TRUE(PrepareHeists());
  // Space tapped at the start wait, then the throttle held; a touch of
  // steering and the mouse moved about on the way.
  HeistSummary s = PlayKeys(
      "# start, then full throttle\n"
      "1400 down 57\n1460 up 57\n"
      "1500 down 0x48\n"
      "9000 down 0x4B\n9200 up 0x4B\n"
      "9400 mouse 400 300\n9500 press left\n9600 release left\n",
      40);
  EXPECT_EQ(s.state, 0) << FormatHeistJson(s);
  EXPECT_GT(s.distance, 300.0) << FormatHeistJson(s);
  EXPECT_GT(s.steps, 1000);
}

TEST(Heist, EscHeldWhileTheRoadIsBuiltEndsTheSetUpCleanly) {
  ASSERT_TRUE(PrepareHeists());
  ScratchFolder dir;
  HeistOptions o;
  o.autopilot = false;
  o.saveDir = dir.path();
  o.limitSeconds = 10;
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseKeysScript("0 down 1\n", &events, &error));
  HeistSummary s = RunHeist(o, events, &error);
  EXPECT_EQ(s.screen, 2);
  EXPECT_EQ(s.frames, 0);
  EXPECT_EQ(s.ending, "quit");
  // The career was saved on the way out: the day began, no steal was tried.
  std::vector<uint8_t> save = ReadFile(dir.File("racing.inf"));
  ASSERT_EQ(save.size(), 2747u);
  EXPECT_EQ(IntAt(save, 2484), 1);
  EXPECT_EQ(IntAt(save, 2464), 0);
}

TEST(Heist, AberdeenOnAutopilotReachesTheBorderAndIsPaid) {
  ASSERT_TRUE(PrepareHeists());
  ScratchFolder dir;
  HeistSummary s = PlayHeist(0, 1, 7, dir.path());
  EXPECT_EQ(s.ending, "border") << FormatHeistJson(s);
  EXPECT_EQ(s.screen, 2);
  EXPECT_EQ(s.state, 7);
  EXPECT_GT(s.cashAfter, s.cashBefore);
  std::vector<uint8_t> save = ReadFile(dir.File("racing.inf"));
  ASSERT_EQ(save.size(), 2747u);
  EXPECT_FLOAT_EQ(FloatAt(save, 2460), float(s.cashAfter));   // cash
  EXPECT_EQ(IntAt(save, 2464), 1);                            // steals attempted
  EXPECT_EQ(IntAt(save, 2468), 1);                            // steals succeeded
  EXPECT_EQ(IntAt(save, 2484), 1);                            // day
  EXPECT_EQ(IntAt(save, 160) & 0x20000, 0x20000);             // Hull opened
  EXPECT_STREQ(reinterpret_cast<const char*>(&save[2488]), "Crime Diary: Successful heist in Aberdeen");
  // The payout of a car worth 1250 in Aberdeen: (1250 - damage) x 2 and its bonuses.
  RaceResult r;
  r.Reset();
  r.carValue = 1250;
  r.damage = float(s.damage);
  r.mintCondition = s.damage == 0 ? 1 : 0;
  Payout p = ComputePayout(r, 0, 0);
  EXPECT_GE(float(s.cashAfter), p.total);
  EXPECT_LE(float(s.cashAfter), p.total + 100 + 250 + 50 * 16);
}

TEST(Heist, TheSameOptionsGiveTheSameLineAndSaveFile) {
  ASSERT_TRUE(PrepareHeists());
  ScratchFolder a, b;
  HeistSummary first = PlayHeist(3, 2, 11, a.path(), 120);
  HeistSummary second = PlayHeist(3, 2, 11, b.path(), 120);
  EXPECT_EQ(WithoutWallClock(first), WithoutWallClock(second));
  std::vector<uint8_t> sa = ReadFile(a.File("racing.inf")), sb = ReadFile(b.File("racing.inf"));
  ASSERT_EQ(sa.size(), 2747u);
  EXPECT_TRUE(sa == sb);
}

TEST(Heist, TheDigestFollowsWhatWasDrawn) {
  ASSERT_TRUE(PrepareHeists());
  auto play = [](float seed, bool digest) {
    HeistOptions o;
    o.city = 2;
    o.seed = seed;
    o.limitSeconds = 15;
    o.digest = digest;
    std::string error;
    HeistSummary s = RunHeist(o, {}, &error);
    EXPECT_EQ(error, "");
    return s;
  };
  HeistSummary plain = play(5, false), first = play(5, true), again = play(5, true), other = play(6, true);
  EXPECT_EQ(plain.digest, "");
  EXPECT_EQ(FormatHeistJson(plain).find("digest"), std::string::npos);
  ASSERT_EQ(first.digest.size(), 16u);
  EXPECT_EQ(first.digest, again.digest);
  EXPECT_NE(first.digest, other.digest);
  EXPECT_NE(FormatHeistJson(first).find("\"digest\": \"" + first.digest + "\"}"), std::string::npos);
  first.digest.clear();
  EXPECT_EQ(WithoutWallClock(first), WithoutWallClock(plain));  // watching changes nothing
}

TEST(Heist, AHeistPlaysTheSameAfterOthersInTheSameProcess) {
  // What the set-up keeps from one heist for the next must not show.
  ASSERT_TRUE(PrepareHeists());
  auto play = [](int city, float seed) {
    HeistOptions o;
    o.city = city;
    o.car = 3;
    o.seed = seed;
    o.limitSeconds = 25;
    o.digest = true;
    std::string error;
    HeistSummary s = RunHeist(o, {}, &error);
    EXPECT_EQ(error, "");
    s.wallSeconds = 0;
    return s;
  };
  // The first heist of a process leaves the shared lists as every later one
  // finds them: two heists first, then one made from the files and one from
  // the kept pictures.
  play(6, 9);
  play(1, 3);
  gRaceTextureFiles.Clear();
  const HeistSummary made = play(1, 3);
  EXPECT_GT(gRaceTextureFiles.Count(), 0);
  const HeistSummary kept = play(1, 3);
  EXPECT_EQ(FormatHeistJson(made), FormatHeistJson(kept));
}

TEST(Heist, ASecondHeistGoesOnFromTheSavedCareer) {
  ASSERT_TRUE(PrepareHeists());
  ScratchFolder dir;
  HeistSummary first = PlayHeist(0, 1, 7, dir.path());
  HeistSummary second = PlayHeist(0, 1, 8, dir.path());
  EXPECT_DOUBLE_EQ(second.cashBefore, first.cashAfter);
  std::vector<uint8_t> save = ReadFile(dir.File("racing.inf"));
  EXPECT_EQ(IntAt(save, 2464), 2);
  EXPECT_EQ(IntAt(save, 2484), 2);
}

// Every city with every car comes to one of the race's endings within its
// limit and moves along the road meanwhile.
class HeistEveryCity : public ::testing::TestWithParam<int> {};

TEST_P(HeistEveryCity, EveryCarEndsItsHeist) {
  ASSERT_TRUE(PrepareHeists());
  const int city = GetParam();
  for (int car = 1; car <= 7; ++car) {
    ScratchFolder dir;
    HeistSummary s = PlayHeist(city, car, float(100 + city * 7 + car), dir.path(), 480);
    const std::string e = s.ending;
    EXPECT_TRUE(e == "border" || e == "arrest" || e == "wreck" || e == "time-up")
        << "city " << city << " car " << car << ": " << FormatHeistJson(s);
    EXPECT_GT(s.distance, 50.0) << "city " << city << " car " << car << " stuck: " << FormatHeistJson(s);
    EXPECT_GT(s.steps, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cities, HeistEveryCity, ::testing::Range(0, 10));

// One whole heist in every city, each with another car: short enough to run
// under the sanitizers (tools/run-tests.sh does).
class HeistEveryCityOnce : public ::testing::TestWithParam<int> {};

TEST_P(HeistEveryCityOnce, EndsWithoutAReport) {
  ASSERT_TRUE(PrepareHeists());
  const int city = GetParam();
  const int car = city % 7 + 1;
  ScratchFolder dir;
  HeistSummary s = PlayHeist(city, car, float(7 + city), dir.path(), 240);
  const std::string e = s.ending;
  EXPECT_TRUE(e == "border" || e == "arrest" || e == "wreck" || e == "time-up") << FormatHeistJson(s);
  EXPECT_GT(s.frames, 64);
}

INSTANTIATE_TEST_SUITE_P(Cities, HeistEveryCityOnce, ::testing::Range(0, 10));

}  // namespace
