// The sky dome from the demo data (its pictures, its drift, its camera and
// its release), the chrome pass, the smoke's puffs and the specks in the air.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "engine/timer.h"
#include "race/car.h"
#include "engine/chrome_map.h"
#include "race/sky_dome.h"
#include "race/smoke.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/race_test_view.h"
#include "tests/support/recording_device.h"
#include "tests/support/virtual_clock.h"

namespace {

// The guard is built before a test body and destroyed after it, so names such as
// vk.dat/sky/moon.tga are looked up under KR_BIN_DIR while a test runs.
class SkyDomeTest : public ::testing::Test {
 protected:
  DataFolderGuard guard{KR_BIN_DIR};
};

TEST_F(SkyDomeTest, LoadPutsTheSkyAndCloudsOnTheDomeAndTheMoonAbove) {
  SkyDome sky;
  sky.Load("vk.dat/sky/sky2.jpg", "vk.dat/sky/nightmc.jpg", "vk.dat/sky/moon.tga", Vec3(0, 0, 1));
  ASSERT_NE(sky.model, nullptr);
  MeshObject* dome = sky.DomeMesh();
  ASSERT_NE(dome, nullptr);
  EXPECT_FLOAT_EQ(dome->position.y, 1.3f);
  ASSERT_NE(sky.sky, nullptr);
  ASSERT_NE(sky.cloud, nullptr);
  ASSERT_NE(sky.moon, nullptr);
  EXPECT_EQ(sky.sky->format, Indexed8);
  // The model's own picture of the dome is gone from its list.
  EXPECT_EQ(sky.model->textures->count, 0);
  for (int f = 0; f < dome->mesh->polygonCount; ++f) {
    const MeshPolygon& p = dome->mesh->polygons[f];
    ASSERT_NE(p.material, nullptr);
    EXPECT_EQ(p.material->texture, sky.sky);
    EXPECT_EQ(p.material->texture2, sky.cloud);
    EXPECT_EQ(p.material->reserved, 2);
    EXPECT_EQ(p.material->shadeMode, 1);
    for (int j = 0; j < p.vertexCount; ++j) {
      EXPECT_FLOAT_EQ(p.uv1[j].x, p.uv0[j].x);
      EXPECT_FLOAT_EQ(p.uv1[j].y, p.uv0[j].y);
    }
  }
  // The base mesh keeps the texture coordinates as loaded. The drift tests add the offset for a
  // phase to these, so offsets do not pile up from draw to draw.
  ASSERT_NE(sky.base, nullptr);
  EXPECT_EQ(sky.base->polygonCount, dome->mesh->polygonCount);
  ASSERT_NE(sky.camera, nullptr);
  EXPECT_EQ(sky.camera->parent, sky.root);
  EXPECT_FLOAT_EQ(sky.camera->near, 0.0001f);
  EXPECT_FLOAT_EQ(sky.camera->far, 1000.0f);
  // The moon's glow: 400 along the direction, 180 up, size 48, additive.
  GlowSpriteSet* moon = nullptr;
  // The cast to GlowSpriteSet is valid only after the type check, since the dome and the camera
  // hang in the same tree of plain SceneNodes.
  for (SceneNode* n = sky.root->firstChild; n; n = n->next)
    if (n->type == kNodeGlow) moon = static_cast<GlowSpriteSet*>(n);
  ASSERT_NE(moon, nullptr);
  EXPECT_FLOAT_EQ(moon->elements[0].position.y, 180);
  EXPECT_FLOAT_EQ(moon->elements[0].position.z, 400);
  EXPECT_FLOAT_EQ(moon->elements[0].sizeFactor, 48);
  EXPECT_EQ(moon->elements[0].material->srcBlend, 1);
  EXPECT_EQ(moon->elements[0].material->dstBlend, 1);

  RecordingDevice device;
  sky.Upload(&device);
  // Three uploads are the sky, the clouds and the moon. A fourth would mean that the model's own
  // picture was still in its list.
  EXPECT_EQ(device.textures.UploadedCount(), 3u);
  sky.Release(&device);
  EXPECT_EQ(device.textures.UploadedCount(), 0u);
  EXPECT_EQ(sky.model, nullptr);
  EXPECT_EQ(sky.camera, nullptr);
  Camera view;
  // After Release the pointers are null, and Draw must answer 0 instead of reaching into what was
  // freed.
  EXPECT_EQ(sky.Draw(&device, &view, 0, 0), 0);
}

TEST_F(SkyDomeTest, TheCloudsDriftHighOnTheDomeAndTheDomeTurnsWithTheView) {
  SkyDome sky;
  // A null moon name is allowed: the dome still loads and only the moon stays null.
  sky.Load("vk.dat/sky/sky2.jpg", "vk.dat/sky/nightmc.jpg", nullptr, Vec3(0, 0, 1));
  ASSERT_NE(sky.model, nullptr);
  EXPECT_EQ(sky.moon, nullptr);
  MeshData* mesh = sky.DomeMesh()->mesh;
  // One corner at the height where nothing drifts.
  MeshVertex* still = mesh->polygons[0].vertices[0];
  // The drift is scaled by (y - 0.27), so at y = 0.27 the offset is 0 at any phase. The change
  // goes to the live mesh, while the base keeps its own coordinates.
  still->position.y = 0.27f;
  Camera view;
  view.local = Matrix4::EulerRotation(0.2f, 0.5f, 0);
  // A place far from the origin shows below that the sky camera takes over the view's rotation and
  // field of view but not its position. Otherwise the viewer could drive out of the dome.
  view.position = Vec3(500, 40, 900);
  view.SetFieldOfView(1.05f);
  RecordingDevice device;
  for (float phase : {0.0f, 1234.5f}) {
    device.ClearLog();
    EXPECT_EQ(sky.Draw(&device, &view, phase, 0), 1);
    EXPECT_FLOAT_EQ(mesh->polygons[0].uv0[0].x, sky.base->polygons[0].uv0[0].x);
    EXPECT_FLOAT_EQ(mesh->polygons[0].uv0[0].y, sky.base->polygons[0].uv0[0].y);
    // Another corner drifts by the formula.
    const MeshPolygon& p = mesh->polygons[5];
    const Vec3 v = p.vertices[1]->position;
    // The drift grows with height. At y = 10.27, e is 10 x 0.06518905 = 0.652; sin + 1 runs from 0
    // to 2, so the offset there lies between 0 and 0.13.
    const float e = (v.y - 0.27f) * 0.06518905f;
    EXPECT_NEAR(p.uv0[1].x,
                sky.base->polygons[5].uv0[1].x + (std::sin(0.1f * v.x + 0.02625f * phase) + 1) * 0.1f * e, 1e-5);
    EXPECT_NEAR(p.uv0[1].y,
                sky.base->polygons[5].uv0[1].y + (std::cos(0.1f * v.z + 0.025519f * phase) + 1) * 0.1f * e, 1e-5);
  }
  EXPECT_FLOAT_EQ(sky.camera->position.x, 0);
  EXPECT_FLOAT_EQ(sky.camera->local.m[2][1], view.local.m[2][1]);
  EXPECT_FLOAT_EQ(sky.camera->fieldOfView, 1.05f);
  // The last argument of Draw chooses the ambient light: 0 gives 0.5 and 1 gives 1.0.
  EXPECT_FLOAT_EQ(sky.root->ambient[0], 0.5f);
  sky.Draw(&device, &view, 0, 1);
  EXPECT_FLOAT_EQ(sky.root->ambient[1], 1.0f);
  // Drawn without the depth test, then phase 1 and the depth test back.
  const std::string text = device.Text();
  EXPECT_NE(text.find("SetState 8 0"), std::string::npos);
  EXPECT_GT(device.Count("DrawMesh"), 0);
  ASSERT_GE(device.calls.size(), 2u);
  // These two calls must close the draw. State 8 left at 0 would carry over to whatever is drawn
  // next.
  EXPECT_EQ(device.calls[device.calls.size() - 2].op, "SetFramePhase");
  EXPECT_EQ(device.calls.back().args, (std::vector<float>{8, 1}));
}

TEST_F(SkyDomeTest, EveryCornerDriftsByTheFormulaToTheBit) {
  SkyDome sky;
  sky.Load("vk.dat/sky/sky2.jpg", "vk.dat/sky/nightmc.jpg", nullptr, Vec3(0, 0, 1));
  ASSERT_NE(sky.model, nullptr);
  MeshData* mesh = sky.DomeMesh()->mesh;
  ASSERT_GT(mesh->polygonCount, 2);
  ASSERT_GT(mesh->vertexCount, 1);
  // Moved vertices drift from where they are; a corner pointed at another
  // vertex after the load follows it.
  mesh->vertices[0].position.x += 3.5f;
  // Draw has to read the position through the corner's pointer. A position or index remembered at
  // load time would still describe the old vertex, and the comparison below would fail.
  mesh->polygons[2].vertices[0] = &mesh->vertices[mesh->vertexCount - 1];
  Camera view;
  RecordingDevice device;
  device.logCalls = false;
  for (float phase : {0.0f, 77.25f, 1234.5f}) {
    ASSERT_EQ(sky.Draw(&device, &view, phase, 0), 1);
    for (int f = 0; f < mesh->polygonCount; ++f) {
      const MeshPolygon& p = mesh->polygons[f];
      const MeshPolygon& b = sky.base->polygons[f];
      for (int j = 0; j < p.vertexCount; ++j) {
        const Vec3& v = p.vertices[j]->position;
        const float e = (v.y - 0.27f) * 0.06518905f;
        // The float steps and their order are part of what is tested: (a x 0.1) x e and a x (0.1 x
        // e) can differ in the last bit.
        const float du = (std::sin(0.1f * v.x + 0.02625f * phase) + 1.0f) * 0.1f * e;
        const float dv = (std::cos(0.1f * v.z + 0.025519f * phase) + 1.0f) * 0.1f * e;
        const float u = b.uv0[j].x + du, w = b.uv0[j].y + dv;
        // Comparing the four bytes allows no rounding at all, and unlike == it also tells 0 from
        // -0.
        ASSERT_EQ(std::memcmp(&p.uv0[j].x, &u, 4), 0) << phase << " " << f << " " << j;
        ASSERT_EQ(std::memcmp(&p.uv0[j].y, &w, 4), 0) << phase << " " << f << " " << j;
      }
    }
  }
}

TEST(SkyDomeMissing, ADomeThatDoesNotLoadStaysEmpty) {
  ScratchFolder empty;
  // Declared after the folder, so it is destroyed first and the data folder setting does not
  // outlive the directory it names.
  DataFolderGuard guard{empty.path()};
  SkyDome sky;
  sky.Load("vk.dat/sky/sky2.jpg", "vk.dat/sky/nightmc.jpg", "vk.dat/sky/moon.tga", Vec3(0, 0, 1));
  EXPECT_EQ(sky.model, nullptr);
  EXPECT_EQ(sky.sky, nullptr);
  RecordingDevice device;
  Camera view;
  sky.Upload(&device);
  EXPECT_EQ(sky.Draw(&device, &view, 0, 0), 0);
  // Neither Upload nor Draw may touch the device when the dome did not load, so the log has to be
  // empty.
  EXPECT_TRUE(device.calls.empty());
}

// ---- Chrome ----

MeshObject* Triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Builds a mesh of one face on the heap; the caller owns it. The polygon's corners point into
  // the mesh's own vertex array, so they are valid as long as the mesh is.
  MeshObject* m = MeshObject::MeshObjectWithSize(3, 1);
  m->mesh->vertices[0].position = a;
  m->mesh->vertices[1].position = b;
  m->mesh->vertices[2].position = c;
  for (int i = 0; i < 3; ++i) m->mesh->polygons[0].vertices[i] = &m->mesh->vertices[i];
  m->mesh->ComputeNormals();
  return m;
}

