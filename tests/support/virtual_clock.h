// A clock the tests move by hand, for the game's timer.
#pragma once
#include <cstdint>

#include "engine/timer.h"

class VirtualClock {
 public:
  // Counter ticks are nanoseconds; every tick read advances time by
  // autoStepMs so that the timer's calibration can finish.
  explicit VirtualClock(uint32_t autoStepMs = 1) : autoStepMs_(autoStepMs) {}
  TimeSource Source();
  void AdvanceMs(uint64_t ms) { ns_ += ms * 1000000ull; }
  uint64_t ns() const { return ns_; }
  void SetAutoStep(uint32_t ms) { autoStepMs_ = ms; }

  // Puts gTimer on this clock (calibrated again) until the guard goes; then
  // the timer is put back as it was, without a second calibration.
  class Install {
   public:
    explicit Install(VirtualClock& clock);
    ~Install();

   private:
    PrecisionTimer::Saved saved_;
  };

 private:
  static uint64_t ReadCounter(void* self);
  static uint32_t ReadTicks(void* self);
  uint64_t ns_ = 1000000000ull;
  uint32_t autoStepMs_;
};
