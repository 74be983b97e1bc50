/*
 * Builds, copies, measures, welds and draws polygon meshes, and lets scene objects share them by
 * reference count or swap them by camera distance. Polygon corners are raw pointers into their
 * mesh's vertex array, so code that replaces the array must repoint them, as CopyFrom and Weld do.
 * Moving vertices leaves the bounds stale until UpdateBounds runs. MeshObject::Update runs it and
 * copies the result to the object, where Render's light and visibility tests read it.
 */
#include "engine/mesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/scene.h"

namespace {
constexpr float kFloatMax = 3.4028235e38f;

// Per corner: the vertex pointer and both coordinate pairs.
constexpr size_t kCornerBytes = sizeof(MeshVertex*) + 2 * sizeof(Vec2);

MeshVertex* NewVertices(int n) {
  if (n <= 0) return nullptr;
  MeshVertex* v = new MeshVertex[size_t(n)];
  std::memset(static_cast<void*>(v), 0, sizeof(MeshVertex) * size_t(n));
  return v;
}
}  // namespace

// ---- MeshPolygon ----

MeshPolygon::MeshPolygon() : faceNormal(0, 0, 0) { SetVertexCount(3); }

MeshPolygon::~MeshPolygon() { std::free(vertices); }

// One zeroed block holds the corner pointers, then uv0, then uv1, so freeing vertices frees all
// three. With 8-byte pointers, 3 corners take 72 bytes, with uv0 at byte 24 and uv1 at 48. Old
// corners are dropped even if the count stays the same. A count of zero or less, or a failed
// allocation, leaves no corners and null arrays.
void MeshPolygon::SetVertexCount(int n) {
  std::free(vertices);
  vertices = nullptr;
  uv0 = uv1 = nullptr;
  vertexCount = n > 0 ? n : 0;
  if (vertexCount == 0) return;
  uint8_t* block = static_cast<uint8_t*>(std::calloc(size_t(vertexCount), kCornerBytes));
  if (!block) {
    vertexCount = 0;
    return;
  }
  vertices = reinterpret_cast<MeshVertex**>(block);
  uv0 = reinterpret_cast<Vec2*>(block + sizeof(MeshVertex*) * size_t(vertexCount));
  uv1 = uv0 + vertexCount;
}

// Repairs a polygon that crosses the texture seam, one axis at a time. For u values 0.9, 0.95 and
// 0.05 the spread is 0.9, so the lift is 1 and 0.05 becomes 1.05, beside its neighbours. The lift
// is a whole number, so a repeating texture looks the same at the moved corner.
void MeshPolygon::FixUvWrap(int set, int fixU, int fixV) {
  Vec2* uv = set == 0 ? uv0 : uv1;
  if (!uv || vertexCount <= 0) return;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? fixU : fixV)) continue;
    float lo = kFloatMax, hi = -kFloatMax;
    for (int i = 0; i < vertexCount; ++i) {
      float c = axis == 0 ? uv[i].x : uv[i].y;
      if (c < lo) lo = c;
      if (c > hi) hi = c;
    }
    float spread = hi - lo;
    if (!(spread > 0.8f)) continue;
    float lift = std::ceil(spread);
    for (int i = 0; i < vertexCount; ++i) {
      float& c = axis == 0 ? uv[i].x : uv[i].y;
      if (c < 0.5f) c += lift;
    }
  }
}

// ---- MeshData ----

MeshData::MeshData() : bounds{kBoundsDefault | kBoundsDistanceTest, Vec3(0, 0, 0), Vec3(0, 0, 0), 0.0f} {}

MeshData::MeshData(int nv, int np) : MeshData() {
  vertexCount = nv > 0 ? nv : 0;
  polygonCount = np > 0 ? np : 0;
  vertices = NewVertices(vertexCount);
  polygons = polygonCount ? new MeshPolygon[size_t(polygonCount)] : nullptr;
}

MeshData* MeshData::MeshDataWithSize(int nv, int np) { return new MeshData(nv, np); }

MeshData::~MeshData() {
  delete[] vertices;
  delete[] polygons;
}

