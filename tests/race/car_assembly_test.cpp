// Model sets and race cars built from small 3DS models written by the demo
// data's writer: scaling and re-centring, the axis flags, the tyre lookups
// with their lower-detail meshes, markers, chrome, paint keywords, brake
// lights, clones, and models that lack what a car needs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/material.h"
#include "engine/three_ds_model.h"
#include "race/car_assembly.h"
#include "race/car_collision.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/car_fixture.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace threeds;

namespace {

// A box mesh of the given half sizes around (0, 0, 0), every face in group
// material (when given); corners in game axes.
ObjectSpec Box(const std::string& name, float hx, float hy, float hz, const std::string& material, float shift = 0) {
  std::vector<Float3> v;
  // Corner i takes its signs from its bits: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
  // (binary 101) is (+hx, -hy, +hz). The shift is added to all three axes alike.
  for (int i = 0; i < 8; ++i)
    v.push_back({(i & 1 ? hx : -hx) + shift, (i & 2 ? hy : -hy) + shift, (i & 4 ? hz : -hz) + shift});
  // Two triangles to a side, indexed by that corner numbering: the first two, on corners 0 to 3,
  // make the -z side. Renumbering the corners above would break every face here.
  const std::vector<FaceSpec> faces = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                       {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  ObjectSpec o = MeshObjectSpec(name, v, faces);
  // u follows x and v follows y, so a corner and the one opposite it in z, such as 0 and 4, share
  // a mapping.
  for (int i = 0; i < 8; ++i) o.mesh.mapping.push_back({float(i & 1), float((i >> 1) & 1)});
  // An empty name leaves the mesh without groups, so that the caller can add its own, as CarDesc
  // does for the body.
  if (!material.empty()) {
    MaterialGroup g{material, {}};
    for (uint16_t f = 0; f < 12; ++f) g.faces.push_back(f);
    o.mesh.groups.push_back(g);
  }
  return o;
}

// Builds a node with a single position key. Positions are given in game axes and turned into the
// file's axes here, so callers never deal with the file's order.
NodeSpec At(const std::string& name, uint16_t id, float x, float y, float z) {
  NodeSpec n;
  n.nodeId = id;
  n.name = name;
  PositionKeySpec k;
  k.value = ToFileAxes(x, y, z);
  n.positions.push_back(k);
  return n;
}

MaterialSpec Textured(const std::string& name, const std::string& map) {
  MaterialSpec m;
  m.name = name;
  m.r = m.g = m.b = 255;
  m.map0 = map;
  return m;
}

// Writes pictures and models into a scratch folder that is also the data
// folder, so "zd.dat/eutex/..." paths are found as plain files there.
class CarAssemblyTest : public ::testing::Test {
 protected:
  // Fills an 8 x 8 picture with one colour and draws a white diagonal across it. This method hides
  // the type of the same name, hence the :: in front of the type.
  void Picture(const std::string& name, int r, int g, int b) {
    ::Picture p(8, 8);
    p.Fill(r, g, b);
    for (int i = 0; i < 8; ++i) p.Set(i, i, 255, 255, 255);
    folder.Write(name, WriteTga(p, 24));
  }
  // The pictures have to be on disk before a model that names them is loaded. The black JPEG lies
  // in the data folder's own path because the paint tests look it up there as the Porsche's second
  // paint.
  void SetUp() override {
    for (const char* n : {"PORSCHE1.TGA", "SPOILER.TGA", "TBRKOFF.TGA", "glass.tga", "chrome.tga", "paint.tga"})
      Picture(std::string("maps/") + n, 90, 20, 20);
    ::Picture black(8, 8);
    black.Fill(10, 10, 10);
    folder.Write("zd.dat/eutex/pors_blk.jpg", WriteJpeg(black));
  }
  // Relative to the data folder, so that no letters of the scratch folder's
  // name can be taken for a paint keyword.
  std::string Dir() const { return "maps/"; }

  // A car model: body 30 x 12 x 80 (half sizes 15, 6, 40) of the given
  // materials, four tyres at (+-14, -4, +-25), markers, as in a file of
  // the re-centred kind.
  ModelSpec CarDesc(const std::vector<std::string>& bodyMaps, bool withBody = true,
                    const std::vector<std::string>& tyres = {"TireRF", "TireLF", "TireRB", "TireLB"}) {
    ModelSpec m;
    for (size_t i = 0; i < bodyMaps.size(); ++i) m.materials.push_back(Textured("m" + std::to_string(i), bodyMaps[i]));
    m.materials.push_back(Textured("tyre", "glass.tga"));
    m.keyframer = true;
    // Ids are handed out in order: with a body it gets 0, the four tyres 1 to 4 and the markers 5
    // and 6. Tests that add nodes use 20 or 30 to stay clear of these.
    uint16_t id = 0;
    if (withBody) {
      // No material name, so Box makes no group; the groups are added below, one per map.
      ObjectSpec body = Box("Body", 15, 6, 40, "");
      // Spread the faces over the materials.
      for (size_t i = 0; i < bodyMaps.size(); ++i) body.mesh.groups.push_back({"m" + std::to_string(i), {}});
      // Faces are dealt out in turn: with three maps m0 gets faces 0, 3, 6 and 9. Face 0 therefore
      // belongs to m0, which the tests rely on when they look at polygons[0].
      for (uint16_t f = 0; f < 12; ++f)
        if (!bodyMaps.empty()) body.mesh.groups[f % bodyMaps.size()].faces.push_back(f);
      m.objects.push_back(body);
      m.nodes.push_back(At("Body", id++, 0, 0, 0));
    }
    // The places follow the default tyre names: right front, left front, right rear, left rear,
    // with right at +x and front at +z. Other name lists take the same places by index.
    const float x[4] = {14, -14, 14, -14}, z[4] = {25, 25, -25, -25};
    for (size_t i = 0; i < tyres.size(); ++i) {
      m.objects.push_back(Box(tyres[i], 2, 5, 5, "tyre"));
      m.nodes.push_back(At(tyres[i], id++, x[i % 4], -4, z[i % 4]));
    }
    m.nodes.push_back(DummyNode("HeadR", id++, 8, 2, 40));
    m.nodes.push_back(DummyNode("BrakeL", id++, -8, 3, -40));
    return m;
  }
  // Writes the description as a 3DS file and reads it back, so the tests run on a really loaded
  // model. The model keeps to the fixture's texture list, and the caller owns the result until it
  // is passed to Keep.
  std::unique_ptr<ThreeDSModel> Load(const std::string& name, const ModelSpec& desc) {
    folder.Write(name, WriteModel(desc));
    auto model = std::make_unique<ThreeDSModel>(folder.File(name).c_str(), Dir().c_str(), &textures);
    EXPECT_EQ(model->loadFailed, 0);
    return model;
  }
  // Empties the models while the texture list and the scratch folder still exist; the model
  // objects themselves go later, with owned.
  void TearDown() override {
    for (ThreeDSModel* m : loaded) m->DestroyContents();
  }
  // Takes over the model for the rest of the test and returns a plain pointer. That pointer stays
  // good when owned grows, since only the unique_ptr moves, not the model.
  ThreeDSModel* Keep(std::unique_ptr<ThreeDSModel> m) {
    loaded.push_back(m.get());
    owned.push_back(std::move(m));
    return loaded.back();
  }

  // The order of these members matters. The guard is made from the folder's path, so the folder
  // comes first, and as members are destroyed in reverse, the models in owned go before the
  // textures they were loaded with.
  ScratchFolder folder;
  DataFolderGuard guard{folder.path()};
  TextureList textures;
  std::vector<std::unique_ptr<ThreeDSModel>> owned;
  std::vector<ThreeDSModel*> loaded;
};

// The middle of the mesh's bounding box: (0, 0, 0) for an unshifted Box, (3, 3, 3) for one shifted
// by 3. The tests use it to tell whether a body was re-centred.
Vec3 BoxCentre(const MeshData* mesh) { return mesh->MinCorner().Add(mesh->MaxCorner()).Scale(0.5f); }

TEST_F(CarAssemblyTest, ModelsOfTheGamesOwnSizeAreScaledBy14Point265WithoutRecentring) {
  ModelSpec desc = CarDesc({"paint.tga"});
  // CarDesc puts the body first, so index 0 is the body. Its replacement has one group, m0,
  // holding all twelve faces.
  desc.objects[0] = Box("Body", 15, 6, 40, "m0", 3.0f);  // off centre by (3, 3, 3)
  ThreeDSModel* model = Keep(Load("basic.3ds", desc));
  CarModelSet set;
  EXPECT_EQ(BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 0, 2.3775f), 0);
  ASSERT_EQ(set.body, model->FindMesh("Body"));
  EXPECT_FLOAT_EQ(set.scale, 2.3775f);
  // Six times the given scale is the factor that reaches the geometry; the expectations in the
  // other tests use it too.
  const float k = 6.0f * 2.3775f;
  EXPECT_FLOAT_EQ(k, 14.265f);
  const Vec3 c = BoxCentre(set.body->mesh);
  EXPECT_NEAR(c.x, 3.0f * k, 1e-3f);  // not re-centred
  EXPECT_NEAR(c.y, 3.0f * k, 1e-3f);
  EXPECT_NEAR(c.z, 3.0f * k, 1e-3f);
  // The shifted box reaches from -37 to 43 in z. Had it been re-centred, the far end would lie at
  // 40 times the factor.
  EXPECT_NEAR(set.body->mesh->MaxCorner().z, 43.0f * k, 1e-2f);
  EXPECT_NEAR(set.tyres[0]->position.x, 14.0f * k, 1e-3f);
  EXPECT_NEAR(set.tyres[0]->position.z, 25.0f * k, 1e-3f);
  // The marker, scaled, not moved.
  SceneNode* head = model->FindNodeObject("HeadR");
  ASSERT_NE(head, nullptr);
  EXPECT_NEAR(head->position.x, 8.0f * k, 1e-3f);
  EXPECT_NEAR(head->position.z, 40.0f * k, 1e-3f);
}

TEST_F(CarAssemblyTest, TheGamesOwnSizeIsKnownWithinRounding) {
  // A scale a float step either side of 2.3775 (as a little arithmetic on
  // the way may leave it) is still the game's own size; a clearly different
  // one is re-centred.
  const struct {
    float scale;
    bool centred;
  } rows[] = {{std::nextafter(2.3775f, 3.0f), false},
              {std::nextafter(2.3775f, 2.0f), false},
              {2.38f, true}};
  // Numbers the files, so that each row writes and loads a model of its own; building changes the
  // model in place, so one model could not serve all rows.
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.scale);
    ModelSpec desc = CarDesc({"paint.tga"});
    desc.objects[0] = Box("Body", 15, 6, 40, "m0", 3.0f);  // off centre by (3, 3, 3)
    ThreeDSModel* model = Keep(Load("own" + std::to_string(n++) + ".3ds", desc));
    CarModelSet set;
    BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 0, r.scale);
    ASSERT_NE(set.body, nullptr);
    const Vec3 c = BoxCentre(set.body->mesh);
    // The body starts 3 off centre. At the game's own size it stays off by 3 x 14.265 = 42.795; at
    // 2.38 it must end at 0.
    EXPECT_NEAR(c.x, r.centred ? 0.0f : 3.0f * 6.0f * r.scale, 1e-2f);
  }
}

