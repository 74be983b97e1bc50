// The race's clock and score keeping: the stored race time, the speed
// statistics behind the success page's average and top speed, the time
// formats, and the standings list of the cars that reach the border.
//
// The formatters return one shared buffer that the next call overwrites
// (FormatRecordTime has a buffer of its own): use or copy the text first.
#pragma once
#include <cstdint>

struct StoredRaceTime {
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t hundredths = 0;
};
extern StoredRaceTime gStoredRaceTime;

struct SpeedStats {
  float topSpeed = 0.0f;
  int32_t sampleCount = 0;
  float speedSum = 0.0f;  // sum of 0.1 x each sample
  float candidateSpeed = 0.0f;
  int32_t riseCount = 0;
};
extern SpeedStats gSpeedStats;

void SetRaceTime(int minutes, int seconds, int hundredths);
// minutes x 60 + seconds + hundredths x 0.01.
float GetRaceTimeSeconds();
// "%2.2d : %2.2d : %2.2d" of the stored time.
const char* FormatRaceTime();

// One digital speed reading (km/h); a reading becomes the top speed only
// when each of the thirty after it is strictly greater.
void AddSpeedSample(float speed);
void ResetSpeedStats();
// "%.1f" of the mean of the samples; "0.0" before the first sample.
const char* FormatAverageSpeed();
// "%.1f" of the top speed.
const char* FormatTopSpeed();
// "01m23s50" for 83.5 seconds.
const char* FormatRecordTime(float seconds);

struct StandingEntry {
  float distance;
  float time;  // seconds
  int32_t key; // the car slot
  char name[32];
};

class StandingsList {
 public:
  StandingsList() { Reset(); }
  void Reset();
  // Ignored when the list is full or the key is already in it.
  void Add(float distance, float time, int key, const char* name);

  StandingEntry entries[16];
  int32_t count = 0;
};
