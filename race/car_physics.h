// The pieces of the car physics step that stand on their own: the curve
// lookup of the tuning's slide and speed curves and the steering mode (the
// plane angle the tyres' slide is measured with is the road's SignedAngleXZ,
// race/road_geometry.h). Car::Step itself and the wheel operations it calls
// are declared in race/car.h and live in race/car_physics.cpp.
#pragma once
#include "engine/math3d.h"

// Bit 0: the front wheels steer; bit 1: the rear wheels steer, the other way.
extern int gSteerMode;

// Catmull-Rom lookup of a 4-point curve (x ascending) at d, clamped to
// 0..1. Below x1 with x0 = x1 it gives y1; beyond x3 it gives y3.
float CatmullRomLookup(const Vec2* points, float d);
