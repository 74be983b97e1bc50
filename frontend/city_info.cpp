/*
 * Holds the fixed texts and figures of the ten cities and turns a city's grades into the English
 * lines of its data sheet; the three tables share one index, so a reordering must touch them all.
 */
#include "frontend/city_info.h"

const char* const kCityNames[kCityCount] = {"Aberdeen", "Hull",     "Port Talbot", "Plymouth", "Harwich",
                                            "Southampton", "Newhaven", "Dover",   "Ramsgate", "Liverpool"};

const char* const kFerryTexts[kCityCount] = {
    "ferry to Bergen",    "ferry to Rotterdam", "ferry to Cork",  "ferry to Santander", "ferry to Hamburg",
    "ferry to Cherbourg", "ferry to Dieppe",    "ferry to Calais", "ferry to Oostende",  "ferry to Belfast",
};

// Row 7, Dover, reads 14.1592 km, which at 0.62150407 miles per km shows as 8.8 miles, then
// expert, long, many tight turns and some narrow spots.
const TrackInfo gTrackInfoTable[kCityCount] = {
    {5.4706f, 0, 0, 0, 0},  {6.436f, 0, 0, 1, 0},   {5.4706f, 0, 0, 1, 1},  {7.8841f, 1, 1, 1, 1},
    {9.4931f, 1, 1, 1, 2},  {9.4931f, 1, 1, 2, 1},  {10.7803f, 2, 2, 1, 2}, {14.1592f, 2, 2, 2, 1},
    {15.2855f, 2, 2, 2, 2}, {18.3426f, 2, 2, 2, 2},
};

namespace {

// A grade outside 0..2 gives an empty string, never null.
const char* Graded(const char* const lines[3], int value) { return value >= 0 && value <= 2 ? lines[value] : ""; }

}  // namespace

const char* PolicePresence(int city) { return city < 4 ? "Light" : city < 8 ? "Medium" : "Heavy"; }

const char* DifficultyLine(int v) {
  static const char* const lines[3] = {"This track is suitable for beginners.", "This track requires some experience.",
                                       "This track is for expert players."};
  return Graded(lines, v);
}

// The length, turns and narrow-spot lines are pieces of one sentence, so they read properly only
// when shown in that order.
const char* LengthLine(int v) {
  static const char* const lines[3] = {"It is on the short side", "It is of medium length", "It is a long track"};
  return Graded(lines, v);
}

const char* TurnsLine(int v) {
  static const char* const lines[3] = {"has few tight turns", "has some tight turns", "has many tight turns"};
  return Graded(lines, v);
}

const char* NarrowSpotsLine(int v) {
  static const char* const lines[3] = {"and has few narrow spots.", "and has some narrow spots.",
                                       "and has many narrow spots."};
  return Graded(lines, v);
}