TEST(ChromeMap, ANormalFacingTheViewerMapsToTheMiddle) {
  std::unique_ptr<MeshObject> m(Triangle(Vec3(-1, -1, 10), Vec3(1, -1, 10), Vec3(0, 1, 10)));
  // Overwrites the computed normals so that the result does not depend on the winding of the
  // triangle.
  for (int i = 0; i < 3; ++i) m->mesh->vertices[i].normal = Vec3(0, 0, -1);
  SceneNode viewer;
  viewer.local = Matrix4::Identity();
  viewer.position = Vec3(0, 0, 0);
  // The 1 selects the second coordinate set and the 0 used further down selects the first. The
  // last argument is added to v only: u stays 0.5, v becomes 0.5 + 0.25 = 0.75.
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), &viewer, 1, 0.25f);
  for (int j = 0; j < 3; ++j) {
    EXPECT_FLOAT_EQ(m->mesh->polygons[0].uv1[j].x, 0.5f);
    EXPECT_FLOAT_EQ(m->mesh->polygons[0].uv1[j].y, 0.75f);
    EXPECT_FLOAT_EQ(m->mesh->vertices[j].zeroed[0], 0.5f);
  }
  // A normal to the side: u = (n.x (1 - q.x) + 1) / 2 with q towards the vertex.
  m->mesh->vertices[0].normal = Vec3(1, 0, 0);
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), &viewer, 0, 0);
  // The vector (-1, -1, 10) has length 10.1, so q.x is -0.099 and u is (1 + 0.099 + 1) / 2 = 1.05.
  // A coordinate may therefore go past 1.
  const Vec3 q = Vec3::Normalized(Vec3(-1, -1, 10));
  EXPECT_NEAR(m->mesh->polygons[0].uv0[0].x, (1 - q.x + 1) / 2, 1e-6);
  // The viewer moving changes the mapping: it follows the view.
  viewer.position = Vec3(30, 0, 0);
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), &viewer, 0, 0);
  // Vertex minus viewer is (-1 - 30, -1, 10). Its q.x is -0.951, which moves u from 1.05 to about
  // 1.48 although the mesh and its normals are unchanged.
  const Vec3 q2 = Vec3::Normalized(Vec3(-31, -1, 10));
  EXPECT_NEAR(m->mesh->polygons[0].uv0[0].x, (1 - q2.x + 1) / 2, 1e-6);
}

