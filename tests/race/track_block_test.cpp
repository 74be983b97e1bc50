// Track blocks: normalising a section model, opening, chaining, turning,
// raising, bending and welding blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "race/road_geometry.h"
#include "race/track_block.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/road_test_support.h"
#include "tools/mkdata/content_road_art.h"

using roadart::ModelBuilder;

namespace {

// A named marker point to be written into a test section, in the model's own units.
struct Dummy {
  std::string name;
  Vec3 at;
};

// A flat road strip from `end` along `along` (unit, x/z) for `length` model
// units, 8 wide, in rows of 2, with "End" and "Start" dummies where asked.
std::vector<uint8_t> FixtureSection(Vec3 end, Vec3 along, float length, bool withStart, bool withEnd,
                                    const std::vector<Dummy>& extra = {}) {
  ModelBuilder m;
  const int road = m.Material("road", "");
  // The direction turned a quarter in the x/z plane: along (1, 0, 0) gives (0, 0, 1), and along
  // (0, 0, 1) gives (-1, 0, 0).
  const Vec3 across(-along.z, 0, along.x);
  std::vector<int> prev;
  // The small allowance keeps the last row if the sum of steps lands just above the length. A
  // length of 30 gives 16 rows and 30 quads; a length of 0 gives one row and no quad.
  for (float d = 0; d <= length + 1e-3f; d += 2.0f) {
    std::vector<int> row;
    for (float w : {4.0f, 0.0f, -4.0f}) {
      const Vec3 p = end.Add(along.Scale(d)).Add(across.Scale(w));
      row.push_back(m.Vertex(p.x, p.y, p.z, 0, 0));
    }
    if (!prev.empty())
      for (int i = 0; i < 2; ++i) m.Quad(road, prev[i], prev[i + 1], row[i + 1], row[i]);
    prev = row;
  }
  // The joints are optional so that a test can leave one out. End lies at the start of the strip
  // and Start at its far end, the whole length away.
  if (withEnd) m.Dummy("End", end.x, end.y, end.z);
  if (withStart) {
    const Vec3 s = end.Add(along.Scale(length));
    m.Dummy("Start", s.x, s.y, s.z);
  }
  for (const Dummy& d : extra) m.Dummy(d.name, d.at.x, d.at.y, d.at.z);
  return m.Write("road");
}

class BlockFixture : public ::testing::Test {
 protected:
  ~BlockFixture() override {
    // The order matters: the blocks of the track were opened on these templates and models, so
    // they go first. A model's contents are destroyed before the model itself.
    DeleteTrack();
    for (ThreeDSModel* m : models_) {
      m->DestroyContents();
      delete m;
    }
  }
  // Loads a fixture into a template of section row `row`; normalised unless told.
  BlockTemplate* Load(const std::vector<uint8_t>& bytes, int row = 0, bool normalise = true) {
    // The running number gives each loaded section a file of its own in the scratch folder.
    const std::string name = "sec" + std::to_string(models_.size()) + ".3ds";
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a pointer.
    EXPECT_TRUE(dir_.Write(name, bytes));
    ThreeDSModel* model = new ThreeDSModel(dir_.File(name).c_str(), (dir_.path() + "/").c_str());
    models_.push_back(model);
    templates_.emplace_back(new BlockTemplate);
    // The vector holds pointers, so a template stays at its address when later loads make the
    // vector grow, and blocks can keep pointing at it.
    BlockTemplate* t = templates_.back().get();
    if (normalise) {
      FillBlockTemplate(t, model, gRoadSectionTable[row]);
    } else {
      // Fills in only what NormaliseSectionModel needs and leaves the rest alone, so that a test
      // can call that step itself and see it refuse.
      t->model = model;
      t->mesh = model->MeshAt(0);
      t->root = model->root;
    }
    return t;
  }
  Texture* Glow() {
    Picture p(8, 8);
    p.Fill(255, 200, 100);
    EXPECT_TRUE(dir_.Write("glow.tga", WriteTga(p, 24)));
    // A new call destroys the texture of the call before, so a block opened with the old one must
    // be gone by then. In the bridge test the block ends with its loop round.
    glow_.reset(new Texture(dir_.File("glow.tga").c_str(), 0, 1));
    return glow_.get();
  }
  ScratchFolder dir_;
  std::vector<ThreeDSModel*> models_;
  std::vector<std::unique_ptr<BlockTemplate>> templates_;
  std::unique_ptr<Texture> glow_;
};

bool HasVertexNear(const MeshData* m, const Vec3& p, float eps) {
  for (int i = 0; i < m->vertexCount; ++i) {
    const Vec3& v = m->vertices[i].position;
    // The tolerance is per axis, and the order of the vertices does not matter, so these checks do
    // not depend on how the file was written.
    if (std::fabs(v.x - p.x) < eps && std::fabs(v.y - p.y) < eps && std::fabs(v.z - p.z) < eps) return true;
  }
  return false;
}

SceneNode* Marker(ThreeDSModel* m, const char* name) { return m->FindNodeObject(name); }

TEST_F(BlockFixture, NormalisingPutsEndAtTheOriginAndStartOnPlusX) {
  // A section running along +z from (5, 0, 3).
  const Vec3 end(5, 0, 3);
  BlockTemplate* t = Load(FixtureSection(end, Vec3(0, 0, 1), 30, true, true, {{"E-Yellow01", end.Add(Vec3(1, 2, 4))}}));
  ASSERT_EQ(t->normalised, 1);
  // The joints stay in model units while the vertices are in world units: the same length is 30
  // here and 600 in the bounds below.
  EXPECT_NEAR(t->startJoint.x, 30.0f, 1e-3f);
  EXPECT_NEAR(t->startJoint.z, 0.0f, 1e-3f);
  EXPECT_EQ(t->endJoint.x, 0.0f);
  const MeshData* m = t->mesh->mesh;
  // Model units x 20; +z turned onto +x, so +x onto -z.
  EXPECT_TRUE(HasVertexNear(m, Vec3(0, 0, 0), 0.05f));
  EXPECT_TRUE(HasVertexNear(m, Vec3(200, 0, 0), 0.05f));
  // The corner 4 across on the +x side becomes 4 x 20 = 80 on the -z side, at the far end 30 x 20
  // = 600.
  EXPECT_TRUE(HasVertexNear(m, Vec3(600, 0, -80), 0.05f));
  EXPECT_NEAR(m->bounds.max.x, 600.0f, 0.05f);
  EXPECT_NEAR(m->bounds.min.x, 0.0f, 0.05f);
  // A marker moves with the road and is scaled; "Start" and "End" stay.
  const Vec3 marker = Marker(t->model, "E-Yellow01")->position;
  // Relative to End the marker is (1, 2, 4), scaled (20, 40, 80). The turn sends z to x and x to
  // -z, which gives (80, 40, -20).
  EXPECT_NEAR(marker.x, 80.0f, 1e-3f);
  EXPECT_NEAR(marker.y, 40.0f, 1e-3f);
  EXPECT_NEAR(marker.z, -20.0f, 1e-3f);
  // Start keeps its place from the file, 3 + 30 = 33, because the joints have already been read
  // into the template.
  EXPECT_NEAR(Marker(t->model, "Start")->position.z, 33.0f, 1e-3f);
  EXPECT_EQ(t->mesh->position.x, 0.0f);
}

TEST_F(BlockFixture, AStartAlongMinusXIsTurnedByTheHalfTurnRule) {
  BlockTemplate* t = Load(FixtureSection(Vec3(0, 0, 0), Vec3(-1, 0, 0), 30, true, true, {{"light1", Vec3(-1, 2, 3)}}));
  ASSERT_EQ(t->normalised, 1);
  EXPECT_NEAR(t->startJoint.x, 30.0f, 1e-3f);
  const MeshData* m = t->mesh->mesh;
  for (int i = 0; i < m->vertexCount; ++i) {
    const Vec3& v = m->vertices[i].position;
    // The cross product of -x and +x is zero. Normalising it as an axis would put NaN into the
    // vertices, so this is checked before the bounds.
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  EXPECT_NEAR(m->bounds.max.x, 600.0f, 0.05f);
  // No axis to turn about: the half turn of the rule takes every point
  // through the origin.
  const Vec3 marker = Marker(t->model, "light1")->position;
  // The marker scales to (-20, 40, 60), and the rule negates all three coordinates. The height
  // changes sign too, which a turn about the vertical axis would not do.
  EXPECT_NEAR(marker.x, 20.0f, 1e-3f);
  EXPECT_NEAR(marker.y, -40.0f, 1e-3f);
  EXPECT_NEAR(marker.z, -60.0f, 1e-3f);
}

TEST_F(BlockFixture, ASectionWithoutItsJointsIsRefused) {
  for (bool start : {false, true}) {
    // Only one capture of the output can be open at a time, so each is read back before the next
    // begins.
    testing::internal::CaptureStdout();
    // One joint is present and the other missing in each round. The last argument skips the
    // normalising, which is then called by hand.
    BlockTemplate* t = Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, start, !start), 0, false);
    const Vec3 before = t->mesh->mesh->vertices[0].position;
    EXPECT_EQ(NormaliseSectionModel(t), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(start ? ": No End joint!" : ": No Start joint!"), std::string::npos) << out;
    EXPECT_EQ(t->normalised, 0);
    EXPECT_EQ(std::memcmp(&before, &t->mesh->mesh->vertices[0].position, sizeof before), 0);  // left as loaded
    // No block is made on it.
    testing::internal::CaptureStdout();
    TrackBlock block;
    // Open checks the template's normalised flag. After the refusal it reports the section and
    // marks the block as failed instead of building on a raw mesh.
    block.Open(t, 0, 0, nullptr);
    EXPECT_TRUE(block.OpenFailed());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("has no usable road model"), std::string::npos);
  }
  // Both joints at one place: no direction to turn onto.
  testing::internal::CaptureStdout();
  // With length 0 Start and End fall together. The vector between them has no direction, and
  // normalising it would divide by zero.
  BlockTemplate* t = Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 0, true, true), 0, false);
  EXPECT_EQ(NormaliseSectionModel(t), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("at one place"), std::string::npos);
}

