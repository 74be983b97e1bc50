/*
 * Exercises mesh data, its level-of-detail list and the scene object that draws it. Polygons hold
 * pointers into their mesh's vertex array, so copying and welding must redirect those pointers. A
 * mesh object can share its mesh and list with others, and the data lives until the last sharer is
 * deleted. The rendering tests need a set order: update the bounds, attach to the scene, update
 * the transforms, cull, then render and read the recorded device calls.
 */
#include "engine/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/scene.h"
#include "tests/engine/engine_test_device.h"

namespace {
// A mesh of the given vertices and triangles (corner indices).
MeshData* MakeMesh(const std::vector<Vec3>& points, const std::vector<std::array<int, 3>>& tris) {
  // The caller owns the returned mesh. Indices are not checked here, so each must be below the
  // number of points.
  MeshData* m = MeshData::MeshDataWithSize(int(points.size()), int(tris.size()));
  for (size_t i = 0; i < points.size(); ++i) m->vertices[i].position = points[i];
  for (size_t p = 0; p < tris.size(); ++p)
    for (int c = 0; c < 3; ++c) m->polygons[p].vertices[c] = &m->vertices[tris[p][size_t(c)]];
  return m;
}
}  // namespace

TEST(MeshData, LayoutAndConstruction) {
  MeshData empty;
  EXPECT_EQ(empty.vertexCount, 0);
  EXPECT_EQ(empty.vertices, nullptr);
  EXPECT_EQ(empty.bounds.flags, 3);
  MeshData sized(4, 2);
  EXPECT_EQ(sized.vertexCount, 4);
  EXPECT_EQ(sized.polygonCount, 2);
  for (int i = 0; i < 4; ++i)
    for (float z : sized.vertices[i].zeroed) EXPECT_EQ(z, 0.0f);
  EXPECT_EQ(sized.polygons[1].vertexCount, 3);
  EXPECT_EQ(sized.polygons[1].material, nullptr);
  // The coordinate arrays follow the vertex pointers in one block.
  EXPECT_EQ(reinterpret_cast<char*>(sized.polygons[0].uv0), reinterpret_cast<char*>(sized.polygons[0].vertices) + 3 * sizeof(void*));
  EXPECT_EQ(sized.polygons[0].uv1, sized.polygons[0].uv0 + 3);
}

TEST(MeshData, NormalsOfAFaceAndADegenerateOne) {
  // The second triangle uses corner 3 twice, so its area is zero. Its normal must be the zero
  // vector, not the NaN that dividing by a zero length would give.
  std::unique_ptr<MeshData> m(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {3, 3, 0}}));
  m->ComputeNormals();
  EXPECT_FLOAT_EQ(m->polygons[0].faceNormal.z, 1);
  EXPECT_FLOAT_EQ(m->polygons[1].faceNormal.x, 0);
  EXPECT_FLOAT_EQ(m->polygons[1].faceNormal.y, 0);
  EXPECT_FLOAT_EQ(m->polygons[1].faceNormal.z, 0);
  EXPECT_FLOAT_EQ(m->vertices[0].normal.z, 1);  // only the real face counts
  EXPECT_FLOAT_EQ(m->vertices[3].normal.x, 0);
  EXPECT_FLOAT_EQ(m->vertices[3].normal.z, 0);
}

TEST(MeshData, BoundsCentreAndScale) {
  std::unique_ptr<MeshData> m(MakeMesh({{1, 2, 3}, {3, -2, 5}, {-1, 0, 4}}, {}));
  m->UpdateBounds();
  EXPECT_FLOAT_EQ(m->bounds.min.x, -1);
  EXPECT_FLOAT_EQ(m->bounds.max.z, 5);
  // The radius is measured from the origin, not from the centre of the box: the farthest vertex is
  // (3, -2, 5).
  EXPECT_FLOAT_EQ(m->bounds.radius, std::sqrt(9.0f + 4 + 25));
  m->Centre();  // centre (1, 0, 4)
  EXPECT_FLOAT_EQ(m->vertices[0].position.x, 0);
  EXPECT_FLOAT_EQ(m->vertices[0].position.z, -1);
  m->Scale(2);
  // Centring moved x from 3 to 2, and scaling doubles that to 4.
  EXPECT_FLOAT_EQ(m->vertices[1].position.x, 4);
  EXPECT_FLOAT_EQ(m->bounds.max.z, 5);  // bounds not updated
}

