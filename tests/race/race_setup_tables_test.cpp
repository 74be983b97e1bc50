// The set-up's tables: car slots, the chosen car, vehicle builds, the active
// slots of each city, the start places and the race generators' seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "race/race_globals.h"
#include "race/race_random.h"
#include "race/race_setup_tables.h"

namespace {

// Pins down the fixed data a race is set up from: which vehicle, paint and name each of the 32
// slots has, what the chosen car is worth, which slots a city uses and where cars start. Slot 0
// and slots 2 to 15 are police, slot 1 is the player and slots 16 to 31 are traffic, and the later
// tests build on that layout. Most functions here are checked by their return value alone, but the
// generators and the current slot are globals, so those tests set them before reading.
TEST(CarSlots, PoliceThePlayerAndTraffic) {
  EXPECT_STREQ(gCarSlotTable[0].name, "Police Car");
  EXPECT_STREQ(gCarSlotTable[1].name, "Player Car");
  EXPECT_EQ(gCarSlotTable[1].vehicleType, 7);
  for (int s = 2; s < 16; ++s) {
    EXPECT_EQ(gCarSlotTable[s].vehicleType, 1) << s;
    EXPECT_STREQ(gCarSlotTable[s].name, "Police Car");
  }
  // Both arrays start at slot 16, so slot 19 reads index 3: type 0, paint 2. No two traffic slots
  // share both type and paint.
  const int types[16] = {0, 6, 5, 0, 5, 2, 3, 6, 3, 2, 2, 5, 6, 0, 6, 3};
  const int paints[16] = {0, 1, 1, 2, 0, 1, 0, 2, 2, 2, 0, 2, 0, 1, 3, 1};
  for (int s = 16; s < 32; ++s) {
    EXPECT_EQ(gCarSlotTable[s].vehicleType, types[s - 16]) << s;
    EXPECT_EQ(gCarSlotTable[s].paint, paints[s - 16]) << s;
    EXPECT_STREQ(gCarSlotTable[s].name, "");
  }
}

TEST(ChosenCar, TypesValuesAndCameraScale) {
  struct Case {
    int chosen, type;
    float value, scale;
  } cases[] = {{1, 7, 1250, 1}, {2, 8, 1500, 1},  {3, 9, 1600, 1}, {4, 10, 1000, 1},
               {5, 11, 3000, 1}, {6, 1, 2000, 1}, {7, 6, 1000, 2.5f},
               // out of range is brought back in, never a stale value
               {0, 7, 1250, 1},  {-3, 7, 1250, 1}, {8, 6, 1000, 2.5f}, {99, 6, 1000, 2.5f}};
  for (const Case& c : cases) {
    // The choice is clamped to 1 to 7 before the lookup, so -3 gives car 1 and 99 gives car 7.
    // Choices 1 to 5 map to types 7 to 11; 6 and 7 use types 1 and 6.
    ChosenCar car = ChosenCarFor(c.chosen);
    EXPECT_EQ(car.vehicleType, c.type) << c.chosen;
    EXPECT_FLOAT_EQ(car.value, c.value) << c.chosen;
    EXPECT_FLOAT_EQ(car.cameraScale, c.scale) << c.chosen;
  }
}

TEST(VehicleBuilds, MassLaneValueAndOverlay) {
  const float mass[12] = {1.1f, 0.95f, 0.85f, 1.0f, 1.05f, 0.9f, 1.5f, 1.05f, 1.1f, 1.05f, 2.25f, 0.4f};
  const int lane[12] = {10, 10, 15, 15, 20, 20, 12, 0, 0, 0, 0, 0};
  for (int t = 0; t < 12; ++t) {
    const VehicleBuild* b = VehicleBuildFor(t);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->massFactor, mass[t]) << t;
    EXPECT_EQ(b->laneValue, lane[t]) << t;
    EXPECT_EQ(b->overlayShown, t >= 7 ? 1 : 0) << t;
  }
  // Unlike the chosen car, a type out of range is not clamped but gives null, which callers have
  // to test for.
  EXPECT_EQ(VehicleBuildFor(12), nullptr);
  EXPECT_EQ(VehicleBuildFor(-1), nullptr);
}

TEST(Paint, ChosenPaintPicksTheVariant) {
  EXPECT_EQ(PlayerPaintVariant(1), 0);
  EXPECT_EQ(PlayerPaintVariant(2), 1);
  // A paint other than 1 or 2 gives -1, which must not be used as an index.
  EXPECT_EQ(PlayerPaintVariant(0), -1);
  EXPECT_EQ(PlayerPaintVariant(3), -1);
}

