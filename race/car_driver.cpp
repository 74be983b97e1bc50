#include "race/car_driver.h"

#include <cmath>

float SteerSide(const Vec3& p, const Vec3& f, const Vec3& t) {
  float gx = f.z, gz = -f.x;
  float ax = p.x - gx - t.x, az = p.z - gz - t.z;
  float bx = p.x + gx - t.x, bz = p.z + gz - t.z;
  float a = std::sqrt(ax * ax + az * az);
  float b = std::sqrt(bx * bx + bz * bz);
  if (a == b) return 0.0f;
  return a - b;
}

float MouseSteer(int pointerX) {
  float s = float(pointerX - 320) * 0.003125f;
  return s * s * s;
}

int EngineFrequency(float v) {
  double f = std::fmod(2000.0 * double(v), 10000.0) + 400.0 * double(v) + 10000.0;
  if (!(f > 100.0)) f = 100.0;  // a speed that is not a number keeps the engine at its floor
  if (f > 100000.0) f = 100000.0;
  return int(f);
}
