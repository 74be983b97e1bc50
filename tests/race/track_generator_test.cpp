// Track generation: the section choice, the blocks' shape and heights, and
// the ten demo cities' roads built whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "race/lane_path.h"
#include "race/road_geometry.h"
#include "race/road_tables.h"
#include "tests/race/road_test_support.h"

namespace {

// Builds whole 140-block roads and checks what the generator leaves in globals: the blocks, the
// lane path, the track length and the random seed. A test takes a TrackConfig from a demo city's
// file, or starts from a null path and pins chosen blocks by hand, then builds and reads those
// globals. Each build replaces them, so anything compared across two builds is copied out first.
// Section choices are held against a replica that must draw the same random numbers in the same
// order. The fixture also keeps the printed text, because warnings and refusals are tested by
// their wording.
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
      // The fatal checks come before the mesh is read, since a missing or unopened block would
      // otherwise be dereferenced below.
      ASSERT_NE(b, nullptr);
      ASSERT_EQ(b->OpenFailed(), 0);
      const MeshData* m = b->mesh->mesh;
      for (int v = 0; v < m->vertexCount; ++v) ASSERT_TRUE(Finite(m->vertices[v].position)) << "block " << i;
      for (const Vec3& c : b->centre) ASSERT_TRUE(Finite(c)) << "block " << i;
      ASSERT_TRUE(Finite(b->position));
      ASSERT_TRUE(std::isfinite(b->height));
    }
    // Both sides of every seam reach it and meet there. The last block has
    // only the far-field ground, so at its seam the road meets across but
    // not in height.
    for (int i = 0; i < 139; ++i) {
      const SeamMatch m = MatchSeam(gTrackBlocks[i], gTrackBlocks[i + 1], 1.0f, i < 138 ? 0.01f : 1.0e9f);
      // The counts must be above zero because a side with no vertices at the seam would also
      // report nothing unmatched.
      EXPECT_GT(m.onSeamA, 0) << "seam " << i;
      EXPECT_GT(m.onSeamB, 0) << "seam " << i;
      EXPECT_EQ(m.unmatchedA, 0) << "seam " << i;
      EXPECT_EQ(m.unmatchedB, 0) << "seam " << i;
    }
    // 140 blocks of 40 lane positions each, so block i starts at position i * 40.
    ASSERT_EQ(gLanePositionCount, 5600);
    for (int p = 1; p < gLanePositionCount; ++p)
      ASSERT_GE(gLanePath[p].lanes[0].distance, gLanePath[p - 1].lanes[0].distance) << p;
    EXPECT_GT(gTrackLength, 100.0f * 40.0f);
  }
}

}  // namespace

namespace {

// The section choice as the generator makes it, from the road-section
// table and NextRaceRandom alone (a replica to compare against).
std::vector<int> ExpectedSections(const TrackConfig& track, uint32_t seed) {
  // The arithmetic is unsigned so that the multiplication wraps instead of overflowing. Each call
  // yields 15 bits, 0 to 32767.
  auto next = [&seed]() {
    seed = seed * 214013u + 2531011u;
    return int((seed >> 16) & 0x7FFF);
  };
  std::vector<int> out;
  // The road begins in lane profile 3; from then on cur is the exit profile, lanes[1], of the
  // section before.
  int cur = 3;
  for (int i = 0; i < 140; ++i) {
    int chosen = track.blocks[i].section;
    if (chosen < 0) {
      // w is the entry profile of the nearest pinned section within the next four blocks, and -1
      // when there is none.
      int w = -1;
      for (int j = i + 1; j <= i + 4 && j < 140; ++j)
        if (track.blocks[j].section >= 0) {
          w = gRoadSectionTable[track.blocks[j].section].lanes[0];
          break;
        }
      std::vector<int> list;
      // One pass over the table in index order. A rare section costs a draw only if it passes the
      // test first, and then gets in one time in ten. Swapping the two conditions would use up
      // extra draws and shift each later choice.
      auto pass = [&](auto test) {
        for (int s = 0; s < 60; ++s)
          if (test(gRoadSectionTable[s]) && (!IsRareSection(s) || next() % 10 == 0)) list.push_back(s);
      };
      if (w >= 0 && cur == w) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] == w; });
      // When the profiles differ, the change is made at once, even if the pinned section is still
      // four blocks away: a direct transition first, else any section that leaves the current
      // profile.
      if (w >= 0 && cur != w && list.empty()) {
        pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] == w; });
        if (list.empty()) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] != cur; });
      }
      // The fallback takes any section that starts in the current profile. It also serves when the
      // passes above found nothing, for instance because the rare draws turned down their only
      // candidates. An entry profile below -1 runs no pass at all, so the list stays empty.
      if (w == -1 || (w >= -1 && list.empty())) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur; });
      // With nothing to choose from, the result is cut short and cannot equal a full 140-block
      // list.
      if (list.empty()) return out;
      // The draw is made even for a list of one. With five candidates a draw of 12 picks index 2.
      chosen = list[size_t(next()) % list.size()];
    }
    out.push_back(chosen);
    cur = gRoadSectionTable[chosen].lanes[1];
  }
  return out;
}

