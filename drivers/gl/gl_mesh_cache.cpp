/*
 * Keeps meshes in buffers on the device and refreshes them when the caller's data has changed.
 * Prepare is the way in: it reads the whole mesh into two sums, one for shape and one for texture
 * coordinates, and compares them with those of the last call. Equal sums reuse the buffers, new
 * coordinates alone go through UpdateUvs, and other changes, or an update that fails, go through
 * Build. Both fill the shared scratch vectors first and upload from them, and both walk the
 * polygons in the same order, since cornerVertex ties corners to buffer vertices by position.
 * Bindings go through the GlBindings passed in, which Destroy must correct when it deletes what is
 * bound.
 */
#include "drivers/gl/gl_mesh_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "drivers/gl/gl_shaders.h"
#include "engine/material.h"
#include "engine/mesh.h"

namespace {

// A polygon the device draws: 3 to 4096 corners, all of them there.
constexpr int kMaxCorners = 4096;
// Build and UpdateUvs skip polygons by this same test; if one of them let through a polygon the
// other skips, the corners after it would be matched to the wrong buffer vertices.
bool Drawable(const MeshPolygon& poly) {
  int n = poly.vertexCount;
  if (n < 3 || n > kMaxCorners || !poly.vertices) return false;
  for (int i = 0; i < n; ++i)
    if (!poly.vertices[i]) return false;
  return true;
}

// Position and normal of a vertex (they lie together at its start), as
// three words.
static_assert(offsetof(MeshVertex, position) == 0 && offsetof(MeshVertex, normal) == 12, "MeshVertex layout");
// The 24 bytes are two vectors of three floats, which is why the layout is asserted above. Bits
// are compared, not values, so 0.0 turning into -0.0 counts as a change.
inline void ShapeWords(const MeshVertex* v, uint64_t out[3]) { std::memcpy(out, v, 24); }
inline uint64_t Word(const Vec2& v) {
  uint64_t w;
  std::memcpy(&w, &v, 8);
  return w;
}
// Whether a corner lies outside the mesh's own vertex array.
inline bool Outside(const MeshVertex* v, const MeshVertex* first, const MeshVertex* end) {
  // Compared as integers, because C++ gives no order to pointers into different arrays. With no
  // vertex array both bounds are null and every corner that is not null counts as outside; a null
  // corner never does, so it is not read.
  uintptr_t a = reinterpret_cast<uintptr_t>(v);
  return v && (a < reinterpret_cast<uintptr_t>(first) || a >= reinterpret_cast<uintptr_t>(end));
}

// A weighted sum of a mesh's words: each word, its bits folded down, times
// a weight of its own place (odd, and different from every other place's
// by twice an odd number times the distance), so that a change of any one
// word, or two words trading places, changes the sum. One multiply and one
// add a word and no chain between words: reading the mesh is the cost.
class WordSum {
 public:
  void Add(uint64_t w) {
    // Folding by xor and shift can be undone, and so can multiplying by an odd number modulo 2^64,
    // so two different words at one place never add the same amount. The step is even, which keeps
    // the weight odd throughout.
    sum_ += (w ^ (w >> 29)) * weight_;
    weight_ += kStep;
  }
  void AddPointer(const void* p) { Add(uint64_t(reinterpret_cast<uintptr_t>(p))); }
  uint64_t Value() const { return sum_; }