TEST(MeshData, AMeshWithoutVerticesHasEmptyFiniteBounds) {
  MeshData m;
  m.UpdateBounds();
  EXPECT_FLOAT_EQ(m.bounds.min.x, 0);
  EXPECT_FLOAT_EQ(m.bounds.max.x, 0);
  EXPECT_FLOAT_EQ(m.bounds.radius, 0);
  // With no vertices the corner searches return their starting extremes, the largest float and its
  // negative. UpdateBounds must not store these, or the box would be inside out.
  EXPECT_FLOAT_EQ(m.MinCorner().x, 3.4028235e38f);
  EXPECT_FLOAT_EQ(m.MaxCorner().x, -3.4028235e38f);
  EXPECT_EQ(m.ListMaterials(), nullptr);
}

TEST(MeshData, CopyFromIsDeepButSharesMaterials) {
  Material paint;
  std::unique_ptr<MeshData> source(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  source->polygons[0].material = &paint;
  source->polygons[0].uv0[1] = Vec2(0.5f, 0.25f);
  source->user = 7;
  source->UpdateBounds();
  MeshData copy;
  copy.CopyFrom(*source);
  // The source has 7 here, so this field is left out of the copy.
  EXPECT_EQ(copy.user, 0);
  ASSERT_EQ(copy.vertexCount, 3);
  EXPECT_NE(copy.vertices, source->vertices);
  // Corners must point into the copy's own vertices; pointers taken over unchanged would dangle
  // once the source is gone.
  EXPECT_EQ(copy.polygons[0].vertices[2], &copy.vertices[2]);
  EXPECT_EQ(copy.polygons[0].material, &paint);
  EXPECT_FLOAT_EQ(copy.polygons[0].uv0[1].y, 0.25f);
  EXPECT_FLOAT_EQ(copy.bounds.radius, 1);
}

TEST(MeshData, ListMaterialsInOrderOfFirstUse) {
  Material a, b;
  std::unique_ptr<MeshData> m(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}));
  m->polygons[0].material = &b;
  m->polygons[1].material = &a;
  m->polygons[2].material = &b;
  // The caller gets an array ending in a null pointer and frees it with delete[]. Material b is
  // used twice but listed once.
  Material** list = m->ListMaterials();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], &b);
  EXPECT_EQ(list[1], &a);
  EXPECT_EQ(list[2], nullptr);
  delete[] list;
}

// x0 and x1 are the x positions of the first two vertices, and removed is the number of vertices
// Weld should report as merged away.
struct WeldCase {
  float x0, x1;
  int removed;
};

TEST(MeshData, WeldSnapsTowardZeroAndMerges) {
  // With a grid of 0.001, 0.0004 and 0.0009 both snap to 0. So do -0.0004 and 0.0004, which
  // rounding down would separate into -0.001 and 0. In the last case 0.0021 snaps to 0.002 and
  // stays apart from 0.
  const WeldCase cases[] = {{0.0004f, 0.0009f, 1}, {-0.0004f, 0.0004f, 1}, {0.0004f, 0.0021f, 0}};
  for (const WeldCase& c : cases) {
    std::unique_ptr<MeshData> m(MakeMesh({{c.x0, 0, 0}, {c.x1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 2, 3}, {1, 2, 3}}));
    EXPECT_EQ(m->Weld(0.001f), c.removed) << c.x0 << " " << c.x1;
    EXPECT_EQ(m->vertexCount, 4 - c.removed);
    if (c.removed) {
      EXPECT_EQ(m->polygons[0].vertices[0], m->polygons[1].vertices[0]);
    }
  }
}

// Vertex 3 belongs to no polygon, so a weld that walked the polygons alone would lose it. It must
// keep its slot and a valid position.
TEST(MeshData, WeldFillsSlotsNoPolygonUses) {
  std::unique_ptr<MeshData> m(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, 8, 9}}, {{0, 1, 2}}));
  EXPECT_EQ(m->Weld(0.001f), 0);
  ASSERT_EQ(m->vertexCount, 4);
  // Snapping may move a coordinate by up to one grid step, hence the tolerance.
  EXPECT_NEAR(m->vertices[3].position.x, 7, 0.001);
  EXPECT_NEAR(m->vertices[3].position.z, 9, 0.001);
  EXPECT_EQ(m->vertices[3].weldIndex, 3);
  EXPECT_FLOAT_EQ(m->polygons[0].faceNormal.z, 1);  // normals recomputed
}

