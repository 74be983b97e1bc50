// Road geometry: the x/z helpers, the parameter and point of a block, the
// terrain beside the road and the ground height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "race/road_geometry.h"
#include "race/track_block.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

bool IsNone(const Vec3& v) { return v.x == kNoCrossing && v.y == kNoCrossing && v.z == kNoCrossing; }

TEST(RoadGeometry, ProjectionOntoALine) {
  ExpectNear(ProjectPointOnLineXZ(Vec3(3, 7, 9), Vec3(5, 0, 0), Vec3(5, 0, 10)), Vec3(5, 0, 9), 0);
  ExpectNear(ProjectPointOnLineXZ(Vec3(3, 7, 9), Vec3(0, 0, 2), Vec3(10, 0, 2)), Vec3(3, 0, 2), 0);
  ExpectNear(ProjectPointOnLineXZ(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(10, 0, 10)), Vec3(5, 0, 5), 1e-5f);
}

TEST(RoadGeometry, CrossingOfTwoLines) {
  EXPECT_TRUE(IsNone(IntersectLinesXZ(Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(0, 5, 1), Vec3(10, 0, 11))));
  EXPECT_TRUE(IsNone(IntersectLinesXZ(Vec3(1, 0, 0), Vec3(1, 0, 5), Vec3(3, 0, 0), Vec3(3, 0, 9))));
  ExpectNear(IntersectLinesXZ(Vec3(2, 0, 0), Vec3(2, 0, 5), Vec3(0, 0, 0), Vec3(10, 0, 10)), Vec3(2, 0, 2), 1e-6f);
  ExpectNear(IntersectLinesXZ(Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(4, 0, -1), Vec3(4, 0, 1)), Vec3(4, 0, 4), 1e-6f);
  ExpectNear(IntersectLinesXZ(Vec3(0, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 4), Vec3(4, 0, 0)), Vec3(2, 0, 2), 1e-6f);
}

TEST(RoadGeometry, SignedAngles) {
  for (float a : {10.0f, 45.0f, 90.0f, 150.0f}) {
    const float r = a * kPi / 180.0f;
    EXPECT_NEAR(SignedAngleXZ(Vec3(0, 0, 1), Vec3(-std::sin(r), 0, std::cos(r))), a, 1e-3f) << a;
    EXPECT_NEAR(SignedAngleXZ(Vec3(0, 0, 1), Vec3(std::sin(r), 0, std::cos(r))), -a, 1e-3f) << a;
  }
  // Lengths do not count; a zero vector gives 0.
  EXPECT_NEAR(SignedAngleXZ(Vec3(0, 0, 100), Vec3(-300, 0, 0)), 90.0f, 1e-3f);
  EXPECT_EQ(SignedAngleXZ(Vec3(0, 0, 0), Vec3(1, 0, 0)), 0.0f);
  // A dot product a hair above 1 is taken as 1: no NaN.
  const float same = SignedAngleXZ(Vec3(0.3f, 0, 0.7f), Vec3(0.3f * 3.0f, 0, 0.7f * 3.0f));
  EXPECT_FALSE(std::isnan(same));
  EXPECT_NEAR(same, 0.0f, 0.05f);
}

// The road's and the car physics' arithmetic round differently, and part of
// the time the answers differ in their last bits: no more than the rounding
// of the cosine makes of the angle (a few hundredths of a degree next to 0 or
// 180, where acos is steep). Only a NaN length tells them apart otherwise.
TEST(RoadGeometry, SignedAngleArithmeticsAgreeButForRounding) {
  const AngleArithmetic road = AngleArithmetic::kRoad, car = AngleArithmetic::kCarPhysics;
  int bitsDiffer = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 u(std::sin(float(i) * 0.37f) * 90.0f, std::cos(float(i) * 0.7f), std::cos(float(i) * 0.11f) * 40.0f);
    const Vec3 v(std::cos(float(i) * 0.23f) * 3.0f, 0.5f, std::sin(float(i) * 0.53f) * 700.0f + 1.0f);
    const float a = SignedAngleXZ(u, v, road), b = SignedAngleXZ(u, v, car);
    EXPECT_NEAR(a, b, 0.05f) << i;
    if (a != b) ++bitsDiffer;
  }
  EXPECT_GT(bitsDiffer, 0);  // the two are not the same arithmetic
  for (AngleArithmetic arithmetic : {road, car}) {
    EXPECT_EQ(SignedAngleXZ(Vec3(0, 0, 0), Vec3(1, 0, 0), arithmetic), 0.0f);
    EXPECT_EQ(SignedAngleXZ(Vec3(1, 0, 0), Vec3(0, 7, 0), arithmetic), 0.0f);
  }
  const Vec3 lost(std::nanf(""), 0, 1);
  EXPECT_EQ(SignedAngleXZ(lost, Vec3(1, 0, 0), road), 0.0f);
  EXPECT_TRUE(std::isnan(SignedAngleXZ(lost, Vec3(1, 0, 0), car)));
}

