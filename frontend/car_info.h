// The seven car models of car selection: which showroom car and paint shows
// each, their prices and unlock bits, and the data sheet of each.
#pragma once
#include <cstdint>

inline constexpr int kCarModelCount = 7;

struct CarSelectModel {
  int display[2];       // the showroom display for paint 1 and paint 2
  float price;          // credits; 0 for the two free models
  uint32_t unlockBit;   // of the career's unlockFlags; 0 for the free ones
  const char* priceText;
};
// Row m - 1 for model m.
extern const CarSelectModel gCarSelectModels[kCarModelCount];

struct CarInfo {
  char name[24];
  int32_t topSpeed;     // km/h
  float accel100;       // seconds from 0 to 100 km/h
  float extraTime;      // not shown
  int32_t cylinders;
  char engine[16];
  char handling[16];
  char description[256];  // not shown
  float value;          // black-market value
};
extern const CarInfo gCarInfoTable[kCarModelCount];

// The data sheet's six lines for model m (1..7), in their order.
struct CarSheet {
  char line[6][64];
};
CarSheet FormatCarSheet(int model);