std::vector<int> BuiltSections() {
  std::vector<int> out;
  // Stops at the first missing block, so a partly built road gives a shorter list.
  for (int i = 0; i < 140 && gTrackBlocks[i]; ++i) out.push_back(gTrackBlocks[i]->section);
  return out;
}

// Shared set-up: the road sections stay loaded for the whole test, and if loading fails the fatal
// check in SetUp keeps the test body from running.
class Generator : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sections_.loaded()); }
  // Builds with stdout captured and replaces output_ each time, so a test must look at the text
  // before its next build. Googletest allows one stdout capture at a time, so this must not be
  // called while another is open.
  int Build(const TrackConfig& t, int city = 0) {
    testing::internal::CaptureStdout();
    const int r = BuildTestTrack(t, city);
    output_ = testing::internal::GetCapturedStdout();
    return r;
  }
  DemoRoadSections sections_;
  std::string output_;
};

TEST_F(Generator, TheChoiceDrawsExactlyAsTheRulesSay) {
  // Free blocks, with a few pinned ones to steer round.
  TrackConfig track(nullptr);
  track.blocks[20].section = 6;   // into a tunnel
  track.blocks[26].section = 7;   // and out
  track.blocks[50].section = 20;  // onto two lanes
  track.blocks[53].section = 19;
  for (float seed : {7.0f, 123.0f, 4711.0f}) {
    track.seed = seed;
    ASSERT_EQ(Build(track), kTrackBuilt) << seed;
    // The build has moved the random state on, so it is seeded again to give the replica the state
    // the build started from.
    SeedRaceRandomFromTrack(seed);
    EXPECT_EQ(BuiltSections(), ExpectedSections(track, uint32_t(gRaceRandomSeed))) << seed;
  }
}

