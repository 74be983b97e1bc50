// Meshes: the geometry records the device draws, levels of detail and the
// scene node that draws them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scene_node.h"

struct Material;

struct MeshVertex {
  Vec3 position;  // not initialised by construction
  Vec3 normal;    // not initialised by construction
  float zeroed[4];  // zero on construction; ignored by the device
  float extra[8];   // copied with the vertex, never interpreted
  int weldIndex;
};
static_assert(sizeof(MeshVertex) == 76 && offsetof(MeshVertex, zeroed) == 24 &&
                  offsetof(MeshVertex, extra) == 40 && offsetof(MeshVertex, weldIndex) == 72,
              "MeshVertex layout");

// One polygon. The vertex pointers and both coordinate sets share one block.
struct MeshPolygon {
  MeshPolygon();
  ~MeshPolygon();
  MeshPolygon(const MeshPolygon&) = delete;
  MeshPolygon& operator=(const MeshPolygon&) = delete;

  // A new block for n corners; the contents are not kept.
  void SetVertexCount(int n);
  // Repairs texture coordinates wrapping across a seam (set 0 or 1).
  void FixUvWrap(int set, int fixU, int fixV);

  int user = 0;
  int vertexCount = 0;
  MeshVertex** vertices = nullptr;
  Vec2* uv0 = nullptr;
  Vec2* uv1 = nullptr;
  Material* material = nullptr;
  Vec3 faceNormal;
};
static_assert(offsetof(MeshPolygon, vertexCount) == 4 && offsetof(MeshPolygon, vertices) == 8 &&
                  offsetof(MeshPolygon, uv0) == 16 && offsetof(MeshPolygon, uv1) == 24 &&
                  offsetof(MeshPolygon, material) == 32 && offsetof(MeshPolygon, faceNormal) == 40 &&
                  sizeof(MeshPolygon) == 56,
              "MeshPolygon layout");

struct MeshData {
  MeshData();
  MeshData(int vertexCount, int polygonCount);
  static MeshData* MeshDataWithSize(int vertexCount, int polygonCount);
  ~MeshData();
  MeshData(const MeshData&) = delete;
  MeshData& operator=(const MeshData&) = delete;

  // Deep copy into an empty mesh; materials are shared.
  void CopyFrom(const MeshData& source);
  void ComputeNormals();
  Vec3 MinCorner() const;
  Vec3 MaxCorner() const;
  void Centre();
  void Scale(float s);
  void UpdateBounds();
  // New null-terminated array (delete[] by the caller); null without polygons.
  Material** ListMaterials() const;
  // Snaps to the grid, merges equal vertices; returns how many were removed.
  int Weld(float grid);
  void DrawVertexNormals(RenderDevice* device, const Vec3& colour, float length) const;
  void DrawFaceNormals(RenderDevice* device, const Vec3& colour, float length) const;

  int user = 0;
  Bounds bounds;
  int vertexCount = 0;
  int polygonCount = 0;
  MeshVertex* vertices = nullptr;
  MeshPolygon* polygons = nullptr;
};
static_assert(offsetof(MeshData, bounds) == 4 && offsetof(MeshData, vertexCount) == 36 &&
                  offsetof(MeshData, polygonCount) == 40 && offsetof(MeshData, vertices) == 48 &&
                  offsetof(MeshData, polygons) == 56 && sizeof(MeshData) == 64,
              "MeshData layout");

struct LodList;

// The list does not own its entries: whoever makes an entry deletes it. An
// entry leaves its list when destroyed, and a list unlinks its entries when
// destroyed, so neither is left pointing at the other.
struct LodEntry {
  // An unlinked entry owning a copy of mesh.
  LodEntry(const MeshData* mesh, float distance);
  ~LodEntry();
  LodEntry(const LodEntry&) = delete;
  LodEntry& operator=(const LodEntry&) = delete;

  LodEntry* prev = nullptr;
  LodEntry* next = nullptr;
  MeshData* mesh = nullptr;
  float distance = 0;
  LodList* list = nullptr;  // the list the entry is in
};

// Entries in ascending switch distance.
struct LodList {
  LodList() = default;
  ~LodList();
  LodList(const LodList&) = delete;
  LodList& operator=(const LodList&) = delete;

  // 0 when the entry is in a list already or its distance is not above 0.
  int Insert(LodEntry* entry);
  // The mesh of the last entry whose distance is at most d; null for d = 0.
  MeshData* Find(float distance) const;
  void Unlink(LodEntry* entry);

  LodEntry* first = nullptr;
};

class MeshObject : public SceneNode {
 public:
  MeshObject();
  MeshObject(int vertexCount, int polygonCount);
  static MeshObject* MeshObjectWithSize(int vertexCount, int polygonCount);
  ~MeshObject() override;

  int Update() override;
  int Render(RenderDevice* device, Camera* camera) override;
  // Draws other's mesh and levels of detail (no copy). The last of the
  // objects sharing them deletes them.
  void ShareFrom(MeshObject* other);

  MeshData* mesh = nullptr;
  LodList* lods = nullptr;

 private:
  void ReleaseMesh();
  int* shareCount_ = nullptr;  // objects drawing this mesh; null when only this one
};