TEST(MeshPolygon, FixUvWrapLiftsTheLowSide) {
  MeshPolygon p;
  p.uv0[0] = Vec2(0.95f, 0.2f);
  p.uv0[1] = Vec2(0.05f, 0.3f);
  p.uv0[2] = Vec2(0.1f, 0.25f);
  // The u values spread over 0.95 - 0.05 = 0.9, which counts as crossing the texture seam. The low
  // ones, 0.05 and 0.1, go up by 1 and 0.95 stays.
  p.FixUvWrap(0, 1, 1);
  EXPECT_FLOAT_EQ(p.uv0[0].x, 0.95f);
  EXPECT_FLOAT_EQ(p.uv0[1].x, 1.05f);
  EXPECT_FLOAT_EQ(p.uv0[2].x, 1.1f);
  EXPECT_FLOAT_EQ(p.uv0[1].y, 0.3f);  // spread 0.1: left alone

  MeshPolygon q;
  q.uv0[0] = Vec2(0.95f, 0);
  q.uv0[1] = Vec2(0.05f, 0);
  q.uv0[2] = Vec2(0.1f, 0);
  q.FixUvWrap(0, 0, 1);  // u not asked for
  EXPECT_FLOAT_EQ(q.uv0[1].x, 0.05f);
}

TEST(LodList, FindChoosesByDistance) {
  MeshData near, far;
  near.user = 1;
  LodEntry ten(&near, 10), twenty(&far, 20);
  LodList list;
  // The farther entry goes in first, so Find gives the right results only if Insert sorts by
  // distance.
  ASSERT_EQ(list.Insert(&twenty), 1);
  ASSERT_EQ(list.Insert(&ten), 1);
  struct {
    float d;
    MeshData* expected;
  } cases[] = {{0, nullptr}, {5, nullptr}, {10, ten.mesh}, {15, ten.mesh}, {25, twenty.mesh}};
  // Find picks the entry with the greatest distance that is not above d. Below the nearest entry
  // it returns null, and a distance equal to an entry's own already selects it.
  for (const auto& c : cases) EXPECT_EQ(list.Find(c.d), c.expected) << c.d;
  // Comparisons with NaN are false, so no entry can match.
  EXPECT_EQ(list.Find(NAN), nullptr);

  // If distances were cut to whole numbers, this entry would wrongly match 0.
  LodEntry half(&near, 0.5f);
  LodList other;
  other.Insert(&half);
  EXPECT_EQ(other.Find(0), nullptr);
  EXPECT_EQ(other.Find(0.5f), half.mesh);
}

TEST(LodList, InsertRulesAndOwnership) {
  MeshData m;
  LodList list;
  LodEntry a(&m, 10), b(&m, 10), zero(&m, 0), negative(&m, -1);
  EXPECT_EQ(list.Insert(&a), 1);
  EXPECT_EQ(list.Insert(&b), 1);
  EXPECT_EQ(list.first, &a);  // equal distances go after
  EXPECT_EQ(a.next, &b);
  EXPECT_EQ(list.Insert(&a), 0);  // linked already
  EXPECT_EQ(list.Insert(&zero), 0);
  EXPECT_EQ(list.Insert(&negative), 0);

  LodList single;
  LodEntry only(&m, 3);
  EXPECT_EQ(single.Insert(&only), 1);
  // A single entry has a null next pointer, so that pointer alone cannot tell whether the entry is
  // already in a list.
  EXPECT_EQ(single.Insert(&only), 0);  // alone in its list, but in it
  EXPECT_EQ(only.next, nullptr);

  // Distance 15 puts it after b, so b.next must be null again once its destructor has unlinked it.
  auto* temporary = new LodEntry(&m, 15);
  list.Insert(temporary);
  delete temporary;  // leaves the list
  EXPECT_EQ(b.next, nullptr);
  {
    LodList gone;
    // Locals are destroyed in reverse order, so the entry leaves the list before the list itself
    // goes.
    LodEntry survivor(&m, 4);
    gone.Insert(&survivor);
  }
}

