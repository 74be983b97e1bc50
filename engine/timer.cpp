/*
 * Turns a raw counter into milliseconds by measuring its rate against the tick source, and derives
 * random numbers from two separate states. Constructing a timer busy-waits to calibrate; later
 * readings divide the counter's distance from base by the measured rate. The global timer is built
 * during static initialization and its elapsed time then seeds one generator, while the other
 * starts from a fixed state and so repeats its sequence.
 */
#include "engine/timer.h"

#include "platform/system.h"

namespace {
uint64_t SystemCounter(void*) { return ReadCycleCounterNs(); }
uint32_t SystemTicks(void*) { return ReadTickCountMs(); }
uint32_t gRuntimeRandomState = 1;
}  // namespace

TimeSource SystemTimeSource() { return TimeSource{SystemCounter, SystemTicks, nullptr}; }

PrecisionTimer::PrecisionTimer() : source_(SystemTimeSource()) { Calibrate(); }

PrecisionTimer::PrecisionTimer(const TimeSource& source) : source_(source) { Calibrate(); }

PrecisionTimer::Saved PrecisionTimer::Save() const {
  Saved s{source_, base, countsPerSecond, {}};
  for (int i = 0; i < 8; ++i) s.readings[i] = readings[i];
  return s;
}

// Rate, base and source belong together, so all are put back and no new wait is needed.
void PrecisionTimer::Restore(const Saved& saved) {
  source_ = saved.source;
  base = saved.base;
  countsPerSecond = saved.countsPerSecond;
  for (int i = 0; i < 8; ++i) readings[i] = saved.readings[i];
}

void PrecisionTimer::Recalibrate(const TimeSource& source) {
  source_ = source;
  Calibrate();
}

void PrecisionTimer::Calibrate() {
  base = ReadCycleCounter();
  uint64_t c0 = ReadCycleCounter();
  uint32_t t0 = source_.readTicks(source_.user);
  // Unsigned subtraction survives a tick wrap: from 0xFFFFFFF0 to 0x68 is still 120.
  uint32_t t1 = t0;
  while (uint32_t(t1 - t0) < 120u) t1 = source_.readTicks(source_.user);
  uint64_t c1 = ReadCycleCounter();
  // Read again right after c1, so both ends pair a counter reading with the tick that follows it.
  t1 = source_.readTicks(source_.user);
  // 120,000,000 counts in 120 ms give 1,000,000,000 per second.
  int64_t cps = int64_t((c1 - c0) * 1000u / uint64_t(uint32_t(t1 - t0)));
  countsPerSecond = cps > 0 ? cps : 1;  // a counter that stood still must not divide by zero
  int32_t now = int32_t(ElapsedMs());
  for (int32_t& r : readings) r = now;
}

uint64_t PrecisionTimer::ReadCycleCounter() const { return source_.readCounter(source_.user); }

int64_t PrecisionTimer::ElapsedMs() const {
  int64_t diff = int64_t(ReadCycleCounter() - base);
  return diff * 1000 / countsPerSecond;
}

// Drops the oldest reading: eight of 100 followed by a new 180 give (700 + 180) / 8 = 110.
int PrecisionTimer::SmoothedMs() {
  int32_t sum = 0;
  for (int i = 0; i < 7; ++i) {
    readings[i] = readings[i + 1];
    sum += readings[i];
  }
  readings[7] = int32_t(ElapsedMs());
  return (sum + readings[7]) / 8;
}

void PrecisionTimer::ResetHistory() {
  int32_t now = int32_t(ElapsedMs());
  for (int32_t& r : readings) r = now;
}

// Leaves the history alone; without ResetHistory, SmoothedMs averages in readings from the old
// base.
void PrecisionTimer::ResetBase() { base = ReadCycleCounter(); }

// The timer must be calibrated before the seed is taken: both live in this
// one file, defined in this order.
PrecisionTimer gTimer;
int32_t gRandomSeed = 0;

void SeedRandom() { gRandomSeed = int32_t(uint32_t(gTimer.ElapsedMs())); }

namespace {
struct SeedAtStart {
  SeedAtStart() { SeedRandom(); }
} gSeedAtStart;
}  // namespace

int NextRandom() {
  // Unsigned arithmetic makes the overflow wrap; seed 0 gives 2531011, which returns 38.
  uint32_t s = uint32_t(gRandomSeed) * 214013u + 2531011u;
  gRandomSeed = int32_t(s);
  return int((s >> 16) & 0x7FFF);
}

int NextRuntimeRandom() {
  gRuntimeRandomState = gRuntimeRandomState * 214013u + 2531011u;
  return int((gRuntimeRandomState >> 16) & 0x7FFF);
}

void ResetRuntimeRandom() { gRuntimeRandomState = 1; }
