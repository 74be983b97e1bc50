/*
 * Evaluates a cubic curve from the stored powers of t and turns elapsed time into flight progress.
 */
#include "menu/curve_powers.h"

CurvePowers gCurveT = {0, 0, 0};

float CurvePowers::Interpolate(float p0, float p1, float p2, float p3) const {
  const float a = p2 - p0;
  const float b = p3 - p1;
  return p1 + a * t + (3 * (p2 - p1) - 2 * a - b) * t2 + (2 * (p1 - p2) + a + b) * t3;
}

float FlightProgress(int elapsedMs, int durationMs) {
  // Frames every kFrameMs for k frames add kFrameMs (1 + 2 + ... + k) / duration.
  constexpr double kFrameMs = 10.0;
  if (elapsedMs <= 0) return 0.0f;
  if (durationMs <= 0) durationMs = 1;
  const double e = elapsedMs;
  // A 1000 ms flight stands at 130 x 140 / 20000 = 0.91 after 130 ms.
  return float(e * (e + kFrameMs) / (2.0 * kFrameMs * double(durationMs)));
}
