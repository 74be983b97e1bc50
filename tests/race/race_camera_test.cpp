// The race camera: the placements of every mode, the road's fall-backs, the
// roadside points, the smoothing, the blend between views, Demo Mode, and a
// time of 0 that only places.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/race_camera.h"
#include "tests/race/race_test_view.h"

namespace {

class RaceCameraTest : public ::testing::Test {
 protected:
  RaceCameraTest() {
    ResetRaceCameraState();
    car.position = Vec3(100, 0, 200);
    car.local = Matrix4::Identity();
    view.cars[1] = &car;
    // The smoothing has settled: travelling along +z, upright.
    gRaceCameraState.smoothedDirection = Vec3(0, 0, 1);
    gRaceCameraState.previousCarPosition = car.position;
  }
  ~RaceCameraTest() override { ResetRaceCameraState(); }

  // Placement only: no smoothing, no blend.
  Vec3 Place(int mode, float scale = 1.0f, float animation = 0) {
    UpdateRaceCamera(mode, &camera, animation, 0, scale);
    return camera.position;
  }

  TestRaceView view;
  Car car;
  Camera camera;
};

void ExpectVec(const Vec3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-3) << what;
  EXPECT_NEAR(v.y, y, 1e-3) << what;
  EXPECT_NEAR(v.z, z, 1e-3) << what;
}

TEST_F(RaceCameraTest, NamesOfTheModes) {
  EXPECT_STREQ(gCameraModeNames[0], "Inside Car");
  EXPECT_STREQ(gCameraModeNames[7], "Trackside Camera 1");
  EXPECT_STREQ(gCameraModeNames[11], "Demo Mode");
  EXPECT_STREQ(gCameraModeNames[12], "Menu View");
}

TEST_F(RaceCameraTest, PlacementsOfTheModesBehindAndBesideTheCar) {
  const struct {
    int mode;
    float scale;
    Vec3 at;
    float fov;
    bool aimed;
    int shown;
  } cases[] = {
      {0, 1.0f, Vec3(100, 6, 252), 1.05f, false, 0},
      {0, 2.5f, Vec3(100, 6, 304), 1.05f, false, 0},  // 104 ahead
      {1, 1.0f, Vec3(100, 22, 125), 1.5707964f, false, 1},
      {1, 2.5f, Vec3(100, 42, 252), 1.05f, false, 0},
      {2, 1.0f, Vec3(100, 24, 110), 1.5707964f, false, 2},
      {2, 2.5f, Vec3(100, 60, -25), 1.5707964f, false, 2},
      {3, 1.0f, Vec3(100, 36, 98), 1.5707964f, true, 3},
      {4, 1.0f, Vec3(68, 7, 104), 1.5707964f, false, 4},
      {6, 1.0f, Vec3(100, 82, 388), 1.5707964f, true, 6},
      {9, 2.5f, Vec3(100, 222, -138), 1.5707964f, true, 9},
      {42, 1.0f, Vec3(100, 6, 252), 1.05f, false, 0},  // an unknown mode: inside
  };
  for (const auto& c : cases) {
    const Vec3 p = Place(c.mode, c.scale);
    ExpectVec(p, c.at.x, c.at.y, c.at.z, gCameraModeNames[c.mode < 13 ? c.mode : 0]);
    EXPECT_FLOAT_EQ(camera.fieldOfView, c.fov) << c.mode;
    EXPECT_EQ(camera.target == &car, c.aimed) << c.mode;
    EXPECT_EQ(gRaceCameraState.shownMode, c.shown) << c.mode;
  }
}

TEST_F(RaceCameraTest, UnaimedViewsTakeTheRowsOfTheirFrame) {
  // The car turned a quarter round: its forward axis is +x.
  car.local = Matrix4::Identity();
  car.local.SetRow(0, Vec3(0, 0, -1));
  car.local.SetRow(2, Vec3(1, 0, 0));
  Place(0);
  ExpectVec(camera.local.Row(2), 1, 0, 0, "inside looks along the body");
  ExpectVec(camera.position, 152, 6, 200, "inside");
  // The chase views follow the direction of travel (still +z).
  Place(2);
  ExpectVec(camera.local.Row(2), 0, 0, 1, "rear forward");
  ExpectVec(camera.local.Row(0), 1, 0, 0, "rear right = up x forward");
  // Front Camera 1 looks back, from ahead of the car.
  Place(5);
  const Vec3 back = Vec3::Normalized(Vec3(0.01f, 0.01f, -0.99f));
  ExpectVec(camera.local.Row(2), back.x, back.y, back.z, "front looks back");
  EXPECT_GT(camera.position.z, 280);
}

TEST_F(RaceCameraTest, FrontCamera2IsLowerOnTunnelRoadsAndWithoutLamps) {
  view.sections[0] = 41;
  EXPECT_NEAR(Place(6).y, 69.7f, 1e-3);
  view.sections[0] = 0;
  view.styles[0] = 0;
  EXPECT_NEAR(Place(6).y, 82.0f * 0.85f, 1e-3);
}