TEST(MeshObject, ShareFromNamesAfterTheSourceAndDeletesTheMeshOnce) {
  auto* source = MeshObject::MeshObjectWithSize(3, 1);
  source->mesh->vertices[0].position = Vec3(3, 4, 0);
  auto* copy = new MeshObject;
  copy->ShareFrom(source);
  EXPECT_STREQ(copy->name.Get(), "NULL");
  EXPECT_EQ(copy->mesh, source->mesh);
  EXPECT_EQ(copy->lods, source->lods);
  // The vertex (3, 4, 0) is 5 from the origin. Nothing here updated the source after it was
  // placed, so sharing has to bring the bounds up to date.
  EXPECT_FLOAT_EQ(copy->bounds.radius, 5);
  auto* third = new MeshObject;
  // Sharing from a sharer must join the same group, as the mesh has to survive the deletion of
  // both the source and the copy below.
  third->ShareFrom(copy);
  delete source;
  EXPECT_FLOAT_EQ(copy->mesh->vertices[0].position.x, 3);  // still alive
  delete copy;
  EXPECT_FLOAT_EQ(third->mesh->vertices[0].position.y, 4);
  delete third;
}

TEST(MeshObject, UpdateCopiesTheMeshBounds) {
  MeshObject m(2, 0);
  m.mesh->vertices[0].position = Vec3(-1, 0, 0);
  m.mesh->vertices[1].position = Vec3(0, 2, 0);
  m.mesh->bounds.flags = 1;
  EXPECT_EQ(m.Update(), 1);
  EXPECT_EQ(m.type, 4);
  EXPECT_EQ(m.bounds.flags, 1);
  EXPECT_FLOAT_EQ(m.bounds.min.x, -1);
  EXPECT_FLOAT_EQ(m.bounds.max.y, 2);
  // The farthest vertex is 2 away. The corner (-1, 2) of the box would give about 2.24, so the
  // radius is not taken from the box.
  EXPECT_FLOAT_EQ(m.bounds.radius, 2);
}

namespace {
// Puts one triangle 20 units in front of a camera at the origin, with a level of detail that
// starts at 15. Each test begins with transforms and culling done, and must repeat the transform
// update after moving anything.
struct RenderFixture : testing::Test {
  void SetUp() override {
    camera.Attach(&scene);
    mesh = new MeshObject(3, 1);
    MeshData* d = mesh->mesh;
    d->vertices[0].position = Vec3(-1, -1, 0);
    d->vertices[1].position = Vec3(1, -1, 0);
    d->vertices[2].position = Vec3(0, 1, 0);
    for (int c = 0; c < 3; ++c) d->polygons[0].vertices[c] = &d->vertices[c];
    mesh->Update();
    mesh->position = Vec3(0, 0, 20);
    mesh->Attach(&scene);
    lod = new LodEntry(mesh->mesh, 15);
    mesh->lods->Insert(lod);
    scene.UpdateTransforms();
    scene.Cull(&camera);
  }
  void TearDown() override {
    // The mesh object goes first along with its list. The list does not own its entries, so the
    // entry is freed separately.
    delete mesh;
    delete lod;
  }
  // Members are destroyed in reverse order, so the scene outlives the camera attached to it.
  Scene scene;
  Camera camera;
  MeshObject* mesh = nullptr;
  LodEntry* lod = nullptr;
  enginetest::TestDevice device;
};
}  // namespace

TEST_F(RenderFixture, LitModeDrawsTheLevelOfDetailForTheDistance) {
  ASSERT_EQ(mesh->Render(&device, &camera), 1);
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetWorldMatrix", "ClearLights", "DrawMesh"}));
  EXPECT_EQ(device.calls.back().object, lod->mesh);  // distance 20 >= 15
  EXPECT_EQ(scene.drawnCount, 1);
  EXPECT_EQ(mesh->Render(nullptr, &camera), 0);
  EXPECT_EQ(mesh->Render(&device, nullptr), 0);
}