void MeshData::CopyFrom(const MeshData& source) {
  if (&source == this) return;
  delete[] vertices;
  delete[] polygons;
  // Reset, not copied, unlike the geometry and bounds.
  user = 0;
  vertexCount = source.vertexCount;
  polygonCount = source.polygonCount;
  vertices = NewVertices(vertexCount);
  if (vertexCount)
    std::memcpy(static_cast<void*>(vertices), source.vertices, sizeof(MeshVertex) * size_t(vertexCount));
  polygons = polygonCount ? new MeshPolygon[size_t(polygonCount)] : nullptr;
  for (int p = 0; p < polygonCount; ++p) {
    const MeshPolygon& from = source.polygons[p];
    MeshPolygon& to = polygons[p];
    // A new polygon already has 3 corners, so triangles need no second allocation.
    if (from.vertexCount != 3) to.SetVertexCount(from.vertexCount);
    for (int c = 0; c < to.vertexCount; ++c) {
      // The corner pointer becomes an index into the source array and then a pointer into the new
      // one. Null corners and those outside the source array end up null.
      ptrdiff_t index = from.vertices[c] ? from.vertices[c] - source.vertices : -1;
      to.vertices[c] = index >= 0 && index < vertexCount ? vertices + index : nullptr;
      to.uv0[c] = from.uv0[c];
      to.uv1[c] = from.uv1[c];
    }
    to.material = from.material;
    to.faceNormal = from.faceNormal;
  }
  bounds = source.bounds;
}

// The first three corners decide a polygon's normal, and their order decides its side. Face
// normals have length 1 before they are summed, so large polygons weigh no more than small ones: a
// vertex shared by faces (1, 0, 0) and (0, 0, 1) gets about (0.71, 0, 0.71). Polygons with no area
// add nothing, and vertices that no polygon uses end with a zero normal.
void MeshData::ComputeNormals() {
  for (int i = 0; i < vertexCount; ++i) vertices[i].normal = Vec3(0, 0, 0);
  for (int p = 0; p < polygonCount; ++p) {
    MeshPolygon& poly = polygons[p];
    poly.faceNormal = Vec3(0, 0, 0);
    if (poly.vertexCount < 3 || !poly.vertices[0] || !poly.vertices[1] || !poly.vertices[2]) continue;
    const Vec3& p0 = poly.vertices[0]->position;
    Vec3 n = Vec3::Cross(poly.vertices[1]->position.Subtract(p0), poly.vertices[2]->position.Subtract(p0));
    n.Normalize();
    poly.faceNormal = n;
    for (int c = 0; c < poly.vertexCount; ++c)
      if (poly.vertices[c]) poly.vertices[c]->normal.AddInPlace(n);
  }
  for (int i = 0; i < vertexCount; ++i) {
    Vec3& n = vertices[i].normal;
    n.Normalize();
    float l2 = Vec3::LengthSquared(n);
    if (!(l2 <= 4.0f)) n = Vec3(0, 0, 0);
  }
}

// Without vertices this returns kFloatMax on every axis, above what MaxCorner returns, so callers
// check the count first.
Vec3 MeshData::MinCorner() const {
  Vec3 m(kFloatMax, kFloatMax, kFloatMax);
  for (int i = 0; i < vertexCount; ++i) {
    const Vec3& p = vertices[i].position;
    if (p.x < m.x) m.x = p.x;
    if (p.y < m.y) m.y = p.y;
    if (p.z < m.z) m.z = p.z;
  }
  return m;
}

Vec3 MeshData::MaxCorner() const {
  Vec3 m(-kFloatMax, -kFloatMax, -kFloatMax);
  for (int i = 0; i < vertexCount; ++i) {
    const Vec3& p = vertices[i].position;
    if (p.x > m.x) m.x = p.x;
    if (p.y > m.y) m.y = p.y;
    if (p.z > m.z) m.z = p.z;
  }
  return m;
}

void MeshData::Centre() {
  if (vertexCount == 0) return;
  // Taken once before the loop, since moving vertices would shift the corners. A box from (0, 0,
  // 0) to (4, 2, 0) ends up from (-2, -1, 0) to (2, 1, 0).
  Vec3 centre = MinCorner().Add(MaxCorner()).Scale(0.5f);
  for (int i = 0; i < vertexCount; ++i) vertices[i].position.SubtractInPlace(centre);
}

void MeshData::Scale(float s) {
  for (int i = 0; i < vertexCount; ++i) vertices[i].position.ScaleInPlace(s);
}

