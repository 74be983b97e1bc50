/*
 * Builds smooth vertex normals and, from the normals, view-dependent texture coordinates. The
 * mapping reads whatever normals the vertices hold, so ComputeSmoothNormals has to run first when
 * they are to be smooth. Both functions return without effect when there is no node, mesh or
 * vertex array.
 */
#include "engine/chrome_map.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh.h"
#include "engine/scene_node.h"

namespace {

// Multiplies v as a row vector by the upper 3x3 part; row 3 is never read.
Vec3 TurnByRotation(const Vec3& v, const Matrix4& m) {
  return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

bool OwnVertex(const MeshData* mesh, const MeshVertex* v) {
  return v && v >= mesh->vertices && v < mesh->vertices + mesh->vertexCount;
}

}  // namespace

void ComputeSmoothNormals(MeshObject* node) {
  MeshData* mesh = node ? node->mesh : nullptr;
  if (!mesh || !mesh->vertices) return;
  for (int i = 0; i < mesh->vertexCount; ++i) mesh->vertices[i].normal = Vec3(0, 0, 0);
  for (int f = 0; f < mesh->polygonCount; ++f) {
    MeshPolygon& poly = mesh->polygons[f];
    const int n = poly.vertexCount;
    if (n < 3 || !poly.vertices) continue;
    for (int j = 0; j < n; ++j) {
      MeshVertex* corner = poly.vertices[j];
      MeshVertex* before = poly.vertices[(j - 1 + n) % n];
      MeshVertex* after = poly.vertices[(j + 1) % n];
      if (!corner || !before || !after) continue;
      const Vec3 a = Vec3::Normalized(before->position.Subtract(corner->position));
      const Vec3 b = Vec3::Normalized(after->position.Subtract(corner->position));
      const float cosine = std::clamp(Vec3::Dot(a, b), -1.0f, 1.0f);
      // Weighting by angle makes the result independent of how a flat face is cut: a square corner
      // adds its face normal times 1.571, and the same corner split into two triangles adds it
      // twice times 0.785.
      corner->normal.AddInPlace(poly.faceNormal.Scale(std::acos(cosine)));
    }
  }
  for (int i = 0; i < mesh->vertexCount; ++i) mesh->vertices[i].normal.Normalize();
}

void ComputeChromeMapping(const Matrix4& a, const Vec3& p, MeshObject* node, const SceneNode* viewer, int set,
                          float vOffset) {
  MeshData* mesh = node ? node->mesh : nullptr;
  if (!mesh || !mesh->vertices || !viewer) return;
  const Matrix4& c = viewer->local;
  const Matrix4 nm = a.Multiply(Matrix4::TransposedRotation(c));
  // Applied from left to right: the mesh's own matrix, its position, the offset from the viewer,
  // then the turn into the viewer's frame.
  const Matrix4 pm = a.Multiply(Matrix4::Translation(p))
                         .Multiply(Matrix4::Translation(viewer->position.Negated()))
                         .Multiply(Matrix4::InverseRotation(c));
  for (int i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& v = mesh->vertices[i];
    // A normal is a direction: only the rotation part turns it.
    const Vec3 n = TurnByRotation(v.normal, nm);
    const Vec3 q = Vec3::Normalized(v.position.Transformed(pm));
    // With n.x = 0.6 and q.x = 0.2 this gives (0.6 * 0.8 + 1) / 2 = 0.74. For unit vectors the
    // result runs from -0.5 to 1.5, so it can leave 0..1.
    v.zeroed[0] = (n.x * (1.0f - q.x) + 1.0f) * 0.5f;
    v.zeroed[1] = (n.y * (1.0f - q.y) + 1.0f) * 0.5f;
  }
  for (int f = 0; f < mesh->polygonCount; ++f) {
    MeshPolygon& poly = mesh->polygons[f];
    Vec2* uv = set == 0 ? poly.uv0 : poly.uv1;
    if (!uv || !poly.vertices) continue;
    for (int j = 0; j < poly.vertexCount; ++j) {
      const MeshVertex* v = poly.vertices[j];
      // vOffset goes only into the corner's copy; the pair kept in the vertex stays unshifted.
      if (OwnVertex(mesh, v)) uv[j] = Vec2(v->zeroed[0], v->zeroed[1] + vOffset);
    }
  }
}
