/*
 * Keeps one race time and one set of speed statistics in globals, turns them into text, and fills
 * a fixed table of standings. AddSpeedSample gathers the readings that FormatAverageSpeed and
 * FormatTopSpeed later turn into text, until ResetSpeedStats clears them. The record formatter
 * works from its argument alone and each standings list holds its own entries, so neither depends
 * on those globals.
 */
#include "race/race_clock.h"

#include <cmath>
#include <cstdio>
#include <cstring>

StoredRaceTime gStoredRaceTime;
SpeedStats gSpeedStats;

namespace {
char gClockText[64];
char gRecordText[64];
}  // namespace

void SetRaceTime(int minutes, int seconds, int hundredths) {
  gStoredRaceTime.minutes = minutes;
  gStoredRaceTime.seconds = seconds;
  gStoredRaceTime.hundredths = hundredths;
}

float GetRaceTimeSeconds() {
  return float(gStoredRaceTime.minutes) * 60.0f + float(gStoredRaceTime.seconds) +
         float(gStoredRaceTime.hundredths) * 0.01f;
}

const char* FormatRaceTime() {
  std::snprintf(gClockText, sizeof gClockText, "%2.2d : %2.2d : %2.2d", gStoredRaceTime.minutes,
                gStoredRaceTime.seconds, gStoredRaceTime.hundredths);
  return gClockText;
}

void AddSpeedSample(float v) {
  SpeedStats& s = gSpeedStats;
  if (v > s.candidateSpeed) {
    // Only the first reading of a rise sets the candidate; later ones are compared with it, not
    // with each other. With a top speed of 100, a 101 followed by thirty readings of 102 brings
    // the count to 31 and makes 101 the top.
    if (s.riseCount == 0) s.candidateSpeed = v;
    s.riseCount += 1;
    if (s.riseCount > 30) {
      s.topSpeed = s.candidateSpeed;
      s.riseCount = 0;
    }
  } else {
    s.candidateSpeed = s.topSpeed;
    s.riseCount = 0;
  }
  s.sampleCount += 1;
  // The 0.1 weight cancels against the same factor in FormatAverageSpeed, so changing one alone
  // would scale the average.
  s.speedSum += 0.1f * v;
}

void ResetSpeedStats() { gSpeedStats = SpeedStats(); }

const char* FormatAverageSpeed() {
  // Before the first sample the mean of nothing is shown as no speed at all.
  float mean = gSpeedStats.sampleCount > 0 ? gSpeedStats.speedSum / (float(gSpeedStats.sampleCount) * 0.1f) : 0.0f;
  std::snprintf(gClockText, sizeof gClockText, "%.1f", double(mean));
  return gClockText;
}

const char* FormatTopSpeed() {
  std::snprintf(gClockText, sizeof gClockText, "%.1f", double(gSpeedStats.topSpeed));
  return gClockText;
}

const char* FormatRecordTime(float t) {
  // Times beyond the int range (a damaged save file) are held at its ends.
  double hundredthsD = std::trunc(double(t) * 100.0);
  double wholeD = std::trunc(double(t));
  // The negated test also catches NaN, which must not reach the int conversion below.
  if (!(wholeD > -2.0e9)) wholeD = -2.0e9, hundredthsD = 0;
  if (wholeD > 2.0e9) wholeD = 2.0e9, hundredthsD = 0;
  if (hundredthsD > 2.0e11 || hundredthsD < -2.0e11) hundredthsD = 0;
  // For 83.5 this is the remainder of 8350, which is 50, and the whole 83 splits into 1 and 23.
  int hundredths = int(std::fmod(hundredthsD, 100.0));
  int w = int(wholeD);
  int minutes = w / 60, seconds = w % 60;
  std::snprintf(gRecordText, sizeof gRecordText, "%02dm%02ds%02d", minutes, seconds, hundredths);
  return gRecordText;
}

void StandingsList::Reset() {
  for (StandingEntry& e : entries) {
    e.distance = -1.0f;
    e.time = -1.0f;
    e.key = -1;
    std::memset(e.name, 0, sizeof e.name);
  }
  count = 0;
}

void StandingsList::Add(float distance, float time, int key, const char* name) {
  if (count >= 16) return;
  for (int i = 0; i < count; ++i)
    if (entries[i].key == key) return;
  StandingEntry& e = entries[count];
  e.distance = distance;
  e.time = time;
  e.key = key;
  std::memset(e.name, 0, sizeof e.name);
  // Copying at most 31 bytes into the cleared field leaves a terminating zero, so longer names are
  // cut.
  if (name) std::strncpy(e.name, name, sizeof e.name - 1);
  count += 1;
}
