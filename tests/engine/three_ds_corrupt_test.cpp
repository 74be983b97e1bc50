// Truncated and corrupted 3DS files load or fail cleanly (run under the
// address sanitizer with the unit tests).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/three_ds_model.h"
#include "tests/support/recording_device.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace threeds;

namespace {
// Every kind of chunk the reader knows, without texture maps (a map that
// cannot be read ends the program by design).
std::vector<uint8_t> RichModel() {
  ModelSpec desc;
  MaterialSpec red;
  red.name = "red";
  red.r = 255;
  red.transparencyPercent = 30;
  red.twoSided = true;
  red.shading = 1;
  MaterialSpec glow;
  glow.name = "glow";
  glow.additive = true;
  desc.materials = {red, glow};
  ObjectSpec box = MeshObjectSpec("Box", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}},
                                  {{0, 1, 2}, {0, 2, 3, 0x8}, {0, 1, 4, 0x800}});
  box.mesh.mapping = {{0, 0}, {0.9f, 0}, {0.9f, 1}, {0, 1}, {0.5f, 0.5f}};
  // Groups name their material by string and their faces by index: faces 0 and 2 get "red" and
  // face 1 gets "glow", so both materials are in use.
  box.mesh.groups = {{"red", {0, 2}}, {"glow", {1}}};
  box.mesh.hasMatrix = true;
  box.mesh.origin = {0.5f, 0.5f, 0};
  ObjectSpec lamp;
  lamp.kind = ObjectSpec::kLight;
  lamp.name = "Lamp";
  lamp.light.hasColour = lamp.light.hasRanges = lamp.light.hasMultiplier = true;
  ObjectSpec cam;
  cam.kind = ObjectSpec::kCamera;
  cam.name = "Cam";
  cam.camera.lens = 35;
  cam.camera.hasRanges = true;
  desc.objects = {box, lamp, cam, MeshObjectSpec("Wheel", {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{0, 1, 2}})};
  desc.fog.present = true;
  desc.keyframer = true;
  NodeSpec boxNode;
  boxNode.nodeId = 0;
  boxNode.name = "Box";
  boxNode.hasPivot = true;
  boxNode.pivot = {0.5f, 0, 0};
  PositionKeySpec p0, p1;
  p1.frame = 20;
  p1.tcbFlags = 0x1F;
  p1.tcb[0] = 0.2f;
  p1.tcb[3] = 0.5f;
  p1.value = {1, 2, 3};
  boxNode.positions = {p0, p1};
  RotationKeySpec r0, r1;
  r0.angle = 0.3f;
  r1.frame = 10;
  r1.angle = 0.6f;
  r1.axis = {1, 0, 0};
  boxNode.rotations = {r0, r1};
  ScalarKeySpec roll;
  roll.value = 15;
  boxNode.rolls = {roll};
  NodeSpec wheel;
  wheel.nodeId = 1;
  wheel.name = "Wheel";
  wheel.parentId = 0;
  NodeSpec camNode;
  camNode.track = NodeSpec::kCamera;
  camNode.nodeId = 2;
  camNode.name = "Cam";
  ScalarKeySpec fov;
  fov.value = 60;
  camNode.fovs = {fov};
  camNode.positions = {p1};
  NodeSpec target;
  target.track = NodeSpec::kTarget;
  target.nodeId = 3;
  // A target is paired with its camera by name, so it repeats "Cam" while keeping a node id of its
  // own.
  target.name = "Cam";
  target.positions = {p0};
  NodeSpec light;
  light.track = NodeSpec::kLight;
  light.nodeId = 4;
  light.name = "Lamp";
  desc.nodes = {boxNode, wheel, camNode, target, light, DummyNode("HeadL", 5, 1, 1, 1, 1),
                DummyNode("HeadR", 6, 1, 1, 1, 5)};
  return WriteModel(desc);
}

std::string TempPath() {
  std::string dir = std::string(KR_TEST_DIR) + "/engine_3ds_corrupt";
  std::filesystem::create_directories(dir);
  // One file per test: ctest runs the tests side by side.
  return dir + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".3ds";
}

