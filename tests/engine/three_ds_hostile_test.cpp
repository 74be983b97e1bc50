// Small hostile 3DS files: track chunks where no track belongs, a keyframer
// inside an object, and a mesh of points without faces. Each file is loaded
// in a child process, so a crash fails its own test, within a memory bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/three_ds_model.h"
#include "tests/media/bounded_run.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace threeds;

namespace {

std::string TempPath() {
  std::string dir = std::string(KR_TEST_DIR) + "/engine_3ds_hostile";
  std::filesystem::create_directories(dir);
  return dir + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".3ds";
}

std::string Save(const std::vector<uint8_t>& bytes) {
  const std::string path = TempPath();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Loads the file in a child: the result is meshes + 10 x lights + 100 x
// cameras, or -1 when the load failed.
bounded::Outcome LoadCounts(const std::string& path) {
  return bounded::Run([&] {
    ThreeDSModel model(path.c_str(), "");
    int counts = model.loadFailed ? -1 : model.MeshCount() + 10 * model.lights.count + 100 * model.cameras.count;
    model.DestroyContents();
    return counts;
  });
}

void ExpectCheapLoad(const bounded::Outcome& out, int counts) {
  ASSERT_TRUE(out.exited) << out.Describe();
  EXPECT_EQ(out.result, counts) << out.Describe();
  EXPECT_LT(out.addressGrowth, 64 * bounded::kMB) << out.Describe();
}

}  // namespace

// An object whose mesh holds an object track: 20 bytes.
TEST(ThreeDSHostile, TrackInsideAMeshKeepsTheObjectsRecord) {
  ChunkWriter w;
  w.Begin(0x4000);
  w.String("A");
  w.Begin(0x4100);
  w.Begin(0xB002);
  w.End();
  w.End();
  w.End();
  ASSERT_EQ(w.bytes.size(), 20u);
  ExpectCheapLoad(LoadCounts(Save(w.bytes)), 1);
}

// An object whose light holds an object track after its position: 32 bytes.
TEST(ThreeDSHostile, TrackInsideALightKeepsTheObjectsRecord) {
  ChunkWriter w;
  w.Begin(0x4000);
  w.String("A");
  w.Begin(0x4600);
  w.Point({1, 2, 3});
  w.Begin(0xB002);
  w.End();
  w.End();
  w.End();
  ASSERT_EQ(w.bytes.size(), 32u);
  ExpectCheapLoad(LoadCounts(Save(w.bytes)), 10);
}

// Every track row, and a whole keyframer, inside each kind of object.
TEST(ThreeDSHostile, TracksAndKeyframersInsideObjectsAreIgnored) {
  const uint16_t tracks[] = {0xB002, 0xB003, 0xB004, 0xB005, 0xB000};
  const uint16_t kinds[] = {0x4100, 0x4600, 0x4700};
  for (uint16_t kind : kinds) {
    for (uint16_t track : tracks) {
      SCOPED_TRACE(testing::Message() << std::hex << "object chunk " << kind << ", track " << track);
      ChunkWriter w;
      w.Begin(0x4D4D);
      w.Begin(0x3D3D);
      w.Begin(0x4000);
      w.String("Obj");
      w.Begin(kind);
      if (kind == 0x4600) w.Point({0, 0, 0});
      if (kind == 0x4700) {
        w.Point({0, 0, 0});
        w.Point({0, 0, 1});
        w.F32(0);
        w.F32(50);
      }
      w.Begin(track);
      if (track == 0xB000) w.Begin(0xB002);
      w.Begin(0xB030);
      w.U16(7);
      w.End();
      w.Begin(0xB010);
      w.String("Obj");
      w.U32(0);
      w.U16(0xFFFF);
      w.End();
      w.Begin(0xB020);
      for (int i = 0; i < 10; ++i) w.U8(0);
      w.U32(1);
      w.U16(0);
      w.U32(0);
      w.Point({5, 5, 5});
      w.End();
      if (track == 0xB000) w.End();
      w.End();
      w.End();
      w.End();
      w.End();
      w.End();
      const int expected = kind == 0x4100 ? 1 : kind == 0x4600 ? 10 : 100;
      const bounded::Outcome out = LoadCounts(Save(w.bytes));
      ExpectCheapLoad(out, expected);
      if (!out.exited) continue;

      // Loaded here too: the object stays where the file put it, untouched
      // by the stray keys.
      const std::string path = Save(w.bytes);
      ThreeDSModel model(path.c_str(), "");
      SceneNode* object = model.FindNodeObject("Obj");
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->position.x, 0);
      EXPECT_EQ(object->parent, model.root);
      model.DestroyContents();
    }
  }
}