TEST_F(CarAssemblyTest, TheVkAxisFlagsTurnTheCarRound) {
  ThreeDSModel* model = Keep(Load("suv.3ds", CarDesc({"paint.tga"})));
  CarModelSet set;
  BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, kCarAxisMirrorTyres | kCarAxisMirrorVertices, 2.3775f);
  const float k = 14.265f;
  // Bit 1: tyre positions mirrored in x and z. Bit 2: every vertex too.
  EXPECT_NEAR(set.tyres[0]->position.x, -14.0f * k, 1e-3f);
  EXPECT_NEAR(set.tyres[0]->position.y, -4.0f * k, 1e-3f);
  EXPECT_NEAR(set.tyres[0]->position.z, -25.0f * k, 1e-3f);
  SceneNode* brake = model->FindNodeObject("BrakeL");
  // BrakeL starts at (-8, 3, -40), so both signs change: the markers are mirrored along with the
  // car.
  EXPECT_NEAR(brake->position.x, 8.0f * k, 1e-3f);
  EXPECT_NEAR(brake->position.z, 40.0f * k, 1e-3f);
}

TEST_F(CarAssemblyTest, AxisFlagBitZeroTurnsTheTyres) {
  ThreeDSModel* model = Keep(Load("turned.3ds", CarDesc({"paint.tga"})));
  MeshObject* tyre = model->FindMesh("TireRF");
  // Copied before the build, which turns the vertices in place.
  const Vec3 corner = tyre->mesh->vertices[0].position;
  CarModelSet set;
  // A scale of 1/6 makes the factor 6 x 1/6 = 1, so the numbers below are the model's own. It also
  // selects re-centring, which changes nothing here as the body already lies around zero.
  BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, kCarAxisTurnTyres, 1.0f / 6.0f);
  // (x, y, z) becomes (y, -z, -x) for the position and every vertex.
  EXPECT_NEAR(set.tyres[0]->position.x, -4.0f, 1e-4f);
  EXPECT_NEAR(set.tyres[0]->position.y, -25.0f, 1e-4f);
  EXPECT_NEAR(set.tyres[0]->position.z, -14.0f, 1e-4f);
  const Vec3 turned = set.tyres[0]->mesh->MaxCorner();
  // The tyre's half sizes are (2, 5, 5). After the turn x holds the old y, 5, and z the old x, 2.
  // The absolute value makes the check independent of which corner was read.
  EXPECT_NEAR(turned.x, std::fabs(corner.y), 1e-3f);
  EXPECT_NEAR(turned.z, std::fabs(corner.x), 1e-3f);
}

