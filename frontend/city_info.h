// The ten port cities of the game: names, ferries, the distance to the
// border and the data sheet that city selection shows.
#pragma once
#include <cstdint>

inline constexpr int kCityCount = 10;

// In the career's city order.
extern const char* const kCityNames[kCityCount];
extern const char* const kFerryTexts[kCityCount];

struct TrackInfo {
  float distance;  // to the border, km
  int32_t difficulty;
  int32_t length;
  int32_t turns;
  int32_t narrowSpots;
};
extern const TrackInfo gTrackInfoTable[kCityCount];

// The miles that the data sheet shows for a distance in km.
inline constexpr float kMilesPerKm = 0.62150407f;

// "Light" for the first four cities, "Medium" for the next four, "Heavy"
// for the last two.
const char* PolicePresence(int city);
// The graded lines (value 0..2).
const char* DifficultyLine(int value);
const char* LengthLine(int value);
const char* TurnsLine(int value);
const char* NarrowSpotsLine(int value);