 private:
  static constexpr uint64_t kStep = 0x3C6EF372FE94F82Aull;  // twice an odd number
  uint64_t sum_ = 0;
  uint64_t weight_ = 0x9E3779B97F4A7C15ull;  // odd
};

// What became of a mesh since its sums were taken.
enum Match { kSame, kNewUvs, kChanged };

// Coordinates are summed apart from everything else, so that a mesh whose texture merely slides
// over it needs no rebuild. Polygons that cannot be drawn still add their count, flags, material
// and normal.
void SumMesh(const MeshData* mesh, MeshSums* out) {
  WordSum g, u;
  const MeshVertex* first = mesh->vertices;
  // A negative count is taken as zero, and a missing array gives an empty range.
  const MeshVertex* end = first ? first + std::max(mesh->vertexCount, 0) : first;
  for (const MeshVertex* v = first; v != end; ++v) {
    uint64_t w[3];
    ShapeWords(v, w);
    g.Add(w[0]);
    g.Add(w[1]);
    g.Add(w[2]);
  }
  for (int p = 0; p < mesh->polygonCount; ++p) {
    const MeshPolygon& poly = mesh->polygons[p];
    const int n = poly.vertexCount;
    // The corner count sits in the low 32 bits and three presence flags above it: 4 corners with
    // vertices and uv0 but no uv1 give 0x300000004. As the flags belong to the geometry sum, a
    // coordinate array that appears or goes away forces a rebuild.
    g.Add(uint64_t(uint32_t(n)) | uint64_t(poly.vertices != nullptr) << 32 | uint64_t(poly.uv0 != nullptr) << 33 |
          uint64_t(poly.uv1 != nullptr) << 34);
    g.AddPointer(poly.material);
    // The normal is shorter than the two words, so the rest must be zero or stray bytes would
    // enter the sum.
    uint64_t face[2] = {0, 0};
    std::memcpy(face, &poly.faceNormal, sizeof poly.faceNormal);
    g.Add(face[0]);
    g.Add(face[1]);
    if (n < 3 || n > kMaxCorners || !poly.vertices) continue;
    for (int i = 0; i < n; ++i) {
      const MeshVertex* v = poly.vertices[i];
      // The address counts as well as the contents, so a corner pointed at another vertex of the
      // mesh is noticed.
      g.AddPointer(v);
      // A corner outside the mesh's own vertices is looked at where it is.
      if (Outside(v, first, end)) {
        uint64_t w[3];
        ShapeWords(v, w);
        g.Add(w[0]);
        g.Add(w[1]);
        g.Add(w[2]);
      }
    }
    if (poly.uv0)
      for (int i = 0; i < n; ++i) u.Add(Word(poly.uv0[i]));
    if (poly.uv1)
      for (int i = 0; i < n; ++i) u.Add(Word(poly.uv1[i]));
  }
  out->vertexCount = mesh->vertexCount;
  out->polygonCount = mesh->polygonCount;
  out->vertices = mesh->vertices;
  out->polygons = mesh->polygons;
  out->geometry = g.Value();
  out->uvs = u.Value();
}

Match Compare(const MeshSums& now, const MeshSums& then) {
  // Shape is compared first: kNewUvs promises that all the rest is unchanged, which UpdateUvs
  // relies on.
  if (now.vertexCount != then.vertexCount || now.polygonCount != then.polygonCount ||
      now.vertices != then.vertices || now.polygons != then.polygons || now.geometry != then.geometry)
    return kChanged;
  return now.uvs != then.uvs ? kNewUvs : kSame;
}

// A corner's two coordinate pairs (zero where the polygon has none).
void CornerUvs(const MeshPolygon& poly, int i, float out[4]) {
  out[0] = poly.uv0 ? poly.uv0[i].x : 0.0f;
  out[1] = poly.uv0 ? poly.uv0[i].y : 0.0f;
  out[2] = poly.uv1 ? poly.uv1[i].x : 0.0f;
  out[3] = poly.uv1 ? poly.uv1[i].y : 0.0f;
}

// Smooth corners of one vertex with the same coordinates share one vertex of
// the buffer; the lights then reach each such vertex once.
struct SharedKey {
  const MeshVertex* vertex;
  // The coordinates as bits, so that equality agrees with the hash. As floats, 0.0 and -0.0 would
  // be equal but hash apart, and a NaN would never match itself.
  uint32_t uv[4];
  bool operator==(const SharedKey& o) const {
    return vertex == o.vertex && std::memcmp(uv, o.uv, sizeof uv) == 0;
  }
};
struct SharedKeyHash {
  size_t operator()(const SharedKey& k) const {
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(k.vertex)) * 0x9E3779B97F4A7C15ull;
    for (uint32_t w : k.uv) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return size_t(h ^ (h >> 29));
  }
};

// Indices of one list of draws while a mesh is built.
struct DrawList {
  const Material* material;
  MeshMaterialTraits traits;
  std::vector<uint32_t> indices;
};

}  // namespace

MeshMaterialTraits TraitsOf(const Material* material, const MeshMaterialTraits& fallback) {
  // A polygon without a material is drawn with the device's current one, so its traits can change
  // from draw to draw while the mesh stays the same.
  if (!material) return fallback;
  return {material->shadeMode == 1, (material->flags & kMaterialBlended) != 0};
}