TEST_F(Generator, EveryBlockOfAFullyNamedTrackIsReproducedWhateverTheSeed) {
  TrackConfig track(nullptr);
  // Alternately the ordinary road and the fenced one, with bends and slopes.
  for (int i = 0; i < 140; ++i)
    track.blocks[i] = TrackBlockSetting{i % 3 == 0 ? 1 : 0, 0.05f * float(i % 11) - 0.2f, 0.01f * float(i % 7) - 0.03f};
  std::vector<Vec3> directions[2];
  std::vector<float> heights[2];
  for (int run = 0; run < 2; ++run) {
    track.seed = run == 0 ? 3.0f : 9876.0f;
    ASSERT_EQ(Build(track), kTrackBuilt);
    for (int i = 0; i < 140; ++i) {
      ASSERT_EQ(gTrackBlocks[i]->section, track.blocks[i].section);
      directions[run].push_back(gTrackBlocks[i]->direction);
      heights[run].push_back(gTrackBlocks[i]->height);
    }
  }
  // The running sum of the directions' z. Block 0 has curve -0.2 and adds -0.707, block 1 has
  // -0.15 and adds -0.6, giving -1.307. That is below -1, so block 2's curve of -0.1 is turned to
  // 0.1 and adds 0.447.
  float bend = 0;
  for (int i = 0; i < 140; ++i) {
    // The file's curve, turned back where the road has wound round too far.
    float r = track.blocks[i].curve;
    if ((bend < -1 && r < 0) || (bend > 1 && r > 0)) r = -r;
    const Vec3 expected = Vec3::Normalized(Vec3(0.2f, 0, r));
    bend += expected.z;
    // Compared exactly, not within a tolerance, so the replica has to do the same float operations
    // as the generator.
    EXPECT_EQ(directions[0][size_t(i)].z, expected.z) << i;
    EXPECT_EQ(directions[1][size_t(i)].z, expected.z) << i;
    EXPECT_EQ(heights[0][size_t(i)], heights[1][size_t(i)]) << i;
  }
  // Heights are summed from the far end: block i stands 1000 x slope above i + 1.
  EXPECT_NEAR(heights[0][100] - heights[0][101], 1000.0f * track.blocks[100].slope, 1e-2f);
  EXPECT_EQ(std::count(output_.begin(), output_.end(), '\n') >= 140, true);
}

TEST_F(Generator, TheStartStaysLevelWithBlockThree) {
  for (int city : {2, 7}) {
    TrackConfig track(TrackConfigPath(city));
    ASSERT_EQ(Build(track, city), kTrackBuilt);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gTrackBlocks[i]->height, gTrackBlocks[3]->height) << city << " " << i;
  }
  TrackConfig free(nullptr);
  free.seed = 55.0f;
  ASSERT_EQ(Build(free, 9), kTrackBuilt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gTrackBlocks[i]->height, gTrackBlocks[3]->height);
}

TEST_F(Generator, SectionsThatAreNotPlainAreNeitherTurnedNorBent) {
  TrackConfig track(TrackConfigPath(0));
  ASSERT_EQ(Build(track, 0), kTrackBuilt);
  int notPlain = 0;
  for (int i = 0; i < 140; ++i) {
    const TrackBlock* b = gTrackBlocks[i];
    const bool plain = gRoadSectionTable[b->section].plain != 0;
    // A turned block's direction is normalized from (0.2, 0, curve), so its x is above zero
    // whatever the curve; zero means the block was not turned.
    EXPECT_EQ(b->direction.x != 0.0f, plain) << i;
    EXPECT_EQ(b->shaped, plain ? 1 : 0) << i;
    if (!plain) {
      ++notPlain;
      EXPECT_EQ(b->baseFarJoint.x, 0.0f);
    }
  }
  // Makes sure the city really has such sections, or the check inside the branch would prove
  // nothing.
  EXPECT_GT(notPlain, 5);
}

