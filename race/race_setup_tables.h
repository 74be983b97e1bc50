// The fixed tables and small rules of the race set-up: who sits in each of
// the 32 car slots, what the chosen car is, how each vehicle type is built,
// which slots take part in a city, where the police start and how the race
// generators are seeded.
#pragma once
#include <cstdint>

struct CarSlotInfo {
  int32_t vehicleType;  // 0..11
  int32_t paint;        // Car::SetPaint variant
  char name[24];        // what the standings record
};
// Slot 1 is the player (type and paint replaced by the chosen car); slots 0
// and 2..15 police; 16..31 traffic.
extern const CarSlotInfo gCarSlotTable[32];

struct ChosenCar {
  int vehicleType;
  float value;        // credits
  float cameraScale;  // 2.5 for the truck, else 1.0
};
// chosenCar 1..7 -> type 7, 8, 9, 10, 11, 1, 6 with values 1250, 1500, 1600,
// 1000, 3000, 2000, 1000. A value outside 1..7 is brought back into range
// (below 1 counts as 1, above 7 as 7), so the player never drives a car
// with a stale value.
ChosenCar ChosenCarFor(int chosenCar);

// How each vehicle type is built by the race.
struct VehicleBuild {
  float massFactor;
  int laneValue;      // the CarDriver's typeValue
  int overlayShown;   // 1 for the player's car types 7..11
};
// Null outside 0..11.
const VehicleBuild* VehicleBuildFor(int type);

// The player's paint variant for chosenPaint: 1 -> 0, 2 -> 1, else -1 (no call).
int PlayerPaintVariant(int chosenPaint);

// Slots taking part: 0 .. city/2 + 3 (police and the player) and 16..23.
bool IsSlotActive(int slot, int city);

// The view distance for a detail level; any other level keeps `previous`.
int ViewDistanceForDetail(int detail, int previous);

// The respawn and placement spread of gRespawnLevel: 1 -> 1600, 2 -> 1200,
// otherwise 2000.
float RespawnReach(int respawnLevel);

// The start placement of a slot (lanes 3..5 run forward, 0..2 backward).
struct SlotStart {
  float distance;
  int lane;
  int direction;
};
// start: the start distance; defaultDistance: start + 500 + r x spread x 0.5;
// direction: the driver's direction before placement.
SlotStart StartPlacement(int slot, int direction, float start, float defaultDistance, int policeChase);

// The truncation the race uses for stored distances, saturating at the int
// range so that odd values in data never overflow.
int TruncSaturate(double v);