// Sorts the drawable polygons into triangle lists, then uploads vertices, coordinates and indices.
// A mesh with nothing to draw ends with empty draw lists and uploads nothing.
bool MeshCache::Build(const MeshData* mesh, const MeshMaterialTraits& fallback, MeshBuffers* b,
                      GlBindings* bindings) {
  vertices_.clear();
  uvs_.clear();
  b->cornerVertex.clear();
  b->grouped.clear();
  b->inOrder.clear();
  std::unordered_map<SharedKey, uint32_t, SharedKeyHash> shared;
  std::vector<DrawList> opaque, blended, inOrder;
  std::vector<uint32_t> fan;
  for (int p = 0; p < mesh->polygonCount; ++p) {
    const MeshPolygon& poly = mesh->polygons[p];
    if (!Drawable(poly)) continue;
    const int n = poly.vertexCount;
    const MeshMaterialTraits traits = TraitsOf(poly.material, fallback);
    Vec3 face = poly.faceNormal;
    if (traits.flat && !(face.x * face.x + face.y * face.y + face.z * face.z > 0)) {
      const Vec3& p0 = poly.vertices[0]->position;
      const Vec3& p1 = poly.vertices[1]->position;
      const Vec3& p2 = poly.vertices[2]->position;
      Vec3 e1(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z), e2(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
      face = Vec3(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
    }
    const size_t cornerStart = b->cornerVertex.size();
    for (int i = 0; i < n; ++i) {
      const MeshVertex* v = poly.vertices[i];
      float uv[4];
      CornerUvs(poly, i, uv);
      uint32_t index = uint32_t(vertices_.size());
      bool fresh = true;
      // A flat polygon's corners are its own: each carries the polygon's lit
      // point (its first corner) and face normal. (Sharing all but the first
      // and letting the first vertex speak for the triangle through flat
      // varyings costs the software rasteriser more than it saves.)
      const bool own = traits.flat;
      if (!own) {
        SharedKey key{v, {}};
        std::memcpy(key.uv, uv, sizeof uv);
        // The index offered is the next free slot. If the key is already there, emplace leaves it
        // alone and hands back the earlier index, and no vertex is added.
        auto [it, added] = shared.emplace(key, index);
        index = it->second;
        fresh = added;
      }
      if (fresh) {
        CornerVertex c;
        const Vec3& lit = own ? poly.vertices[0]->position : v->position;
        const Vec3& normal = own ? face : v->normal;
        c.pos[0] = v->position.x;
        c.pos[1] = v->position.y;
        c.pos[2] = v->position.z;
        c.litPos[0] = lit.x;
        c.litPos[1] = lit.y;
        c.litPos[2] = lit.z;
        c.normal[0] = normal.x;
        c.normal[1] = normal.y;
        c.normal[2] = normal.z;
        vertices_.push_back(c);
        uvs_.insert(uvs_.end(), uv, uv + 4);
      }
      b->cornerVertex.push_back(index);
    }
    fan.clear();
    // A fan around the first corner, n - 2 triangles: a quad gives (0,1,2) and (0,2,3).
    for (int i = 1; i + 1 < n; ++i) {
      fan.push_back(b->cornerVertex[cornerStart]);
      fan.push_back(b->cornerVertex[cornerStart + size_t(i)]);
      fan.push_back(b->cornerVertex[cornerStart + size_t(i) + 1]);
    }
    // Opaque polygons join their material's draw; blended ones keep their
    // order, a new draw at every change of material.
    std::vector<DrawList>& lists = traits.blended ? blended : opaque;
    DrawList* list = nullptr;
    // With materials A, B, A in turn, opaque polygons make two draws and blended ones three,
    // because a blended polygon may join only the last list.
    if (traits.blended) {
      if (!lists.empty() && lists.back().material == poly.material) list = &lists.back();
    } else {
      for (DrawList& l : lists)
        if (l.material == poly.material) list = &l;
    }
    if (!list) {
      lists.push_back({poly.material, traits, {}});
      // Taken after the push, which may move the lists to new memory.
      list = &lists.back();
    }
    list->indices.insert(list->indices.end(), fan.begin(), fan.end());
    // This list takes opaque and blended polygons alike in mesh order, for drawing without the
    // depth test, where later polygons must cover earlier ones.
    if (inOrder.empty() || inOrder.back().material != poly.material) inOrder.push_back({poly.material, traits, {}});
    inOrder.back().indices.insert(inOrder.back().indices.end(), fan.begin(), fan.end());
  }
  b->vertexCount = uint32_t(vertices_.size());
  if (vertices_.empty()) return true;
  {
    float lo[3] = {vertices_[0].pos[0], vertices_[0].pos[1], vertices_[0].pos[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (const CornerVertex& c : vertices_)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c.pos[k]);
        hi[k] = std::max(hi[k], c.pos[k]);
      }
    // The centre of the bounding box, with the distance to the farthest vertex as radius, in the
    // mesh's own space. LightsReaching moves this sphere into the world to leave out lights that
    // fall short of it.
    for (int k = 0; k < 3; ++k) b->centre[k] = 0.5f * (lo[k] + hi[k]);
    float r2 = 0;
    for (const CornerVertex& c : vertices_) {
      float d2 = 0;
      for (int k = 0; k < 3; ++k) d2 += (c.pos[k] - b->centre[k]) * (c.pos[k] - b->centre[k]);
      r2 = std::max(r2, d2);
    }
    b->radius = std::sqrt(r2);
  }

  indices_.clear();
  auto place = [&](const std::vector<DrawList>& lists, std::vector<MeshDraw>* draws) {
    for (const DrawList& l : lists) {
      // The start is counted in indices, not bytes; the draw calls multiply it by indexSize.
      draws->push_back({l.material, l.traits, uint32_t(indices_.size()), uint32_t(l.indices.size())});
      indices_.insert(indices_.end(), l.indices.begin(), l.indices.end());
    }
  };
  place(opaque, &b->grouped);
  place(blended, &b->grouped);
  // Each triangle is stored twice in the one index buffer: a mesh of a single quad has 12 indices,
  // its grouped draw starting at 0 and its inOrder draw at 6.
  place(inOrder, &b->inOrder);

  // The names are made once and refilled by later builds, so draws already queued with this vao
  // would see the new contents; Prepare has them drawn beforehand.
  if (!b->vao) {
    gGl.GenVertexArrays(1, &b->vao);
    GLuint buffers[3] = {0, 0, 0};
    gGl.GenBuffers(3, buffers);
    b->geometry = buffers[0];
    b->uvs = buffers[1];
    b->indices = buffers[2];
  }
  // The vertex array must be bound first, as it records the attribute pointers and the index
  // buffer set below. Each pointer also keeps the array buffer bound at the time it is set, so the
  // geometry attributes come before the switch to the coordinate buffer.
  bindings->BindVao(b->vao);
  bindings->BindArrayBuffer(b->geometry);
  gGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(CornerVertex)), vertices_.data(),
                 GL_STATIC_DRAW);
  const GLsizei stride = sizeof(CornerVertex);
  auto attr = [&](GLuint index, int size, GLsizei stride, size_t offset) {
    gGl.EnableVertexAttribArray(index);
    gGl.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  };
  attr(kAttrPos, 3, stride, offsetof(CornerVertex, pos));
  attr(kAttrLitPos, 3, stride, offsetof(CornerVertex, litPos));
  attr(kAttrNormal, 3, stride, offsetof(CornerVertex, normal));
  bindings->BindArrayBuffer(b->uvs);
  gGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uvs_.size() * sizeof(float)), uvs_.data(), GL_DYNAMIC_DRAW);
  attr(kAttrUv0, 2, 4 * sizeof(float), 0);
  attr(kAttrUv1, 2, 4 * sizeof(float), 2 * sizeof(float));
  gGl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->indices);
  // 65536 vertices have 65535 as their highest index, the largest that 16 bits hold.
  if (vertices_.size() <= 65536) {
    std::vector<uint16_t> narrow(indices_.begin(), indices_.end());
    b->indexType = GL_UNSIGNED_SHORT;
    b->indexSize = 2;
    gGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * 2), narrow.data(), GL_STATIC_DRAW);
  } else {
    b->indexType = GL_UNSIGNED_INT;
    b->indexSize = 4;
    gGl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * 4), indices_.data(), GL_STATIC_DRAW);
  }
  return true;
}

