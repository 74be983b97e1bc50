// Where the road is: the exact shape of a block (an arc, or a straight,
// between the block's start and the next block's start, with terrain
// beside it) and the ground height the cars drive on.
//
// The road plane is x/z with y up; horizontal lengths use x and z only. In
// BlockParameterAt and BlockPointAt, S and E are the starts of a block and
// of the next block and Sd, Ed points one across-direction away from them,
// so that S-Sd and E-Ed are the across lines at both ends; where those
// lines meet is the centre of the block's arc.
//
// None of this knows about cars: the physics asks RoadHeightAt with the
// block of the car it is moving, and reads IsOffRoad after it.
#pragma once
#include "engine/math3d.h"

// The crossing of two lines that do not cross.
inline constexpr float kNoCrossing = -9999.0f;

// Foot of P on the line A-B in x/z, y = 0.
Vec3 ProjectPointOnLineXZ(const Vec3& p, const Vec3& a, const Vec3& b);
// Crossing of line A1-A2 with line B1-B2 in x/z, y = 0; (-9999, -9999, -9999)
// for parallel lines or two lines both of constant x.
Vec3 IntersectLinesXZ(const Vec3& a1, const Vec3& a2, const Vec3& b1, const Vec3& b2);
// 1 when B lies nearer A + perp than A - perp, perp = (A.z - O.z, O.x - A.x).
int PointSideXZ(const Vec3& a, const Vec3& o, const Vec3& b);
// How SignedAngleXZ does its float arithmetic. The road's block parameters
// and the cars' tyre slide have always measured the angle with slightly
// different steps. The answers agree but for rounding (a few units in the
// last place of the cosine, which next to 0 or 180 degrees, where acos is
// steep, is a few hundredths of a degree), but a heist only plays back the
// same when each keeps its own:
// - kRoad scales each vector by the reciprocal of its x/z length, turns
//   radians into degrees with one factor, and gives 0 for a length that is
//   not above 0 (a NaN included).
// - kCarPhysics divides each vector by its x/z length, multiplies by 360 and
//   then divides by 2 pi, and gives 0 only for a length of exactly 0 (a NaN
//   goes through to the answer).
enum class AngleArithmetic { kRoad, kCarPhysics };

// Signed angle in degrees from u to v in the road plane: each vector divided
// by its own x/z length (a zero length gives 0; an x or z component beyond
// +-2 after that gives 0), the acos of their dot product (y included, the
// cosine held to -1..1, since rounding can take two equal directions just past
// 1), negated when PointSideXZ(u, 0, v) is 1.
float SignedAngleXZ(const Vec3& u, const Vec3& v, AngleArithmetic arithmetic = AngleArithmetic::kRoad);

// Parameter 0..1 of P along a block; leaves the lateral offset (signed on a
// curve, positive away from the arc centre; unsigned on a straight) and
// whether the block was taken as straight.
float BlockParameterAt(const Vec3& p, const Vec3& s, const Vec3& sd, const Vec3& e, const Vec3& ed);
float GetLastLateralOffset();
int GetLastStraightFlag();
// The point at parameter t and lateral offset of a block in its own frame
// (S at the origin, running along +x); centreSide non-zero: the arc centre
// lies on the +z side.
Vec3 BlockPointAt(float t, float lateral, const Vec3& s, const Vec3& sd, const Vec3& e, const Vec3& ed,
                  int centreSide);

// The terrain beside the road for a section's side type at parameter t and
// lateral offset b; sets the off-road flag where the ground leaves the road.
float OffRoadProfileHeight(int sideType, float t, float lateral);
int IsOffRoad();
void SetOffRoadProfileEnabled(int on);
int GetOffRoadProfileEnabled();

// Ground height at (x, z) measured against the arc of `block` and the next
// block (the block a car is on); the far-field ground for the last block or
// an index out of range. A one-entry cache answers a repeat of the last
// query.
float RoadHeightAtBlock(int block, float x, float z);
// The same for the block of the car being processed, as the block source
// tells it (see SetRoadBlockSource).
float RoadHeightAt(float x, float z);
// Forgets the cached height (every race starts without one).
void ResetRoadHeightCache();

// Where RoadHeightAt finds the current car's block: the race hands in a
// function over its drivers; without one, the block set by SetRoadQueryBlock.
using RoadBlockSource = int (*)(void* user);
void SetRoadBlockSource(RoadBlockSource source, void* user);
void SetRoadQueryBlock(int block);
int GetRoadQueryBlock();