TEST_F(Generator, TheLookAheadSteersTowardsTheNextPinnedSection) {
  // A pinned section ahead that keeps the profile: only profile-keeping ones before it.
  TrackConfig keep(nullptr);
  keep.blocks[4].section = 6;  // tunnelin: from profile 3
  // A free block just before a pinned section of another profile: the
  // direct transition when there is one...
  TrackConfig direct(nullptr);
  direct.blocks[0].section = 20;  // onto profile 2
  direct.blocks[2].section = 3;   // profile 1 next: road2to3 leads there
  // ... else any section that leaves the current profile (none goes 2 -> 4).
  TrackConfig leave(nullptr);
  leave.blocks[0].section = 20;
  leave.blocks[2].section = 4;
  for (float seed : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
    keep.seed = direct.seed = leave.seed = seed;
    ASSERT_EQ(Build(keep), kTrackBuilt);
    // Block 0 looks at blocks 1 to 4 and so already sees the pin on block 4; all four free blocks
    // must go from profile 3 to 3.
    for (int i = 0; i < 4; ++i) {
      const RoadSectionInfo& r = gRoadSectionTable[gTrackBlocks[i]->section];
      EXPECT_TRUE(r.lanes[0] == 3 && r.lanes[1] == 3) << seed << " " << i;
    }
    ASSERT_EQ(Build(direct), kTrackBuilt);
    EXPECT_EQ(gTrackBlocks[1]->section, 23);
    EXPECT_EQ(output_.find("lane mismatch"), std::string::npos);
    ASSERT_EQ(Build(leave), kTrackBuilt);
    const RoadSectionInfo& r = gRoadSectionTable[gTrackBlocks[1]->section];
    EXPECT_EQ(r.lanes[0], 2);
    EXPECT_NE(r.lanes[1], 2);
    // And the pinned tunnel piece then does not fit: the two warning lines.
    EXPECT_NE(output_.find("Warning: Position 2 (gblock 4) has a lane mismatch.\n"), std::string::npos) << output_;
    // Which exit profile comes up depends on the seed, so the expected text is put together from
    // the section actually chosen.
    EXPECT_NE(output_.find("curlanes: " + std::to_string(r.lanes[1]) + " !=  block.lanes[0]: 4\n"), std::string::npos);
  }
}

TEST_F(Generator, ASectionThatNothingLeadsIntoIsNeverChosenAfterAFreeBlock) {
  for (float seed : {1.0f, 17.0f, 300.0f}) {
    TrackConfig track(nullptr);
    track.seed = seed;
    ASSERT_EQ(Build(track), kTrackBuilt);
    for (int i = 0; i < 140; ++i) {
      EXPECT_NE(gTrackBlocks[i]->section, 21);
      EXPECT_NE(gTrackBlocks[i]->section, 54);
    }
  }
  // Pinned within four blocks after a free one, it leaves the free block
  // nothing to choose: set-up gives up.
  TrackConfig track(nullptr);
  // Block 0 looks ahead as far as block 4, so this pin stops the very first choice.
  track.blocks[3].section = 21;
  EXPECT_EQ(Build(track), kTrackFailed);
  EXPECT_NE(output_.find("Track block 0: no road section continues lane profile"), std::string::npos) << output_;
}

TEST_F(Generator, ANamedSectionOutOfTheTableIsRefusedBeforeAnythingIsDrawn) {
  TrackConfig track(nullptr);
  // The table has sections 0 to 59, so 60 is the first number past its end.
  track.blocks[10].section = 60;
  SeedRaceRandomFromTrack(5.0f);
  const int32_t before = gRaceRandomSeed;
  testing::internal::CaptureStdout();
  TrackBuildHooks hooks;
  hooks.pump = [](void*) { return true; };
  hooks.escHeld = [](void*) { return false; };
  // Called directly, with the seed set beforehand, so that an unchanged seed afterwards shows that
  // no number was drawn.
  EXPECT_EQ(BuildTrack(track, 0, nullptr, &hooks), kTrackFailed);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("names road section 60, which does not exist"), std::string::npos);
  EXPECT_EQ(gRaceRandomSeed, before);
  EXPECT_EQ(gTrackBlocks[0], nullptr);
}

TEST_F(Generator, EscOrAQuitMessageStopsTheBuilding) {
  TrackConfig track(TrackConfigPath(4));
  int calls = 0;
  TrackBuildHooks hooks;
  hooks.user = &calls;
  hooks.pump = [](void*) { return true; };
  // The hook is asked once before each block: calls 1 to 10 let blocks 0 to 9 through and the
  // eleventh reports Esc. The count travels through user because a lambda turned into a plain
  // function pointer cannot capture.
  hooks.escHeld = [](void* user) { return ++*static_cast<int*>(user) > 10; };
  testing::internal::CaptureStdout();
  SeedRaceRandomFromTrack(track.seed);
  EXPECT_EQ(BuildTrack(track, 4, nullptr, &hooks), kTrackAbandoned);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(gTrackBlocks[9], nullptr);
  EXPECT_EQ(gTrackBlocks[10], nullptr);  // Esc was held as block 10 was about to be made
  hooks.escHeld = nullptr;
  hooks.pump = [](void*) { return false; };
  // An abandoned build leaves its finished blocks standing, so they are removed before the second
  // attempt.
  DeleteTrack();
  testing::internal::CaptureStdout();
  EXPECT_EQ(BuildTrack(track, 4, nullptr, &hooks), kTrackAbandoned);
  testing::internal::GetCapturedStdout();
}

