// Demo cars of every vehicle type, built from the archives as the race
// builds them and drawn through the OpenGL plug-in: one frame per type seen
// from a chase camera behind and above, and one of all twelve lined up. The
// frames are left in build/tests/frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/scene.h"
#include "media/image.h"
#include "race/car_collision.h"
#include "tests/media/archive_fixture.h"
#include "tests/race/car_demo.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"

using cardemo::DemoCar;

namespace {

struct Rgb {
  int r, g, b;
};

Rgb At(const Image* frame, int x, int y) {
  const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}

const float kSky[3] = {0.52f, 0.62f, 0.74f};

// Until the race's chrome pass maps the reflection each frame, the frames
// give the chrome bodies reflection coordinates from their normals.
void MapChromeFromNormals(MeshObject* body) {
  if (!body || !body->mesh) return;
  MeshData& m = *body->mesh;
  for (int p = 0; p < m.polygonCount; ++p)
    for (int c = 0; c < m.polygons[p].vertexCount; ++c)
      if (const MeshVertex* v = m.polygons[p].vertices[c])
        m.polygons[p].uv1[c] = Vec2(v->normal.x * 0.5f + 0.5f, 0.5f - v->normal.y * 0.5f);
}

// A grey road under the cars, so their shading reads.
struct Road {
  explicit Road(float size) : mesh(MeshObject::MeshObjectWithSize(4, 2)) {
    const Vec3 c[4] = {{-size, 0, -size}, {size, 0, -size}, {size, 0, size}, {-size, 0, size}};
    for (int i = 0; i < 4; ++i) mesh->mesh->vertices[i].position = c[i];
    const int faces[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int f = 0; f < 2; ++f) {
      for (int k = 0; k < 3; ++k) mesh->mesh->polygons[f].vertices[k] = &mesh->mesh->vertices[faces[f][k]];
      mesh->mesh->polygons[f].material = &material;
    }
    material.r = 0.33f;
    material.g = 0.33f;
    material.b = 0.35f;
    mesh->mesh->ComputeNormals();
    mesh->Update();
  }
  Material material;
  std::unique_ptr<MeshObject> mesh;
};

// The scene around the cars: sun, sky light, camera aiming at a point.
struct Stage {
  Stage() {
    sun.Attach(&scene);
    Vec3 down(-0.45f, -1.0f, 0.55f);
    down.Normalize();
    sun.local.SetRow(2, down);
    sun.SetIntensity(0.85f);
    scene.ambient[0] = scene.ambient[1] = scene.ambient[2] = 0.42f;
    camera.Attach(&scene);
    camera.SetNear(1.0f);
    camera.SetFar(5000.0f);
    camera.SetFieldOfView(1.6f);
    aim.Attach(&scene);
    camera.SetTarget(&aim);
    road.mesh->Attach(&scene);
  }
  ~Stage() {
    road.mesh->Detach();
    aim.Detach();
    camera.Detach();
    sun.Detach();
  }

  Image* Draw(RenderDevice* device, const Vec3& eye, const Vec3& look) {
    camera.position = eye;
    aim.position = look;
    device->SetFramePhase(0);
    device->SetBackgroundColor(kSky);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 1);
    device->SetState(kStateDepth, 1);
    scene.UpdateTransforms();
    scene.Cull(&camera);
    EXPECT_EQ(scene.Draw(device, &camera), 1);
    device->SetFramePhase(1);
    return device->GrabFrameBuffer(1);
  }

  Scene scene;
  DirectionalLight sun;
  Camera camera;
  SceneNode aim;
  Road road{3000.0f};
};

// How much of the frame differs from the sky and the road: the car.
int CarPixels(const Image* frame, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb c = At(frame, x, y);
      const bool sky = std::abs(c.r - 133) < 6 && std::abs(c.g - 158) < 6 && std::abs(c.b - 189) < 6;
      const bool road = std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 5 && c.r > 60 && c.r < 130;
      if (!sky && !road) ++n;
    }
  return n;
}

class CarFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = OpenPluginDevice();
    ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  }
  void TearDown() override {
    if (!device) return;
    device->ReleaseFrameBuffer();
    device->textureManager->ReleaseAll();
    device->ClearLights();
    device->SetFog(nullptr);
  }
  void Upload(DemoCar& d) {
    d.textures.UploadAll(device);
    if (d.chrome) d.chrome->Upload(device);
    MapChromeFromNormals(d.car->body);
  }
  RenderDevice* device = nullptr;
  DataFolderGuard guard{KR_BIN_DIR};
};

TEST_F(CarFrameTest, EveryVehicleTypeSeenFromTheChaseCamera) {
  for (int type = 0; type < 12; ++type) {
    SCOPED_TRACE(type);
    DemoCar demo(type);
    Stage stage;
    demo.car->Attach(&stage.scene);
    demo.car->SetPaint(0);
    Upload(demo);
    const float size = GetVehicleType(type)->halfLength / 44.0f;
    // Behind and above, turned a little to one side, as the race camera
    // sees the player's car in a bend.
    Image* frame = stage.Draw(device, Vec3(-28.0f * size, 38.0f * size, -112.0f * size), Vec3(0, 14.0f * size, 30.0f * size));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/CarFrame_Type" + std::to_string(type) + ".png"));
    // The car fills the middle of the frame and leaves the corners to the sky.
    const int middle = CarPixels(frame, 200, 150, 440, 400);
    EXPECT_GT(middle, 240 * 250 / 4) << "too little car in the middle";
    EXPECT_LT(CarPixels(frame, 0, 0, 60, 60), 60);
    // The tail is not one flat colour.
    std::vector<int> reds;
    for (int x = 260; x < 380; x += 8) reds.push_back(At(frame, x, 300).r);
    int spread = 0;
    for (int r : reds) spread = std::max(spread, std::abs(r - reds.front()));
    EXPECT_GT(spread, 12);
    device->ReleaseFrameBuffer();
    // And from the front on its right, where the doors, windows and wheels show.
    Image* side = stage.Draw(device, Vec3(95.0f * size, 30.0f * size, 70.0f * size), Vec3(0, 12.0f * size, 0));
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(SaveFramePng(side, FrameDir() + "/CarFrame_Type" + std::to_string(type) + "_Side.png"));
    EXPECT_GT(CarPixels(side, 0, 0, 640, 480), 640 * 480 / 10);
    device->ReleaseFrameBuffer();
    device->textureManager->ReleaseAll();
    demo.car->Detach();
  }
}

TEST_F(CarFrameTest, AllTwelveLinedUp) {
  std::vector<std::unique_ptr<DemoCar>> cars;
  Stage stage;
  for (int type = 0; type < 12; ++type) {
    cars.push_back(std::make_unique<DemoCar>(type));
    DemoCar& d = *cars.back();
    const int row = type / 6, col = type % 6;
    d.PlaceAt(Vec3(-0.35f, 0, 1), Vec3(float(col) * 70.0f - 175.0f, 0, float(row) * -190.0f));
    d.car->Attach(&stage.scene);
    d.car->SetPaint(type % 2);
    Upload(d);
  }
  Image* frame = stage.Draw(device, Vec3(-60, 210, 330), Vec3(0, 0, -80));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/CarFrame_AllTypes.png"));
  EXPECT_GT(CarPixels(frame, 0, 0, 640, 480), 640 * 480 / 8);
  for (auto& d : cars) d->car->Detach();
}

}  // namespace
