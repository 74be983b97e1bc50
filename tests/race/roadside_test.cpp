// Roadside objects, the overhead wires and the dressing of a demo road:
// placement by the scenery rows, the billboard's quad, the anchors and their
// sagging strips, the lamps' spacing, the border sign, the blinking lamps,
// the track file's entries and the frame loop's visibility pass.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/three_ds_model.h"
#include "engine/timer.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/overhead_wires.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/roadside.h"
#include "race/roadside_dressing.h"
#include "race/track_block.h"
#include "tests/race/race_test_view.h"
#include "tests/race/road_test_support.h"
#include "tests/support/recording_device.h"
#include "tools/mkdata/three_ds_writer.h"

namespace {

TEST(RoadsideBillboard, AnEightyBySixtyTreeStandsOnItsPlaceAndFacesTheCamera) {
  Material tree;
  SetRaceRandomFloatState(2.52f);
  gRandomSeed = 2;  // NextRandom's bit 0 decides the side
  RoadsideObject o(31, Vec3(100, 5, 200), Vec3(1, 0, 0), 7.0f, &tree);
  ASSERT_FALSE(o.BuildFailed());
  EXPECT_EQ(o.type, kNodeCollision);
  // (r x 15 + 15) x 20 from the centre, raised by 18 x 10 + 7.
  EXPECT_NEAR(std::fabs(o.position.x - 100), 300, 300.01f);
  EXPECT_GE(std::fabs(o.position.x - 100), 300);
  EXPECT_FLOAT_EQ(o.position.y, 5 + 180 + 7);
  EXPECT_FLOAT_EQ(o.position.z, 200);

  Scene scene;
  o.Attach(&scene);
  Camera camera;
  camera.Attach(&scene);
  camera.position = Vec3(o.position.x, 40, 900);
  scene.UpdateTransforms();
  RecordingDevice device;
  EXPECT_EQ(o.DrawBillboard(&device, &camera), 1);
  const DeviceCall* poly = device.Last("DrawPolygon");
  ASSERT_NE(poly, nullptr);
  ASSERT_EQ(poly->vertices.size(), 4u);
  const float corners[4][4] = {{-40, 60, 1, 0}, {40, 60, 0, 0}, {40, 0, 0, 1}, {-40, 0, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.x, corners[i][0]);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.y, corners[i][1]);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].position.z, 0);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].uv0.x, corners[i][2]);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].uv0.y, corners[i][3]);
    EXPECT_FLOAT_EQ(poly->vertices[size_t(i)].r, 1);
  }
  // It stays upright and its face looks at the camera (along +z here).
  const DeviceCall* world = device.Last("SetWorldMatrix");
  EXPECT_NEAR(world->matrix.m[1][1], 1, 1e-5);
  EXPECT_NEAR(world->matrix.m[2][2], 1, 1e-5);
  EXPECT_EQ(device.Last("SetMaterial")->object, &tree);

  RoadsideObject none(31, Vec3(0, 0, 0), Vec3(1, 0, 0), 0, nullptr);
  EXPECT_TRUE(none.BuildFailed());
  EXPECT_EQ(none.DrawBillboard(&device, &camera), 0);
}

// A scenery entry of one triangle mesh.
struct OneMeshEntry {
  ThreeDSModel* model = nullptr;
  SceneryModel entry;
  ScratchFolder folder;
  OneMeshEntry() {
    using namespace threeds;
    ModelSpec shape;
    shape.objects.push_back(MeshObjectSpec("Post", {{-1, 0, 0}, {1, 0, 0}, {0, 3, 0}}, {{0, 1, 2}}));
    folder.Write("post.3ds", WriteModel(shape));
    DataFolderGuard guard{folder.path()};
    model = new ThreeDSModel("post.3ds", "");
    entry.model = model;
    entry.textures = model->textures;
  }
  ~OneMeshEntry() {
    model->DestroyContents();
    delete model;
  }
};

