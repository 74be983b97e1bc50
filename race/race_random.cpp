/*
 * Keeps two separate generators in globals: a float chain fed back through fmod, and a 32-bit
 * linear congruential integer. Seeding overwrites both states, so a sequence repeats only when the
 * later draws come in the same order.
 */
#include "race/race_random.h"

#include <cmath>

#include "engine/timer.h"

float gRaceRandomFloatState = 0.0f;
int32_t gRaceRandomSeed = 0;

void SetRaceRandomFloatState(float state) { gRaceRandomFloatState = state; }

float NextRaceRandomFloat() {
  const double x = std::fmod(double(gRaceRandomFloatState), 100.0) * 1.7313768;
  gRaceRandomFloatState = float(x);
  return float(std::fmod(x, 1.0));
}

int NextRaceRandom() {
  const uint32_t s = uint32_t(gRaceRandomSeed) * 214013u + 2531011u;
  gRaceRandomSeed = int32_t(s);
  return int((s >> 16) & 0x7FFF);
}

void SeedRaceRandomFromTime() {
  float state = float(int32_t(uint32_t(gTimer.ElapsedMs()))) * 0.00011131f;
  // Elapsed milliseconds past 2^31 turn negative in the int32_t cast and take the fallback.
  if (state < 0.0f || state > 999999.0f) state = 2.52f;
  gRaceRandomFloatState = state;
  gRaceRandomSeed = int32_t(gTimer.ReadCycleCounter() & 0xFFFFu);
}

void SeedRaceRandomFromTrack(float seed) {
  // The negated test also sends NaN to the clock.
  if (!(seed >= 0.0f)) {
    SeedRaceRandomFromTime();
    return;
  }
  gRaceRandomFloatState = seed;
  // The product may pass the int range for a huge seed: only its low bits count.
  const double product = std::trunc(double(seed) * 1111.1);
  const int64_t whole = product < 9.0e18 ? int64_t(product) : 0;
  gRaceRandomSeed = int32_t(uint64_t(whole) & 0xFFFFu);
}