TEST_F(Generator, OneOpenBlockLineForEachOfThe140Blocks) {
  TrackConfig track(TrackConfigPath(1));
  ASSERT_EQ(Build(track, 1), kTrackBuilt);
  size_t lines = 0;
  for (size_t at = output_.find("Open block - oblock: "); at != std::string::npos;
       at = output_.find("Open block - oblock: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 140u);
}

TEST_F(Generator, TheSameSeedTwiceGivesByteEqualGeometry) {
  TrackConfig track(TrackConfigPath(5));
  std::vector<uint8_t> runs[2];
  for (auto& bytes : runs) {
    ASSERT_EQ(Build(track, 5), kTrackBuilt);
    // Copies raw bytes, which is stricter than comparing floats: 0.0 and -0.0 would count as
    // different.
    auto put = [&bytes](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      bytes.insert(bytes.end(), b, b + n);
    };
    for (int i = 0; i < 140; ++i) {
      const TrackBlock* b = gTrackBlocks[i];
      const MeshData* m = b->mesh->mesh;
      for (int v = 0; v < m->vertexCount; ++v) put(&m->vertices[v].position, sizeof(Vec3));
      put(b->centre, sizeof b->centre);
      put(&b->position, sizeof(Vec3));
      put(&b->local, sizeof(Matrix4));
      put(&b->height, sizeof(float));
      // Limiter slots may be empty. A limiter holds one point more than its count.
      for (const Limiter* l : b->limiters)
        if (l) put(l->points, sizeof(Vec3) * size_t(l->count + 1));
    }
    put(gLanePath, sizeof(LanePathPoint) * size_t(gLanePositionCount));
  }
  // Fatal, because memcmp over unequal sizes would read past the shorter run.
  ASSERT_EQ(runs[0].size(), runs[1].size());
  EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size()), 0);
}

TEST_F(Generator, EveryCityStartsFarEnoughInAndEndsAfterItsStart) {
  for (int city = 0; city < kCityCount; ++city) {
    TrackConfig track(TrackConfigPath(city));
    ASSERT_EQ(Build(track, city), kTrackBuilt) << city;
    const int s = track.StartBlock();
    EXPECT_GE(gLanePath[s * 40].lanes[2].distance, 100.0f) << city;  // room for the police behind
    EXPECT_GT(track.BorderBlock(), s) << city;
    // Straight after a build only blocks 0 to 6 are attached.
    for (int i = 0; i < 140; ++i) EXPECT_EQ(gTrackBlocks[i]->attached, i < 7 ? 1 : 0);
  }
}

TEST_F(Generator, LimitersEndUpInTheWorldAroundTheRoad) {
  TrackConfig track(TrackConfigPath(3));
  ASSERT_EQ(Build(track, 3), kTrackBuilt);
  for (int i = 5; i < 130; i += 17) {
    const TrackBlock* b = gTrackBlocks[i];
    const Limiter* edge = b->limiters[0];
    ASSERT_NE(edge, nullptr);
    // The middle of the road at a quarter of the block is not pushed.
    const LaneSample& a = gLanePath[i * 40 + 10].lanes[2];
    const LaneSample& c = gLanePath[i * 40 + 10].lanes[3];
    const Vec3 mid = edge->PushOut((a.x + c.x) / 2, (a.z + c.z) / 2);
    EXPECT_EQ(mid.x, 0.0f) << i;
    EXPECT_EQ(mid.z, 0.0f) << i;
  }
}

}  // namespace