TEST_F(BlockFixture, OpeningMakesCentrePointsLimitersAndTheSectionsLight) {
  // Three lamp dummies go in and two glows are expected at the end, so a name that merely
  // resembles the known ones must not get a glow.
  BlockTemplate* t = Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true,
                                         {{"E-Yellow01", Vec3(10, 5, 6)}, {"n-yellow02", Vec3(20, 5, -6)},
                                          {"E-Yellow09", Vec3(1, 1, 1)}}),
                          9);
  ASSERT_EQ(t->normalised, 1);
  testing::internal::CaptureStdout();
  TrackBlock block;
  block.Open(t, 9, 3, Glow());
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(block.OpenFailed());
  // Finding the text at position 0 means that the output begins with it. The address after the
  // prefix differs from run to run and is not compared.
  EXPECT_EQ(out.rfind("Open block - oblock: 0x", 0), 0u) << out;
  EXPECT_NE(out.find("  type: 9  block: 0x0000000000000000"), std::string::npos) << out;
  // Centre points every 2.5 % of the model's length, in world units.
  for (int k : {0, 1, 39}) EXPECT_NEAR(block.centre[k].x, 15.0f * float(k), 1e-3f);
  EXPECT_NEAR(block.farJoint.x, 600.0f, 1e-3f);
  // The edge limiter (row 0) in block units: x by the length, z x 20.
  Limiter* edge = block.limiters[0];
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->blockIndex, 3);
  // The first point's x holds a marker value and is not a coordinate. Code that walks the points
  // must not treat it as a place.
  EXPECT_EQ(edge->points[0].x, kLimiterMarker);
  EXPECT_NEAR(edge->points[2].x, 60.0f, 1e-3f);
  EXPECT_NEAR(edge->points[2].z, 400.0f, 1e-3f);
  EXPECT_EQ(block.limiters[1], nullptr);
  // Section 9: the traffic light with a glow for each lamp dummy it names.
  ASSERT_NE(block.light, nullptr);
  EXPECT_EQ(block.hasTrafficLight, 1);
  EXPECT_NEAR(block.light->position.x, 600.0f * 0.62f, 1e-2f);
  EXPECT_NEAR(block.light->position.y, 200.0f, 1e-3f);
  EXPECT_EQ(block.light->range, 900.0f);
  EXPECT_EQ(block.light->innerRange, 880.0f);
  int glows = 0;
  for (SceneNode* n = block.light->firstChild; n; n = n->next) {
    // The type is checked before the cast, which is valid only for glow nodes.
    ASSERT_EQ(n->type, kNodeGlow);
    const GlowSpriteSet* set = static_cast<GlowSpriteSet*>(n);
    ASSERT_EQ(set->elementCount, 1);
    EXPECT_EQ(set->elements[0].sizeFactor, 16.0f);
    EXPECT_EQ(set->elements[0].material->srcBlend, 1);
    EXPECT_EQ(set->elements[0].material->dstBlend, 1);
    ++glows;
  }
  EXPECT_EQ(glows, 2);
  EXPECT_EQ(block.sideType, gRoadSectionTable[9].sideType);
}