// Loads the bytes, poses, culls and draws the model, then destroys it.
void LoadAndDraw(const std::vector<uint8_t>& bytes) {
  const std::string path = TempPath();
  // The stream is a temporary that closes at the end of this statement, so the whole file is
  // written before the model opens it. Truncating matters because the cases of one test reuse the
  // same path.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ThreeDSModel model(path.c_str(), "");
  // Damage does not count as a load failure: even an empty file must give loadFailed 0 and a root.
  // A failed assertion returns from this helper only, so the caller's loop goes on.
  ASSERT_EQ(model.loadFailed, 0);
  ASSERT_NE(model.root, nullptr);
  Scene& scene = *model.root;
  Camera viewer;
  viewer.position = Vec3(0, 0, -20);
  viewer.Attach(&scene);
  scene.UpdateTransforms();
  scene.Cull(&viewer);
  RecordingDevice device;
  device.logProjectPoint = false;
  scene.Draw(&device, &viewer);
  // In the undamaged model 7.5 falls before the rotation key at frame 10 and the position key at
  // frame 20, while 100 lies past both.
  model.ApplyKeyframes(7.5f);
  model.ApplyKeyframes(100);
  for (int i = 0; i < model.MeshCount(); ++i) {
    MeshData* mesh = model.MeshAt(i)->mesh;
    Material** list = mesh->ListMaterials();
    delete[] list;
    mesh->Weld(0.001f);
  }
  // The viewer lives on this function's stack, so it must leave the scene before the model's
  // contents are destroyed.
  viewer.Detach();
  model.DestroyContents();
}

// With a fixed seed the damage is the same on every run, so a failing round can be repeated. The
// state wraps modulo 2^32, which unsigned arithmetic defines.
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat in short cycles, so they are dropped and 24 bits
    // remain.
    return state >> 8;
  }
};
}  // namespace

// The undamaged file must yield all these parts; otherwise the damage tests could pass without
// reaching the code they are meant to exercise.
TEST(ThreeDSCorrupt, TheWholeModelLoads) {
  const std::vector<uint8_t> bytes = RichModel();
  const std::string path = TempPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ThreeDSModel model(path.c_str(), "");
  EXPECT_EQ(model.MeshCount(), 2);
  EXPECT_EQ(model.lights.count, 1);
  EXPECT_EQ(model.cameras.count, 1);
  EXPECT_EQ(model.materials.count, 2);
  ASSERT_NE(model.FindNodeObject("HeadR"), nullptr);
  EXPECT_EQ(model.FindNodeObject("HeadR")->parent, model.FindNodeObject("HeadL"));
  EXPECT_EQ(model.FindMesh("Wheel")->parent, model.FindMesh("Box"));
  EXPECT_NE(model.cameras.At(0)->target, nullptr);
  model.DestroyContents();
}

TEST(ThreeDSCorrupt, EveryTruncationLoads) {
  const std::vector<uint8_t> bytes = RichModel();
  // Both ends are included: n = 0 is an empty file and n = size() the whole model.
  for (size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(n);
    LoadAndDraw(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
  }
}

TEST(ThreeDSCorrupt, SingleBytesSetToEdgeValues) {
  const std::vector<uint8_t> bytes = RichModel();
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Chunk lengths are little-endian, so 0xFF in the top byte gives a length that is negative
    // when read as signed, and 0x7F a huge positive one.
    for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F)}) {
      std::vector<uint8_t> copy = bytes;
      copy[i] = v;
      SCOPED_TRACE(testing::Message() << "byte " << i << " = " << int(v));
      LoadAndDraw(copy);
    }
  }
}