void MeshData::UpdateBounds() {
  if (vertexCount == 0) {
    // No geometry: an empty box at the origin, not an inverted infinite one.
    bounds.min = bounds.max = Vec3(0, 0, 0);
    bounds.radius = 0;
    return;
  }
  bounds.min = MinCorner();
  bounds.max = MaxCorner();
  // The radius is measured from the object's origin, not the box centre: a lone vertex at (3, 4,
  // 0) gives 5. Roots are left until the end by comparing squares.
  float r2 = 0;
  for (int i = 0; i < vertexCount; ++i) {
    float l2 = Vec3::LengthSquared(vertices[i].position);
    if (l2 > r2) r2 = l2;
  }
  bounds.radius = std::sqrt(r2);
}

// Lists each material once, in order of first use, with a null at the end. The caller frees the
// array with delete[], but not the materials. The result is null only when there are no polygons;
// polygons without materials give a list holding just the null.
Material** MeshData::ListMaterials() const {
  if (polygonCount == 0) return nullptr;
  Material** list = new Material*[size_t(polygonCount) + 1];
  int n = 0;
  for (int p = 0; p < polygonCount; ++p) {
    Material* m = polygons[p].material;
    if (!m) continue;
    bool seen = false;
    for (int i = 0; i < n && !seen; ++i) seen = list[i] == m;
    if (!seen) list[n++] = m;
  }
  list[n] = nullptr;
  return list;
}

// Snaps positions to the grid, merges vertices that land on the same point, and returns how many
// went. Snapping cuts towards zero: with grid 0.5, 0.7 becomes 0.5 and -0.3 becomes 0. Slots are
// numbered in order of first appearance, and weldIndex carries each old vertex's slot to the
// corner pass. Bounds are not refreshed here.
int MeshData::Weld(float grid) {
  const float k = 1.0f / grid;
  for (int i = 0; i < vertexCount; ++i) {
    Vec3& p = vertices[i].position;
    p.x = grid * std::trunc(k * p.x);
    p.y = grid * std::trunc(k * p.y);
    p.z = grid * std::trunc(k * p.z);
    vertices[i].weldIndex = -1;
  }
  // Equal positions share a slot; -0 and +0 are equal, a NaN equals nothing.
  struct Key {
    uint32_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return (size_t(k.x) * 73856093u) ^ (size_t(k.y) * 19349663u) ^ (size_t(k.z) * 83492791u); }
  };
  auto bits = [](float f) {
    // Adding +0 turns -0 into +0, so both give the same bits.
    f += 0.0f;
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  std::unordered_map<Key, int, KeyHash> slots;
  int d = 0;
  for (int i = 0; i < vertexCount; ++i) {
    const Vec3& p = vertices[i].position;
    // A vertex with a NaN coordinate gets a slot of its own, as equal NaN bits would otherwise
    // merge.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
      vertices[i].weldIndex = d++;
      continue;
    }
    auto [it, added] = slots.emplace(Key{bits(p.x), bits(p.y), bits(p.z)}, d);
    vertices[i].weldIndex = it->second;
    if (added) ++d;
  }
  MeshVertex* welded = NewVertices(d);
  // Every slot gets its first vertex, so a slot no polygon uses is not left
  // unset; then each corner's vertex is copied as the corners come.
  for (int i = vertexCount - 1; i >= 0; --i) welded[vertices[i].weldIndex] = vertices[i];
  for (int p = 0; p < polygonCount; ++p) {
    MeshPolygon& poly = polygons[p];
    for (int c = 0; c < poly.vertexCount; ++c) {
      MeshVertex* v = poly.vertices[c];
      if (!v || v < vertices || v >= vertices + vertexCount) {
        poly.vertices[c] = nullptr;
        continue;
      }
      // When merged vertices differ in other fields, the last corner to refer to the slot decides
      // what is kept.
      welded[v->weldIndex] = *v;
      poly.vertices[c] = welded + v->weldIndex;
    }
  }
  int removed = vertexCount - d;
  // The old array has to live until here, because the corner pass reads vertices through pointers
  // into it.
  delete[] vertices;
  vertices = welded;
  vertexCount = d;
  // Merging changes which faces meet at a vertex and can flatten polygons, so old normals no
  // longer fit.
  ComputeNormals();
  return removed;
}