TEST_F(BlockFixture, TheBridgesLightAndItsLampGlows) {
  // "light1", "light2", then two digits from "light03" to "light12"; no other.
  std::vector<Dummy> lamps = {{"light1", Vec3(3, 2, 5)}, {"LIGHT2", Vec3(6, 2, -5)}, {"light3", Vec3(9, 2, 5)},
                              {"light13", Vec3(12, 2, 5)}, {"light01", Vec3(12, 2, -5)}};
  // These ten names with light1 and LIGHT2 make the 12 glows expected below. The other three in
  // the list above, light3, light13 and light01, must be passed over.
  for (int i = 3; i <= 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "light%02d", i);
    lamps.push_back({name, Vec3(float(i), 2, 5)});
  }
  const std::vector<uint8_t> bytes = FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true, lamps);
  // Both bridge sections have to behave alike, so the same file is loaded afresh for each of them.
  for (int section : {8, 58}) {
    BlockTemplate* t = Load(bytes, section);
    testing::internal::CaptureStdout();
    TrackBlock block;
    block.Open(t, section, 0, Glow());
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(block.OpenFailed());
    ASSERT_NE(block.light, nullptr) << section;
    EXPECT_EQ(block.hasTrafficLight, 0);
    EXPECT_EQ(block.light->innerRange, 340.0f);
    EXPECT_EQ(block.light->range, 360.0f);
    EXPECT_EQ(block.light->intensity, 1.0f);
    EXPECT_EQ(block.light->r, 1.0f);
    EXPECT_EQ(block.light->g, 0.4f);
    EXPECT_EQ(block.light->b, 0.1f);
    // Over the middle of the bridge, 400 up.
    EXPECT_NEAR(block.light->position.x, 300.0f, 1e-3f);
    EXPECT_NEAR(block.light->position.y, 400.0f, 1e-3f);
    EXPECT_NEAR(block.light->position.z, 0.0f, 1e-3f);
    int glows = 0;
    for (SceneNode* n = block.light->firstChild; n; n = n->next) {
      const GlowSpriteSet* set = static_cast<GlowSpriteSet*>(n);
      ASSERT_EQ(set->elementCount, 1);
      EXPECT_EQ(set->elements[0].sizeFactor, 48.0f);
      ++glows;
    }
    EXPECT_EQ(glows, 12) << section;
    // Without a glow texture a bridge has no light at all.
    BlockTemplate* bare = Load(bytes, section);
    testing::internal::CaptureStdout();
    TrackBlock dark;
    dark.Open(bare, section, 0, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(dark.light, nullptr);
  }
}