TEST(RoadGeometry, ParameterAlongAStraightBlock) {
  const Vec3 s(0, 0, 0), e(1000, 0, 0);
  const float t = BlockParameterAt(Vec3(250, 0, -40), s, Vec3(0, 0, 100), e, Vec3(1000, 0, 100));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_FLOAT_EQ(GetLastLateralOffset(), 40.0f);  // unsigned on a straight
  EXPECT_EQ(GetLastStraightFlag(), 1);
  EXPECT_EQ(BlockParameterAt(Vec3(-50, 0, 0), s, Vec3(0, 0, 100), e, Vec3(1000, 0, 100)), 0.05f);
  EXPECT_EQ(BlockParameterAt(Vec3(5000, 0, 0), s, Vec3(0, 0, 100), e, Vec3(1000, 0, 100)), 1.0f);
  EXPECT_EQ(BlockParameterAt(Vec3(7, 0, 7), s, Vec3(0, 0, 100), s, Vec3(0, 0, 100)), 0.0f);
  EXPECT_EQ(GetLastLateralOffset(), 0.0f);
}

TEST(RoadGeometry, ParameterAlongACurvedBlock) {
  // A quarter circle of radius 1000 round (0, 0, 1000), from (0, 0, 0) to (1000, 0, 1000).
  const float r = 1000.0f;
  const Vec3 s(0, 0, 0), sd(0, 0, 100), e(r, 0, r), ed(r - 100, 0, r);
  for (float d : {-80.0f, 0.0f, 120.0f}) {
    const float a = 45.0f * kPi / 180.0f;
    const Vec3 p(std::sin(a) * (r + d), 0, r - std::cos(a) * (r + d));
    EXPECT_NEAR(BlockParameterAt(p, s, s.Add(sd), e, ed), 0.5f, 1e-4f) << d;
    EXPECT_NEAR(GetLastLateralOffset(), d, 0.05f);  // positive away from the centre
    EXPECT_EQ(GetLastStraightFlag(), 0);
  }
}

TEST(RoadGeometry, BlockPointIsTheInverseOfTheParameter) {
  // In a block's frame: a turn of 40 degrees towards +z.
  const float phi = 40.0f * kPi / 180.0f, L = 600.0f;
  const Vec3 s(0, 0, 0), e(L * (1 + std::cos(phi)), 0, L * std::sin(phi));
  const Vec3 sd(0, 0, 100), ed(-100 * std::sin(phi), 0, 100 * std::cos(phi));
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
    for (float lat : {-150.0f, 0.0f, 200.0f}) {
      const Vec3 p = BlockPointAt(t, lat, s, s.Add(sd), e, e.Add(ed), 1);
      EXPECT_NEAR(BlockParameterAt(p, s, s.Add(sd), e, e.Add(ed)), t, 1e-3f) << t << " " << lat;
      // The centre lies on +z: a lateral offset towards +z comes nearer to it.
      EXPECT_NEAR(GetLastLateralOffset(), -lat, 0.05f) << t << " " << lat;
    }
  // The ends lie on the across lines of the two ends.
  ExpectNear(BlockPointAt(0, 70, s, s.Add(sd), e, e.Add(ed), 1), Vec3(0, 0, 70), 1e-3f);
  ExpectNear(BlockPointAt(1, 70, s, s.Add(sd), e, e.Add(ed), 1), e.Add(ed.Scale(0.7f)), 0.02f);
  // A straight block: (|E - S| t, 0, lateral), t clamped.
  ExpectNear(BlockPointAt(0.25f, 30, s, sd, Vec3(1200, 0, 0), Vec3(1200, 0, 100), 0), Vec3(300, 0, 30), 0);
  ExpectNear(BlockPointAt(1.5f, 30, s, sd, Vec3(1200, 0, 0), Vec3(1200, 0, 100), 0), Vec3(1200, 0, 30), 0);
  ExpectNear(BlockPointAt(0.5f, 30, s, sd, s, sd, 0), Vec3(0, 0, 0), 0);
}

