// The walls and dividers the cars bounce off: each block has an edge
// limiter and, on divided roads, the two halves of a divider.
//
// A limiter's points are copied from a row of the profile table. In the
// table, x is a position along the block in percent and z the lateral
// offset in model units; the block turns them into block-frame units when
// it opens and bends them with its mesh, and the track generator finally
// moves them to world space, where PushOut is asked. Marker points have
// x = 31337: (31337, 2, 0) starts the points of side 2, (31337, 1, 0) those
// of side 1, and (31337, 317, 0) ends the list.
#pragma once
#include "engine/math3d.h"

inline constexpr float kLimiterMarker = 31337.0f;
inline constexpr int kLimiterProfileRows = 23;

struct LimiterProfile {
  const Vec3* points;  // the whole list, markers included
  int link;            // row + 1 (-1 in the last row); nothing reads it
};
// Rows 0..16 are edge profiles (both sides), 17..22 one-sided dividers.
extern const LimiterProfile gLimiterProfileTable[kLimiterProfileRows];
// Points of a row before its end marker (0 for a row out of range).
int LimiterProfilePointCount(int row);

inline bool IsLimiterMarker(const Vec3& p) { return p.x == kLimiterMarker; }

class Limiter {
 public:
  // Copies row `row` (end marker included). A row out of range gives a
  // limiter with no points.
  Limiter(int row, int blockIndex, int side);
  ~Limiter();
  Limiter(const Limiter&) = delete;
  Limiter& operator=(const Limiter&) = delete;

  // active := s < 0 for side 1, s > 0 for side 2, 1 for the edge (side 0).
  void UpdateSide(float s);
  // How far and which way the point (x, z) must move to come back across
  // the nearest wall segment to the road side; (0, 0, 0) when it is on the
  // road side, or farther than 400 from every point.
  Vec3 PushOut(float x, float z) const;

  int count = 0;           // points before the end marker
  Vec3* points = nullptr;  // count + 1 points
  int spare = 0;
  int profileRow = 0;
  int blockIndex = 0;
  int active = 0;
  int side = 0;  // 0 edge, 1 or 2 a divider half
};