TEST_F(BlockFixture, DividersIslandsAndLightHolders) {
  const std::vector<uint8_t> bytes = FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true);
  // The numbers are the profile rows expected in limiters 1 and 2. A row of -1 stands for a
  // section with no divider, where limiter 1 stays null.
  const struct {
    int section, slot1, slot2;
  } cases[] = {{1, 17, 18}, {4, 19, 20}, {30, 21, 22}, {0, -1, -1}};
  for (const auto& c : cases) {
    BlockTemplate* t = Load(bytes, c.section);
    testing::internal::CaptureStdout();
    TrackBlock block;
    block.Open(t, c.section, 0, nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(block.OpenFailed());
    // Limiter 0 is the road's edge, with its row taken from the section table. A divider or island
    // always fills limiters 1 and 2 together, one for each side.
    EXPECT_EQ(block.limiters[0]->profileRow, gRoadSectionTable[c.section].edgeRow);
    if (c.slot1 < 0) {
      EXPECT_EQ(block.limiters[1], nullptr);
    } else {
      EXPECT_EQ(block.limiters[1]->profileRow, c.slot1);
      EXPECT_EQ(block.limiters[1]->side, 1);
      EXPECT_EQ(block.limiters[2]->profileRow, c.slot2);
      EXPECT_EQ(block.limiters[2]->side, 2);
    }
    // Tunnels get the holder of the dressing's light rows, without a glow texture too.
    if (c.section == 4 || c.section == 30) {
      ASSERT_NE(block.light, nullptr);
      // A range of 0.01 and no red mean that the light brightens nothing worth seeing. It serves
      // as a node for the light rows to hang on and to move with the block.
      EXPECT_EQ(block.light->range, 0.01f);
      EXPECT_EQ(block.light->r, 0.0f);
    } else {
      EXPECT_EQ(block.light, nullptr);
    }
  }
}

