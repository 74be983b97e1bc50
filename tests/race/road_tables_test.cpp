// The road-section and scenery tables, the brake-light table and the
// accessors over them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/texture.h"
#include "race/race_resources.h"
#include "race/road_tables.h"
#include "tests/media/archive_fixture.h"

namespace {

TEST(RoadTables, RareSectionsAreFortyTwoToFortyNine) {
  // The cases sit on both edges of the range, 41/42 and 49/50, and add a negative index and 60,
  // one past the last section used here, which must answer 0.
  const struct {
    int section, rare;
  } cases[] = {{41, 0}, {42, 1}, {45, 1}, {49, 1}, {50, 0}, {0, 0}, {-1, 0}, {60, 0}};
  for (const auto& c : cases) EXPECT_EQ(IsRareSection(c.section), c.rare) << c.section;
  // The rare pieces keep their profile, so they never change the road's course.
  for (int s = 42; s <= 49; ++s) EXPECT_EQ(gRoadSectionTable[s].lanes[0], gRoadSectionTable[s].lanes[1]) << s;
}

// No row's lanes[1] equals the -5 that rows 21 and 54 hold in lanes[0], so no section's second
// profile matches the first profile of these two.
TEST(RoadTables, SectionsTwentyOneAndFiftyFourAreEndedByNoSection) {
  for (int s = 0; s < kRoadSectionRows; ++s) {
    EXPECT_NE(gRoadSectionTable[s].lanes[1], -5) << s;
    // Comparing two truth values checks both directions: rows 21 and 54 must hold -5, and a -5 in
    // another row fails as well.
    EXPECT_EQ(gRoadSectionTable[s].lanes[0] == -5, s == 21 || s == 54) << s;
  }
}

TEST(RoadTables, PathsAndLaneClasses) {
  EXPECT_STREQ(gRoadSectionTable[0].path, "vk.dat/sections/road1.3ds");
  EXPECT_STREQ(gRoadSectionTable[59].path, "vk.dat/sections/road4tub.3ds");
  for (const RoadSectionInfo& r : gRoadSectionTable) EXPECT_STREQ(r.textureDir, "vk.dat/newtex/");
  // Neighbours 41, 42 and 43 give 1, 2 and 3, so the class does not follow from ranges of the
  // index.
  const struct {
    int section, lanes;
  } classes[] = {{0, 3}, {2, 2}, {3, 1}, {11, 3}, {15, 2}, {21, 1}, {41, 1}, {42, 2}, {43, 3}, {58, 2}, {59, 1}};
  for (const auto& c : classes) EXPECT_EQ(RoadSectionLaneClass(c.section), c.lanes) << c.section;
}

TEST(RoadTables, SceneryRowsByIndex) {
  EXPECT_EQ(GetSceneryType(0), &gSceneryTypeTable[0]);
  EXPECT_STREQ(GetSceneryType(1)->path, "vk.dat/offside/lamp.3ds");
  EXPECT_STREQ(GetSceneryType(30)->path, "vk.dat/offside/signs/tlaneend.3ds");
  EXPECT_STREQ(GetSceneryType(31)->path, "");
  EXPECT_EQ(GetSceneryType(31)->textureDir[0], '0');
  EXPECT_EQ(GetSceneryType(32)->textureDir[0], '1');
  // Roadside placement scales these: 70 x 20 puts the object at least 1400 from the centre, and -6
  // x 10 lowers its mesh by 60.
  EXPECT_EQ(GetSceneryType(15)->offsetBase, 70.0f);
  EXPECT_EQ(GetSceneryType(15)->raise10, -6.0f);
  // The last row is 32, so 33 is the first index that must give null.
  EXPECT_EQ(GetSceneryType(33), nullptr);
  EXPECT_EQ(GetSceneryType(-1), nullptr);
}

TEST(RoadTables, BrakeLightsAreTwentyFourTexturesOfTheirOwn) {
  DataFolderGuard guard(KR_BIN_DIR);
  ASSERT_EQ(PreloadBrakeLightTextures(), 1);
  // Asserted, because the lines below dereference the results.
  ASSERT_NE(GetBrakeLightTexture(0, 3), nullptr);
  EXPECT_STREQ(GetBrakeLightTexture(0, 3)->name.Get(), "vk.dat/newtex/bbrkon.bmp");
  EXPECT_STREQ(GetBrakeLightTexture(1, 6)->name.Get(), "zd.dat/eutex/bbrkoff.bmp");
  EXPECT_STREQ(GetBrakeLightTexture(0, 0)->name.Get(), "zd.dat/eutex/b1_van.jpg");
  EXPECT_STREQ(GetBrakeLightTexture(1, 11)->name.Get(), "vk.dat/newtex/mbrkoff.bmp");
  // Keyed by pointer, not by name, so textures loaded from one file still count separately: 12
  // types x 2 states = 24.
  std::set<const Texture*> distinct;
  for (int type = 0; type < kRaceVehicleTypes; ++type)
    for (int off = 0; off < 2; ++off) distinct.insert(GetBrakeLightTexture(off, type));
  EXPECT_EQ(distinct.size(), 24u);  // types 1, 2 and 5 name one file, yet get three textures
  EXPECT_EQ(GetBrakeLightTexture(0, 12), nullptr);
  EXPECT_EQ(GetBrakeLightTexture(2, 0), nullptr);
  EXPECT_EQ(GetBrakeLightTexture(0, -1), nullptr);
  // After the release the accessor must return null, not a stale pointer; those kept in the set
  // are no longer usable.
  ReleaseRaceResources();
  EXPECT_EQ(GetBrakeLightTexture(0, 3), nullptr);
}

}  // namespace