TEST(RoadsideModel, OrientTurnsTheObjectAlongTheRoadAndMeshesAreRaised) {
  OneMeshEntry post;
  // Row 3 (a speed sign) faces along the road, 12 x 20 from the centre.
  RoadsideObject sign(&post.entry, 3, Vec3(0, 0, 0), Vec3(0, 0, 1), 4.0f, 1);
  ASSERT_FALSE(sign.BuildFailed());
  EXPECT_FLOAT_EQ(sign.position.z, 240);
  EXPECT_FLOAT_EQ(sign.position.x, 0);
  // Its +z along the road: unit(across.z, across.y, -across.x) = (1, 0, 0).
  EXPECT_FLOAT_EQ(sign.local.m[2][0], 1);
  EXPECT_FLOAT_EQ(sign.local.m[1][1], 1);
  ASSERT_NE(sign.group, nullptr);
  ASSERT_NE(sign.group->firstChild, nullptr);
  EXPECT_FLOAT_EQ(sign.group->firstChild->position.y, 4.0f);
  sign.RaiseBy(3);
  EXPECT_FLOAT_EQ(sign.position.y, 3.0f);
  EXPECT_EQ(static_cast<MeshObject*>(sign.group->firstChild)->mesh, post.model->MeshAt(0)->mesh);
  // Side mode 2 takes the other side.
  RoadsideObject other(&post.entry, 3, Vec3(0, 0, 0), Vec3(0, 0, 1), 0, 2);
  EXPECT_FLOAT_EQ(other.position.z, -240);
  // Row 15 (a city block) keeps the model's own rotation and sinks by 60.
  RoadsideObject block(&post.entry, 15, Vec3(0, 0, 0), Vec3(1, 0, 0), 0, 1);
  EXPECT_FLOAT_EQ(block.local.m[0][0], 1);
  EXPECT_FLOAT_EQ(block.local.m[2][2], 1);
  EXPECT_FLOAT_EQ(block.group->firstChild->position.y, -60);
  EXPECT_GE(block.position.x, 70 * 20);
  EXPECT_EQ(block.DrawBillboard(nullptr, nullptr), 0);
  // A model without a root fails.
  SceneryModel empty;
  RoadsideObject failed(&empty, 3, Vec3(0, 0, 0), Vec3(1, 0, 0), 0, 1);
  EXPECT_TRUE(failed.BuildFailed());
}

TEST(OverheadWires, AnchorsPerBlockAndSaggingStrips) {
  WireAnchors wires;
  wires.AddAnchor(0, Vec3(1, 1, 1));
  wires.AddAnchor(148, Vec3(1, 1, 1));
  EXPECT_EQ(wires.counts[0], 0);
  for (int i = 0; i < 9; ++i) wires.AddAnchor(5, Vec3(float(i) * 70, 300, 0));
  EXPECT_EQ(wires.counts[5], 8);
  EXPECT_FLOAT_EQ(wires.anchors[5][7].x, 490);
  wires.AddAnchor(147, Vec3(0, 0, 0));
  EXPECT_EQ(wires.counts[147], 1);

  TestRaceView view;
  view.blocks[1] = 5;
  Camera camera;
  RecordingDevice device;
  EXPECT_EQ(wires.Draw(&device, &camera), 1);
  EXPECT_EQ(device.Count("BeginPrimitive"), 7);
  std::vector<RenderVertex> strip;
  for (const DeviceCall& c : device.calls) {
    if (c.op == "AddVertex" && !c.vertices.empty()) strip.push_back(c.vertices[0]);
    if (c.op == "AddVertex" && c.vertices.empty()) break;
  }
  ASSERT_EQ(strip.size(), 8u);
  const float sag[7] = {30, 44, 50, 50, 44, 30, 0};
  EXPECT_FLOAT_EQ(strip[0].position.y, 300);
  EXPECT_FLOAT_EQ(strip[0].r, 0);
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(strip[size_t(j + 1)].position.x, 70.0f * float(j + 1) / 7, 1e-4);
    EXPECT_FLOAT_EQ(strip[size_t(j + 1)].position.y, 300 - sag[j]);
  }
  EXPECT_FLOAT_EQ(strip[3].g, 0.1f);
  EXPECT_EQ(device.calls.front().op, "SetFramePhase");
  EXPECT_EQ(device.calls.back().op, "SetFramePhase");
  // On the last block no wires.
  view.blocks[1] = 139;
  for (int i = 0; i < 3; ++i) wires.AddAnchor(139, Vec3(float(i), 0, 0));
  device.ClearLog();
  wires.Draw(&device, &camera);
  EXPECT_EQ(device.Count("BeginPrimitive"), 0);
  view.blocks[1] = 138;
  device.ClearLog();
  wires.Draw(&device, &camera);
  EXPECT_EQ(device.Count("BeginPrimitive"), 0);  // block 138 has none
}

TEST(SceneryWeights, APlainWeightTotalAndTheCityFallThrough) {
  EXPECT_NEAR(TotalSceneryWeight(), 4.31f, 1e-5);
  EXPECT_EQ(PickSceneryRow(0.005f, 0), 20);
  EXPECT_EQ(PickSceneryRow(0.02f, 0), 23);
  EXPECT_EQ(PickSceneryRow(2.0f, 0), 31);
  EXPECT_EQ(PickSceneryRow(4.31f, 0), 32);
  // On city sections the city weights sum to 4.65: a plain-weight draw
  // never falls through there, but a large one does.
  EXPECT_EQ(PickSceneryRow(0.02f, 12), 20);
  EXPECT_EQ(PickSceneryRow(4.7f, 12), 32);
}

// ---- A dressed demo road ----

