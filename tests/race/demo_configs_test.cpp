// The configuration texts of the demo data set, read from the archives the
// build wrote: every car can drive and every city's track can be generated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "race/configs.h"
#include "tests/media/archive_fixture.h"

namespace {

class DemoConfigTest : public ::testing::Test {
 protected:
  DataFolderGuard guard{KR_BIN_DIR};
};

TEST_F(DemoConfigTest, EveryCarTuningLoadsAndCanDrive) {
  for (int type = 0; type < kVehicleTypeCount; ++type) {
    SCOPED_TRACE(CarTuningPath(type));
    CarTuning t(CarTuningPath(type));
    ASSERT_EQ(t.notLoaded, 0);
    for (int set = 0; set < 2; ++set) {
      EXPECT_GT(t.F[set], 5.0f);  // the speed limit: 0 would not move
      EXPECT_GT(t.E[set], 0.0f);  // steering rate
      EXPECT_GT(t.K[set], 0.0f);  // suspension travel
      EXPECT_GE(t.Q[set], 1.0f);
      const int drive = int(t.O[set]);
      EXPECT_TRUE(drive >= 1 && drive <= 3) << drive;
      for (const Vec2(*curve)[4] : {t.P, t.S, t.C, t.D})
        for (int p = 0; p < 4; ++p) {
          if (p > 0) {
            EXPECT_LE(curve[set][p - 1].x, curve[set][p].x);
          }
          EXPECT_GE(curve[set][p].y, 0.0f);
          EXPECT_LE(curve[set][p].y, 1.0f);
        }
      for (int p = 0; p < 4; ++p) EXPECT_GT(t.AccelerationPoint(set, p).y, 0.0f);
    }
  }
}

TEST_F(DemoConfigTest, PlayerCarsReachTheirDataSheetTopSpeeds) {
  // Car models 1..7 drive vehicle types 7, 8, 9, 10, 11, 1 and 6; the HUD
  // shows units per step times 9 as km/h.
  const struct {
    int type, kmh;
  } cars[] = {{7, 302}, {8, 314}, {9, 284}, {10, 198}, {11, 168}, {1, 254}, {6, 150}};
  for (const auto& c : cars) {
    CarTuning t(CarTuningPath(c.type));
    EXPECT_NEAR(t.F[0] * 9.0f, float(c.kmh), 3.0f) << c.type;
  }
}

// The road sections' lane profiles at their start and end, and the rare ones.
const int kLanes[kRoadSectionCount][2] = {
    {3, 3}, {3, 3}, {2, 2}, {1, 1}, {4, 4}, {4, 4}, {3, 4}, {4, 3},   {3, 3},  {3, 3}, {3, 3}, {6, 6},
    {3, 6}, {6, 3}, {6, 6}, {7, 7}, {7, 6}, {6, 7}, {2, 2}, {2, 3},   {3, 2},  {-5, 1}, {1, 2}, {2, 1},
    {10, 10}, {1, 10}, {10, 1}, {9, 9}, {2, 9}, {9, 2}, {5, 5}, {5, 5}, {2, 5}, {5, 2}, {8, 8}, {2, 8},
    {8, 2}, {10, 9}, {9, 10}, {10, 8}, {8, 10}, {9, 9}, {2, 2}, {3, 3}, {3, 3}, {3, 3}, {2, 2}, {2, 2},
    {2, 2}, {3, 3}, {3, 3}, {3, 3}, {2, 2}, {2, 2}, {-5, 1}, {1, 1}, {9, 9}, {8, 8}, {2, 2}, {8, 8}};
bool IsRare(int s) { return s >= 42 && s <= 49; }

// The section choice of the track generator, as far as it depends on the
// track file; counts empty candidate lists and lane mismatches.
struct ChoiceResult {
  int emptyLists = 0;
  int mismatches = 0;
};
ChoiceResult ChooseSections(const TrackConfig& track, uint32_t seed) {
  auto next = [&seed]() {
    seed = seed * 214013u + 2531011u;
    return int((seed >> 16) & 0x7FFF);
  };
  ChoiceResult r;
  int cur = 3;
  for (int i = 0; i < kTrackBlockCount; ++i) {
    int chosen = track.blocks[i].section;
    if (chosen < 0) {
      int w = -1;
      for (int j = i + 1; j <= i + 4 && j < kTrackBlockCount; ++j)
        if (track.blocks[j].section >= 0) {
          w = kLanes[track.blocks[j].section][0];
          break;
        }
      std::vector<int> list;
      auto pass = [&](auto test) {
        for (int s = 0; s < kRoadSectionCount; ++s)
          if (test(s) && (!IsRare(s) || next() % 10 == 0)) list.push_back(s);
      };
      if (w >= 0 && cur == w) pass([&](int s) { return kLanes[s][0] == cur && kLanes[s][1] == w; });
      if (w >= 0 && cur != w && list.empty()) {
        pass([&](int s) { return kLanes[s][0] == cur && kLanes[s][1] == w; });
        if (list.empty()) pass([&](int s) { return kLanes[s][0] == cur && kLanes[s][1] != cur; });
      }
      if (w == -1 || (w >= -1 && list.empty())) pass([&](int s) { return kLanes[s][0] == cur; });
      if (list.empty()) {
        ++r.emptyLists;
        return r;
      }
      chosen = list[size_t(next()) % list.size()];
    }
    if (kLanes[chosen][0] != cur) ++r.mismatches;
    cur = kLanes[chosen][1];
  }
  return r;
}

TEST_F(DemoConfigTest, EveryCityTrackGenerates) {
  for (int city = 0; city < kCityCount; ++city) {
    SCOPED_TRACE(TrackConfigPath(city));
    TrackConfig t(TrackConfigPath(city));
    ASSERT_EQ(t.notLoaded, 0);
    EXPECT_EQ(t.length, 140.0f);
    EXPECT_GE(t.StartBlock(), 4);  // blocks before the start, so the police can start behind
    EXPECT_GT(t.BorderBlock(), t.StartBlock() + 100);
    EXPECT_LE(t.valueE, 138.0f);
    // A non-negative seed other than a multiple of 100, from which the
    // race's chaotic float generator would stay at 0.
    EXPECT_GE(t.seed, 1.0f);
    EXPECT_NE(std::fmod(t.seed, 100.0f), 0.0f);
    int named = 0;
    for (int b = 0; b < kTrackTableSize; ++b) {
      const int s = t.blocks[b].section;
      if (s < 0) continue;
      ++named;
      EXPECT_LT(b, kTrackBlockCount);
      EXPECT_LT(s, kRoadSectionCount);
      EXPECT_NE(kLanes[s][0], -5) << "block " << b;  // sections that only a file can name, never cleanly
    }
    EXPECT_GT(named, 5);
    // The file's own seed, and others: the choice never runs dry and the
    // lane profiles always match.
    std::vector<uint32_t> seeds = {uint32_t(int(t.seed * 1111.1f)) & 0xFFFF};
    for (uint32_t s = 1; s < 40; ++s) seeds.push_back(s * 1637u);
    for (uint32_t seed : seeds) {
      ChoiceResult r = ChooseSections(t, seed);
      EXPECT_EQ(r.emptyLists, 0) << "seed " << seed;
      EXPECT_EQ(r.mismatches, 0) << "seed " << seed;
    }
  }
}

TEST(SectionChoiceCheck, FindsMismatchesAndDryLists) {
  TrackConfig t(nullptr);
  t.blocks[0].section = 0;
  t.blocks[1].section = 4;  // a tunnel piece straight after the two-way road
  EXPECT_EQ(ChooseSections(t, 5).mismatches, 1);
  TrackConfig dry(nullptr);
  dry.blocks[3].section = 21;  // its entry profile ends no section
  EXPECT_EQ(ChooseSections(dry, 5).emptyLists, 1);
}

TEST_F(DemoConfigTest, EveryCityHasItsComputerDrivers) {
  for (int city = 0; city < kCityCount; ++city) {
    TrackAiConfig ai(TrackAiConfigPath(city));
    ASSERT_EQ(ai.notLoaded, 0) << city;
    for (int b = 0; b < kTrackBlockCount; ++b) {
      EXPECT_GT(ai.speedFactor[b], 0.5f) << city << " " << b;
      EXPECT_LE(ai.speedFactor[b], 1.0f) << city << " " << b;
    }
  }
}

}  // namespace
