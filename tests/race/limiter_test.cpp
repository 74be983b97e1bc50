// Limiters: the profile table, the sides and the push-out of a point
// beyond a wall.
#include <gtest/gtest.h>

#include "race/limiter.h"

namespace {

// Row 0's points in world units along a block 1000 long on +x: side 2 at
// z = +400, side 1 at z = -400, a point every 100.
void MakeStraightEdge(Limiter& l) {
  for (int i = 0; i < l.count; ++i)
    if (!IsLimiterMarker(l.points[i])) {
      l.points[i].x *= 10.0f;
      l.points[i].z *= 20.0f;
    }
}

TEST(LimiterProfiles, RowsHoldTheirPointsAndMarkers) {
  const struct {
    int row, points;
  } rows[] = {{0, 24}, {7, 24}, {16, 24}, {17, 14}, {18, 14}, {19, 19}, {20, 19}, {21, 21}, {22, 21}};
  for (const auto& r : rows) EXPECT_EQ(LimiterProfilePointCount(r.row), r.points) << r.row;
  EXPECT_EQ(gLimiterProfileTable[0].link, 1);
  EXPECT_EQ(gLimiterProfileTable[22].link, -1);
  const Vec3* row7 = gLimiterProfileTable[7].points;
  EXPECT_EQ(row7[0].x, kLimiterMarker);
  EXPECT_EQ(row7[0].y, 2.0f);
  EXPECT_EQ(row7[5].x, 44.0f);  // the tunnel mouth narrows to 12
  EXPECT_EQ(row7[5].z, 12.0f);
  EXPECT_EQ(row7[12].y, 1.0f);
  EXPECT_EQ(row7[16].z, -17.0f);
  const Vec3* row20 = gLimiterProfileTable[20].points;
  EXPECT_EQ(row20[0].y, 2.0f);
  EXPECT_EQ(row20[1].z, 40.0f);  // row 19 with z negated
  EXPECT_EQ(row20[2].z, -0.4f);
}

TEST(Limiter, CopiesItsRowWithTheEndMarker) {
  Limiter l(19, 12, 1);
  ASSERT_NE(l.points, nullptr);
  EXPECT_EQ(l.count, 19);
  EXPECT_EQ(l.points[l.count].x, kLimiterMarker);
  EXPECT_EQ(l.points[l.count].y, 317.0f);
  EXPECT_EQ(l.profileRow, 19);
  EXPECT_EQ(l.blockIndex, 12);
  EXPECT_EQ(l.side, 1);
  EXPECT_EQ(l.active, 0);
  EXPECT_EQ(l.spare, 0);
  Limiter none(23, 0, 0);
  EXPECT_EQ(none.points, nullptr);
  EXPECT_EQ(none.PushOut(0, 0).x, 0.0f);
}

TEST(Limiter, SidesFollowTheSignOfTheirArgument) {
  Limiter edge(0, 0, 0), one(17, 0, 1), two(18, 0, 2);
  const struct {
    float s;
    int edge, one, two;
  } cases[] = {{0.0f, 1, 0, 0}, {-1.0f, 1, 1, 0}, {1.0f, 1, 0, 1}};
  for (const auto& c : cases) {
    edge.UpdateSide(c.s);
    one.UpdateSide(c.s);
    two.UpdateSide(c.s);
    EXPECT_EQ(edge.active, c.edge) << c.s;
    EXPECT_EQ(one.active, c.one) << c.s;
    EXPECT_EQ(two.active, c.two) << c.s;
  }
}

TEST(Limiter, PointsOnTheRoadSideAreNotPushed) {
  Limiter l(0, 0, 0);
  MakeStraightEdge(l);
  for (auto [x, z] : {std::pair{550.0f, 350.0f}, std::pair{550.0f, -350.0f}, std::pair{500.0f, 0.0f}}) {
    const Vec3 p = l.PushOut(x, z);
    EXPECT_EQ(p.x, 0.0f) << x << "," << z;
    EXPECT_EQ(p.z, 0.0f) << x << "," << z;
  }
}

TEST(Limiter, PointsBeyondAWallArePushedBackAcrossIt) {
  Limiter l(0, 0, 0);
  MakeStraightEdge(l);
  // Beyond side 2 (z > 400) back towards -z, beyond side 1 towards +z:
  // side 1's segments run the other way.
  const Vec3 near2 = l.PushOut(550, 450), far2 = l.PushOut(550, 480);
  EXPECT_NEAR(near2.z, -87.42f, 0.05f);
  EXPECT_EQ(near2.x, 0.0f);
  EXPECT_LT(far2.z, near2.z);  // farther out, a longer push
  const Vec3 near1 = l.PushOut(550, -450);
  EXPECT_NEAR(near1.z, 87.42f, 0.05f);
}

TEST(Limiter, NothingWithinFourHundredNoPush) {
  // One long segment from (0, 0) to (1000, 0), side 2.
  Limiter l(17, 0, 2);
  l.points[0] = Vec3(kLimiterMarker, 2, 0);
  l.points[1] = Vec3(0, 0, 0);
  l.points[2] = Vec3(1000, 0, 0);
  l.points[3] = Vec3(kLimiterMarker, 317, 0);
  l.count = 3;
  // Exactly 400 from the nearest point (a 3-4-5 triangle): no push.
  EXPECT_EQ(l.PushOut(240.0f, 320.0f).z, 0.0f);
  // 399.9 from it: the segment is found and pushes back to -z.
  EXPECT_LT(l.PushOut(239.94f, 319.92f).z, 0.0f);
}

}  // namespace