// Opens n straight blocks of a 30-long section and chains them.
void Chain(BlockTemplate* t, int n, Scene* scene) {
  testing::internal::CaptureStdout();
  for (int i = 0; i < n; ++i) {
    // The blocks go into the global track and are freed by DeleteTrack in the fixture's
    // destructor. They all share the one template, which therefore has to outlive them.
    gTrackBlocks[i] = new TrackBlock;
    gTrackBlocks[i]->Open(t, 0, i, nullptr);
    if (scene) gTrackBlocks[i]->Attach(scene);
    // The previous block must already be open, because its far joint decides where this one is
    // placed.
    if (i > 0) gTrackBlocks[i]->AttachAfter(gTrackBlocks[i - 1]);
  }
  testing::internal::GetCapturedStdout();
  gBlockCount = n;
}

TEST_F(BlockFixture, ChainedBlocksStartWhereTheLastEnds) {
  Chain(Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true)), 3, nullptr);
  EXPECT_EQ(gTrackBlocks[1]->position.x, 600.0f);
  EXPECT_EQ(gTrackBlocks[2]->position.x, 1200.0f);
  EXPECT_EQ(gTrackBlocks[1]->prevBlock, gTrackBlocks[0]);
  EXPECT_EQ(gTrackBlocks[0]->nextBlock, gTrackBlocks[1]);
  // A block that has a previous one already is left as it is.
  TrackBlock* other = gTrackBlocks[0];
  // Accepting the call would have moved block 2 back to the end of block 0, at 600, on top of
  // block 1.
  EXPECT_EQ(gTrackBlocks[2]->AttachAfter(other), 0);
  EXPECT_EQ(gTrackBlocks[2]->prevBlock, gTrackBlocks[1]);
  EXPECT_EQ(gTrackBlocks[2]->position.x, 1200.0f);
}

