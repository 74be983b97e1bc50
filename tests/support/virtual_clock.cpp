/*
 * Drives gTimer from a hand-moved nanosecond count for as long as an Install guard lives.
 */
#include "tests/support/virtual_clock.h"

TimeSource VirtualClock::Source() { return TimeSource{ReadCounter, ReadTicks, this}; }

uint64_t VirtualClock::ReadCounter(void* self) { return static_cast<VirtualClock*>(self)->ns_; }

uint32_t VirtualClock::ReadTicks(void* self) {
  auto* c = static_cast<VirtualClock*>(self);
  c->ns_ += uint64_t(c->autoStepMs_) * 1000000ull;
  return uint32_t(c->ns_ / 1000000ull);
}

VirtualClock::Install::Install(VirtualClock& clock) : saved_(gTimer.Save()) {
  gTimer.Recalibrate(clock.Source());
  // Stopped only after calibration, which needs tick reads to move time forward.
  clock.SetAutoStep(0);
}

VirtualClock::Install::~Install() { gTimer.Restore(saved_); }