TEST_F(CarAssemblyTest, EuropeanModelsAreRecentredAndGetTheirLowerDetailTyres) {
  ModelSpec desc = CarDesc({"paint.tga"});
  desc.objects[0] = Box("Body", 15, 6, 40, "m0", 3.0f);
  ThreeDSModel* model = Keep(Load("bmw.3ds", desc));
  // Without a body and with the right front tyre under another name, so that its lookup has to
  // fall back. The lower-detail body is added under a name that is not the main body's.
  ModelSpec lodDesc = CarDesc({"paint.tga"}, false, {"Tire2R", "TireLF", "TireRB", "TireLB"});
  lodDesc.objects.push_back(Box("LodBody", 15, 6, 40, "m0"));
  lodDesc.nodes.push_back(At("LodBody", 20, 0, 0, 0));
  ThreeDSModel* lod1 = Keep(Load("bmwLOD1.3ds", lodDesc));
  ThreeDSModel* lod2 = Keep(Load("bmwLOD2.3ds", lodDesc));
  // The lower-detail models are prepared first, with the same scale as the main one:
  // BuildCarModelSet takes them already scaled, as the next check shows with 40 x 0.12 = 4.8.
  PrepareLodModel(lod1, 0, 0.02f);
  PrepareLodModel(lod2, 0, 0.02f);
  EXPECT_NEAR(lod1->FindMesh("LodBody")->mesh->MaxCorner().z, 40.0f * 0.12f, 1e-4f);

  CarModelSet set;
  BuildCarModelSet(&set, model, lod1, lod2, nullptr, 0, 0.02f);
  const Vec3 c = BoxCentre(set.body->mesh);
  EXPECT_NEAR(c.x, 0.0f, 1e-5f);
  EXPECT_NEAR(c.y, 0.0f, 1e-5f);
  EXPECT_NEAR(c.z, 0.0f, 1e-5f);
  EXPECT_EQ(set.lodBody1, lod1->FindMesh("LodBody"));
  EXPECT_EQ(set.lodBody2, lod2->FindMesh("LodBody"));
  // Each main tyre draws the lower-detail tyres from 550 and 900 on: the right
  // front one found as "Tire2R", the others by their own names.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(set.tyres[i], nullptr);
    LodEntry* first = set.tyres[i]->lods->first;
    ASSERT_NE(first, nullptr) << i;
    EXPECT_EQ(first->distance, 550.0f);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->distance, 900.0f);
  }
  // Two entries, one for each lower-detail model, for each of the four tyres.
  EXPECT_EQ(set.lodEntries.size(), 8u);
  // The markers follow the body as it is centred (by 3 before the scale
  // 0.12), are scaled, and move on by the shift of the body's first corner.
  const SceneNode* head = model->FindNodeObject("HeadR");
  // The 0.36 is the body's offset of 3 times 0.12. For x this gives 7.64 x 0.12 + 0.36 = 1.2768.
  EXPECT_NEAR(head->position.x, (8.0f - 0.36f) * 0.12f + 0.36f, 1e-5f);
  EXPECT_NEAR(head->position.y, (2.0f - 0.36f) * 0.12f + 0.36f, 1e-5f);
  EXPECT_NEAR(head->position.z, (40.0f - 0.36f) * 0.12f + 0.36f, 1e-5f);
  // The tyres follow the body as it is centred, so they keep their places
  // on it.
  EXPECT_NEAR(set.tyres[0]->position.x, (14.0f - 3.0f) * 0.12f, 1e-5f);
  // (25 - 3) x 0.12 = 2.64. Here the offset is taken off before scaling and nothing is added back,
  // unlike for the markers above.
  EXPECT_NEAR(set.tyres[0]->position.z, (25.0f - 3.0f) * 0.12f, 1e-5f);
}