TEST_F(BlockFixture, AStraightPlainBlockEndsAtTwiceItsModelLength) {
  Chain(Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true)), 3, nullptr);
  gTrackBlocks[0]->Orient(Vec3(0.2f, 0, 0), 0, 0);
  // The far joint is the model's length straight on plus the same length along the direction: 600
  // + 600 = 1200. The base joint keeps the unshaped 600, and the blocks behind move on by the
  // difference.
  EXPECT_EQ(gTrackBlocks[0]->farJoint.x, 1200.0f);
  EXPECT_EQ(gTrackBlocks[0]->baseFarJoint.x, 600.0f);
  EXPECT_EQ(gTrackBlocks[0]->shaped, 1);
  EXPECT_EQ(gTrackBlocks[1]->position.x, 1200.0f);
  EXPECT_EQ(gTrackBlocks[2]->position.x, 1800.0f);
  // Orient turns the chain after the block, not the block itself.
  gTrackBlocks[1]->Orient(Vec3::Normalized(Vec3(0.2f, 0, 0.2f)), 0, 0);
  EXPECT_EQ(gTrackBlocks[1]->local.m[0][0], 1.0f);
  const Matrix4& turned = gTrackBlocks[2]->local;
  // Row 0 of the matrix is where +x ends up. The direction is (0.707, 0, 0.707), so both entries
  // are sqrt(0.5).
  EXPECT_NEAR(turned.m[0][0], std::sqrt(0.5f), 1e-6f);  // +x onto the direction
  EXPECT_NEAR(turned.m[0][2], std::sqrt(0.5f), 1e-6f);
  // Half of the way is straight and half goes along the new direction: 600 + 600 x 0.707 = 1024 in
  // x and 424 in z.
  EXPECT_NEAR(gTrackBlocks[1]->farJoint.x, 600.0f + 600.0f * std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(gTrackBlocks[1]->farJoint.z, 600.0f * std::sqrt(0.5f), 1e-3f);
}

TEST_F(BlockFixture, TwoBlocksTurnedAlikeMakeOneArcOfEqualRadius) {
  Chain(Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true)), 3, nullptr);
  // Normalised this is (0.8, 0, 0.6), a turn of about 37 degrees for each of the two blocks.
  const Vec3 dir = Vec3::Normalized(Vec3(0.2f, 0, 0.15f));
  // Runs from the last block to the first. Orient moves the chain behind a block, so the joint
  // already made further on is carried along as a whole.
  for (int i = 1; i >= 0; --i) {
    // Bend is given only an index, so the direction is stored in the block before it runs.
    gTrackBlocks[i]->direction = dir;
    gTrackBlocks[i]->Orient(dir, 0, 0);
  }
  // Bending comes after both blocks are oriented, since the arc is laid between joints that are
  // then in their final places.
  TrackBlock::Bend(0);
  TrackBlock::Bend(1);
  // Gives a second point on the line across the road at the block's start, from the block's local
  // z axis. The factor 100 only spaces the two points apart.
  auto across = [](const TrackBlock* b) { return Vec3(100.0f * b->local.m[2][0], 0, 100.0f * b->local.m[2][2]); };
  const Vec3 s0 = gTrackBlocks[0]->position, s1 = gTrackBlocks[1]->position, s2 = gTrackBlocks[2]->position;
  // The centre of an arc lies on the line across the road at each of its ends, so where two such
  // lines cross is the centre for that block.
  const Vec3 x0 = IntersectLinesXZ(s0, s0.Add(across(gTrackBlocks[0])), s1, s1.Add(across(gTrackBlocks[1])));
  const Vec3 x1 = IntersectLinesXZ(s1, s1.Add(across(gTrackBlocks[1])), s2, s2.Add(across(gTrackBlocks[2])));
  auto distance = [](const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
  EXPECT_NEAR(distance(x0, s1), distance(x1, s1), 0.05f);
  EXPECT_NEAR(distance(x0, x1), 0.0f, 0.05f);  // one circle through both blocks
  EXPECT_EQ(UnmatchedSeamVertices(gTrackBlocks[0], gTrackBlocks[1], 0.05f, 1e-3f), 0);
  // Every bent vertex of block 0 lies its lateral offset from that circle.
  const MeshData* m = gTrackBlocks[0]->mesh->mesh;
  const float r = distance(x0, s0);
  for (int i = 0; i < m->vertexCount; ++i) {
    const float d = distance(WorldVertex(gTrackBlocks[0], m->vertices[i].position), x0);
    // The strip has vertices on its middle line and 4 model units to either side, which is 80 in
    // world units. A bent vertex must therefore be at the radius, or 80 inside or outside it.
    EXPECT_TRUE(std::fabs(d - r) < 0.1f || std::fabs(std::fabs(d - r) - 80.0f) < 0.1f) << d - r;
  }
}

