// The race preload: what it loads, its progress lines, a quit message
// during it, missing models and the roadside models' lower-detail lamps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "platform/events.h"
#include "race/car_assembly.h"
#include "race/race_resources.h"
#include "tests/media/archive_fixture.h"
#include "tools/mkdata/content_road_art.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

namespace {

// Runs the race preload and reads back what it leaves in global textures, models and tables, in
// the text it prints and in its return code. Most tests point the data folder at a real or scratch
// folder, call PreloadRaceResources and then inspect those globals; the last one skips the preload
// and hands hand-built models to PrepareSceneryModel. Because the results and the message queue
// are global, the fixture empties the queue and clears the close request on both sides of a test,
// and releases the resources afterwards. Without that, one test's quit message or loaded models
// would decide the next test's outcome.
class Preload : public ::testing::Test {
 protected:
  void SetUp() override {
    FlushAppMessages();
    SetCloseRequested(false);
  }
  void TearDown() override {
    ReleaseRaceResources();
    FlushAppMessages();
    SetCloseRequested(false);
  }
};

TEST_F(Preload, LoadsEverythingOnceAndWritesItsProgress) {
  DataFolderGuard guard(KR_BIN_DIR);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PreloadRaceResources(), kPreloadDone);
  const std::string out = testing::internal::GetCapturedStdout();
  // The first marker has no leading newline because it may open the output; the others do, so "12"
  // cannot pass for "2". Each search starts at the beginning, so neighbouring lines may share a
  // newline. Only p5 is asserted as found: a missing earlier marker is npos, the largest size_t,
  // and fails the comparison with its successor.
  const size_t p1 = out.find("1\n"), p2 = out.find("\n2\n"), p3 = out.find("\n3\n"), p4 = out.find("\n4\n"),
               p5 = out.find("\n5\n");
  ASSERT_NE(p5, std::string::npos) << out;
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  EXPECT_LT(p3, p4);
  EXPECT_LT(p4, p5);

