/*
 * Keeps the fixed facts of the car models and turns one row of them into text for the car screen.
 * The two tables run in parallel, row m - 1 of each for model m, so reordering one means
 * reordering the other. FormatCarSheet reads only the second table and keeps no state.
 */
#include "frontend/car_info.h"

#include <cstdio>

// Display numbers count from 1; two equal numbers mean that both paints show the same car. Each
// paid model has a bit of its own, so one flag word can hold every purchase.
const CarSelectModel gCarSelectModels[kCarModelCount] = {
    {{3, 6}, 0.0f, 0, ""},
    {{2, 5}, 0.0f, 0, ""},
    {{1, 4}, 6000.0f, 0x04, "for 6000 credits"},
    {{7, 7}, 8000.0f, 0x08, "for 8000 credits"},
    {{8, 8}, 12000.0f, 0x10, "for 12000 credits"},
    {{9, 9}, 25000.0f, 0x20, "for 25000 credits"},
    {{10, 10}, 40000.0f, 0x40, "for 40000 credits"},
};

const CarInfo gCarInfoTable[kCarModelCount] = {
    {"Corvalis Stellar", 302, 5.2f, 13.7f, 8, "V8-XL", "Average", "Good handling with slightly slower acceleration.",
     1250},
    {"Intenso S-1", 314, 4.7f, 12.7f, 12, "V12-x1", "Difficult", "Plenty acceleration at the cost of less handling.",
     1500},
    {"Orla 2K", 284, 5.9f, 15.3f, 6, "V6-Turbo", "Good", "Adequate handling with ok acceleration.", 1600},
    {"Prophecy SUV", 198, 5.2f, 24.3f, 12, "HX V12", "Average", "Next-best thing after a tank.", 1000},
    {"SEC 2", 168, 11.2f, 99.9f, 2, "LM III", "Good", "Try not to get into an accident with this.", 3000},
    {"Police Car", 254, 7.2f, 16.7f, 6, "Turbo", "Good", "For the truly fearless car thief.", 2000},
    {"Truck", 150, 13.2f, 99.9f, 6, "Diesel", "Difficult", "For a study in car collisions.", 1000},
};

// The sheet starts zeroed, so a model outside 1..7 gives six empty strings. Model 2 reads row 1
// and starts with "Top Speed: 314 Kmh".
CarSheet FormatCarSheet(int model) {
  CarSheet s{};
  if (model < 1 || model > kCarModelCount) return s;
  const CarInfo& c = gCarInfoTable[model - 1];
  std::snprintf(s.line[0], sizeof s.line[0], "Top Speed: %d Kmh", int(c.topSpeed));
  std::snprintf(s.line[1], sizeof s.line[1], "Black Market Value: %.0f", double(c.value));
  std::snprintf(s.line[2], sizeof s.line[2], "0 to 100 Kmh: %.1fs", double(c.accel100));
  std::snprintf(s.line[3], sizeof s.line[3], "Cylinders: %d", int(c.cylinders));
  std::snprintf(s.line[4], sizeof s.line[4], "Engine: %s", c.engine);
  std::snprintf(s.line[5], sizeof s.line[5], "Handling: %s", c.handling);
  return s;
}