TEST_F(RaceCameraTest, MenuViewCirclesTheCar) {
  const float anim = 500;
  const float a = anim * 0.003992f;
  const Vec3 p = Place(12, 2.0f, anim);
  ExpectVec(p, 100 + 128 * std::sin(a), 100, 200 + 128 * std::cos(a), "orbit");
  EXPECT_EQ(camera.target, &car);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 1.05f);
}

TEST_F(RaceCameraTest, FallBacksByTheBlocksSectionAndLightStyle) {
  const struct {
    int mode, section, style, shown;
  } cases[] = {
      {7, 0, 0, 2},   {7, 0, 1, 7},   {8, 8, 3, 7},   {8, 12, 0, 2},  {8, 41, 3, 0},  {8, 0, 0, 2},
      {8, 0, 2, 8},   {9, 8, 3, 7},   {9, 8, 0, 2},   {9, 42, 3, 2},  {9, 0, 0, 2},   {9, 11, 3, 9},
      {10, 17, 1, 7}, {10, 59, 3, 0}, {10, 0, 0, 2},  {10, 0, 1, 10}, {3, 8, 0, 3},
  };
  for (const auto& c : cases) {
    view.sections[0] = c.section;
    view.styles[0] = c.style;
    Place(c.mode);
    EXPECT_EQ(gRaceCameraState.shownMode, c.shown) << c.mode << " on section " << c.section << " style " << c.style;
  }
}

TEST_F(RaceCameraTest, RoadsidePointsStandOnTheLampSideAtTheBlocksMiddle) {
  view.blocks[1] = 3;
  view.positions[1] = 7;
  const struct {
    int mode, style, block;
    float x, height;
  } cases[] = {
      {7, 1, 3, 200, 40},    // bit 1 clear: the across side
      {7, 2, 3, -200, 40},   // bit 1 alone: the other side
      {7, 3, 4, -200, 40},   // both: the other side on even blocks
      {7, 3, 3, 200, 40},    //       the across side on odd ones
      {8, 1, 3, 320, 200},
      {10, 1, 3, 400, 840},
  };
  for (const auto& c : cases) {
    view.blocks[1] = c.block;
    view.styles[c.block] = c.style;
    view.positionLog.clear();
    view.centreQueries.clear();
    const Vec3 p = Place(c.mode);
    EXPECT_NEAR(p.x, c.x, 1e-3) << c.mode << " style " << c.style;
    EXPECT_NEAR(p.z, 1000.0f * float(c.block) + 500, 1e-3);
    // The ground is asked for with the car at place 20 of its block.
    EXPECT_NEAR(p.y, 200 + c.height, 1e-3) << c.mode;
    ASSERT_EQ(view.centreQueries.size(), 1u);
    EXPECT_FLOAT_EQ(view.centreQueries[0].second, 50);
    EXPECT_EQ(view.positionLog, (std::vector<int>{20, 7}));
    EXPECT_EQ(view.positions[1], 7);
    EXPECT_EQ(camera.target, &car);
  }
}

TEST_F(RaceCameraTest, SmoothingFollowsTheTravelOrTheCarsOwnAxis) {
  gRaceCameraState.smoothedDirection = Vec3(1, 0, 0);
  gRaceCameraState.smoothedUp = Vec3(0, 0, 0);
  // Standing still: towards the car's forward axis (+z).
  UpdateRaceCamera(2, &camera, 0, 10, 1);
  ExpectVec(gRaceCameraState.smoothedDirection, 0.95f, 0, 0.05f, "still");
  ExpectVec(gRaceCameraState.smoothedUp, 0, 0.1f, 0, "up");
  // Moving along -x: towards the motion.
  gRaceCameraState.smoothedDirection = Vec3(0, 0, 1);
  car.position = car.position.Add(Vec3(-5, 0, 0));
  UpdateRaceCamera(2, &camera, 0, 10.025f, 1);
  ExpectVec(gRaceCameraState.smoothedDirection, -0.05f, 0, 0.95f, "moving");
  // A respawn's jump of 10000 or more: the car's axis again.
  gRaceCameraState.smoothedDirection = Vec3(1, 0, 0);
  car.position = car.position.Add(Vec3(-10000, 0, 0));
  UpdateRaceCamera(2, &camera, 0, 10.05f, 1);
  ExpectVec(gRaceCameraState.smoothedDirection, 0.95f, 0, 0.05f, "jump");
  ExpectVec(gRaceCameraState.previousCarPosition, car.position.x, 0, 200, "kept");
}

TEST_F(RaceCameraTest, ATimeOfZeroLeavesTheStateUntouched) {
  gRaceCameraState.smoothedDirection = Vec3(1, 0, 0);
  car.position = Vec3(0, 0, 0);
  const RaceCameraState before = gRaceCameraState;
  UpdateRaceCamera(7, &camera, 0, 0, 1);
  const RaceCameraState& after = gRaceCameraState;
  ExpectVec(after.smoothedDirection, 1, 0, 0, "direction");
  ExpectVec(after.smoothedUp, before.smoothedUp.x, before.smoothedUp.y, before.smoothedUp.z, "up");
  ExpectVec(after.previousCarPosition, 100, 0, 200, "previous position");
  EXPECT_EQ(after.blending, 0);
  EXPECT_EQ(after.previousMode, -1);
  EXPECT_EQ(after.shownMode, 7);
}