class Dressing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sections_.loaded());
    ASSERT_EQ(PreloadLightTextures(), 1);
    ASSERT_EQ(PreloadSceneryModels(), 1);
  }
  void TearDown() override { DeleteRoadsideObjects(); }

  // A road of one section everywhere (with the border block's own).
  int Dress(TrackConfig& track, int runMode = 0) {
    testing::internal::CaptureStdout();
    const int built = BuildTestTrack(track, 0);
    const int dressed = built == kTrackBuilt ? DressTrack(track, runMode, &wires_) : -1;
    testing::internal::GetCapturedStdout();
    return dressed;
  }
  std::vector<RoadsideObject*> ObjectsOf(int block) const {
    std::vector<RoadsideObject*> out;
    for (int i = gBlockFirstRoadsideObject[block]; i < gBlockFirstRoadsideObject[block + 1]; ++i)
      out.push_back(gRoadsideObjects[size_t(i)]);
    return out;
  }
  // The share of the block's length at which an object stands.
  static float PercentAlong(int block, const Vec3& p) {
    const Vec3 a = RoadCentreAt(block, 0), b = RoadCentreAt(block, 100);
    const Vec3 d = b.Subtract(a);
    return ((p.x - a.x) * d.x + (p.z - a.z) * d.z) / (d.x * d.x + d.z * d.z) * 100;
  }

  DemoRoadSections sections_;
  WireAnchors wires_;
};

TEST_F(Dressing, FencedRoadsCarryTwoWayLampsAtAQuarterSpacing) {
  TrackConfig track(nullptr);
  for (int i = 0; i < 140; ++i) track.blocks[i] = TrackBlockSetting{1, 0, 0};
  track.seed = 5;
  ASSERT_EQ(Dress(track), 1);
  EXPECT_EQ(gBlockFirstRoadsideObject[140], int(gRoadsideObjects.size()));
  for (int block : {10, 60}) {
    std::vector<float> lamps;
    for (RoadsideObject* o : ObjectsOf(block))
      if (o->row == 0) lamps.push_back(PercentAlong(block, o->position));
    ASSERT_EQ(lamps.size(), 4u) << block;
    const float expected[4] = {12.5f, 37.5f, 62.5f, 87.5f};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(lamps[size_t(k)], expected[k], 0.5f) << block;
  }
  // Two-armed lamps: two orange lights, each with its glow; distance scale 1.2.
  for (RoadsideObject* o : ObjectsOf(10)) {
    if (o->row != 0) continue;
    ASSERT_NE(o->light, nullptr);
    EXPECT_FLOAT_EQ(o->light->g, 0.4f);
    EXPECT_FLOAT_EQ(o->light->range, 440);
    EXPECT_FLOAT_EQ(o->light->innerRange, 340);
    EXPECT_FLOAT_EQ(o->distanceScale, 1.2f);
    int lights = 0;
    for (SceneNode* n = o->firstChild; n; n = n->next)
      if (n->type == kNodeLight) {
        ++lights;
        ASSERT_NE(n->firstChild, nullptr);
        EXPECT_EQ(n->firstChild->type, kNodeGlow);
        EXPECT_FLOAT_EQ(static_cast<GlowSpriteSet*>(n->firstChild)->elements[0].sizeFactor, 48);
      }
    EXPECT_EQ(lights, 2);
    EXPECT_EQ(o->parent, nullptr);  // the frame loop attaches it
  }
  // Two-armed lamps are never chosen to blink.
  EXPECT_EQ(gFlickerObjectCount, 0);
}

TEST_F(Dressing, TheBorderBlockCarriesExactlyOneSignAndRunModeOneACheckpoint) {
  TrackConfig track(nullptr);
  for (int i = 0; i < 140; ++i) track.blocks[i] = TrackBlockSetting{0, 0, 0};
  track.blocks[track.BorderBlock()] = TrackBlockSetting{5, 0, 0};  // a tunnel: no slots of its own
  track.seed = 9;
  for (int runMode : {0, 1}) {
    ASSERT_EQ(Dress(track, runMode), 1);
    int signs = 0, checks = 0;
    for (RoadsideObject* o : gRoadsideObjects) {
      signs += o->row == 21;
      checks += o->row == 22;
    }
    EXPECT_EQ(signs, runMode == 0 ? 1 : 0);
    EXPECT_EQ(checks, runMode == 1 ? 1 : 0);
    const auto border = ObjectsOf(track.BorderBlock());
    ASSERT_EQ(border.size(), 1u);
    EXPECT_NEAR(PercentAlong(track.BorderBlock(), border[0]->position), 0, 0.5f);
  }
  // On a block with slots the sign is slot 9, still only one.
  track.blocks[track.BorderBlock()] = TrackBlockSetting{0, 0, 0};
  ASSERT_EQ(Dress(track), 1);
  int signs = 0;
  for (RoadsideObject* o : gRoadsideObjects) signs += o->row == 21;
  EXPECT_EQ(signs, 1);
}