TEST(ThreeDSCorrupt, RandomDamage) {
  const std::vector<uint8_t> bytes = RichModel();
  Lcg rng{12345};
  for (int round = 0; round < 1500; ++round) {
    std::vector<uint8_t> copy = bytes;
    const int hits = 1 + int(rng.Next() % 12);
    // From C++17 on the right side of an assignment is evaluated first, so the value is drawn
    // before the position. Splitting the statement the other way round would change the damage of
    // each round.
    for (int h = 0; h < hits; ++h) copy[rng.Next() % copy.size()] = uint8_t(rng.Next());
    // Rounds 0, 5, 10 and so on are also cut, to between 0 and size() - 1 bytes, which combines
    // truncation with the changed bytes.
    if (round % 5 == 0) copy.resize(rng.Next() % copy.size());
    SCOPED_TRACE(round);
    LoadAndDraw(copy);
  }
}

TEST(ThreeDSCorrupt, HandMadeHostileChunks) {
  std::vector<std::vector<uint8_t>> cases;
  {
    // Ten thousand nested main chunks.
    std::vector<uint8_t> deep;
    const int depth = 10000;
    for (int i = 0; i < depth; ++i) {
      // A chunk's length counts its own six-byte header and everything inside it: the outermost
      // says 60000, the innermost 6.
      uint32_t len = uint32_t((depth - i) * 6);
      deep.insert(deep.end(), {0x4D, 0x4D, uint8_t(len), uint8_t(len >> 8), uint8_t(len >> 16), uint8_t(len >> 24)});
    }
    cases.push_back(deep);
  }
  auto wrapped = [](void (*body)(ChunkWriter&)) {
    ChunkWriter w;
    w.Begin(0x4D4D);
    w.Begin(0x3D3D);
    body(w);
    w.End();
    w.End();
    return w.bytes;
  };
  // Counts far beyond the data.
  cases.push_back(wrapped([](ChunkWriter& w) {
    w.Begin(0x4000);
    w.String("Big");
    w.Begin(0x4100);
    w.Begin(0x4110);
    w.U16(0xFFFF);
    w.Point({1, 2, 3});
    w.End();
    w.Begin(0x4140);
    w.U16(0xFFFF);
    w.End();
    w.Begin(0x4120);
    // Claims 65535 faces but supplies the four words of a single one. The group nested below
    // claims 65535 face numbers for a material this file does not define.
    w.U16(0xFFFF);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.Begin(0x4130);
    w.String("none");
    w.U16(0xFFFF);
    w.End();
    w.End();
    w.End();
    w.End();
  }));
  // A name without its terminating zero, running to the chunk's end.
  cases.push_back(wrapped([](ChunkWriter& w) {
    w.Begin(0x4000);
    for (int i = 0; i < 600; ++i) w.U8('n');
    w.End();
  }));
  // A key track claiming four billion keys, a keyframer node with a huge
  // flags word, a chunk whose length runs past its parent.
  cases.push_back([] {
    ChunkWriter w;
    w.Begin(0x4D4D);
    w.Begin(0xB000);
    w.Begin(0xB002);
    w.Begin(0xB030);
    w.U16(1);
    w.End();
    w.Begin(0xB010);
    w.String("$$$DUMMY");
    w.U32(0);
    w.U16(1);  // its own parent
    w.End();
    w.Begin(0xB011);
    w.String("D");
    w.End();
    w.Begin(0xB020);
    for (int i = 0; i < 10; ++i) w.U8(0);
    // The chunk ends right after one key's header, so neither the claimed keys nor the floats
    // announced by the flags are there.
    w.U32(0xFFFFFFFF);
    w.U16(3);
    w.U32(0xFFFFFFFF);  // every bit: 32 floats follow
    w.End();
    w.Begin(0xB021);
    for (int i = 0; i < 10; ++i) w.U8(0);
    w.U32(2);
    w.End();
    w.End();
    w.Begin(0xB002);
    // This header is written by hand because Begin and End would give it a true length; it claims
    // 0x7FFFFFFF bytes with nothing behind it.
    w.U16(0xB010);
    w.U32(0x7FFFFFFF);
    w.End();
    w.End();
    w.End();
    return w.bytes;
  }());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    LoadAndDraw(cases[i]);
  }
}
