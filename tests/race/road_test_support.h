// Helpers of the road's tests: the demo data's road sections loaded once
// per test, a track built from a track file, and checks over the blocks.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh.h"
#include "race/configs.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/track_block.h"
#include "race/track_generator.h"
#include "tests/media/archive_fixture.h"

// Loads the 60 road sections from the demo data set in build/bin (and the
// two light glows the blocks use) for the life of the object.
class DemoRoadSections {
 public:
  DemoRoadSections() : guard_(KR_BIN_DIR) { loaded_ = PreloadRoadSections() == 1; }
  ~DemoRoadSections() {
    DeleteTrack();
    ReleaseRaceResources();
  }
  bool loaded() const { return loaded_; }

 private:
  DataFolderGuard guard_;
  bool loaded_ = false;
};

// Builds the track of a track file from seed R, quietly (no pumping).
inline int BuildTestTrack(const TrackConfig& track, int city) {
  DeleteTrack();
  SeedRaceRandomFromTrack(track.seed);
  TrackBuildHooks hooks;
  hooks.pump = [](void*) { return true; };
  hooks.escHeld = [](void*) { return false; };
  return BuildTrack(track, city, nullptr, &hooks);
}

// A vertex in world coordinates.
inline Vec3 WorldVertex(const TrackBlock* b, const Vec3& v) { return v.Transformed(b->local).Add(b->position); }

// Every vertex of block a lying on the across line through block b's start
// (its seam) has a vertex of b within `across` horizontally and `up` in height.
inline int UnmatchedSeamVertices(const TrackBlock* a, const TrackBlock* b, float across = 1.0f, float up = 0.01f) {
  const Vec3 e = b->position;
  const Vec3 along(b->local.m[0][0], 0, b->local.m[0][2]);  // b's +x in the world
  int unmatched = 0;
  const MeshData* ma = a->mesh->mesh;
  const MeshData* mb = b->mesh->mesh;
  for (int i = 0; i < ma->vertexCount; ++i) {
    const Vec3 wa = WorldVertex(a, ma->vertices[i].position);
    const float d = (wa.x - e.x) * along.x + (wa.z - e.z) * along.z;
    if (std::fabs(d) > 0.5f) continue;
    bool found = false;
    for (int j = 0; j < mb->vertexCount && !found; ++j) {
      const Vec3 wb = WorldVertex(b, mb->vertices[j].position);
      found = std::hypot(wa.x - wb.x, wa.z - wb.z) < across && std::fabs(wa.y - wb.y) <= up;
    }
    if (!found) ++unmatched;
  }
  return unmatched;
}

// Both sides of the seam at block b's start: the vertices of a and of b that
// lie on b's start line (within `across` along b, the reach of the weld), and
// how many of them have no vertex of the other block within `across`
// horizontally and `up` in height.
struct SeamMatch {
  int onSeamA = 0, onSeamB = 0;
  int unmatchedA = 0, unmatchedB = 0;
};
inline SeamMatch MatchSeam(const TrackBlock* a, const TrackBlock* b, float across = 1.0f, float up = 0.01f) {
  const Vec3 e = b->position;
  const Vec3 along(b->local.m[0][0], 0, b->local.m[0][2]);
  auto onSeam = [&](const TrackBlock* blk) {
    std::vector<Vec3> out;
    const MeshData* m = blk->mesh->mesh;
    for (int i = 0; i < m->vertexCount; ++i) {
      const Vec3 w = WorldVertex(blk, m->vertices[i].position);
      if (std::fabs((w.x - e.x) * along.x + (w.z - e.z) * along.z) < across) out.push_back(w);
    }
    return out;
  };
  auto unmatched = [&](const std::vector<Vec3>& from, const TrackBlock* other) {
    int n = 0;
    const MeshData* m = other->mesh->mesh;
    for (const Vec3& w : from) {
      bool found = false;
      for (int j = 0; j < m->vertexCount && !found; ++j) {
        const Vec3 o = WorldVertex(other, m->vertices[j].position);
        found = std::hypot(w.x - o.x, w.z - o.z) < across && std::fabs(w.y - o.y) <= up;
      }
      if (!found) ++n;
    }
    return n;
  };
  const std::vector<Vec3> sa = onSeam(a), sb = onSeam(b);
  return SeamMatch{int(sa.size()), int(sb.size()), unmatched(sa, b), unmatched(sb, a)};
}
