// Track generation: the section choice, the blocks' shape and heights, and
// the ten demo cities' roads built whole.
#include <gtest/gtest.h>

#include <cstring>

#include "race/lane_path.h"
#include "race/road_geometry.h"
#include "race/road_tables.h"
#include "tests/race/road_test_support.h"

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(DemoCityTracks, EveryCityBuildsA140BlockRoadThatHoldsTogether) {
  DemoRoadSections sections;
  ASSERT_TRUE(sections.loaded());
  for (int city = 0; city < kCityCount; ++city) {
    SCOPED_TRACE(TrackConfigPath(city));
    TrackConfig track(TrackConfigPath(city));
    ASSERT_EQ(track.notLoaded, 0);
    ASSERT_EQ(BuildTestTrack(track, city), kTrackBuilt);
    ASSERT_EQ(gBlockCount, 140);
    for (int i = 0; i < 140; ++i) {
      const TrackBlock* b = gTrackBlocks[i];
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->OpenFailed(), 0);
      const MeshData* m = b->mesh->mesh;
      for (int v = 0; v < m->vertexCount; ++v) ASSERT_TRUE(Finite(m->vertices[v].position)) << "block " << i;
      for (const Vec3& c : b->centre) ASSERT_TRUE(Finite(c)) << "block " << i;
      ASSERT_TRUE(Finite(b->position));
      ASSERT_TRUE(std::isfinite(b->height));
    }
    for (int i = 0; i + 1 < 139; ++i) {
      EXPECT_EQ(UnmatchedSeamVertices(gTrackBlocks[i], gTrackBlocks[i + 1]), 0) << "seam " << i;
      EXPECT_EQ(UnmatchedSeamVertices(gTrackBlocks[i + 1], gTrackBlocks[i]), 0) << "seam " << i << " back";
    }
    ASSERT_EQ(gLanePositionCount, 5600);
    for (int p = 1; p < gLanePositionCount; ++p)
      ASSERT_GE(gLanePath[p].lanes[0].distance, gLanePath[p - 1].lanes[0].distance) << p;
    EXPECT_GT(gTrackLength, 100.0f * 40.0f);
  }
}

}  // namespace
