// The cubic Hermite curve that every flight in the menus follows, and the
// one record of t, t² and t³ written just before each evaluation.
#pragma once

struct CurvePowers {
  float t, t2, t3;

  void Set(float value) {
    t = value;
    t2 = value * value;
    t3 = t2 * value;
  }
  // From p1 (t = 0) to p2 (t = 1), leaving p1 along p2 - p0 and arriving
  // along p3 - p1.
  float Interpolate(float p0, float p1, float p2, float p3) const;
};

// Written by the menu sprites, the text effects and the road height blend
// right before they interpolate.
extern CurvePowers gCurveT;

// Progress of a flight that started elapsedMs ago. The flights were tuned as
// a sum drawn every 10 ms, each frame adding the whole time since the start
// over the duration; this is that sum as a function of time, so a flight
// takes as long on a slow machine as on a fast one. Not capped.
float FlightProgress(int elapsedMs, int durationMs);