namespace {
// Sends one line as a primitive of its own, with a null vertex after its two ends.
void DrawSegment(RenderDevice* device, const Vec3& a, const Vec3& b, const Vec3& colour) {
  RenderVertex ends[2] = {MakeVertex(a, colour.x, colour.y, colour.z), MakeVertex(b, colour.x, colour.y, colour.z)};
  device->BeginPrimitive(kPrimSegments);
  device->AddVertex(&ends[0]);
  device->AddVertex(&ends[1]);
  device->AddVertex(nullptr);
}
}  // namespace

void MeshData::DrawVertexNormals(RenderDevice* device, const Vec3& colour, float length) const {
  static Material material;
  if (!device) return;
  device->SetMaterial(&material);
  for (int i = 0; i < vertexCount; ++i) {
    const MeshVertex& v = vertices[i];
    DrawSegment(device, v.position, v.position.Add(v.normal.Scale(length)), colour);
  }
}

void MeshData::DrawFaceNormals(RenderDevice* device, const Vec3& colour, float length) const {
  static Material material;
  if (!device) return;
  device->SetMaterial(&material);
  for (int p = 0; p < polygonCount; ++p) {
    const MeshPolygon& poly = polygons[p];
    Vec3 centre(0, 0, 0);
    int n = 0;
    for (int c = 0; c < poly.vertexCount; ++c) {
      if (!poly.vertices[c]) continue;
      centre.AddInPlace(poly.vertices[c]->position);
      ++n;
    }
    if (n == 0) continue;
    centre.ScaleInPlace(1.0f / float(n));
    DrawSegment(device, centre, centre.Add(poly.faceNormal.Scale(length)), colour);
  }
}

// ---- Levels of detail ----

LodEntry::LodEntry(const MeshData* source, float d) : mesh(new MeshData), distance(d) {
  if (source) mesh->CopyFrom(*source);
}

// Leaves its list before going, so no neighbour keeps a pointer to it. The mesh is the entry's own
// copy.
LodEntry::~LodEntry() {
  if (list) list->Unlink(this);
  delete mesh;
}

// Entries are only detached here; the list does not delete them.
LodList::~LodList() {
  while (first) Unlink(first);
}

void LodList::Unlink(LodEntry* entry) {
  if (!entry || entry->list != this) return;
  if (entry->prev)
    entry->prev->next = entry->next;
  else
    first = entry->next;
  if (entry->next) entry->next->prev = entry->prev;
  // Cleared links let the entry be inserted again, as Insert refuses one that still has any.
  entry->prev = entry->next = nullptr;
  entry->list = nullptr;
}

int LodList::Insert(LodEntry* entry) {
  if (!entry || entry->prev || entry->next || entry->list) return 0;
  if (!(entry->distance > 0)) return 0;
  LodEntry* before = nullptr;  // the entry the new one follows
  // Stops at the first entry that is farther away, which keeps the list ascending and puts equal
  // distances in order of insertion.
  for (LodEntry* e = first; e && !(e->distance > entry->distance); e = e->next) before = e;
  entry->prev = before;
  entry->next = before ? before->next : first;
  if (entry->next) entry->next->prev = entry;
  if (before)
    before->next = entry;
  else
    first = entry;
  entry->list = this;
  return 1;
}

// Returns the mesh of the last entry whose distance does not exceed d. With entries at 10 and 50,
// d = 30 gives the first, 60 the second, and 5 gives null, which Render takes to mean the object's
// own mesh.
MeshData* LodList::Find(float d) const {
  if (d == 0 || std::isnan(d)) return nullptr;
  MeshData* found = nullptr;
  for (LodEntry* e = first; e && e->distance <= d; e = e->next) found = e->mesh;
  return found;
}

// ---- MeshObject ----

MeshObject::MeshObject() : mesh(new MeshData), lods(new LodList) { type = kNodeMesh; }

MeshObject::MeshObject(int nv, int np) : mesh(new MeshData(nv, np)), lods(new LodList) { type = kNodeMesh; }

MeshObject* MeshObject::MeshObjectWithSize(int nv, int np) { return new MeshObject(nv, np); }

MeshObject::~MeshObject() { ReleaseMesh(); }