TEST_F(BlockFixture, RaisingLiftsTheMeshAndTheLight) {
  BlockTemplate* t = Load(FixtureSection(Vec3(0, 0, 0), Vec3(1, 0, 0), 30, true, true), 4);
  // Section 4 is a tunnel, so the block has a light even without a glow texture, and both parts of
  // Raise can be seen. The light starts at height 0.
  testing::internal::CaptureStdout();
  TrackBlock block;
  block.Open(t, 4, 0, nullptr);
  testing::internal::GetCapturedStdout();
  const float y0 = block.mesh->mesh->vertices[0].position.y;
  block.Raise(250.0f);
  EXPECT_EQ(block.height, 250.0f);
  EXPECT_EQ(block.mesh->mesh->vertices[0].position.y, y0 + 250.0f);
  EXPECT_EQ(block.light->position.y, 250.0f);
}

// Two blocks whose meshes are loose vertices at given world points.
struct LooseBlocks {
  LooseBlocks(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    for (int k = 0; k < 2; ++k) {
      const std::vector<Vec3>& pts = k == 0 ? a : b;
      // No polygons are needed because the weld works on vertices. The points are world points
      // only while a block keeps its initial place and rotation.
      blocks[k].mesh = new MeshObject(int(pts.size()), 0);
      for (size_t i = 0; i < pts.size(); ++i) blocks[k].mesh->mesh->vertices[i].position = pts[i];
    }
  }
  float Y(int k, int i) const { return blocks[k].mesh->mesh->vertices[i].position.y; }
  TrackBlock blocks[2];
};

TEST(WeldBlocks, NearSeamVerticesMeetAtTheirMeanHeight) {
  // The pairs are 0.5 apart and 8 in height, 0.3 apart and 12 in height, and 2 apart at equal
  // height. Only the first is within both limits, 1 across and 10 up, and its mean is (100 + 108)
  // / 2 = 104.
  LooseBlocks w({{0, 100, 0}, {50, 100, 0}, {90, 0, 0}}, {{0.5f, 108, 0}, {50.3f, 112, 0}, {92, 0, 0}});
  WeldBlocks(&w.blocks[0], &w.blocks[1]);
  EXPECT_FLOAT_EQ(w.Y(0, 0), 104.0f);  // 0.5 apart, 8 up: the mean
  EXPECT_FLOAT_EQ(w.Y(1, 0), 104.0f);
  EXPECT_FLOAT_EQ(w.Y(0, 1), 100.0f);  // 12 up: left alone
  EXPECT_FLOAT_EQ(w.Y(1, 1), 112.0f);
  EXPECT_FLOAT_EQ(w.Y(1, 2), 0.0f);    // 2 across: left alone
  testing::internal::CaptureStdout();
  WeldBlocks(nullptr, &w.blocks[1]);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WELDBLOCKS ERROR\n");
}