TEST(ChromeMap, SmoothNormalsWeighCornersByAngleAndSurviveDegenerateCorners) {
  // Three faces of a cube meeting at the origin, each a right angle there.
  MeshObject m(4, 3);
  MeshData* d = m.mesh;
  d->vertices[0].position = Vec3(0, 0, 0);
  d->vertices[1].position = Vec3(1, 0, 0);
  d->vertices[2].position = Vec3(0, 1, 0);
  d->vertices[3].position = Vec3(0, 0, 1);
  // Vertex 0 is the first corner of each face. Three equal angles weigh the three axis directions
  // alike, so the sum points along the diagonal and each component has size 1 / sqrt(3) = 0.577.
  const int faces[3][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) d->polygons[f].vertices[c] = &d->vertices[faces[f][c]];
  d->ComputeNormals();
  ComputeSmoothNormals(&m);
  const Vec3 n = d->vertices[0].normal;
  EXPECT_NEAR(std::fabs(n.x), 1 / std::sqrt(3.0f), 1e-5);
  EXPECT_NEAR(std::fabs(n.y), std::fabs(n.x), 1e-5);
  EXPECT_NEAR(std::fabs(n.z), std::fabs(n.x), 1e-5);
  // A corner whose neighbours coincide: no NaN anywhere.
  d->vertices[3].position = Vec3(1, 0, 0);
  ComputeSmoothNormals(&m);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(std::isnan(d->vertices[i].normal.x)) << i;
    EXPECT_FALSE(std::isnan(d->vertices[i].normal.y)) << i;
  }
  // A null mesh has to be accepted without a crash.
  ComputeSmoothNormals(nullptr);
}