TEST(RoadGeometry, TerrainBesideTheRoad) {
  const struct {
    int type;
    float t, b, height;
    int offRoad;
  } cases[] = {
      {0, 0.5f, 620, 191.76f, 1}, {0, 0.5f, 640, 204, 1},   {0, 0.5f, -620, 191.76f, 1}, {0, 0.5f, 200, 0, 0},
      {8, 0.2f, 300, 28.56f, 1},  {1, 0.5f, 276, 20, 1},    {1, 0.5f, 170, 0, 0},        {2, 0.5f, 236, -45, 1},
      {2, 0.5f, 1000, -240, 1},   {3, 0.5f, 900, 0, 0},     {4, 0.1f, 344, 49, 0},       {4, 0.3f, 1000, 98, 0},
      {4, 0.5f, 1000, 0, 0},      {4, 0.9f, 1000, 147, 0},  {4, 0.97f, 1000, 196, 0},    {5, 0.5f, 236, -45, 1},
      {5, 0.5f, -236, 47.5f, 1},  {5, 0.5f, 100, 0, 0},     {5, 0.5f, 1000, -240, 1},    {6, 0.5f, -236, -45, 1},
      {6, 0.5f, 236, 47.5f, 1},   {7, 0.5f, 276, 49, 1},    {9, 0.25f, 344, 36, 1},      {10, 0.25f, 344, 12, 1},
      {99, 0.5f, 900, 0, 0},      {-1, 0.5f, 900, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(OffRoadProfileHeight(c.type, c.t, c.b), c.height, 0.01f) << c.type << " " << c.t << " " << c.b;
    EXPECT_EQ(IsOffRoad(), c.offRoad) << c.type << " " << c.t << " " << c.b;
  }
}

// Three straight blocks along +x, 1200 long, at heights 0, 100 and 300.
class ThreeBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      blocks_[i].position = Vec3(1200.0f * float(i), 0, 0);
      blocks_[i].height = i == 0 ? 0.0f : i == 1 ? 100.0f : 300.0f;
      blocks_[i].sideType = 0;
      gTrackBlocks[i] = &blocks_[i];
    }
    gBlockCount = 3;
    SetOffRoadProfileEnabled(0);
    ResetRoadHeightCache();
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) gTrackBlocks[i] = nullptr;
    gBlockCount = 0;
    SetRoadQueryBlock(0);
    SetOffRoadProfileEnabled(0);
  }
  TrackBlock blocks_[3];
};

float Waves(float x, float z) {
  return (std::sin(0.00162362f * x) + std::cos(0.0017125f * z)) * 30.0f -
         (std::cos(0.00191022f * x) + std::sin(0.0012234f * z)) * 30.0f;
}

TEST_F(ThreeBlocks, HeightEasesFromBlockToBlock) {
  // On the road's middle line only the broad waves and the eased height count.
  EXPECT_NEAR(RoadHeightAtBlock(0, 0, 0), Waves(0, 0) + 0.5f, 1e-3f);
  EXPECT_NEAR(RoadHeightAtBlock(0, 600, 0), 50.0f + Waves(600, 0) + 0.5f, 1e-3f);
  EXPECT_NEAR(RoadHeightAtBlock(0, 1200, 0), 100.0f + Waves(1200, 0) + 0.5f, 1e-3f);
  // The last block (and anything past it) has only the far-field ground.
  const float far = (std::sin(0.00312495f * 2500.0f) + std::cos(0.0047593f * 40.0f)) * 20.0f + 300.0f + 0.5f;
  EXPECT_FLOAT_EQ(RoadHeightAtBlock(2, 2500, 40), far);
  EXPECT_FLOAT_EQ(RoadHeightAtBlock(7, 2500, 40), far);
  SetRoadQueryBlock(2);
  EXPECT_FLOAT_EQ(RoadHeightAt(2500, 40), far);
  EXPECT_FLOAT_EQ(RoadHeightAtBlock(-1, 10, 10),
                  (std::sin(0.00312495f * 10.0f) + std::cos(0.0047593f * 10.0f)) * 20.0f + 0.5f);
}

TEST_F(ThreeBlocks, RepeatedQueriesComeFromTheCacheUntilItIsCleared) {
  const float first = RoadHeightAtBlock(0, 300, 20);
  blocks_[1].height = 900.0f;
  EXPECT_EQ(RoadHeightAtBlock(0, 300, 20), first);
  ResetRoadHeightCache();
  EXPECT_GT(RoadHeightAtBlock(0, 300, 20), first);
}

