// The menus' reading of the game clock: gTimer's milliseconds as a 32-bit
// int, and times after it that never run over the ends of an int.
#pragma once
#include <cstdint>

#include "engine/timer.h"

inline int32_t MenuNow() { return int32_t(gTimer.ElapsedMs()); }

inline int32_t TimeAfter(int32_t now, int64_t delayMs) {
  int64_t t = int64_t(now) + delayMs;
  if (t > INT32_MAX) t = INT32_MAX;
  if (t < INT32_MIN) t = INT32_MIN;
  return int32_t(t);
}

// Milliseconds from then to now, clamped to an int.
inline int32_t MsSince(int32_t then, int32_t now) {
  int64_t d = int64_t(now) - then;
  if (d > INT32_MAX) d = INT32_MAX;
  if (d < INT32_MIN) d = INT32_MIN;
  return int32_t(d);
}