// ---- Smoke ----

class SmokeTest : public ::testing::Test {
 protected:
  DataFolderGuard guard{KR_BIN_DIR};
  VirtualClock clock;
  // Declared after the clock it refers to, so it is uninstalled before the clock is destroyed.
  // Time in these tests moves by AdvanceMs, which makes the steps exact.
  VirtualClock::Install install{clock};
};

TEST_F(SmokeTest, PuffsStartHalfSeenAndFadeOverTheirLife) {
  ResetRuntimeRandom();
  SmokeParticles smoke("vk.dat/particle/smoke.tga", 40, nullptr);
  ASSERT_NE(smoke.texture, nullptr);
  EXPECT_EQ(smoke.texture->format, Argb4444);
  EXPECT_EQ(smoke.elementCount, 40);
  EXPECT_EQ(smoke.emitting, 0);
  EXPECT_FLOAT_EQ(smoke.elements[0].depthBias, -0.05f);
  // Each puff points at a material of its own because opacity differs from puff to puff. Ages
  // begin below the life, so no puff has run out at the start.
  for (int i = 0; i < 40; ++i) {
    EXPECT_GE(smoke.life[i], 30);
    EXPECT_LT(smoke.life[i], 100);
    EXPECT_GE(smoke.spin[i], -2);
    EXPECT_LE(smoke.spin[i], 1);
    EXPECT_LT(smoke.age[i], smoke.life[i]);
    EXPECT_EQ(smoke.elements[i].material, &smoke.materials[i]);
    EXPECT_EQ(smoke.materials[i].srcBlend, 4);
    EXPECT_EQ(smoke.materials[i].dstBlend, 5);
  }
  smoke.Reset(0.7f);
  EXPECT_FLOAT_EQ(smoke.elements[3].sizeFactor, 0.7f * 0.4f);
  // The first update at once still moves time on.
  smoke.age[0] = 0;
  smoke.Update();
  // The clock has not moved since the puffs were made, so the elapsed time is 0 and Update uses
  // its smallest step, 0.000001.
  EXPECT_FLOAT_EQ(smoke.age[0], 0.000001f);
  // Opacity: 0.5 up to half the life, then falling to 0.
  const struct {
    float share, opacity;
  } cases[] = {{0.0f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {0.75f, 0.25f}, {0.9f, 0.1f}};
  // Past half the life the opacity equals 1 - share: 0.75 gives 0.25 and 0.9 gives 0.1. At 0.5
  // both rules give 0.5, so there is no jump. The tiny step that Update adds first is well inside
  // the tolerance.
  for (const auto& c : cases) {
    smoke.age[1] = smoke.life[1] * c.share;
    smoke.Update();
    EXPECT_NEAR(smoke.materials[1].opacity, c.opacity, 1e-4) << c.share;
  }
}

TEST_F(SmokeTest, ExpiredPuffsAreParkedUnlessEmittingAndStayWhereEmitted) {
  SmokeParticles smoke("vk.dat/particle/smoke.tga", 8, nullptr);
  // An age equal to the life already counts as run out. With emitting still 0 such puffs go to the
  // parking place and restart their age at 0.
  for (int i = 0; i < 8; ++i) smoke.age[i] = smoke.life[i];
  smoke.Update();
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(smoke.elements[i].position.x, kParkedPuff, 0.01f) << i;
    EXPECT_NEAR(smoke.elements[i].position.y, kParkedPuff, 0.01f) << i;
    EXPECT_FLOAT_EQ(smoke.age[i], 0) << i;
  }
  smoke.emitting = 1;
  for (int i = 0; i < 8; ++i) smoke.age[i] = smoke.life[i];
  smoke.Update();
  EXPECT_NEAR(smoke.elements[0].position.x, 0, 0.01f);
  EXPECT_NEAR(smoke.elements[0].sizeFactor, 0.6f, 0.01f);
  // The emitter moves on; the puffs keep their place in the world.
  smoke.position = Vec3(100, 0, 0);
  const Vec3 before = smoke.elements[2].position;
  clock.AdvanceMs(10);
  smoke.Update();
  const Vec3 v = smoke.velocity[2];
  // Puff positions are relative to the emitter. When it moves 100 along x, 100 is taken off the
  // puff's x, which keeps its world place; 10 ms add a tenth of the velocity on top.
  EXPECT_NEAR(smoke.elements[2].position.x, before.x + v.x * 0.1f - 100, 1e-3);
  EXPECT_NEAR(smoke.elements[2].position.y, before.y + v.y * 0.1f, 1e-3);
  // The emitter's place is remembered, so the next update takes off only the new movement and not
  // the same 100 again.
  EXPECT_FLOAT_EQ(smoke.emitterLast.x, 100);
  // The puff turns with its phase through the table.
  const int p = int(smoke.phase[2]);
  EXPECT_FLOAT_EQ(smoke.elements[2].axisU.x, smoke.table[p & 255].x);
  EXPECT_FLOAT_EQ(smoke.elements[2].axisV.y, smoke.table[(p + 64) & 255].y);
}

