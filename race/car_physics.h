// The pieces of the car physics step that stand on their own: the curve
// lookup of the tuning's slide and speed curves, the steering mode and the
// plane angle the tyres' slide is measured with. Car::Step itself and the
// wheel operations it calls are declared in race/car.h and live in
// race/car_physics.cpp.
#pragma once
#include "engine/math3d.h"

// Bit 0: the front wheels steer; bit 1: the rear wheels steer, the other way.
extern int gSteerMode;

// Catmull-Rom lookup of a 4-point curve (x ascending) at d, clamped to
// 0..1. Below x1 with x0 = x1 it gives y1; beyond x3 it gives y3.
float CatmullRomLookup(const Vec2* points, float d);

namespace carmath {
// 1 when |A + perp - B| < |A - perp - B| in x/z, with perp = (A.z - O.z,
// O.x - A.x): B lies on the side that perp points to.
int PointSideXZ(const Vec3& a, const Vec3& o, const Vec3& b);
// The signed angle in degrees between u and v in the road plane: each is
// divided by its own x/z length (a zero length gives 0), the angle is the acos
// of their dot product (y included, the cosine held to -1..1), negated when v
// lies to the side that PointSideXZ (u, 0, v) names.
float SignedAngleXZ(const Vec3& u, const Vec3& v);
}  // namespace carmath