TEST_F(RenderFixture, NotDrawnModeAndOutlineMode) {
  mesh->renderMode = 0;
  // Drawing nothing on purpose still returns 1, unlike a null argument or an off-screen mesh,
  // which return 0.
  EXPECT_EQ(mesh->Render(&device, &camera), 1);
  EXPECT_TRUE(device.calls.empty());
  mesh->renderMode = 1;
  // Distance 10 is below the entry's 15, where the list finds nothing, yet the outline must still
  // be drawn.
  mesh->position = Vec3(0, 0, 10);
  scene.UpdateTransforms();
  ASSERT_EQ(mesh->Render(&device, &camera), 1);
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetWorldMatrix", "SetMaterial", "BeginPrimitive", "EndPrimitive"}));
  const enginetest::Call& strip = device.calls[2];
  EXPECT_EQ(strip.ints[0], kPrimLineStrip);
  ASSERT_EQ(strip.vertices.size(), 4u);  // the corners and the first again
  EXPECT_FLOAT_EQ(strip.vertices[3].position.x, strip.vertices[0].position.x);
  EXPECT_FLOAT_EQ(strip.vertices[0].r, 1);
  EXPECT_FLOAT_EQ(strip.vertices[0].alpha, 0);
}

TEST_F(RenderFixture, LightsAreAddedByMaskAndReach) {
  PointLight nearLight, farLight, otherMask;
  DirectionalLight sun;
  nearLight.position = Vec3(0, 0, 25);
  farLight.position = Vec3(0, 0, 500);
  otherMask.position = Vec3(0, 0, 20);
  // The masks 2 and 1 share no bit, so this light is refused although it sits right at the mesh.
  otherMask.lightMask = 2;
  mesh->lightMask = 1;
  // A directional light has no reach: it is added from 4980 units away, while the point light 480
  // away is not.
  sun.position = Vec3(0, 0, 5000);
  for (SceneNode* n : std::vector<SceneNode*>{&nearLight, &farLight, &otherMask, &sun}) n->Attach(&scene);
  scene.UpdateTransforms();
  // The lights were attached after SetUp had culled, so transforms and culling are run again
  // before drawing.
  scene.Cull(&camera);
  mesh->Render(&device, &camera);
  std::vector<const void*> added;
  for (const enginetest::Call* c : device.Find("AddLight")) added.push_back(c->object);
  EXPECT_EQ(added.size(), 2u);
  EXPECT_NE(std::find(added.begin(), added.end(), &nearLight), added.end());
  EXPECT_NE(std::find(added.begin(), added.end(), &sun), added.end());
}

TEST_F(RenderFixture, OffScreenMeshIsNotDrawnOrCounted) {
  mesh->position = Vec3(500, 0, 20);
  // Culling is not repeated, so Render must reject the mesh without waiting for a new cull.
  scene.UpdateTransforms();
  EXPECT_EQ(mesh->Render(&device, &camera), 0);
  EXPECT_EQ(device.Count("DrawMesh"), 0);
  EXPECT_EQ(scene.drawnCount, 0);
}

TEST_F(RenderFixture, DebugOverlaysInTheirOrder) {
  mesh->debugMask = 0x3F;
  scene.debugMask = 0x3F;
  mesh->Render(&device, &camera);
  auto names = device.Names({"DrawMesh", "DrawLines", "BeginPrimitive"});
  // mesh; box (12 lines); circles (3 strips); axes (3); pivot axes (3);
  // vertex normals (3 segments); face normals (1 segment).
  std::vector<std::string> expected{"DrawMesh"};
  for (int i = 0; i < 12; ++i) expected.push_back("DrawLines");
  for (int i = 0; i < 3; ++i) expected.push_back("BeginPrimitive");
  for (int i = 0; i < 6; ++i) expected.push_back("DrawLines");
  for (int i = 0; i < 4; ++i) expected.push_back("BeginPrimitive");
  EXPECT_EQ(names, expected);
  // Indices 0 to 2 are the circles, 3 to 5 the vertex normals and 6 the face normal. Lines drawn
  // with DrawLines are not in this list.
  auto prims = device.Find("BeginPrimitive");
  EXPECT_EQ(prims[2]->vertices.size(), 33u);
  EXPECT_EQ(prims[3]->ints[0], kPrimSegments);
  EXPECT_FLOAT_EQ(prims[3]->vertices[0].r, 1.0f);
  EXPECT_FLOAT_EQ(prims[3]->vertices[0].g, 0.4f);
  EXPECT_FLOAT_EQ(prims[6]->vertices[0].b, 0.9f);

  device.calls.clear();
  // An overlay needs its bit in both masks: 0x3F & 0x4 leaves one set of axes, which is three
  // lines.
  scene.debugMask = 0x4;  // the scene's mask selects too
  mesh->Render(&device, &camera);
  EXPECT_EQ(device.Count("DrawLines"), 3);
}
