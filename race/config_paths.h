// Where the configuration texts lie. Shared, as plain tables, by the game's
// readers and by the demo data builder.
#pragma once

inline constexpr int kVehicleTypeCount = 12;
inline constexpr int kCityCount = 10;

// Car tuning by vehicle type 0..11.
inline constexpr const char* kCarTuningPaths[kVehicleTypeCount] = {
    "vk.cnf/car/van1.txt",     "zd.dat/confvk/car/police.txt", "vk.cnf/car/golf.txt",  "vk.cnf/car/basic.txt",
    "vk.cnf/car/porsche.txt",  "vk.cnf/car/hooptie.txt",       "vk.cnf/car/truck.txt", "vk.cnf/car/playerc2.txt",
    "vk.cnf/car/playerc1.txt", "vk.cnf/car/corvette.txt",      "vk.cnf/car/suv.txt",   "vk.cnf/car/mini.txt"};

// Track and computer-driver files by city 0..9 (ten 32-byte entries each).
inline constexpr char kTrackConfigPaths[kCityCount][32] = {
    "vk.cnf/track/track1.txt", "vk.cnf/track/track2.txt", "vk.cnf/track/track3.txt", "vk.cnf/track/track4.txt",
    "vk.cnf/track/track5.txt", "vk.cnf/track/track6.txt", "vk.cnf/track/track7.txt", "vk.cnf/track/track8.txt",
    "vk.cnf/track/track9.txt", "vk.cnf/track/track10.txt"};
inline constexpr char kTrackAiConfigPaths[kCityCount][32] = {
    "vk.cnf/ai/track1.txt", "vk.cnf/ai/track2.txt", "vk.cnf/ai/track3.txt", "vk.cnf/ai/track4.txt",
    "vk.cnf/ai/track5.txt", "vk.cnf/ai/track6.txt", "vk.cnf/ai/track7.txt", "vk.cnf/ai/track8.txt",
    "vk.cnf/ai/track9.txt", "vk.cnf/ai/track10.txt"};

// The paths above, or null for an index out of range.
inline const char* CarTuningPath(int type) {
  return type >= 0 && type < kVehicleTypeCount ? kCarTuningPaths[type] : nullptr;
}
inline const char* TrackConfigPath(int city) { return city >= 0 && city < kCityCount ? kTrackConfigPaths[city] : nullptr; }
inline const char* TrackAiConfigPath(int city) {
  return city >= 0 && city < kCityCount ? kTrackAiConfigPaths[city] : nullptr;
}