// The weld as the plain pass over every pair of vertices.
void WeldEveryPair(TrackBlock* a, TrackBlock* b) {
  MeshData* ma = a->mesh->mesh;
  MeshData* mb = b->mesh->mesh;
  for (int i = 0; i < ma->vertexCount; ++i) {
    Vec3& va = ma->vertices[i].position;
    // Worked out once, before the inner loop, and not again when va.y changes. With wa.y = 100 and
    // matches at 104 and 108, va.y gets 2 and then 4 and ends at 106. The result depends on the
    // order of the pairs, so a faster search has to visit them in this same order.
    const Vec3 wa = va.Transformed(a->local).Add(a->position);
    for (int j = 0; j < mb->vertexCount; ++j) {
      Vec3& vb = mb->vertices[j].position;
      const Vec3 wb = vb.Transformed(b->local).Add(b->position);
      const float dx = wa.x - wb.x, dz = wa.z - wb.z;
      if (std::sqrt(dx * dx + dz * dz) < 1.0f && std::fabs(wa.y - wb.y) < 10.0f) {
        const float m = (wa.y + wb.y) * 0.5f;
        // The shift is a difference of world heights added to the block's own y, which holds for
        // blocks turned about the vertical axis and not tilted.
        va.y += m - wa.y;
        vb.y += m - wb.y;
      }
    }
  }
}

TEST(WeldBlocks, TheGridGivesTheSameHeightsAsEveryPair) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> xz(-6.0f, 6.0f), y(0.0f, 30.0f);
  std::vector<Vec3> a, b;
  // 600 points on a 12 by 12 square are about four per unit area, so roughly 13 of the other block
  // lie within 1 across. Many vertices are welded several times, which is where a wrong order
  // would show.
  for (int i = 0; i < 600; ++i) a.push_back(Vec3(xz(rng), y(rng), xz(rng)));
  for (int i = 0; i < 600; ++i) b.push_back(Vec3(xz(rng), y(rng), xz(rng)));
  // Some exact and some near repeats, as at a real seam.
  for (int i = 0; i < 100; ++i) b[size_t(i)] = Vec3(a[size_t(i)].x + 0.3f, a[size_t(i)].y + 4.0f, a[size_t(i)].z);
  LooseBlocks grid(a, b), pairs(a, b);
  for (LooseBlocks* w : {&grid, &pairs}) {
    // Turning and shifting the second block makes its local and world coordinates differ, so a
    // search on local positions would find the wrong pairs.
    w->blocks[1].local = Matrix4::EulerRotation(0, 0.3f, 0);
    w->blocks[1].position = Vec3(0.4f, 2.0f, -0.2f);
  }
  WeldBlocks(&grid.blocks[0], &grid.blocks[1]);
  WeldEveryPair(&pairs.blocks[0], &pairs.blocks[1]);
  int moved = 0;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 600; ++i) {
      // Bytes are compared because the sums are built up in steps, and a different order of the
      // same pairs can already change the last bit.
      ASSERT_EQ(std::memcmp(&grid.blocks[k].mesh->mesh->vertices[i].position,
                            &pairs.blocks[k].mesh->mesh->vertices[i].position, sizeof(Vec3)),
                0)
          << k << " " << i;
      if (grid.Y(k, i) != (k == 0 ? a[size_t(i)].y : b[size_t(i)].y)) ++moved;
    }
  // Without this the test would also pass if neither version moved anything.
  EXPECT_GT(moved, 200);
}

TEST(FindNodeByPrefix, SearchesSiblingsAndChildrenIgnoringCase) {
  Scene root;
  SceneNode a, b, c;
  a.name.Set("Road");
  b.name.Set("startLight");
  c.name.Set("END");
  // The tree has Road and startLight under the root and END under Road, so the search has to go
  // down a level as well as along the siblings.
  a.Attach(&root);
  c.Attach(&a);
  b.Attach(&root);
  EXPECT_EQ(FindNodeByPrefix(&root, "Start"), &b);
  EXPECT_EQ(FindNodeByPrefix(&root, "end"), &c);
  EXPECT_EQ(FindNodeByPrefix(&root, "Lamp"), nullptr);
  // A null root is a valid argument and simply finds nothing.
  EXPECT_EQ(FindNodeByPrefix(nullptr, "End"), nullptr);
}

}  // namespace
