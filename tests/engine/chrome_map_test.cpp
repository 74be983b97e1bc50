// The chrome pass shared by the race, the menu car and the logo intros: what
// it does with corners that have no vertex, or one that is not the mesh's own.
// (What it computes is pinned in tests/race/sky_smoke_chrome_test.cpp and
// tests/frontend/showroom_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/chrome_map.h"
#include "engine/mesh.h"
#include "engine/scene_node.h"

namespace {

MeshObject* Triangle() {
  MeshObject* m = MeshObject::MeshObjectWithSize(3, 1);
  const Vec3 corners[3] = {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}};
  for (int i = 0; i < 3; ++i) {
    m->mesh->vertices[i].position = corners[i];
    m->mesh->polygons[0].vertices[i] = &m->mesh->vertices[i];
  }
  m->mesh->ComputeNormals();
  return m;
}

TEST(ChromeMapCorners, AMissingVertexIsPassedOverAndAForeignOneKeepsItsCoordinates) {
  std::unique_ptr<MeshObject> m(Triangle()), other(Triangle());
  MeshPolygon& poly = m->mesh->polygons[0];
  SceneNode viewer;
  viewer.local = Matrix4::Identity();
  viewer.position = Vec3(0, 0, 0);

  // A corner without a vertex: it and the corners beside it add nothing, and
  // no NaN comes of it.
  poly.vertices[2] = nullptr;
  ComputeSmoothNormals(m.get());
  for (int i = 0; i < 3; ++i) {
    const Vec3 n = m->mesh->vertices[i].normal;
    EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z)) << i;
  }
  poly.uv1[2] = Vec2(7, 7);
  for (int i = 0; i < 3; ++i) m->mesh->vertices[i].normal = Vec3(0, 0, -1);
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), &viewer, 1, 0);
  EXPECT_FLOAT_EQ(poly.uv1[0].x, 0.5f);
  EXPECT_FLOAT_EQ(poly.uv1[2].x, 7.0f);

  // A corner on another mesh's vertex is not this mesh's to map.
  poly.vertices[2] = &other->mesh->vertices[0];
  other->mesh->vertices[0].zeroed[0] = 3.0f;
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), &viewer, 1, 0);
  EXPECT_FLOAT_EQ(poly.uv1[2].x, 7.0f);
  EXPECT_FLOAT_EQ(poly.uv1[1].y, 0.5f);

  // No mesh, no vertices or no viewer: nothing happens.
  ComputeSmoothNormals(nullptr);
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), nullptr, &viewer, 1, 0);
  ComputeChromeMapping(Matrix4::Identity(), Vec3(0, 0, 0), m.get(), nullptr, 1, 0);
  EXPECT_FLOAT_EQ(poly.uv1[2].x, 7.0f);
}

}  // namespace
