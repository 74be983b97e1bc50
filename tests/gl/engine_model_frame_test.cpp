// A model written by the 3DS writer, loaded by the engine and drawn through
// the OpenGL plug-in: the frame shows the textured, lit quad in the middle
// and the background around it. The frame is left in build/tests/frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/three_ds_model.h"
#include "media/image.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"
#include "tools/mkdata/image_writers.h"
#include "tools/mkdata/three_ds_writer.h"

using namespace threeds;

namespace {
std::string FixtureDir() {
  std::string dir = std::string(KR_TEST_DIR) + "/engine_gl_fixtures";
  std::filesystem::create_directories(dir);
  return dir;
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Rgb {
  int r, g, b;
};

Rgb At(const Image* frame, int x, int y) {
  const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}

// A 10 x 10 quad at z = 0 facing the camera at z = -10 (lens 90: the view
// reaches 10 units up and down there), a lamp beside the camera, and a red
// texture with a yellow left half.
std::string WriteScene() {
  const std::string dir = FixtureDir();
  Picture picture(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) picture.Set(x, y, 255, x < 4 ? 255 : 0, 0);
  Save(dir + "/quad.tga", WriteTga(picture, 24));

  ModelSpec desc;
  MaterialSpec paint;
  paint.name = "paint";
  paint.r = paint.g = paint.b = 255;
  paint.twoSided = true;
  paint.map0 = "quad.tga";
  desc.materials = {paint};
  ObjectSpec quad = MeshObjectSpec("Quad", {{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, {{0, 2, 1}, {0, 3, 2}});
  quad.mesh.mapping = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  quad.mesh.groups = {{"paint", {0, 1}}};
  ObjectSpec lamp;
  lamp.kind = ObjectSpec::kLight;
  lamp.name = "Lamp";
  lamp.light.position = ToFileAxes(0, 0, -6);
  ObjectSpec eye;
  eye.kind = ObjectSpec::kCamera;
  eye.name = "Eye";
  eye.camera.lens = 90;
  desc.objects = {quad, lamp, eye};
  desc.keyframer = true;
  NodeSpec eyeNode;
  eyeNode.track = NodeSpec::kCamera;
  eyeNode.nodeId = 0;
  eyeNode.name = "Eye";
  PositionKeySpec back;
  back.value = ToFileAxes(0, 0, -10);
  eyeNode.positions = {back};
  desc.nodes = {eyeNode};
  const std::string path = dir + "/quad.3ds";
  Save(path, WriteModel(desc));
  return path;
}
}  // namespace

TEST(EngineModelFrame, ALoadedModelDrawsThroughThePlugIn) {
  RenderDevice* device = OpenPluginDevice();
  ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  const std::string path = WriteScene();
  ThreeDSModel model(path.c_str(), (FixtureDir() + "/").c_str());
  ASSERT_EQ(model.loadFailed, 0);
  ASSERT_EQ(model.cameras.count, 1);
  Camera* camera = model.cameras.At(0);
  model.textures->UploadAll(device);
  EXPECT_TRUE(device->textureManager->IsUploaded(model.textures->head->texture));

  device->SetFramePhase(0);
  const float background[3] = {0, 0, 0.5f};
  device->SetBackgroundColor(background);
  RenderDevice::ClearAll(device);
  device->SetState(kStateTransform, 1);
  device->SetState(kStateDepth, 1);
  Scene* scene = model.root;
  scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.3f;
  scene->UpdateTransforms();
  scene->Cull(camera);
  ASSERT_EQ(scene->Draw(device, camera), 1);
  EXPECT_EQ(scene->drawnCount, 1);
  device->SetFramePhase(1);
  Image* frame = device->GrabFrameBuffer(1);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/EngineModelFrame_ALoadedModelDrawsThroughThePlugIn.png"));

  // The quad covers the middle half of the height: x 200..440, y 120..360
  // (aspect 4:3). Its right half is red, its left half yellow, lit.
  const Rgb right = At(frame, 380, 240), left = At(frame, 260, 240);
  EXPECT_GT(right.r, 120);
  EXPECT_LT(right.g, 60);
  EXPECT_LT(right.b, 60);
  EXPECT_GT(left.r, 120);
  EXPECT_GT(left.g, 120);
  EXPECT_LT(left.b, 60);
  for (auto [x, y] : {std::pair{20, 20}, std::pair{620, 460}, std::pair{320, 60}, std::pair{100, 240}}) {
    const Rgb c = At(frame, x, y);
    EXPECT_EQ(c.r, 0) << x << "," << y;
    EXPECT_EQ(c.g, 0) << x << "," << y;
    EXPECT_NEAR(c.b, 128, 1) << x << "," << y;
  }
  device->ReleaseFrameBuffer();
  device->textureManager->ReleaseAll();
  device->ClearLights();
  device->SetFog(nullptr);
  model.DestroyContents();
}
