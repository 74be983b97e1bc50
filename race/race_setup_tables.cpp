/*
 * Answers the fixed questions of the race set-up from constant tables and short rules. SetUp takes
 * a slot's vehicle type from the slot table, or from the chosen car for the player, looks up how
 * that type is built, then asks which slots take part and where each one starts. The functions
 * keep no changing state, so they can be called in any order.
 */
#include "race/race_setup_tables.h"

#include <cmath>

const CarSlotInfo gCarSlotTable[32] = {
    {1, 0, "Police Car"}, {7, 1, "Player Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"},
    {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"},
    {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"},
    {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"}, {1, 0, "Police Car"},
    {0, 0, ""},           {6, 1, ""},           {5, 1, ""},           {0, 2, ""},
    {5, 0, ""},           {2, 1, ""},           {3, 0, ""},           {6, 2, ""},
    {3, 2, ""},           {2, 2, ""},           {2, 0, ""},           {5, 2, ""},
    {6, 0, ""},           {0, 1, ""},           {6, 3, ""},           {3, 1, ""},
};

ChosenCar ChosenCarFor(int chosenCar) {
  static const ChosenCar kCars[7] = {{7, 1250.0f, 1.0f},  {8, 1500.0f, 1.0f}, {9, 1600.0f, 1.0f},
                                     {10, 1000.0f, 1.0f}, {11, 3000.0f, 1.0f}, {1, 2000.0f, 1.0f},
                                     {6, 1000.0f, 2.5f}};
  if (chosenCar < 1) chosenCar = 1;
  if (chosenCar > 7) chosenCar = 7;
  // Chosen car 9 is first brought back to 7 and gives type 6, 1000 credits and camera scale 2.5.
  return kCars[chosenCar - 1];
}

const VehicleBuild* VehicleBuildFor(int type) {
  static const VehicleBuild kBuilds[12] = {
      {1.1f, 10, 0},  {0.95f, 10, 0}, {0.85f, 15, 0}, {1.0f, 15, 0}, {1.05f, 20, 0}, {0.9f, 20, 0},
      {1.5f, 12, 0},  {1.05f, 0, 1},  {1.1f, 0, 1},   {1.05f, 0, 1}, {2.25f, 0, 1},  {0.4f, 0, 1}};
  // The pointer leads into a static table: it stays valid and must not be freed.
  return type >= 0 && type < 12 ? &kBuilds[type] : nullptr;
}

int PlayerPaintVariant(int chosenPaint) {
  if (chosenPaint == 1) return 0;
  if (chosenPaint == 2) return 1;
  return -1;
}

bool IsSlotActive(int slot, int city) {
  if (slot >= 16 && slot <= 23) return true;
  // Whole-number division adds a police car every second city: city 0 has slots 0..3, city 9 has 9
  // / 2 + 3 = 7 and so slots 0..7.
  return slot >= 0 && slot < 16 && slot <= city / 2 + 3;
}

int ViewDistanceForDetail(int detail, int previous) {
  switch (detail) {
    case 0:
      return 420;
    case 1:
      return 226;
    case 2:
      return 146;
    default:
      return previous;
  }
}

float RespawnReach(int respawnLevel) {
  if (respawnLevel == 1) return 1600.0f;
  if (respawnLevel == 2) return 1200.0f;
  return 2000.0f;
}

SlotStart StartPlacement(int slot, int direction, float start, float defaultDistance, int policeChase) {
  SlotStart s;
  s.direction = direction;
  s.lane = slot % 3 + (direction == 1 ? 3 : 0);
  s.distance = defaultDistance;
  if (slot == 1 && policeChase) {
    s.direction = 1;
    s.lane = 4;
    s.distance = start;
  } else if (slot >= 0 && slot < 16 && slot != 1) {
    // Slot 0 counts as 1, or it would start level with the player. With start 120, slot 2 gets 20,
    // while slot 3 would get -30 and so turns round at its random place.
    int k = slot == 0 ? 1 : slot;
    float d = start - 50.0f * float(k);
    if (d < 0.0f)
      s.direction = -1;  // keeps its random place and drives the other way
    else
      s.distance = d;
  }
  return s;
}

int TruncSaturate(double v) {
  // NaN fails both range tests below, and converting it to int is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return int(v);
}