TEST_F(RaceCameraTest, AChangeOfViewBlendsOverOneSecond) {
  // The first call of the program blends from the inside view.
  UpdateRaceCamera(2, &camera, 0, 10.0f, 1);
  EXPECT_EQ(gRaceCameraState.blending, 1);
  EXPECT_FLOAT_EQ(gRaceCameraState.blendEnd, 11.0f);
  ExpectVec(camera.position, 100, 6, 252, "t = 1: all inside");
  EXPECT_FLOAT_EQ(camera.fieldOfView, 1.05f);
  UpdateRaceCamera(2, &camera, 0, 10.5f, 1);
  ExpectVec(camera.position, 100, 15, 181, "halfway");
  EXPECT_NEAR(camera.fieldOfView, (1.5707964f + 1.05f) / 2, 1e-5);
  // A change during the blend does not restart it.
  UpdateRaceCamera(4, &camera, 0, 10.75f, 1);
  EXPECT_FLOAT_EQ(gRaceCameraState.blendEnd, 11.0f);
  EXPECT_EQ(gRaceCameraState.shownMode, 4);
  EXPECT_EQ(gRaceCameraState.previousMode, -1);
  // Over: the shown view becomes the one blends come from.
  UpdateRaceCamera(2, &camera, 0, 11.0f, 1);
  EXPECT_EQ(gRaceCameraState.blending, 0);
  EXPECT_EQ(gRaceCameraState.previousMode, 2);
  ExpectVec(camera.position, 100, 24, 110, "settled");
  // Mode 9 on a bridge shows as Trackside Camera 1: a new blend.
  view.sections[0] = 8;
  UpdateRaceCamera(9, &camera, 0, 12.0f, 1);
  EXPECT_EQ(gRaceCameraState.shownMode, 7);
  EXPECT_EQ(gRaceCameraState.blending, 1);
}

TEST_F(RaceCameraTest, InsideAndRideForTheTruckAreOneViewWithoutABlend) {
  UpdateRaceCamera(0, &camera, 0, 10.0f, 2.5f);
  UpdateRaceCamera(0, &camera, 0, 11.5f, 2.5f);
  ASSERT_EQ(gRaceCameraState.previousMode, 0);
  UpdateRaceCamera(1, &camera, 0, 12.0f, 2.5f);
  EXPECT_EQ(gRaceCameraState.shownMode, 0);
  EXPECT_EQ(gRaceCameraState.blending, 0);
  ExpectVec(camera.position, 100, 42, 252, "ride");
}

TEST_F(RaceCameraTest, DemoModeCyclesThroughTheViews) {
  SeedRandom();
  gRandomSeed = 12345;
  view.frame = 100;
  UpdateRaceCamera(11, &camera, 0, 0, 1);
  const int first = gRaceCameraState.demoSubMode;
  EXPECT_GE(first, 7);
  EXPECT_LE(first, 10);
  EXPECT_EQ(gRaceCameraState.shownMode, first);
  view.frame = 200;  // not a multiple of 400: the view stays
  UpdateRaceCamera(11, &camera, 0, 0, 1);
  EXPECT_EQ(gRaceCameraState.demoSubMode, first);
  view.frame = 400;
  UpdateRaceCamera(11, &camera, 0, 0, 1);
  EXPECT_GE(gRaceCameraState.demoSubMode, 0);
  EXPECT_LT(gRaceCameraState.demoSubMode, 7);
}

TEST_F(RaceCameraTest, DemoModeSmoothsTwice) {
  gRaceCameraState.smoothedDirection = Vec3(1, 0, 0);
  gRaceCameraState.demoSubMode = 2;
  view.frame = 1;
  UpdateRaceCamera(11, &camera, 0, 10, 1);
  const float once = 0.95f;
  EXPECT_NEAR(gRaceCameraState.smoothedDirection.x, once * once, 1e-5);
}

TEST(RaceCameraHelpers, LerpAndRefresh) {
  Vec3 out;
  LerpVec3(&out, Vec3(0, 10, -2), Vec3(4, 0, 2), 0.25f);
  EXPECT_FLOAT_EQ(out.x, 1);
  EXPECT_FLOAT_EQ(out.y, 7.5f);
  EXPECT_FLOAT_EQ(out.z, -1);

  Scene scene;
  SceneNode a, b, child;
  a.Attach(&scene);
  b.Attach(&scene);
  child.Attach(&b);
  scene.world = Matrix4::Identity();
  b.position = Vec3(1, 2, 3);
  child.position = Vec3(10, 0, 0);
  RefreshWorldMatrices(&b);
  EXPECT_FLOAT_EQ(child.world.m[3][0], 11);
  EXPECT_FLOAT_EQ(child.world.m[3][2], 3);
  // Without a parent the position is left out.
  SceneNode lone;
  lone.position = Vec3(5, 5, 5);
  RefreshWorldMatrices(&lone);
  EXPECT_FLOAT_EQ(lone.world.m[3][0], 0);
}

}  // namespace