TEST_F(Dressing, OneArmedLampsStandOnTheirSidesAndAtMostEightBlink) {
  TrackConfig track(nullptr);
  for (int i = 0; i < 140; ++i) track.blocks[i] = TrackBlockSetting{0, 0, 0};
  std::set<int> flickerCounts;
  for (float seed : {1.0f, 2.0f, 3.0f}) {
    track.seed = seed;
    ASSERT_EQ(Dress(track), 1);
    EXPECT_LE(gFlickerObjectCount, 8);
    flickerCounts.insert(gFlickerObjectCount);
    for (int j = 0; j < gFlickerObjectCount; ++j) {
      RoadsideObject* o = gRoadsideObjects[size_t(gFlickerObjects[j])];
      EXPECT_EQ(o->row, 1);
      ASSERT_NE(o->light, nullptr);
      EXPECT_FLOAT_EQ(o->light->g, 0.9f);
    }
    // Section 0 lights both sides: lamps at 12.5, 12.5, 37.5, ... one a side.
    int lamps = 0;
    for (RoadsideObject* o : ObjectsOf(20)) lamps += o->row == 1;
    EXPECT_EQ(lamps, 8);
  }
  // Wires hang between the lamps of a side.
  int anchored = 0;
  for (int b = 1; b < 140; ++b) anchored += wires_.counts[b] > 1;
  EXPECT_GT(anchored, 100);
}

TEST_F(Dressing, ATrackFileEntryPlacesItsRowAndAnUnknownRowIsNotPlaced) {
  TrackConfig track(nullptr);
  for (int i = 0; i < 140; ++i) track.blocks[i] = TrackBlockSetting{0, 0, 0};
  track.tableT[30] = TrackTableEntry{0.4f, 23};  // a bus stop at 40 %
  track.tableT[31] = TrackTableEntry{0.5f, 999};  // no such row
  track.tableT[32] = TrackTableEntry{0.5f, -7};
  track.seed = 3;
  ASSERT_EQ(Dress(track), 1);
  int busStops = 0;
  for (RoadsideObject* o : ObjectsOf(30))
    if (o->row == 23 && std::fabs(PercentAlong(30, o->position) - 40) < 0.5f) ++busStops;
  EXPECT_GE(busStops, 1);
  EXPECT_GT(ObjectsOf(31).size(), 0u);
}

TEST_F(Dressing, VisibilityAttachesNearObjectsAndBlinkingSwitchesLights) {
  TrackConfig track(nullptr);
  for (int i = 0; i < 140; ++i) track.blocks[i] = TrackBlockSetting{0, 0, 0};
  track.seed = 11;
  ASSERT_EQ(Dress(track), 1);
  Scene scene;
  const Vec3 at = RoadCentreAt(20, 50);
  for (int counter = 0; counter < 64; ++counter)
    UpdateRoadsideVisibility(&scene, 14, 26, counter, at.x, at.z, 420);
  int attached = 0;
  for (int i = gBlockFirstRoadsideObject[14]; i < gBlockFirstRoadsideObject[26]; ++i) {
    RoadsideObject* o = gRoadsideObjects[size_t(i)];
    const float d = std::hypot(o->position.x - at.x, o->position.z - at.z) / o->distanceScale;
    EXPECT_EQ(o->attached, d <= 8400 ? 1 : 0) << i;
    EXPECT_EQ(o->parent == &scene, o->attached == 1);
    attached += o->attached;
  }
  EXPECT_GT(attached, 0);
  // A blinking lamp: on only in frames with bit 5 and one of the patterns.
  RoadsideObject* lamp = nullptr;
  for (int i = gBlockFirstRoadsideObject[14]; i < gBlockFirstRoadsideObject[26] && !lamp; ++i)
    if (gRoadsideObjects[size_t(i)]->light && gRoadsideObjects[size_t(i)]->attached) {
      lamp = gRoadsideObjects[size_t(i)];
      gFlickerObjects[0] = i;
    }
  ASSERT_NE(lamp, nullptr);
  gFlickerObjectCount = 1;
  const int index = gFlickerObjects[0];
  for (int frame : {0, 31, 32, 100, 136, 200, 255, 1000}) {
    UpdateBlinkingLamps(frame);
    const int s = index + frame, p = frame * 3;
    const bool on = (frame & 32) && (((s & 0x88) == 0x88) || ((p & 0x44) == 0x44) || ((s & 0x10) && (p & 0x100)));
    EXPECT_EQ(lamp->light->parent == lamp, on) << frame;
  }
  for (RoadsideObject* o : gRoadsideObjects) o->Detach();
}

}  // namespace
