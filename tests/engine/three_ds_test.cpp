/*
 * Builds small 3DS files from specs or raw chunks, saves them in a fixture folder, loads them with
 * ThreeDSModel and compares the result with values worked out by hand. Most tests fill a
 * ModelSpec, write it through Model and hold the loaded model in Loaded, which frees it when the
 * test ends. Expected positions are in the game's axes, while the specs hold file axes, so
 * ToFileAxes is used where a test wants to name a game position. The loader's lists run newest
 * first, so index 0 is the last object or material in the file.
 */
#include "engine/three_ds_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/recording_device.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace threeds;

namespace {
std::string Dir() {
  // The lambda runs once, on the first call, so the folder is created a single time and later
  // calls just copy the string.
  static const std::string dir = [] {
    std::string d = std::string(KR_TEST_DIR) + "/engine_3ds_fixtures";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The tests share one folder, so each needs file names no other test uses; otherwise tests running
// side by side would overwrite each other's input. An existing file of the same name is replaced.
std::string Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = Dir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// With grey at 0 or above the picture is one flat grey, as an opacity map needs. Otherwise it has
// vertical stripes whose green alternates between 0 and 40. The 8 x 8 size matters to the mip
// count checked in MaterialsBlendAndAssign.
void SaveTga(const std::string& name, int bits, int grey = -1) {
  Picture p(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (grey >= 0)
        p.Set(x, y, grey, grey, grey);
      else
        p.Set(x, y, 200, 40 * (x & 1), 10, 255);
  Save(name, WriteTga(p, bits));
}

// Owns a loaded model and destroys what it made.
struct Loaded {
  // Without a shared list the shorter constructor is used and the model works with a texture list
  // of its own. The fixture folder is passed with a trailing slash, since texture names are
  // appended to it directly.
  explicit Loaded(const std::string& path, TextureList* shared = nullptr)
      : model(shared ? new ThreeDSModel(path.c_str(), (Dir() + "/").c_str(), shared)
                     : new ThreeDSModel(path.c_str(), (Dir() + "/").c_str())) {}
  // The contents go first, while the model that lists them still exists. Being a destructor, this
  // also runs when an ASSERT leaves the test early.
  ~Loaded() {
    model->DestroyContents();
    delete model;
  }
  ThreeDSModel* operator->() const { return model; }
  ThreeDSModel* model;
};

std::string Model(const std::string& name, const ModelSpec& desc) { return Save(name, WriteModel(desc)); }

// One right triangle in the game's axes, moved along x by dx: with dx = 5 its corners have x = 5,
// 6 and 5. Its front faces +z, as AxesTurnAndFacesAreReversed checks.
ObjectSpec Triangle(const std::string& name, float dx = 0) {
  return MeshObjectSpec(name, {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}}, {{0, 1, 2}});
}

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

// Puts ready-made chunks inside the scene chunk of a main chunk, for content that a ModelSpec
// cannot express, such as chunks in the wrong place.
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& scene) {
  ChunkWriter w;
  w.Begin(0x4D4D);
  w.Begin(0x3D3D);
  w.Raw(scene);
  w.End();
  w.End();
  return w.bytes;
}
}  // namespace

TEST(ThreeDS, AxesTurnAndFacesAreReversed) {
  ModelSpec desc;
  ObjectSpec o;
  o.name = "Box";
  // Filled in directly, not through MeshObjectSpec, so these coordinates reach the file
  // unconverted.
  o.mesh.vertices = {{1, 2, 3}, {0, 0, 0}, {1, 0, 0}};
  o.mesh.faces = {{0, 1, 2}};
  o.mesh.mapping = {{0.25f, 0.5f}, {0, 0}, {1, 0.75f}};
  desc.objects.push_back(o);
  Loaded m(Model("axes.3ds", desc));
  ASSERT_EQ(m->loadFailed, 0);
  EXPECT_STREQ(m->root->name.Get(), "Autodesk3DS");
  EXPECT_STREQ(m->path, (Dir() + "/axes.3ds").c_str());
  ASSERT_EQ(m->MeshCount(), 1);
  MeshObject* mesh = m->MeshAt(0);
  EXPECT_STREQ(mesh->name.Get(), "Box");
  EXPECT_EQ(mesh->parent, m->root);
  ExpectVec(mesh->position, 0, 0, 0);
  EXPECT_FLOAT_EQ(mesh->local.m[0][0], 1);
  MeshData* d = mesh->mesh;
  // A file point (x, y, z) becomes (-x, z, -y), so (1, 2, 3) becomes (-1, 3, -2). This mapping
  // mirrors space, and the vertex order of each face is reversed to keep its front side in front.
  ExpectVec(d->vertices[0].position, -1, 3, -2);
  ASSERT_EQ(d->polygonCount, 1);
  EXPECT_EQ(d->polygons[0].vertices[0], &d->vertices[2]);
  EXPECT_EQ(d->polygons[0].vertices[2], &d->vertices[0]);
  // After the reversal corner 2 is file vertex 0, whose mapping is (0.25, 0.5); v is negated on
  // loading and u is kept.
  EXPECT_FLOAT_EQ(d->polygons[0].uv0[2].x, 0.25f);
  EXPECT_FLOAT_EQ(d->polygons[0].uv0[2].y, -0.5f);
  EXPECT_EQ(d->polygons[0].material, &gThreeDSDefaultMaterial);
  EXPECT_GT(mesh->bounds.radius, 0);
  // A face written in the game's order with MeshObjectSpec faces +z there.
  ModelSpec front;
  front.objects.push_back(Triangle("T"));
  Loaded f(Model("front.3ds", front));
  f->MeshAt(0)->mesh->ComputeNormals();
  ExpectVec(f->MeshAt(0)->mesh->polygons[0].faceNormal, 0, 0, 1);
}

TEST(ThreeDS, ConvertAxesHelpers) {
  ExpectVec(ConvertPointAxes(Vec3(1, 2, 3)), -1, 3, -2);
  const Quat q = ConvertQuatAxes(Quat{1, 2, 3, 4});
  EXPECT_FLOAT_EQ(q.x, -1);
  EXPECT_FLOAT_EQ(q.y, 3);
  EXPECT_FLOAT_EQ(q.z, -2);
  EXPECT_FLOAT_EQ(q.w, 4);
  // Turning in file axes then converting equals converting then turning.
  const Matrix4 r = Matrix4::EulerRotation(0.3f, -0.7f, 1.1f);
  // Unequal angles and coordinates keep a swapped axis or a wrong sign from cancelling out. The
  // converted matrix must do to a converted point what the original does to the original point.
  const Vec3 p(0.5f, -2, 4);
  const Vec3 a = ConvertPointAxes(p.Transformed(r));
  const Vec3 b = ConvertPointAxes(p).Transformed(ConvertMatrixAxes(r));
  ExpectVec(a, b.x, b.y, b.z);
}

TEST(ThreeDS, MeshesAreListedNewestFirst) {
  ModelSpec desc;
  desc.objects = {Triangle("A"), Triangle("B", 5)};
  Loaded m(Model("order.3ds", desc));
  ASSERT_EQ(m->MeshCount(), 2);
  EXPECT_STREQ(m->MeshAt(0)->name.Get(), "B");
  EXPECT_STREQ(m->MeshAt(1)->name.Get(), "A");
  // An index outside the list, on either side, gives null. Name lookup is case sensitive, so "a"
  // does not find "A".
  EXPECT_EQ(m->MeshAt(2), nullptr);
  EXPECT_EQ(m->MeshAt(-1), nullptr);
  EXPECT_EQ(m->FindMesh("A"), m->MeshAt(1));
  EXPECT_EQ(m->FindMesh("a"), nullptr);
}

TEST(ThreeDS, MaterialsBlendAndAssign) {
  SaveTga("skin24.tga", 24);
  SaveTga("skin32.tga", 32);
  SaveTga("mask.tga", 24, 51);
  ModelSpec desc;
  auto material = [](const std::string& name) {
    MaterialSpec m;
    m.name = name;
    return m;
  };
  MaterialSpec plain = material("plain");
  plain.r = 255;
  // Colour bytes are scaled by 1/255, so 51 becomes the 0.2 checked below.
  plain.g = 51;
  plain.b = 0;
  plain.shading = 1;
  MaterialSpec glass = material("glass");
  glass.transparencyPercent = 40;
  glass.twoSided = true;
  MaterialSpec glow = material("glow");
  glow.additive = true;
  // Differs from "glow" only in its 32-bit map, and the table below shows the effect: the source
  // blend factor changes from 1 to 4 while the destination stays 1.
  MaterialSpec glowAlpha = material("glowAlpha");
  glowAlpha.additive = true;
  glowAlpha.map0 = "skin32.tga";
  MaterialSpec painted = material("painted");
  painted.map0 = "skin24.tga";
  painted.map1 = "skin24.tga";
  MaterialSpec masked = material("masked");
  masked.map0 = "skin24.tga";
  masked.opacityMap = "mask.tga";
  desc.materials = {plain, glass, glow, glowAlpha, painted};
  desc.materials.push_back(masked);
  ObjectSpec o = MeshObjectSpec("M", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
  // Three cases in one: face 7 does not exist in this three-face mesh and must be skipped,
  // "nothing" names no material and leaves face 2 on the default, and the groups come in another
  // order than the materials.
  o.mesh.groups = {{"glass", {1, 7}}, {"nothing", {2}}, {"plain", {0}}};
  desc.objects.push_back(o);
  Loaded m(Model("materials.3ds", desc));
  ASSERT_EQ(m->materials.count, 6);

  struct Expect {
    const char* name;
    int src, dst, transparency, shade, flags;
    float opacity;
  } cases[] = {
      {"plain", 1, 0, 0, 1, 0, 1.0f},
      {"glass", 4, 5, 1, 2, kMaterialBlended | kMaterialTwoSided, 0.6f},
      {"glow", 1, 1, 0, 2, kMaterialBlended, 1.0f},
      {"glowAlpha", 4, 1, 0, 2, kMaterialBlended, 1.0f},
      {"painted", 1, 0, 0, 2, kMaterialSecondMap, 1.0f},
      {"masked", 4, 5, 0, 2, kMaterialBlended, 1.0f},
  };
  for (const Expect& e : cases) {
    const Material* found = nullptr;
    for (auto* c = m->materials.head; c; c = c->next)
      if (std::string(c->object->name.Get()) == e.name) found = c->object;
    ASSERT_NE(found, nullptr) << e.name;
    EXPECT_EQ(found->srcBlend, e.src) << e.name;
    EXPECT_EQ(found->dstBlend, e.dst) << e.name;
    EXPECT_EQ(found->transparency, e.transparency) << e.name;
    EXPECT_EQ(found->shadeMode, e.shade) << e.name;
    EXPECT_EQ(found->flags, e.flags) << e.name;
    EXPECT_FLOAT_EQ(found->opacity, e.opacity) << e.name;
  }
  // Six materials were written and the list is newest first, so index 5 is "plain", 1 is "painted"
  // and 0 is "masked".
  const Material* first = m->materials.At(5);
  EXPECT_STREQ(first->name.Get(), "plain");
  EXPECT_FLOAT_EQ(first->r, 1.0f);
  EXPECT_FLOAT_EQ(first->g, 0.2f);
  EXPECT_FLOAT_EQ(first->b, 0.0f);

  const Material* painted0 = m->materials.At(1);
  ASSERT_NE(painted0->texture, nullptr);
  EXPECT_EQ(painted0->texture, painted0->texture2);
  EXPECT_STREQ(painted0->texture->name.Get(), (Dir() + "/skin24.tga").c_str());
  EXPECT_EQ(painted0->texture->flags, 3);

  // The opacity map's grey becomes the first map's alpha, mip levels included.
  const Material* maskedM = m->materials.At(0);
  const Texture* t = maskedM->texture;
  ASSERT_EQ(t->format, Argb32);
  // An 8 x 8 picture with its mip levels has 64 + 16 + 4 + 1 = 85 pixels. Pixel 84 is the 1 x 1
  // level, and since the mask is a flat 51, averaging must leave 51 there too. Alpha is the fourth
  // byte of a pixel.
  EXPECT_EQ(t->pixelCount, 85);
  EXPECT_NEAR(t->pixels[3], 51, 1);
  EXPECT_NEAR(t->pixels[84 * 4 + 3], 51, 1);
  EXPECT_EQ(m->textures->count, 2);  // skin24 once, skin32

  const MeshData* d = m->MeshAt(0)->mesh;
  EXPECT_EQ(d->polygons[0].material, first);
  EXPECT_STREQ(d->polygons[1].material->name.Get(), "glass");
  EXPECT_EQ(d->polygons[2].material, &gThreeDSDefaultMaterial);  // no such material
}

TEST(ThreeDS, SharedListLoadsEachTextureOnce) {
  SaveTga("shared.tga", 24);
  ModelSpec desc;
  MaterialSpec mat;
  mat.name = "m";
  mat.map0 = "shared.tga";
  desc.materials = {mat};
  desc.objects = {Triangle("T")};
  const std::string path = Model("shared.3ds", desc);
  // Declared before the models are made and still alive when both are deleted, because they keep a
  // pointer to it.
  TextureList shared;
  // Plain pointers replace Loaded here because the test needs to destroy the first model's
  // contents while the second still exists.
  auto* one = new ThreeDSModel(path.c_str(), (Dir() + "/").c_str(), &shared);
  auto* two = new ThreeDSModel(path.c_str(), (Dir() + "/").c_str(), &shared);
  EXPECT_EQ(shared.count, 1);
  EXPECT_EQ(one->materials.At(0)->texture, two->materials.At(0)->texture);
  EXPECT_EQ(one->textures, &shared);
  one->DestroyContents();  // deletes the shared list's textures
  EXPECT_EQ(shared.count, 0);
  // The second model must cope with a shared list that the first has already emptied. Its
  // materials' textures are gone by now, so nothing else may be done with it.
  two->DestroyContents();
  delete one;
  delete two;
}

TEST(ThreeDS, CamerasLensRangesAndTargets) {
  ModelSpec desc;
  ObjectSpec wide;
  wide.kind = ObjectSpec::kCamera;
  wide.name = "Wide";
  // A lens of 90 gives the field of view of 1.0 checked below. This camera has no ranges, so its
  // far distance must be the default 1000, against 750 for the other one.
  wide.camera.lens = 90;
  ObjectSpec ranged;
  ranged.kind = ObjectSpec::kCamera;
  ranged.name = "Ranged";
  ranged.camera.hasRanges = true;
  ranged.camera.farRange = 750;
  desc.objects = {wide, ranged};
  desc.keyframer = true;
  NodeSpec camNode;
  camNode.track = NodeSpec::kCamera;
  camNode.nodeId = 0;
  camNode.name = "Wide";
  PositionKeySpec at;
  // ToFileAxes undoes the loader's conversion, so the camera ends up at (0, 0, -20) in the game's
  // axes.
  at.value = ToFileAxes(0, 0, -20);
  camNode.positions = {at};
  NodeSpec targetNode;
  targetNode.track = NodeSpec::kTarget;
  targetNode.nodeId = 1;
  // The target has the camera's name and is attached to it by that name; "Ranged" has no such node
  // and keeps a null target.
  targetNode.name = "Wide";
  PositionKeySpec aim;
  aim.value = ToFileAxes(10, 0, -20);
  targetNode.positions = {aim};
  desc.nodes = {camNode, targetNode};
  Loaded m(Model("cameras.3ds", desc));
  ASSERT_EQ(m->cameras.count, 2);
  Camera* w = m->cameras.At(1);
  Camera* r = m->cameras.At(0);
  EXPECT_STREQ(w->name.Get(), "Wide");
  EXPECT_NEAR(w->fieldOfView, 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(w->far, 1000.0f);
  EXPECT_FLOAT_EQ(r->far, 750.0f);
  EXPECT_EQ(w->flags & kNodeHidden, kNodeHidden);
  ExpectVec(w->position, 0, 0, -20);
  SceneNode* target = m->FindCameraTarget("Wide");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(w->target, target);
  EXPECT_STREQ(target->name.Get(), "Wide");
  ExpectVec(target->position, 10, 0, -20);
  EXPECT_EQ(r->target, nullptr);
  // The world matrix is read only after this update. From (0, 0, -20) to the target at (10, 0,
  // -20) the direction is (1, 0, 0), which must appear as the third row, the viewing axis.
  m->root->UpdateTransforms();
  ExpectVec(w->world.Row(2), 1, 0, 0);  // aims at its target
}

TEST(ThreeDS, LightsAndFog) {
  ModelSpec desc;
  ObjectSpec lamp;
  lamp.kind = ObjectSpec::kLight;
  lamp.name = "Lamp";
  lamp.light.position = ToFileAxes(1, 2, 3);
  lamp.light.hasColour = true;
  lamp.light.colour = {0.5f, 0.25f, 1};
  lamp.light.hasRanges = true;
  lamp.light.outer = 80;
  lamp.light.hasMultiplier = true;
  lamp.light.multiplier = 0.5f;
  ObjectSpec bare;
  bare.kind = ObjectSpec::kLight;
  bare.name = "Bare";
  desc.objects = {lamp, bare};
  desc.fog.present = true;
  desc.fog.colour = {0.1f, 0.2f, 0.3f};
  Loaded m(Model("lights.3ds", desc));
  ASSERT_EQ(m->lights.count, 2);
  Light* l = m->lights.At(1);
  EXPECT_EQ(l->kind, kLightPoint);
  ExpectVec(l->position, 1, 2, 3);
  EXPECT_FLOAT_EQ(l->g, 0.25f);
  EXPECT_FLOAT_EQ(l->range, 80);
  EXPECT_FLOAT_EQ(l->bounds.radius, 80);
  // The intensity is the file's multiplier times 1.8: 0.5 gives 0.9. The light without a
  // multiplier below counts as 2.2, and without ranges it reaches 300.
  EXPECT_FLOAT_EQ(l->intensity, 0.9f);
  Light* b = m->lights.At(0);
  EXPECT_FLOAT_EQ(b->range, 300);
  EXPECT_FLOAT_EQ(b->intensity, 2.2f * 1.8f);
  EXPECT_FLOAT_EQ(b->r, 1);
  EXPECT_EQ(b->parent, m->root);
  EXPECT_FLOAT_EQ(m->root->fog.r, 0.1f);
  EXPECT_FLOAT_EQ(m->root->fog.b, 0.3f);
  EXPECT_EQ(m->root->fog.enabled, 1);
}

TEST(ThreeDS, DummiesHierarchyPivotAndKeys) {
  ModelSpec desc;
  desc.objects = {Triangle("Body")};
  desc.keyframer = true;
  desc.endFrame = 40;
  NodeSpec body;
  body.nodeId = 0;
  body.name = "Body";
  body.hasPivot = true;
  body.pivot = ToFileAxes(1, 0, 0);
  PositionKeySpec at;
  at.value = ToFileAxes(0, 5, 0);
  body.positions = {at};
  // The last argument is the parent's node id, and 0 is Body's. Tail leaves it out and must hang
  // at the root.
  NodeSpec head = DummyNode("HeadL", 1, 2, 3, 4, 0);  // below Body
  NodeSpec tail = DummyNode("Tail", 2, -1, 0, 0);
  desc.nodes = {body, head, tail};
  Loaded m(Model("dummies.3ds", desc));
  EXPECT_EQ(m->endFrame, 40);
  SceneNode* headL = m->FindNodeObject("HeadL");
  ASSERT_NE(headL, nullptr);
  ExpectVec(headL->position, 2, 3, 4);
  MeshObject* mesh = m->FindMesh("Body");
  EXPECT_EQ(headL->parent, mesh);
  EXPECT_EQ(m->FindNodeObject("Tail")->parent, m->root);
  EXPECT_EQ(m->FindNodeObjectById(0), mesh);
  EXPECT_EQ(m->FindNodeObject("nobody"), nullptr);
  ExpectVec(mesh->position, 0, 5, 0);
  // The pivot moves the vertices: (0,0,0) - (1,0,0).
  ExpectVec(mesh->mesh->vertices[0].position, -1, 0, 0);
  m->root->UpdateTransforms();
  // Body stands at (0, 5, 0) unrotated, so the child at (2, 3, 4) comes out at (2, 8, 4). The
  // pivot moves Body's vertices but not its children.
  ExpectVec(headL->WorldPosition(), 2, 8, 4);
}

TEST(ThreeDS, ParentsNamingThemselvesACycleOrNothingAttachToTheRoot) {
  ModelSpec desc;
  desc.keyframer = true;
  // The second number is the node's own id and the last its parent's: Self names itself, Loop1 and
  // Loop2 name each other, and Lost names an id no node has.
  desc.nodes = {DummyNode("Self", 1, 0, 0, 0, 1), DummyNode("Loop1", 2, 0, 0, 0, 3), DummyNode("Loop2", 3, 0, 0, 0, 2),
                DummyNode("Lost", 4, 0, 0, 0, 99)};
  Loaded m(Model("parents.3ds", desc));
  EXPECT_EQ(m->FindNodeObject("Self")->parent, m->root);
  EXPECT_EQ(m->FindNodeObject("Lost")->parent, m->root);
  SceneNode* a = m->FindNodeObject("Loop1");
  SceneNode* b = m->FindNodeObject("Loop2");
  // One of the two hangs below the other, which hangs at the root.
  EXPECT_TRUE((a->parent == b && b->parent == m->root) || (b->parent == a && a->parent == m->root));
  m->root->UpdateTransforms();
}

TEST(ThreeDS, RotationKeysAreRelativeAndStoredAbsolute) {
  ModelSpec desc;
  desc.objects = {Triangle("Spin")};
  desc.keyframer = true;
  NodeSpec n;
  n.name = "Spin";
  RotationKeySpec k0, k1;
  // Each key turns on from the one before it: 90 degrees, then another 90, so the second key must
  // be stored as 180.
  k0.frame = 0;
  k0.angle = 1.5707964f;
  k0.axis = {0, 0, 1};
  k1.frame = 10;
  k1.angle = 1.5707964f;
  k1.axis = {0, 0, 1};
  n.rotations = {k0, k1};
  desc.nodes = {n};
  Loaded m(Model("rotation.3ds", desc));
  const ThreeDSNode* record = m->nodes.At(0);
  ASSERT_NE(record->rotationTrack, nullptr);
  const auto* first = static_cast<const RotationKey*>(record->rotationTrack->first);
  const auto* second = static_cast<const RotationKey*>(first->next);
  // File z is the game's y: quaternions about (0, 1, 0), 90 then 180 degrees.
  EXPECT_NEAR(first->value.y, std::sin(0.7853982f), 1e-6);
  EXPECT_NEAR(first->value.w, std::cos(0.7853982f), 1e-6);
  EXPECT_NEAR(second->value.y, 1, 1e-6);
  EXPECT_NEAR(second->value.w, 0, 1e-6);
  // Posed at frame 0 with the first key.
  const Matrix4& local = m->FindMesh("Spin")->local;
  // No ApplyKeyframes call comes before this, so the pose must have been set by loading alone.
  const Matrix4 expected = QuatToMatrix(first->value);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.m[r][c], expected.m[r][c], 1e-6);
}

TEST(ThreeDS, RollAndFieldOfViewKeys) {
  ModelSpec desc;
  ObjectSpec cam;
  cam.kind = ObjectSpec::kCamera;
  cam.name = "Cam";
  desc.objects = {cam};
  desc.keyframer = true;
  NodeSpec n;
  n.track = NodeSpec::kCamera;
  n.name = "Cam";
  ScalarKeySpec roll, fov;
  roll.value = 90;  // degrees
  fov.value = 90;
  n.rolls = {roll};
  n.fovs = {fov};
  desc.nodes = {n};
  Loaded m(Model("roll.3ds", desc));
  Camera* c = m->cameras.At(0);
  EXPECT_NEAR(c->fieldOfView, 1.0f, 1e-5);
  // A roll of 90 degrees in the file becomes a turn of minus 90 degrees about the game's z axis.
  // The field of view key is in degrees as well, and 90 again gives 1.0.
  const Matrix4 rz = Matrix4::EulerRotation(0, 0, -1.5707964f);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c->local.m[r][k], rz.m[r][k], 1e-5);
}

TEST(ThreeDS, TheLocalMatrixMovesVerticesIntoTheObjectsFrame) {
  ModelSpec desc;
  ObjectSpec o;
  o.name = "Moved";
  o.mesh.vertices = {{11, 20, 30}, {10, 21, 30}, {10, 20, 31}};
  o.mesh.faces = {{0, 1, 2}};
  o.mesh.hasMatrix = true;
  o.mesh.origin = {10, 20, 30};
  desc.objects = {o};
  Loaded m(Model("matrix.3ds", desc));
  const MeshData* d = m->MeshAt(0)->mesh;
  // The origin is subtracted in file axes first: (11, 20, 30) - (10, 20, 30) = (1, 0, 0), which
  // converts to (-1, 0, 0). The other two become (0, 1, 0) and (0, 0, 1) before their axes are
  // turned.
  ExpectVec(d->vertices[0].position, -1, 0, 0);
  ExpectVec(d->vertices[1].position, 0, 0, -1);
  ExpectVec(d->vertices[2].position, 0, 1, 0);
}

TEST(ThreeDS, MissingListsAndBadIndicesLeaveAValidMesh) {
  ModelSpec desc;
  ObjectSpec noFaces = Triangle("NoFaces");
  noFaces.mesh.writeFaces = false;
  ObjectSpec bad = MeshObjectSpec("Bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 9}, {2, 1, 0}});
  // The group lists the face that will be dropped and a face 400 that never existed, so assigning
  // materials must tolerate both.
  bad.mesh.groups = {{"m", {0, 1, 2, 400}}};
  ObjectSpec noVertices;
  noVertices.name = "Empty";
  // This face points at vertices the object does not have, so the mesh must end up with no
  // polygons and zero bounds.
  noVertices.mesh.faces = {{0, 1, 2}};
  MaterialSpec mat;
  mat.name = "m";
  desc.materials = {mat};
  desc.objects = {noFaces, bad, noVertices};
  Loaded m(Model("holes.3ds", desc));
  const MeshData* nf = m->FindMesh("NoFaces")->mesh;
  EXPECT_EQ(nf->vertexCount, 3);
  EXPECT_EQ(nf->polygonCount, 0);
  const MeshData* b = m->FindMesh("Bad")->mesh;
  ASSERT_EQ(b->polygonCount, 2);  // the face naming vertex 9 is dropped
  EXPECT_STREQ(b->polygons[1].material->name.Get(), "m");
  EXPECT_EQ(b->polygons[0].uv0[0].x, 0);  // no mapping: zero coordinates
  const MeshObject* e = m->FindMesh("Empty");
  EXPECT_EQ(e->mesh->vertexCount, 0);
  EXPECT_EQ(e->mesh->polygonCount, 0);
  EXPECT_FLOAT_EQ(e->bounds.radius, 0);
  EXPECT_FLOAT_EQ(e->bounds.max.x, 0);
}

TEST(ThreeDS, ChunksOutOfContextAreIgnored) {
  ChunkWriter s;
  // Material data outside a material, mesh data outside an object.
  s.Begin(0xA000);
  s.String("stray");
  s.End();
  // This chunk carries no data. It stands before the material, so it must not affect "real", whose
  // flags are checked to be 0 below.
  s.Begin(0xA081);
  s.End();
  s.Begin(0x4100);
  s.Begin(0x4110);
  s.U16(1);
  s.Point({1, 1, 1});
  s.End();
  s.End();
  s.Begin(0x4110);
  s.U16(1);
  s.Point({1, 1, 1});
  s.End();
  s.Begin(0x4600);
  s.Point({0, 0, 0});
  s.End();
  // A material, then its name chunk again after it.
  s.Begin(0xAFFF);
  s.Begin(0xA000);
  s.String("real");
  s.End();
  s.End();
  // The material chunk has already closed, so this second name must not reach it; the test expects
  // "real" to stay.
  s.Begin(0xA000);
  s.String("renamed");
  s.End();
  // Key chunks outside a track.
  s.Begin(0xB010);
  s.String("x");
  s.U32(0);
  s.U16(0xFFFF);
  s.End();
  s.Begin(0xB011);
  s.String("ghost");
  s.End();
  Loaded m(Save("context.3ds", Wrap(s.bytes)));
  ASSERT_EQ(m->loadFailed, 0);
  EXPECT_EQ(m->MeshCount(), 0);
  EXPECT_EQ(m->lights.count, 0);
  ASSERT_EQ(m->materials.count, 1);
  EXPECT_STREQ(m->materials.At(0)->name.Get(), "real");
  EXPECT_EQ(m->materials.At(0)->flags, 0);
  EXPECT_EQ(m->nodes.count, 0);
}

TEST(ThreeDS, AFileThatCannotBeOpenedOnlySetsTheFlag) {
  // Unlike a damaged file, a missing one leaves no root. The lookups, MeshCount and
  // DestroyContents must still work on such a model.
  ThreeDSModel m((Dir() + "/no_such.3ds").c_str(), "");
  EXPECT_EQ(m.loadFailed, 1);
  EXPECT_EQ(m.root, nullptr);
  EXPECT_EQ(m.MeshCount(), 0);
  EXPECT_EQ(m.FindNodeObject("x"), nullptr);
  m.DestroyContents();
}

TEST(ThreeDS, AModelDrawsThroughTheRecordingDevice) {
  SaveTga("drawn.tga", 24);
  ModelSpec desc;
  MaterialSpec mat;
  mat.name = "paint";
  mat.map0 = "drawn.tga";
  desc.materials = {mat};
  ObjectSpec mesh = Triangle("Tri");
  mesh.mesh.groups = {{"paint", {0}}};
  ObjectSpec cam;
  cam.kind = ObjectSpec::kCamera;
  cam.name = "Eye";
  cam.camera.lens = 90;
  desc.objects = {mesh, Triangle("Tri2", 3), cam};
  desc.fog.present = true;
  desc.keyframer = true;
  NodeSpec eye;
  eye.track = NodeSpec::kCamera;
  eye.nodeId = 0;
  eye.name = "Eye";
  PositionKeySpec back;
  back.value = ToFileAxes(0.5f, 0.5f, -10);
  eye.positions = {back};
  desc.nodes = {eye};
  Loaded m(Model("drawn.3ds", desc));
  Camera* camera = m->cameras.At(0);
  RecordingDevice device;
  // Point projections would add entries to the log and shift the call indices used below.
  device.logProjectPoint = false;
  m->textures->UploadAll(&device);
  EXPECT_EQ(device.textures.UploadedCount(), 1u);
  // Transforms come before culling and culling before drawing, as each step uses the result of the
  // one before.
  m->root->UpdateTransforms();
  m->root->Cull(camera);
  ASSERT_EQ(m->root->Draw(&device, camera), 1);
  // Positions in this list are the indices used below: 0 is the fog, 1 the view, 2 the
  // perspective, and 5 and 8 the two meshes, each after its own world matrix and light reset.
  EXPECT_EQ(device.Ops(), (std::vector<std::string>{"SetFog", "SetViewMatrix", "SetPerspective", "SetWorldMatrix",
                                                   "ClearLights", "DrawMesh", "SetWorldMatrix", "ClearLights",
                                                   "DrawMesh"}));
  EXPECT_EQ(device.calls[0].object, &m->root->fog);
  EXPECT_EQ(device.calls[1].object, &camera->world);
  EXPECT_FLOAT_EQ(device.calls[2].args[0], camera->fieldOfView);
  // The loader attaches the records newest first, so the root's children
  // run in file order (Tri, Tri2, Eye) and the draw list the other way.
  EXPECT_EQ(device.calls[5].object, m->FindMesh("Tri2")->mesh);
  EXPECT_EQ(device.calls[8].object, m->FindMesh("Tri")->mesh);
  const MeshData* drawn = static_cast<const MeshData*>(device.calls[8].object);
  EXPECT_STREQ(drawn->polygons[0].material->name.Get(), "paint");
  EXPECT_EQ(drawn->polygons[0].material->texture, m->textures->head->texture);
  EXPECT_EQ(m->root->drawnCount, 2);
}