// An unshared object has no counter and deletes its mesh and list at once. Among sharers, each
// only lowers the count, and the one that brings it to 0 deletes the mesh, list and counter.
void MeshObject::ReleaseMesh() {
  if (shareCount_ && --*shareCount_ > 0) {
    shareCount_ = nullptr;
  } else {
    delete shareCount_;
    shareCount_ = nullptr;
    delete mesh;
    delete lods;
  }
  mesh = nullptr;
  lods = nullptr;
}

// Both objects then use the same mesh and list, so a change through one shows in the other.
// Objects already sharing a counter skip the counting, or the same holder would be counted twice.
void MeshObject::ShareFrom(MeshObject* other) {
  if (!other || other == this) return;
  if (!(shareCount_ && shareCount_ == other->shareCount_)) {
    ReleaseMesh();
    // A first share starts the counter at 1 for the other object; the increment below makes it 2.
    if (!other->shareCount_) other->shareCount_ = new int(1);
    shareCount_ = other->shareCount_;
    ++*shareCount_;
  }
  mesh = other->mesh;
  lods = other->lods;
  name.Set(other->name.Get());
  Update();
}

// Needed after mesh edits, because Render tests the object's copy of the bounds.
int MeshObject::Update() {
  if (mesh) {
    mesh->UpdateBounds();
    bounds = mesh->bounds;
  }
  return 1;
}

// Mode 0 draws nothing, 1 draws outlines and 2 draws the lit mesh. A result of 0 means a missing
// device or camera, or bounds that are not visible; mode 0 still returns 1.
int MeshObject::Render(RenderDevice* device, Camera* camera) {
  if (!device || !camera) return 0;
  if (renderMode == 0) return 1;
  device->SetWorldMatrix(&world);
  const Vec3 here = WorldPosition();
  if (renderMode == 2) {
    device->ClearLights();
    for (SceneNode* n = root ? root->lightList : nullptr; n; n = n->listLink) {
      if (!(n->lightMask & lightMask)) continue;
      // Lights with the distance test must reach the object: with radii 10 and 2, a light 11 away
      // is added and one 12 away is not. Other lights need only share a mask bit.
      if (n->bounds.flags & kBoundsDistanceTest) {
        float distance = std::sqrt(Vec3::LengthSquared(n->WorldPosition().Subtract(here)));
        if (!(distance < n->bounds.radius + bounds.radius)) continue;
      }
      device->AddLight(static_cast<Light*>(n));
    }
  }
  float d = std::sqrt(Vec3::LengthSquared(here.Subtract(camera->WorldPosition())));
  MeshData* drawn = lods ? lods->Find(d) : nullptr;
  if (!drawn) drawn = mesh;
  if (!bounds.IsVisible(device, camera)) return 0;
  if (root) root->drawnCount++;
  if (renderMode == 2) {
    if (drawn) device->DrawMesh(drawn);
  } else if (renderMode == 1 && drawn) {
    static Material outline;
    device->SetMaterial(&outline);
    for (int p = 0; p < drawn->polygonCount; ++p) {
      const MeshPolygon& poly = drawn->polygons[p];
      if (poly.vertexCount <= 0) continue;
      device->BeginPrimitive(kPrimLineStrip);
      // The extra step wraps round to corner 0 and closes the outline.
      for (int c = 0; c <= poly.vertexCount; ++c) {
        const MeshVertex* v = poly.vertices[c % poly.vertexCount];
        if (!v) continue;
        RenderVertex rv = MakeVertex(v->position, 1, 1, 1, 0);
        device->AddVertex(&rv);
      }
      device->AddVertex(nullptr);
    }
  }
  // An overlay is drawn only when its bit is set in both the root's mask and the object's; without
  // a root there are none.
  int overlays = (root ? root->debugMask : 0) & debugMask;
  if (overlays & 1) bounds.DrawBox(device);
  if (overlays & 2) bounds.DrawCircles(device);
  if (overlays & 4) DrawAxes(device, 2.0f);
  if (overlays & 0x20) DrawPivotAxes(device, 2.0f);
  if (drawn && (overlays & 8)) drawn->DrawVertexNormals(device, Vec3(1.0f, 0.4f, 0.4f), 1.0f);
  if (drawn && (overlays & 0x10)) drawn->DrawFaceNormals(device, Vec3(0.5f, 0.5f, 0.9f), 1.0f);
  return 1;
}
