#include "frontend/record_time_format.h"

#include <cmath>
#include <cstdio>

const char* FormatRecordTime(float t) {
  static char text[48];
  // A damaged save file's time is held at the ends of the int range.
  double whole = std::trunc(double(t));
  double hundredths = std::trunc(double(t) * 100.0);
  if (!(whole > -2.0e9)) whole = -2.0e9, hundredths = 0;
  if (whole > 2.0e9) whole = 2.0e9, hundredths = 0;
  if (hundredths > 2.0e11 || hundredths < -2.0e11) hundredths = 0;
  const int w = int(whole);
  std::snprintf(text, sizeof text, "%02dm%02ds%02d", w / 60, w % 60, int(std::fmod(hundredths, 100.0)));
  return text;
}