TEST_F(ThreeBlocks, OffRoadFlagOnlyWithTheProfile) {
  RoadHeightAtBlock(0, 300, 700);
  EXPECT_EQ(IsOffRoad(), 0);
  SetOffRoadProfileEnabled(1);
  const float h = RoadHeightAtBlock(0, 300, 700);
  EXPECT_EQ(IsOffRoad(), 1);
  SetOffRoadProfileEnabled(0);
  EXPECT_NEAR(h - RoadHeightAtBlock(0, 300, 700), 204.0f, 1e-3f);  // 700 out: the bank's top
  EXPECT_EQ(IsOffRoad(), 1);  // not refreshed without the profile
}

// A quarter circle of radius 1000 round (0, 0, 1000): block 0 at the origin
// heading +x, block 1 at (1000, 0, 1000) heading +z, at heights 0 and 200.
class QuarterCircle : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_[1].position = Vec3(1000, 0, 1000);
    blocks_[1].height = 200.0f;
    Matrix4& m = blocks_[1].local;  // +x onto +z: its across line is z = 1000
    m = Matrix4::Identity();
    m.m[0][0] = 0;
    m.m[0][2] = 1;
    m.m[2][0] = -1;
    m.m[2][2] = 0;
    blocks_[0].direction = Vec3(0.2f, 0, 0.5f);
    for (int i = 0; i < 3; ++i) gTrackBlocks[i] = &blocks_[i];
    blocks_[2].position = Vec3(1000, 0, 3000);
    gBlockCount = 3;
    SetOffRoadProfileEnabled(0);
    ResetRoadHeightCache();
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) gTrackBlocks[i] = nullptr;
    gBlockCount = 0;
  }
  TrackBlock blocks_[3];
};

TEST_F(QuarterCircle, GroundHeightOffTheMiddleLineOfACurve) {
  // Halfway round (t = 0.5), `lat` out from the middle line: the eased
  // height 100.5, the broad waves, the small waves grown with the cube of
  // the offset (up to 4.5 x 200 out, capped at 3 from 600), the lean into
  // the curve (up to 4 x 200 out: lat x |direction z| x 2 x 0.5 x 0.1), and
  // on a crossing (side type 4) nothing but the eased height in the middle.
  const struct {
    float lat;
    int sideType;
    bool smallWaves, lean;
  } cases[] = {{200, 0, true, true},   {-300, 0, true, true}, {700, 0, true, true},  {850, 0, true, false},
               {1000, 0, false, false}, {200, 4, true, true}, {200, 8, true, true}, {200, 9, true, true}};
  const float a = 45.0f * kPi / 180.0f;
  for (const auto& c : cases) {
    blocks_[0].sideType = c.sideType;
    ResetRoadHeightCache();
    const float x = std::sin(a) * (1000 + c.lat), z = 1000 - std::cos(a) * (1000 + c.lat);
    const float m = std::fabs(c.lat * 0.005f), k = std::min(m, 3.0f);
    float u = Waves(x, z);
    if (c.smallWaves) u += (std::sin(0.00412495f * x) + std::cos(0.0057593f * z)) * k * k * k;
    if (c.lean) u += c.lat * 0.5f * 2.0f * 0.5f * 0.1f;
    if (c.sideType == 4 || c.sideType == 8) u = 0;  // x (1 - |sin(t pi)|) at t = 0.5
    EXPECT_NEAR(RoadHeightAtBlock(0, x, z), 100.5f + u, 0.02f) << c.lat << " side " << c.sideType;
    EXPECT_EQ(GetLastStraightFlag(), 0);
  }
}

TEST_F(ThreeBlocks, NoLeanOnAStraightBlock) {
  // Off the middle line of a straight block only the small waves join in,
  // whatever the block's direction says.
  blocks_[0].direction = Vec3(0.2f, 0, 0.9f);
  const float x = 600, z = 300;  // t = 0.5, 300 out: m = 1.5
  const float k = 1.5f;
  const float expected = 50.0f + 0.5f + Waves(x, z) + (std::sin(0.00412495f * x) + std::cos(0.0057593f * z)) * k * k * k;
  EXPECT_NEAR(RoadHeightAtBlock(0, x, z), expected, 1e-3f);
  EXPECT_EQ(GetLastStraightFlag(), 1);
}

}  // namespace
