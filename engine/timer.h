// The game's millisecond clock and its random numbers.
#pragma once
#include <cstdint>

// Where the timer reads its counter and the millisecond tick. The game uses
// the monotonic clock; tests put a virtual clock in its place.
struct TimeSource {
  uint64_t (*readCounter)(void* user);  // any monotonic counter
  uint32_t (*readTicks)(void* user);    // milliseconds, wrapping at 32 bits
  void* user;
};
TimeSource SystemTimeSource();

class PrecisionTimer {
 public:
  // Calibrates the counter against the tick over 120 ms (busy-waiting).
  PrecisionTimer();
  explicit PrecisionTimer(const TimeSource& source);

  uint64_t ReadCycleCounter() const;
  int64_t ElapsedMs() const;
  // Records a new reading and returns the mean of the last eight.
  int SmoothedMs();
  void ResetHistory();
  void ResetBase();

  // Replaces the time source and calibrates again (tests).
  void Recalibrate(const TimeSource& source);

  // The whole state, to be put back later without calibrating again (tests
  // that borrow the timer for a virtual clock).
  struct Saved {
    TimeSource source;
    uint64_t base;
    int64_t countsPerSecond;
    int32_t readings[8];
  };
  Saved Save() const;
  void Restore(const Saved& saved);

  uint64_t base = 0;
  int64_t countsPerSecond = 1;
  int32_t readings[8] = {};

 private:
  void Calibrate();
  TimeSource source_;
};

extern PrecisionTimer gTimer;
extern int32_t gRandomSeed;

// gRandomSeed := low 32 bits of gTimer's elapsed milliseconds.
void SeedRandom();
// seed = seed * 214013 + 2531011; result bits 16..30.
int NextRandom();
// The same rule on a state of its own that starts at 1 and is never reseeded.
int NextRuntimeRandom();
// Puts the runtime generator back to its starting state (tests).
void ResetRuntimeRandom();