// Refills only the coordinate buffer, keeping the vertex sharing of the last build. False means
// that sharing no longer fits; nothing has been uploaded by then, and Prepare builds anew.
bool MeshCache::UpdateUvs(const MeshData* mesh, MeshBuffers* b, GlBindings* bindings) {
  if (b->vertexCount == 0) return true;
  uvs_.assign(size_t(b->vertexCount) * 4, 0.0f);
  // Marks the vertices already given coordinates, so that the first corner to reach one sets it
  // and later ones must agree bit for bit. Vertices that have become alike stay separate, which
  // costs a little sharing but draws the same.
  std::vector<uint8_t> written(b->vertexCount, 0);
  size_t corner = 0;
  for (int p = 0; p < mesh->polygonCount; ++p) {
    const MeshPolygon& poly = mesh->polygons[p];
    if (!Drawable(poly)) continue;
    for (int i = 0; i < poly.vertexCount; ++i, ++corner) {
      if (corner >= b->cornerVertex.size()) return false;
      uint32_t v = b->cornerVertex[corner];
      float uv[4];
      CornerUvs(poly, i, uv);
      float* slot = &uvs_[size_t(v) * 4];
      // Corners that shared a vertex and now part ways need a new build.
      if (written[v] && std::memcmp(slot, uv, sizeof uv) != 0) return false;
      std::memcpy(slot, uv, sizeof uv);
      written[v] = 1;
    }
  }
  if (corner != b->cornerVertex.size()) return false;
  bindings->BindArrayBuffer(b->uvs);
  gGl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(uvs_.size() * sizeof(float)), uvs_.data(), GL_DYNAMIC_DRAW);
  return true;
}