// ---- Specks ----

TEST(AmbientParticles, AllSpecksRespawnNearTheRoadOnTheFirstDraw) {
  TestRaceView view;
  view.blocks[1] = 10;
  view.randomValue = 0.25f;
  Car player;
  player.position = Vec3(0, 0, 10000);
  AmbientParticles specks;
  Camera camera;
  RecordingDevice device;
  EXPECT_EQ(specks.Draw(&device, &camera, &player, nullptr, 1.6f), 1);
  // Six random numbers per speck, 384 in all, show that the whole set was placed anew and each
  // exactly once.
  EXPECT_EQ(view.randomDraws, 64 * 6);
  // Block 10 + trunc(3.9 x 0.25) - 2 = 8, at 25 % of it.
  for (int i = 0; i < 64; ++i) {
    EXPECT_NEAR(specks.positions[i].z, 8000 + 250 - 30, 0.2f) << i;
    EXPECT_NEAR(specks.positions[i].y, (3.5f * 0.25f + 2.5f) * 20, 0.2f) << i;
    EXPECT_NEAR(specks.positions[i].x, -30, 0.2f) << i;
  }
  EXPECT_EQ(device.Last("BeginPrimitive")->args[0], 1.0f);
  EXPECT_EQ(device.Count("AddVertex"), 65);
  EXPECT_EQ(device.calls.back().op, "SetFramePhase");
  // Near the player now: no more respawns.
  player.position = specks.positions[0];
  view.randomDraws = 0;
  specks.Draw(&device, &camera, &player, nullptr, 1.6f);
  EXPECT_EQ(view.randomDraws, 0);
}

}  // namespace
