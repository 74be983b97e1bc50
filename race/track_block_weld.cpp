// Welding the seam between two neighbouring blocks.
//
// Every vertex of the first block is compared with every vertex of the
// second that lies less than 1 away across, in the second block's vertex
// order, exactly as a pass over all pairs would; a grid of unit cells over
// the second block's vertices finds those few without looking at the rest.
// Only heights change during the weld, so the grid stays valid throughout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "engine/mesh.h"
#include "race/track_block.h"

namespace {

Vec3 WorldOf(const Vec3& v, const TrackBlock* b) { return v.Transformed(b->local).Add(b->position); }

uint64_t CellKey(int64_t cx, int64_t cz) { return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint32_t(int32_t(cz)); }

bool CellOf(float x, float z, int64_t* cx, int64_t* cz) {
  if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1.0e9f || std::fabs(z) > 1.0e9f) return false;
  *cx = int64_t(std::floor(x));
  *cz = int64_t(std::floor(z));
  return true;
}

}  // namespace

void WeldBlocks(TrackBlock* a, TrackBlock* b) {
  if (!a || !b) {
    std::printf("WELDBLOCKS ERROR\n");
    std::fflush(stdout);
    return;
  }
  if (!a->mesh || !b->mesh || !a->mesh->mesh || !b->mesh->mesh) return;
  MeshData* ma = a->mesh->mesh;
  MeshData* mb = b->mesh->mesh;

  std::unordered_map<uint64_t, std::vector<int>> grid;
  grid.reserve(size_t(mb->vertexCount));
  for (int j = 0; j < mb->vertexCount; ++j) {
    const Vec3 w = WorldOf(mb->vertices[j].position, b);
    int64_t cx, cz;
    if (CellOf(w.x, w.z, &cx, &cz)) grid[CellKey(cx, cz)].push_back(j);
  }

  std::vector<int> near;
  for (int i = 0; i < ma->vertexCount; ++i) {
    Vec3& va = ma->vertices[i].position;
    const Vec3 wa = WorldOf(va, a);
    int64_t cx, cz;
    if (!CellOf(wa.x, wa.z, &cx, &cz)) continue;
    near.clear();
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dz = -1; dz <= 1; ++dz) {
        auto it = grid.find(CellKey(cx + dx, cz + dz));
        if (it != grid.end()) near.insert(near.end(), it->second.begin(), it->second.end());
      }
    if (near.empty()) continue;
    std::sort(near.begin(), near.end());
    for (int j : near) {
      Vec3& vb = mb->vertices[j].position;
      const Vec3 wb = WorldOf(vb, b);
      const float dx = wa.x - wb.x, dz = wa.z - wb.z;
      if (std::sqrt(dx * dx + dz * dz) < 1.0f && std::fabs(wa.y - wb.y) < 10.0f) {
        const float m = (wa.y + wb.y) * 0.5f;
        va.y += m - wa.y;
        vb.y += m - wb.y;
      }
    }
  }
}