// The mesh's address is the key, and the sums tell whether its contents are still those in the
// buffers. Null comes back when no polygon can be drawn; the entry is kept, so the same empty mesh
// is not built again at the next call.
const MeshBuffers* MeshCache::Prepare(const MeshData* mesh, const MeshMaterialTraits& fallback, uint64_t frame,
                                      GlBindings* bindings, void (*changing)(void*), void* context) {
  auto [it, added] = meshes_.try_emplace(mesh);
  MeshBuffers* b = &it->second;
  b->lastFrame = frame;
  MeshSums sums;
  SumMesh(mesh, &sums);
  Match match = added ? kChanged : Compare(sums, b->sums);
  if (match != kChanged)
    for (const MeshDraw& d : b->grouped)
      if (TraitsOf(d.material, fallback) != d.traits) {
        match = kChanged;
        break;
      }
  // Must come before either upload: the device's callback flushes its queue, so that waiting draws
  // still read the old contents. A new entry has no draws waiting.
  if (match != kSame && !added && changing) changing(context);
  if (match == kNewUvs && !UpdateUvs(mesh, b, bindings)) match = kChanged;
  if (match == kChanged) Build(mesh, fallback, b, bindings);
  b->sums = sums;
  return b->grouped.empty() ? nullptr : b;
}

void MeshCache::Destroy(MeshBuffers* b, bool contextAlive, GlBindings* bindings) {
  // Without a living context the names mean nothing and no GL call may be made; a zero vao means
  // the mesh never got buffers.
  if (!contextAlive || !b->vao) return;
  // Deleting a bound object unbinds it, and GL may give its name out again, so the record must not
  // go on claiming that it is bound.
  if (bindings->vao == b->vao) bindings->vao = GlBindings::kUnknown;
  if (bindings->arrayBuffer == b->geometry || bindings->arrayBuffer == b->uvs)
    bindings->arrayBuffer = GlBindings::kUnknown;
  gGl.DeleteVertexArrays(1, &b->vao);
  GLuint buffers[3] = {b->geometry, b->uvs, b->indices};
  gGl.DeleteBuffers(3, buffers);
  b->vao = b->geometry = b->uvs = b->indices = 0;
}

void MeshCache::DropUnused(uint64_t frame, uint64_t age, GlBindings* bindings) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With an age of 60, a mesh last drawn in frame 100 stays through frame 160 and goes at 161.
    // Adding on the left avoids frame - age, which would wrap round in the first frames. The
    // context must be alive here.
    if (it->second.lastFrame + age < frame) {
      Destroy(&it->second, true, bindings);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void MeshCache::Clear(bool contextAlive, GlBindings* bindings) {
  for (auto& [mesh, b] : meshes_) Destroy(&b, contextAlive, bindings);
  meshes_.clear();
  vertices_.clear();
  // Clearing alone keeps the capacity, which grows to the largest mesh built; this asks for the
  // memory back.
  vertices_.shrink_to_fit();
  uvs_.clear();
  uvs_.shrink_to_fit();
  indices_.clear();
  indices_.shrink_to_fit();
}