  for (Texture* t : {gChromeTexture, gSignalGlowTexture, gStreetLightGlowTexture, gStreetLightGlow2Texture,
                     gTrafficLightGlowTexture, gRedGlowTexture, gBlueGlowTexture})
    ASSERT_NE(t, nullptr);
  EXPECT_STREQ(gStreetLightGlow2Texture->name.Get(), "vk.dat/flare/streetl2.tga");
  for (Material* m : gBillboardMaterials) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->srcBlend, 4);
    EXPECT_EQ(m->dstBlend, 5);
    EXPECT_TRUE(m->flags & kMaterialTwoSided);
    EXPECT_EQ(m->texture->format, 17);
  }
  for (int t = 0; t < kRaceVehicleTypes; ++t) {
    // The marker model of a set is the very object in gCarModels, not a second load, and the
    // models point at one shared texture list.
    ASSERT_NE(gCarModels[t], nullptr);
    EXPECT_EQ(gCarModels[t]->loadFailed, 0);
    EXPECT_EQ(gCarModelSets[t]->markers, gCarModels[t]);
    EXPECT_EQ(gCarModels[t]->textures, &gRaceTextureList);
  }
  // Some vehicle types have no lower-detail model. Their entries stay null, so code that picks a
  // level has to test the pointer first.
  EXPECT_EQ(gCarLodModels1[10], nullptr);
  EXPECT_EQ(gCarLodModels2[11], nullptr);
  for (int r = 0; r < kRoadSectionRows; ++r) {
    const BlockTemplate& t = gBlockTemplates[r];
    EXPECT_EQ(t.normalised, 1) << r;
    EXPECT_EQ(t.meshCount, 1) << r;
    EXPECT_EQ(t.edgeRow, gRoadSectionTable[r].edgeRow);
    EXPECT_EQ(t.textures, &gRaceTextureList);
    EXPECT_GT(t.startJoint.x, 0.0f) << r;
  }
  for (int r = 0; r < kSceneryTypeRows; ++r) {
    ASSERT_NE(gSceneryModels[r].model, nullptr);
    // Rows from 31 on fail to load, yet the preload still returns kPreloadDone and the row keeps a
    // model object. Test loadFailed here, not the pointer; a missing race model, by contrast,
    // stops the preload.
    EXPECT_EQ(gSceneryModels[r].model->loadFailed, r >= 31 ? 1 : 0) << r;
    // The two street lamps draw their simpler mesh from 150 on; nothing else has one.
    if (r >= 31) continue;
    const LodList* lods = gSceneryModels[r].model->MeshAt(0)->lods;
    if (r < 2) {
      ASSERT_NE(lods->first, nullptr) << r;
      EXPECT_EQ(lods->first->distance, 150.0f);
    } else {
      EXPECT_EQ(lods->first, nullptr) << r;
    }
  }
  for (int t = 0; t < kRaceVehicleTypes; ++t) EXPECT_NE(GetBrakeLightTexture(0, t), GetBrakeLightTexture(1, t));
  // Every type has brake-light textures of its own, each as its file makes
  // it, also where types share the file.
  for (int off = 0; off < 2; ++off)
    for (int t = 0; t < kRaceVehicleTypes; ++t) {
      const Texture* held = GetBrakeLightTexture(off, t);
      ASSERT_NE(held, nullptr);
      // Comparing with the lower types only still covers each pair once: type 3 is checked against
      // 0, 1 and 2.
      for (int u = 0; u < t; ++u) EXPECT_NE(GetBrakeLightTexture(off, u), held) << t;
      // A second load of the same path serves as the reference. The size checks are ASSERTs
      // because memcmp below reads pixelCount x bytesPerPixel bytes from both buffers and must not
      // run when they differ.
      const Texture fresh(kBrakeLightTexturePaths[t][off], 8, 1);
      EXPECT_STREQ(held->name.Raw(), kBrakeLightTexturePaths[t][off]);
      EXPECT_EQ(held->flags, 1);
      EXPECT_EQ(held->format, fresh.format);
      EXPECT_EQ(held->mipLevels, fresh.mipLevels);
      ASSERT_EQ(held->width, fresh.width);
      ASSERT_EQ(held->height, fresh.height);
      ASSERT_EQ(held->pixelCount, fresh.pixelCount);
      ASSERT_EQ(held->bytesPerPixel, fresh.bytesPerPixel);
      EXPECT_EQ(held->bytesPerRow, fresh.bytesPerRow);
      EXPECT_EQ(std::memcmp(held->pixels, fresh.pixels, size_t(fresh.pixelCount) * size_t(fresh.bytesPerPixel)), 0)
          << kBrakeLightTexturePaths[t][off];
      ASSERT_NE(held->palette, nullptr);
      EXPECT_EQ(std::memcmp(held->palette, fresh.palette, 768), 0) << kBrakeLightTexturePaths[t][off];
    }
  // Scenery is scaled by 10: the lamp stands 160 high.
  EXPECT_NEAR(gSceneryModels[1].model->MeshAt(0)->mesh->bounds.max.y, 160.0f, 2.0f);
}

TEST_F(Preload, AQuitMessageEndsItAtTheFirstPumpStep) {
  DataFolderGuard guard(KR_BIN_DIR);
  // The message only waits in the queue until the preload pumps, which happens after the
  // billboards and before the first car model. A caller that gets kPreloadQuit is therefore left
  // with partly filled globals.
  PostQuitAppMessage();
  EXPECT_EQ(PreloadRaceResources(), kPreloadQuit);
  EXPECT_NE(gChromeTexture, nullptr);  // the light textures and the trees come first
  EXPECT_NE(gBlueGlowTexture, nullptr);
  EXPECT_NE(gBillboardMaterials[2], nullptr);
  // After an earlier test has loaded everything, these nulls hold only if ReleaseRaceResources
  // sets the pointers back.
  EXPECT_EQ(gCarModelSets[0], nullptr);
  EXPECT_EQ(gCarModels[0], nullptr);
}