TEST_F(CarAssemblyTest, AModelWithoutABodyOrATyreIsReportedAndBuildsNothing) {
  ThreeDSModel* bare = Keep(Load("nobody.3ds", CarDesc({"paint.tga"}, false)));
  CarModelSet set;
  // The capture has to start before the build and be read straight after it, since the whole of
  // the output is compared.
  testing::internal::CaptureStdout();
  BuildCarModelSet(&set, bare, nullptr, nullptr, nullptr, 0, 0.02f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No body!\n");
  EXPECT_EQ(set.body, nullptr);

  for (const auto& [missing, line] : {std::pair{0, "Could not find wheel 0\n"}, {3, "Could not find wheel 3\n"}}) {
    std::vector<std::string> tyres = {"TireRF", "TireLF", "TireRB", "TireLB"};
    // Replaces one of the four names with one the lookup does not know. The other three are found,
    // so exactly one line is expected.
    tyres[size_t(missing)] = "Tyre";
    ThreeDSModel* model = Keep(Load("notyre" + std::to_string(missing) + ".3ds", CarDesc({"paint.tga"}, true, tyres)));
    CarModelSet partial;
    testing::internal::CaptureStdout();
    BuildCarModelSet(&partial, model, nullptr, nullptr, nullptr, 0, 0.02f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_EQ(partial.tyres[missing], nullptr);
  }

  // A race car from an empty set says what it lacks and does not fall over.
  BasicCar car;
  testing::internal::CaptureStdout();
  // Uses the set from the bodiless model above, which has neither body nor tyres. The car is still
  // set up as far as possible: its wheels get their parent even without a tyre.
  EXPECT_EQ(BuildRaceCar(&textures, &car, &set, nullptr, nullptr, nullptr, 3, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No tyre 0\nNo tyre 1\nNo tyre 2\nNo tyre 3\nNo carbody!\nno mesh\n");
  EXPECT_EQ(car.body, nullptr);
  for (Wheel& w : car.wheels) {
    EXPECT_EQ(w.tyre, nullptr);
    EXPECT_EQ(w.parent, &car);
  }
  // Placing and stepping such a car must cope with the null body and tyres; a position that is no
  // longer finite would show a calculation gone wrong.
  car.Place(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(0, 0, 0));
  car.Step(0.1f, 3.0f, 0.0f, 0, 0.0f, 0);
  EXPECT_TRUE(std::isfinite(car.position.x));
  testing::internal::CaptureStdout();
  EXPECT_EQ(BuildRaceCar(&textures, nullptr, &set, nullptr, nullptr, nullptr, 3, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no car\n");
}

TEST_F(CarAssemblyTest, MeshesWithoutFacesOrCornersBuildWithoutHarm) {
  ModelSpec desc = CarDesc({"paint.tga"});
  for (ObjectSpec& o : desc.objects) o.mesh.writeFaces = false;  // corners but no faces
  // Object 0 is the body, so 1 is the first tyre. Clearing the mapping with the vertices keeps the
  // two lists equally long.
  desc.objects[1].mesh.vertices.clear();                          // TireRF: nothing at all
  desc.objects[1].mesh.mapping.clear();
  ThreeDSModel* model = Keep(Load("hollow.3ds", desc));
  CarModelSet set;
  EXPECT_EQ(BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 0, 0.02f), 0);
  ASSERT_NE(set.body, nullptr);
  BasicCar car;
  BuildRaceCar(&textures, &car, &set, nullptr, nullptr, nullptr, 3, nullptr);
  car.Place(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(0, 0, 0));
  for (int step = 0; step < 20; ++step) car.Step(0.1f, 5.0f, 0.0f, 0, 0.0f, 0);
  EXPECT_TRUE(std::isfinite(car.position.x) && std::isfinite(car.position.z));
  // A wide blow at the car's own place sends these hollow meshes through the denting code as well.
  // There is nothing to compare; the test is that it returns.
  car.ApplyImpact(car.position, Vec3(1, 0, 0), 50.0f);
  ReleaseRaceCarParts(&car);
}

TEST_F(CarAssemblyTest, LowerDetailModelsWithoutABodyUseTheirOwnTyreNames) {
  // With no body in the model these four names are the ones looked up, so silence means that all
  // were found.
  ThreeDSModel* lamp = Keep(Load("lamplod.3ds", CarDesc({}, false, {"Tire1L", "Tire2L", "Tire1R", "Tire2R"})));
  testing::internal::CaptureStdout();
  PrepareLodModel(lamp, 0, 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The third name is one a model with a body would use. Here it is not accepted, so wheel 2 is
  // reported, while the other three are still found.
  ThreeDSModel* odd = Keep(Load("odd.3ds", CarDesc({}, false, {"Tire1L", "Tire2L", "TireRB", "Tire2R"})));
  testing::internal::CaptureStdout();
  PrepareLodModel(odd, 0, 1.0f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not find wheel 2\n");
}

TEST_F(CarAssemblyTest, PaintKeywordsChromeAndTheBrakeLight) {
  // Three maps, one for each behaviour: m0 carries the paint keyword, m1 is the spoiler and m2 the
  // brake light. Each gets four of the body's twelve faces.
  ThreeDSModel* model = Keep(Load("porsche.3ds", CarDesc({"PORSCHE1.TGA", "SPOILER.TGA", "TBRKOFF.TGA"})));
  ModelSpec lodDesc = CarDesc({"PORSCHE1.TGA"}, false);
  lodDesc.objects.push_back(Box("LodBody", 15, 6, 40, "m0"));
  lodDesc.nodes.push_back(At("LodBody", 20, 0, 0, 0));
  ThreeDSModel* lod = Keep(Load("porLOD1.3ds", lodDesc));
  PrepareLodModel(lod, 0, 0.02f);
  Texture* chrome = textures.Load((Dir() + "chrome.tga").c_str(), kTextureDeviceBit);

  CarModelSet set;
  BuildCarModelSet(&set, model, lod, nullptr, chrome, 0, 0.02f);
  // The chrome goes on every textured body material, whose maps lose their
  // mip flag.
  for (const char* name : {"m0", "m1", "m2"}) {
    Material* m = nullptr;
    // Walks the model's material list by name; m stays null when the name is missing, which the
    // assertion below catches.
    for (auto* c = model->materials.head; c; c = c->next)
      if (std::string(c->object->name.Get()) == name) m = c->object;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->texture2, chrome) << name;
    EXPECT_EQ(m->reserved, 2);
    EXPECT_EQ(m->texture->flags & kTextureMipmaps, 0);
  }

  PlayerCar1 car;
  BuildRaceCar(&textures, &car, &set, nullptr, nullptr, nullptr, 8, nullptr);
  // Variant 0 is the picture the model came with, variant 1 the black one written in SetUp.
  const std::string paint0 = Dir() + "PORSCHE1.TGA";
  ASSERT_NE(car.paintTextures[0], nullptr);
  EXPECT_EQ(std::string(car.paintTextures[0]->name.Get()), paint0);
  ASSERT_NE(car.paintTextures[1], nullptr);
  EXPECT_STREQ(car.paintTextures[1]->name.Get(), "zd.dat/eutex/pors_blk.jpg");
  EXPECT_EQ(car.paintTextures[1]->flags, kTextureDeviceBit);
  // The body's materials are the car's own.
  Material* tx1 = nullptr;
  // The list is a new array that ends with a null pointer: the loop stops there, and the array,
  // but not the materials, is deleted by the caller.
  Material** list = car.body->mesh->ListMaterials();
  for (Material** m = list; *m; ++m) {
    if (std::string((*m)->name.Get()) == "tx1") tx1 = *m;
    if ((*m)->texture && std::string((*m)->texture->name.Get()) == paint0) {
      EXPECT_STREQ((*m)->name.Get(), "tx1");
    }
  }
  delete[] list;
  ASSERT_NE(tx1, nullptr);
  // Renaming to "tx1" happened on the car's copy: the model's own material is still called m0, so
  // further cars can be built from the set.
  EXPECT_EQ(model->FindMesh("Body")->mesh->polygons[0].material->name.Get(), std::string("m0"));
  // The brake light: unlit, without the chrome.
  ASSERT_NE(car.brakeLightMaterial, nullptr);
  EXPECT_EQ(car.brakeLightMaterial->shadeMode, 0);
  EXPECT_EQ(car.brakeLightMaterial->texture2, nullptr);
  EXPECT_EQ(std::string(car.brakeLightMaterial->texture->name.Get()), Dir() + "TBRKOFF.TGA");

  car.SetPaint(1);
  EXPECT_EQ(tx1->texture, car.paintTextures[1]);
  // All faces of the lower-detail body are in one group, so polygon 0 is enough to check that
  // SetPaint reaches this body too.
  Material* lodTx1 = car.lodBodies[0]->mesh->polygons[0].material;
  EXPECT_STREQ(lodTx1->name.Get(), "tx1");
  EXPECT_EQ(lodTx1->texture, car.paintTextures[1]);
  // The entry the body draws from 450 on wears the same material.
  ASSERT_NE(car.body->lods->first, nullptr);
  EXPECT_EQ(car.body->lods->first->distance, 450.0f);
  EXPECT_EQ(car.body->lods->first->mesh->polygons[0].material, lodTx1);
  car.SetPaint(2);  // no such variant: nothing changes
  EXPECT_EQ(tx1->texture, car.paintTextures[1]);
  // Variants run from 0 to 5. An unchecked 6 would land on the first "tx2" paint, since the paints
  // lie in rows of six.
  car.SetPaint(-1);
  car.SetPaint(6);
  EXPECT_EQ(tx1->texture, car.paintTextures[1]);
  car.SetPaint(0);
  EXPECT_EQ(tx1->texture, car.paintTextures[0]);
  ReleaseRaceCarParts(&car);
}

TEST_F(CarAssemblyTest, ThePaintOfEachPaintableMaterial) {
  carfixture::FixtureCar f;
  Image picture(4, 4, Rgb24);
  // Owns the textures made by the lambda below, which hands out plain pointers; they have to
  // outlive the materials that use them.
  std::vector<std::unique_ptr<Texture>> pictures;
  const auto picture_ = [&](const char* name) {
    pictures.push_back(std::make_unique<Texture>(&picture, name, 0, 0));
    return pictures.back().get();
  };
  Material one, two, three, plain, bare;
  one.name.Set("TX1");  // the names are compared without regard to case
  two.name.Set("tx2");
  three.name.Set("Tx3");
  plain.name.Set("glass");
  bare.name.Set("tx1");  // no texture: left alone
  for (Material* m : {&one, &two, &three, &plain}) m->texture = picture_("model");
  // Replaces the fixture's polygons by five that only carry a material. The count must match the
  // new array, as SetPaint goes over the mesh's faces.
  MeshData& mesh = *f.body->mesh;
  delete[] mesh.polygons;
  mesh.polygonCount = 5;
  mesh.polygons = new MeshPolygon[5];
  Material* materials[5] = {&one, &two, &three, &plain, &bare};
  for (int i = 0; i < 5; ++i) mesh.polygons[i].material = materials[i];
  // Three rows of six: "tx1" at 0 to 5, "tx2" at 6 to 11, "tx3" at 12 to 17. The paint of a
  // material is at 6 x row + variant, so index 9 is "tx2" in variant 3.
  for (int i = 0; i < 18; ++i) f.car.paintTextures[i] = picture_("paint");
  f.car.paintTextures[6 + 3] = nullptr;  // no "tx2" paint of variant 3

  f.car.SetPaint(2);
  EXPECT_EQ(one.texture, f.car.paintTextures[2]);
  EXPECT_EQ(two.texture, f.car.paintTextures[6 + 2]);
  EXPECT_EQ(three.texture, f.car.paintTextures[12 + 2]);
  EXPECT_STREQ(plain.texture->name.Get(), "model");
  EXPECT_EQ(bare.texture, nullptr);
  f.car.SetPaint(3);
  EXPECT_EQ(one.texture, f.car.paintTextures[3]);
  // Index 9 is empty, so this material keeps the paint of variant 2 from index 8 while the other
  // two move on.
  EXPECT_EQ(two.texture, f.car.paintTextures[6 + 2]);  // kept
  EXPECT_EQ(three.texture, f.car.paintTextures[12 + 3]);
  f.car.paintTextures[4] = nullptr;  // without a "tx1" paint nothing changes
  f.car.SetPaint(4);
  EXPECT_EQ(one.texture, f.car.paintTextures[3]);
  // Index 16 does hold a "tx3" paint, yet it is not used: the missing "tx1" paint stops the whole
  // change.
  EXPECT_EQ(three.texture, f.car.paintTextures[12 + 3]);
  // The materials are locals and go before the fixture car does, so the mesh must not be left
  // pointing at them.
  for (int i = 0; i < 5; ++i) mesh.polygons[i].material = nullptr;
}

TEST_F(CarAssemblyTest, ClonesWithAPaintFileKeepTheSpoiler) {
  ThreeDSModel* model = Keep(Load("tt.3ds", CarDesc({"paint.tga", "SPOILER.TGA"})));
  CarModelSet set;
  BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 0, 0.02f);
  std::vector<Material*> own;
  // Collects the materials made for this clone. The caller has to delete them, since the clone's
  // polygons just point at them.
  MeshObject* clone = CloneMeshNodeRepainted(set.body, &textures, "zd.dat/eutex/pors_blk.jpg", &own);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(own.size(), 1u);  // the spoiler's material stays the model's
  Texture* paint = textures.Find("zd.dat/eutex/pors_blk.jpg");
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->format, int(Rgb565));
  for (int f = 0; f < clone->mesh->polygonCount; ++f) {
    const Material* m = clone->mesh->polygons[f].material;
    const std::string map = m->texture->name.Get();
    if (map.find("SPOILER") != std::string::npos) {
      // The same pointer as in the set, not a copy: spoiler faces go on sharing the model's
      // material.
      EXPECT_EQ(m, set.body->mesh->polygons[f].material);
    } else {
      EXPECT_EQ(m->texture, paint);
      EXPECT_NE(m, set.body->mesh->polygons[f].material);
    }
  }
  // A paint picture that cannot be read leaves the model's pictures.
  std::vector<Material*> own2;
  testing::internal::CaptureStdout();
  MeshObject* plain = CloneMeshNodeRepainted(set.body, &textures, "zd.dat/eutex/missing.jpg", &own2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cloning failed\n");
  // A clone is still made when the picture fails. The textures are compared, not the materials,
  // because the clone may have materials of its own.
  EXPECT_EQ(plain->mesh->polygons[0].material->texture, set.body->mesh->polygons[0].material->texture);
  // The clones go first, then the materials their polygons point at.
  delete clone;
  delete plain;
  for (Material* m : own) delete m;
  for (Material* m : own2) delete m;
}

TEST_F(CarAssemblyTest, TheChosenSuvIsHeavyWithABiggerRectangle) {
  ThreeDSModel* model = Keep(Load("suv2.3ds", CarDesc({"paint.tga"})));
  CarModelSet set;
  // 6 is bits 1 and 2, the two mirror flags together.
  BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 6, 2.3775f);
  const int type = VehicleTypeOfChosenCar(4);
  EXPECT_EQ(type, 10);
  std::unique_ptr<Car> car(NewCarOfType(type));
  ASSERT_NE(dynamic_cast<SuvCar*>(car.get()), nullptr);
  BuildRaceCar(&textures, car.get(), &set, nullptr, nullptr, nullptr, type, nullptr);
  EXPECT_EQ(car->massFactor, 2.25f);
  // Half width 24 and half length 60, going round from the left rear corner by the left front and
  // right front to the right rear.
  const Vec2 corners[4] = {{-24, -60}, {-24, 60}, {24, 60}, {24, -60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(car->collisionRect->localCorners[i].x, corners[i].x);
    EXPECT_EQ(car->collisionRect->localCorners[i].y, corners[i].y);
  }
  for (int t : {6, 0}) {
    BasicCar other;
    BuildRaceCar(&textures, &other, &set, nullptr, nullptr, nullptr, t, nullptr);
    // Corner 2 is the right front one, with both signs positive, so it shows the half width and
    // half length directly.
    EXPECT_EQ(other.collisionRect->localCorners[2].x, t == 6 ? 32.0f : 20.0f);
    EXPECT_EQ(other.collisionRect->localCorners[2].y, t == 6 ? 80.0f : 44.0f);
    ReleaseRaceCarParts(&other);
  }
  // Four tyres sharing the set's meshes, a body of its own.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(car->wheels[i].tyre, nullptr);
    EXPECT_EQ(car->wheels[i].tyre->mesh, set.tyres[i]->mesh);
    EXPECT_EQ(car->wheels[i].parent, car.get());
  }
  // Dents move a mesh's vertices, so the body needs its own mesh or every car built from this set
  // would be dented together.
  EXPECT_NE(car->body->mesh, set.body->mesh);
  EXPECT_EQ(car->body->parent, car.get());
  ReleaseRaceCarParts(car.get());
}

TEST_F(CarAssemblyTest, TwinRearTyresRideOnTheBody) {
  ModelSpec desc = CarDesc({"paint.tga"});
  // A second left rear tyre, 4 further out than the first at x = -14. No right twin is added, so
  // one side alone must work.
  desc.objects.push_back(Box("TireLB2", 2, 5, 5, "tyre"));
  desc.nodes.push_back(At("TireLB2", 30, -18, -4, -25));
  ThreeDSModel* model = Keep(Load("truck.3ds", desc));
  CarModelSet set;
  BuildCarModelSet(&set, model, nullptr, nullptr, nullptr, 0, 0.02f);
  MeshObject* twin = model->FindMesh("TireLB2");
  EXPECT_EQ(twin->parent, set.body);
  EXPECT_EQ(model->FindMesh("TireRB2"), nullptr);

  // The axis flags turn and mirror a twin's place but not its corners.
  ThreeDSModel* turned = Keep(Load("trucktwin.3ds", desc));
  CarModelSet other;
  BuildCarModelSet(&other, turned, nullptr, nullptr, nullptr, kCarAxisTurnTyres | kCarAxisMirrorTyres, 2.3775f);
  const float k = 14.265f;
  MeshObject* turnedTwin = turned->FindMesh("TireLB2");
  EXPECT_NEAR(turnedTwin->position.x, 4.0f * k, 1e-3f);  // (-18, -4, -25): turned (-4, 25, 18), mirrored
  EXPECT_NEAR(turnedTwin->position.y, 25.0f * k, 1e-3f);
  EXPECT_NEAR(turnedTwin->position.z, -18.0f * k, 1e-3f);
  // The half width 2 is still along x: 2 x 14.265 = 28.53. Turned corners would give 5 x 14.265 =
  // 71.325 instead.
  EXPECT_NEAR(turnedTwin->mesh->MaxCorner().x, 2.0f * k, 1e-3f);
  EXPECT_NEAR(turnedTwin->mesh->MaxCorner().y, 5.0f * k, 1e-3f);
}

TEST_F(CarAssemblyTest, LowerDetailModelsOfTheVkKindAreMirrored) {
  ModelSpec lodDesc = CarDesc({"paint.tga"}, false);
  lodDesc.objects.push_back(Box("LodBody", 15, 6, 40, "m0", 3.0f));
  lodDesc.nodes.push_back(At("LodBody", 20, 0, 0, 0));
  ThreeDSModel* lod = Keep(Load("basilod1.3ds", lodDesc));
  // 1/6 again makes the factor 1. The body keeps its offset of 3, so the mirroring shows in its
  // uneven ends.
  PrepareLodModel(lod, kCarAxisMirrorTyres | kCarAxisMirrorVertices, 1.0f / 6.0f);
  const MeshData* body = lod->FindMesh("LodBody")->mesh;
  EXPECT_NEAR(body->MinCorner().x, -18.0f, 1e-4f);  // -12..18 mirrored
  EXPECT_NEAR(body->MaxCorner().x, 12.0f, 1e-4f);
  EXPECT_NEAR(body->MinCorner().z, -43.0f, 1e-4f);  // -37..43 mirrored
  EXPECT_NEAR(body->MinCorner().y, -3.0f, 1e-4f);   // y stays
  EXPECT_NEAR(lod->FindMesh("TireRF")->position.x, -14.0f, 1e-4f);
}

TEST_F(CarAssemblyTest, ClonesShareOrCopyTheMesh) {
  carfixture::FixtureCar f;
  f.body->name.Set("Body");
  f.body->flags = kNodeNoDescend;
  f.body->pivot = Vec3(1, 2, 3);
  MeshObject* shared = CloneMeshNode(f.body.get());
  MeshObject* deep = CloneMeshNodeDeep(f.body.get());
  EXPECT_EQ(shared->mesh, f.body->mesh);
  EXPECT_EQ(shared->lods, f.body->lods);
  EXPECT_NE(deep->mesh, f.body->mesh);
  EXPECT_NE(deep->lods, f.body->lods);
  // The fixture's nose vertex, so the deep copy carries the vertex data and not just an empty mesh
  // of the same size.
  EXPECT_EQ(deep->mesh->vertices[2].position.z, 30.0f);
  for (MeshObject* c : {shared, deep}) {
    EXPECT_STREQ(c->name.Get(), "Body");
    EXPECT_EQ(c->flags, kNodeNoDescend);
    EXPECT_EQ(c->pivot.y, 2.0f);
    // Clones start unattached; BuildRaceCar's result shows the body being given the car as its
    // parent afterwards.
    EXPECT_EQ(c->parent, nullptr);
  }
  EXPECT_EQ(CloneMeshNode(nullptr), nullptr);
  EXPECT_EQ(CloneMeshNodeDeep(nullptr), nullptr);
  EXPECT_EQ(CloneMeshNodeRepainted(nullptr, nullptr, nullptr), nullptr);
  // The shared clone points at the fixture's mesh and must not delete it; the read below would
  // otherwise touch freed memory.
  delete shared;
  delete deep;
  EXPECT_EQ(f.body->mesh->vertices[2].position.z, 30.0f);  // still there
}

TEST_F(CarAssemblyTest, OffsetNodeTreeMovesTheFollowingSiblingsAndTheirChildren) {
  SceneNode parent, first, second, child, before;
  before.Attach(&parent);
  second.Attach(&parent);
  first.Attach(&parent);  // children: first, second, before
  child.Attach(&second);
  // The offset is subtracted, so nodes at zero end at (-1, -2, -3). The siblings ahead of the
  // given node and its parent are left alone.
  OffsetNodeTree(&second, Vec3(1, 2, 3));
  EXPECT_EQ(first.position.x, 0.0f);
  EXPECT_EQ(second.position.x, -1.0f);
  EXPECT_EQ(child.position.y, -2.0f);
  EXPECT_EQ(before.position.z, -3.0f);
  EXPECT_EQ(parent.position.x, 0.0f);
}

TEST_F(CarAssemblyTest, IsPaintableMaterial) {
  Image picture(4, 4, Rgb24);
  Material m;
  EXPECT_EQ(IsPaintableMaterial(&m), 0);  // no texture
  EXPECT_EQ(IsPaintableMaterial(nullptr), 0);
  // The picture's name decides, and its case matters: "UNDER" is refused while "under" is
  // paintable. SetPaint's comparison of material names, by contrast, ignores case.
  for (const auto& [name, paintable] : {std::pair{"eutex/BODY.JPG", 1}, {"eutex/UNDER.JPG", 0},
                                        {"eutex/REARSPOILER.JPG", 0}, {"eutex/under.jpg", 1}}) {
    Texture t(&picture, name, 0, 0);
    m.texture = &t;
    EXPECT_EQ(IsPaintableMaterial(&m), paintable) << name;
    // The texture ends with this round of the loop, so the material, which lives on, must let go
    // of it first.
    m.texture = nullptr;
  }
}

}  // namespace