// Inside the keyframer a track without its own "Node" chunk goes on with the
// record the track before it chose.
TEST(ThreeDSHostile, TrackRowsDoNotClearTheCurrentRecord) {
  ModelSpec desc;
  desc.objects = {MeshObjectSpec("Box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
  desc.keyframer = true;
  NodeSpec box;
  box.nodeId = 0;
  box.name = "Box";
  desc.nodes = {box};
  std::vector<uint8_t> bytes = WriteModel(desc);
  // A second object track with only position keys, appended to the file's
  // keyframer (the last chunk of the main chunk).
  ChunkWriter extra;
  extra.Begin(0xB002);
  extra.Begin(0xB020);
  for (int i = 0; i < 10; ++i) extra.U8(0);
  extra.U32(1);
  extra.U16(0);  // frame
  extra.U32(0);  // key header: no spline values
  extra.Point(ToFileAxes(4, 5, 6));
  extra.End();
  extra.End();
  // Grow the main chunk and the keyframer chunk (the last one inside it).
  size_t at = 6;
  size_t keyframer = 0;
  while (at + 6 <= bytes.size()) {
    const uint16_t id = uint16_t(bytes[at] | bytes[at + 1] << 8);
    const uint32_t len = uint32_t(bytes[at + 2]) | uint32_t(bytes[at + 3]) << 8 | uint32_t(bytes[at + 4]) << 16 |
                         uint32_t(bytes[at + 5]) << 24;
    if (id == 0xB000) keyframer = at;
    at += len;
  }
  ASSERT_NE(keyframer, 0u);
  auto grow = [&](size_t chunk) {
    uint32_t len = uint32_t(bytes[chunk + 2]) | uint32_t(bytes[chunk + 3]) << 8 | uint32_t(bytes[chunk + 4]) << 16 |
                   uint32_t(bytes[chunk + 5]) << 24;
    len += uint32_t(extra.bytes.size());
    for (int i = 0; i < 4; ++i) bytes[chunk + 2 + size_t(i)] = uint8_t(len >> (8 * i));
  };
  grow(0);
  grow(keyframer);
  bytes.insert(bytes.end(), extra.bytes.begin(), extra.bytes.end());

  const std::string path = Save(bytes);
  ThreeDSModel model(path.c_str(), "");
  SceneNode* object = model.FindNodeObject("Box");
  ASSERT_NE(object, nullptr);
  EXPECT_FLOAT_EQ(object->position.x, 4);
  EXPECT_FLOAT_EQ(object->position.y, 5);
  EXPECT_FLOAT_EQ(object->position.z, 6);
  model.DestroyContents();
}

// Points without faces: the mesh is made with its vertex count, but neither
// positions, normals nor bounds are filled in.
TEST(ThreeDSHostile, MeshWithoutFacesKeepsEmptyBounds) {
  ModelSpec desc;
  ObjectSpec far = MeshObjectSpec("Far", {{100, 0, 0}, {0, 200, 0}, {0, 0, 300}}, {{0, 1, 2}});
  far.mesh.writeFaces = false;
  ObjectSpec emptyPolygons = MeshObjectSpec("EmptyPolygons", {{50, 0, 0}, {0, 50, 0}, {0, 0, 50}}, {});
  desc.objects = {far, emptyPolygons};
  const std::string path = Save(WriteModel(desc));
  ThreeDSModel model(path.c_str(), "");
  for (const char* name : {"Far", "EmptyPolygons"}) {
    SCOPED_TRACE(name);
    MeshObject* mesh = model.FindMesh(name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mesh->vertexCount, 3);
    EXPECT_EQ(mesh->mesh->polygonCount, 0);
    EXPECT_EQ(mesh->mesh->bounds.radius, 0);
    EXPECT_EQ(mesh->bounds.radius, 0);
    EXPECT_EQ(mesh->mesh->bounds.max.x, 0);
    EXPECT_EQ(mesh->mesh->vertices[0].position.x, 0);
    EXPECT_EQ(mesh->mesh->vertices[2].position.y, 0);
  }
  model.DestroyContents();
}