// A data folder holding only the pictures the preload loads before the first model.
void WriteLightPictures(const ScratchFolder& dir) {
  Picture p(16, 16);
  p.Fill(200, 180, 120);
  for (const char* path : kRaceLightTexturePaths) {
    const std::string name(path);
    // The last three characters choose the writer, so "a.jpg" gives "jpg". The comparison is
    // case-sensitive, and whatever is neither jpg nor bmp is written as TGA.
    const std::string ext = name.substr(name.size() - 3);
    dir.Write(name, ext == "jpg" ? WriteJpeg(p) : ext == "bmp" ? WriteBmp24(p) : WriteTga(p, 24));
  }
  for (const char* path : kBillboardTexturePaths) dir.Write(path, WriteTga(p, 32));
}

TEST_F(Preload, AMissingOrMeshlessRaceModelIsReportedAsMissingData) {
  // The first pass has no model file at all; the second has one that holds a single dummy node and
  // no mesh. Both must end in the same result and the same message.
  for (bool meshless : {false, true}) {
    ScratchFolder dir;
    WriteLightPictures(dir);
    if (meshless) {
      threeds::ModelSpec empty;
      empty.keyframer = true;
      empty.nodes.push_back(threeds::DummyNode("HeadL", 0, 1, 2, 3));
      dir.Write(kVehicleModelTable[0].model, threeds::WriteModel(empty));
    }
    DataFolderGuard guard(dir.path());
    testing::internal::CaptureStdout();
    EXPECT_EQ(PreloadRaceResources(), kPreloadDataMissing);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Race model \"zd.dat/eucars/van.3ds\" is missing or has no mesh."),
              std::string::npos);
    // Released by hand so that the second pass starts from empty globals. TearDown releases once
    // more, so the call has to work with nothing loaded.
    ReleaseRaceResources();
  }
}

TEST_F(Preload, ASceneryModelGetsItsLampLevelOnlyFromAMeshNamedLamp) {
  ScratchFolder dir;
  roadart::ModelBuilder post, lod, other;
  for (roadart::ModelBuilder* m : {&post, &lod, &other}) {
    const int steel = m->Material("steel", "");
    // The box reaches from 0 to 16 in height, which is where the 160 expected after scaling by 10
    // comes from.
    m->Box(steel, -1, 1, 0, 16, -1, 1, 1);
  }
  dir.Write("post.3ds", post.Write("post"));
  dir.Write("lod.3ds", lod.Write("Lamp"));
  dir.Write("other.3ds", other.Write("lamp"));  // the name is compared exactly
  SceneryModel entry;
  entry.model = new ThreeDSModel(dir.File("post.3ds").c_str(), "");
  ThreeDSModel* lamp = new ThreeDSModel(dir.File("lod.3ds").c_str(), "");
  ThreeDSModel* wrong = new ThreeDSModel(dir.File("other.3ds").c_str(), "");
  // The wrongly named model goes first, while the list is still empty: a null entry then proves
  // that "lamp" was refused. The height is read after this one call, before the second one touches
  // the same entry.
  PrepareSceneryModel(&entry, wrong);
  EXPECT_EQ(entry.model->MeshAt(0)->lods->first, nullptr);
  EXPECT_NEAR(entry.model->MeshAt(0)->mesh->bounds.max.y, 160.0f, 1e-3f);  // scaled by 10
  PrepareSceneryModel(&entry, lamp);
  LodEntry* e = entry.model->MeshAt(0)->lods->first;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->distance, 150.0f);
  EXPECT_EQ(e->mesh->vertexCount, lamp->FindMesh("Lamp")->mesh->vertexCount);
  delete e;
  for (ThreeDSModel* m : {entry.model, lamp, wrong}) {
    m->DestroyContents();
    delete m;
  }
}

}  // namespace