TEST(ActiveSlots, ByCity) {
  // Two cities share each count, 4 + city / 2: city 5 has 6. With every active slot below the
  // count and the total equal to it, the active ones must be exactly the first slots, without
  // gaps. Of the traffic, slots 16 to 23 run in every city.
  const int leading[10] = {4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
  for (int city = 0; city < 10; ++city) {
    int count = 0;
    for (int s = 0; s < 16; ++s)
      if (IsSlotActive(s, city)) {
        EXPECT_LT(s, leading[city]) << city;
        ++count;
      }
    EXPECT_EQ(count, leading[city]) << city;
    for (int s = 16; s < 32; ++s) EXPECT_EQ(IsSlotActive(s, city), s <= 23) << city << " " << s;
  }
}

TEST(ViewDistance, ByDetail) {
  EXPECT_EQ(ViewDistanceForDetail(0, 1), 420);
  EXPECT_EQ(ViewDistanceForDetail(1, 1), 226);
  EXPECT_EQ(ViewDistanceForDetail(2, 1), 146);
  // Detail 3 lies past the three levels above, and the second argument comes back as the distance.
  EXPECT_EQ(ViewDistanceForDetail(3, 226), 226);
  EXPECT_FLOAT_EQ(RespawnReach(1), 1600);
  EXPECT_FLOAT_EQ(RespawnReach(2), 1200);
  EXPECT_FLOAT_EQ(RespawnReach(0), 2000);
}

TEST(StartPlacement, PoliceStartBehindThePlayer) {
  const float start = 1000, def = 1700;
  SlotStart player = StartPlacement(1, 1, start, def, 1);
  EXPECT_EQ(player.lane, 4);
  EXPECT_EQ(player.direction, 1);
  EXPECT_FLOAT_EQ(player.distance, 1000);
  struct Case {
    int slot;
    float behind;
    int lane;
  } police[] = {{0, 50, 3}, {2, 100, 5}, {3, 150, 3}, {4, 200, 4}};
  // The gap is 50 per slot number, with slot 0 taking the 50 that the player's slot 1 leaves free.
  for (const Case& c : police) {
    SlotStart s = StartPlacement(c.slot, 1, start, def, 1);
    EXPECT_FLOAT_EQ(s.distance, start - c.behind) << c.slot;
    EXPECT_EQ(s.lane, c.lane) << c.slot;
    EXPECT_EQ(s.direction, 1);
  }
  // A police car that would start before the road drives the other way
  // from its random place.
  SlotStart early = StartPlacement(3, 1, 120, 800, 1);
  EXPECT_FLOAT_EQ(early.distance, 800);
  EXPECT_EQ(early.direction, -1);
  SlotStart traffic = StartPlacement(17, -1, start, def, 1);
  EXPECT_FLOAT_EQ(traffic.distance, def);
  EXPECT_EQ(traffic.lane, 2);
  EXPECT_EQ(StartPlacement(18, 1, start, def, 1).lane, 3);
}

TEST(RaceSeeds, TrackSeedSevenGives7777) {
  SeedRaceRandomFromTrack(7.0f);
  EXPECT_FLOAT_EQ(gRaceRandomFloatState, 7.0f);
  EXPECT_EQ(gRaceRandomSeed, 7777);
  EXPECT_EQ(NextRaceRandom(), 25435);
  EXPECT_EQ(NextRaceRandom(), 6908);
  EXPECT_EQ(NextRaceRandom(), 14579);
  // Zero is a seed; only a negative value falls back to the clock.
  SeedRaceRandomFromTrack(0.0f);
  EXPECT_EQ(gRaceRandomSeed, 0);
  EXPECT_FLOAT_EQ(gRaceRandomFloatState, 0.0f);
  SeedRaceRandomFromTrack(61.0f);
  // 61 x 1111.1 is cut to 67777, which exceeds 16 bits and wraps to 2241.
  EXPECT_EQ(gRaceRandomSeed, 67777 - 65536);  // only the low 16 bits are kept
}

TEST(RaceGlobals, DriversOutsideTheSlotsAreNull) {
  EXPECT_EQ(GetCarDriver(-1), nullptr);
  EXPECT_EQ(GetCarDriver(32), nullptr);
  SetCurrentCarSlot(7);
  EXPECT_EQ(GetCurrentCarSlot(), 7);
  // The current slot is global, so it goes back to the player's slot for whatever test runs next.
  SetCurrentCarSlot(1);
}

}  // namespace
