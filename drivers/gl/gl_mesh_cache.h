// The meshes kept on the device: for each mesh drawn, a vertex buffer of its
// corners (positions and normals), a second one of its texture-coordinate
// pairs and an index buffer with its polygons sorted into draws by material.
//
// Each mesh's buffers keep weighted sums of everything they were made of
// (the vertices' positions and normals, each polygon's corners, material and
// face normal, and apart from those the texture-coordinate pairs), taken
// again at every draw: one multiply and add a word. So a mesh that changes
// (a dent, a new material on a face) is rebuilt, one freed and another made
// at the same address is not taken for the old one unless it is the same in
// every value drawn, and coordinates that the race rewrites every frame (sky
// drift, chrome) are sent again on their own without the rest. Meshes not
// drawn for a while are dropped.
#pragma once
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "drivers/gl/gl_state.h"

struct Material;
struct MeshData;

// How a material's polygons are built and ordered.
struct MeshMaterialTraits {
  bool flat = false;     // shade mode 1: one normal and one lit point per polygon
  bool blended = false;  // drawn after the opaque polygons, in the mesh's order

  bool operator==(const MeshMaterialTraits&) const = default;
};
MeshMaterialTraits TraitsOf(const Material* material, const MeshMaterialTraits& fallback);

// Polygons of one material, as a range of the index buffer.
struct MeshDraw {
  const Material* material;  // null: the device's current material
  MeshMaterialTraits traits;  // as built
  uint32_t firstIndex;
  uint32_t indexCount;
};

// What a mesh's buffers were made of: its counts and arrays, and two
// weighted sums of its words (see gl_mesh_cache.cpp), one of everything but
// the texture-coordinate pairs, one of those.
struct MeshSums {
  int vertexCount = -1, polygonCount = -1;
  const void* vertices = nullptr;
  const void* polygons = nullptr;
  uint64_t geometry = 0, uvs = 0;
};

struct MeshBuffers {
  GLuint vao = 0, geometry = 0, uvs = 0, indices = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  uint32_t indexSize = 2;
  // With the depth test: the opaque polygons grouped by material (the order
  // among them is the depth test's), then the blended ones in the mesh's
  // order. Without it every polygon must land in the mesh's order: runs of
  // neighbours with one material.
  std::vector<MeshDraw> grouped;
  std::vector<MeshDraw> inOrder;
  // Built from:
  MeshSums sums;
  std::vector<uint32_t> cornerVertex;  // each drawn corner's vertex in the buffer
  uint32_t vertexCount = 0;
  // The sphere round every corner drawn, in the mesh's own coordinates: the
  // lights that cannot reach it are left out of its draws.
  float centre[3] = {0, 0, 0};
  float radius = 0;
  uint64_t lastFrame = 0;
};

class MeshCache {
 public:
  // The buffers of a mesh, brought up to date; null when it has no polygon to
  // draw. fallback: the traits of the device's current material, for
  // polygons without one. changing is called before buffers already drawn
  // from are filled anew. Leaves the bindings changed.
  const MeshBuffers* Prepare(const MeshData* mesh, const MeshMaterialTraits& fallback, uint64_t frame,
                             GlBindings* bindings, void (*changing)(void*), void* context);
  // Drops the meshes not drawn since frame - age.
  void DropUnused(uint64_t frame, uint64_t age, GlBindings* bindings);
  // Forgets every mesh; the GL objects are deleted while the context lives.
  void Clear(bool contextAlive, GlBindings* bindings);
  size_t Count() const { return meshes_.size(); }

 private:
  bool Build(const MeshData* mesh, const MeshMaterialTraits& fallback, MeshBuffers* b, GlBindings* bindings);
  bool UpdateUvs(const MeshData* mesh, MeshBuffers* b, GlBindings* bindings);
  static void Destroy(MeshBuffers* b, bool contextAlive, GlBindings* bindings);

  std::unordered_map<const MeshData*, MeshBuffers> meshes_;
  // Scratch of the builds.
  struct CornerVertex {
    float pos[3], litPos[3], normal[3];
  };
  std::vector<CornerVertex> vertices_;
  std::vector<float> uvs_;
  std::vector<uint32_t> indices_;
};
