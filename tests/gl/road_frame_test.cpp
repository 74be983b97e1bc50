// Each demo city's road, generated from its track file and drawn through
// the OpenGL plug-in from above its start: the frames are left in
// build/tests/frames as RoadFrame_<city>.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/three_ds_model.h"
#include "media/image.h"
#include "race/configs.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/track_block.h"
#include "race/track_generator.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"

namespace {

// Indexed by the same city number that goes to TrackConfigPath and BuildTrack, so the order has to
// match theirs. The name ends up in failure traces and in the PNG file name.
const char* const kCityNames[kCityCount] = {"Aberdeen", "Hull",     "PortTalbot", "Plymouth", "Harwich",
                                            "Southampton", "Newhaven", "Dover",      "Ramsgate", "Liverpool"};

struct Rgb {
  int r, g, b;
};
// Takes 24-bit pixels stored blue, green, red, hence the reversed indices. Rows are stepped by
// bytesPerRow rather than width times 3, so row padding does no harm. There is no bounds check: x
// and y must lie inside the frame.
Rgb At(const Image* frame, int x, int y) {
  const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}

TEST(RoadFrame, EveryCitysRoadSeenFromAboveItsStart) {
  RenderDevice* device = OpenPluginDevice();
  ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  DataFolderGuard guard(KR_BIN_DIR);
  ASSERT_EQ(PreloadRoadSections(), 1);
  gRaceTextureList.UploadAll(device);

  for (int city = 0; city < kCityCount; ++city) {
    SCOPED_TRACE(kCityNames[city]);
    TrackConfig track(TrackConfigPath(city));
    ASSERT_EQ(track.notLoaded, 0);
    Scene scene;
    // Must come before BuildTrack: seeding from the track's own file keeps a city's road
    // independent of the cities built earlier in the loop.
    SeedRaceRandomFromTrack(track.seed);
    TrackBuildHooks hooks;
    // Constant answers stand in for the event pump and the Escape key, so nothing interactive can
    // influence the build.
    hooks.pump = [](void*) { return true; };
    hooks.escHeld = [](void*) { return false; };
    ASSERT_EQ(BuildTrack(track, city, &scene, &hooks), kTrackBuilt);
    // The frame loop would attach the blocks near the player; here the
    // first forty are shown.
    for (int i = 7; i < 40; ++i) gTrackBlocks[i]->Attach(&scene);
    scene.ambient[0] = 0.32f;
    scene.ambient[1] = 0.32f;
    scene.ambient[2] = 0.38f;
    DirectionalLight* moon = new DirectionalLight;
    moon->r = 0.55f;
    moon->g = 0.55f;
    moon->b = 0.65f;
    moon->position = Vec3(-3000, 9000, -2000);
    moon->Attach(&scene);
    SceneNode* aim = new SceneNode;
    aim->Attach(&scene);
    moon->SetTarget(aim);

    // Street lamps by the road, as the roadside dressing puts them.
    std::vector<PointLight*> lamps;
    // Two lamps per block, on opposite sides: centre point 10 gets the one at +220, point 30 the
    // one at -220.
    for (int i = 0; i < 40; ++i) {
      const TrackBlock* b = gTrackBlocks[i];
      for (int k : {10, 30}) {
        PointLight* lamp = new PointLight;
        lamp->SetInnerRange(340);
        lamp->SetRange(640);
        lamp->SetIntensity(1.0f);
        lamp->r = 1.0f;
        lamp->g = 0.78f;
        lamp->b = 0.5f;
        // Centre points are relative to the block, so they are turned by its matrix and then moved
        // by its position. The sideways offset below is a direction and is only turned. The
        // block's height is added separately: with a height of 50 the lamp is raised by 210.
        const Vec3 c = b->centre[k].Transformed(b->local).Add(b->position);
        const Vec3 across = Vec3(0, 0, (k == 10 ? 220.0f : -220.0f)).Transformed(b->local);
        lamp->position = c.Add(across).Add(Vec3(0, b->height + 160.0f, 0));
        lamp->Attach(&scene);
        lamps.push_back(lamp);
      }
    }

    const int start = track.StartBlock();
    struct View {
      // The suffix keeps the two PNGs of a city apart. The aim lies `ahead` blocks past the start,
      // `back` is a fraction of the distance between those two blocks, and `up` is measured from
      // the start block's height.
      const char* suffix;
      int ahead;
      float back, up;
    } views[] = {{"", 4, 0.15f, 1100.0f}, {"_chase", 1, 0.02f, 160.0f}};
    for (const View& view : views) {
      const TrackBlock* from = gTrackBlocks[start];
      const TrackBlock* to = gTrackBlocks[start + view.ahead];
      SceneNode* target = new SceneNode;
      // Only the chase view looks one block ahead, so that value also selects its aim point 60
      // above the road.
      target->position = to->position.Add(Vec3(0, to->height + (view.ahead == 1 ? 60.0f : 0.0f), 0));
      target->Attach(&scene);
      Camera* camera = new Camera;
      camera->SetFar(30000.0f);
      camera->SetNear(10.0f);
      camera->SetFieldOfView(1.0f);
      // Points from the aim back to the start block, so scaling it puts the camera behind the
      // start. If the aim is 4000 away, the first view stands 600 behind and the chase view 80.
      const Vec3 back = from->position.Subtract(to->position);
      camera->position = from->position.Add(back.Scale(view.back)).Add(Vec3(0, from->height + view.up, 0));
      camera->Attach(&scene);
      camera->SetTarget(target);
      camera->UpdateFrustum();

      device->SetFramePhase(0);
      const float sky[3] = {0.02f, 0.03f, 0.07f};
      device->SetBackgroundColor(sky);
      RenderDevice::ClearAll(device);
      device->SetState(kStateTransform, 1);
      device->SetState(kStateDepth, 1);
      // The order matters: the camera, target and lamps were just placed, so transforms are
      // refreshed before culling, and culling comes before drawing.
      scene.UpdateTransforms();
      scene.Cull(camera);
      ASSERT_EQ(scene.Draw(device, camera), 1);
      EXPECT_GT(scene.drawnCount, 5);
      device->SetFramePhase(1);
      // The frame is handed back through ReleaseFrameBuffer instead of being deleted, so saving
      // and pixel reads have to happen before that call.
      Image* frame = device->GrabFrameBuffer(1);
      ASSERT_NE(frame, nullptr);
      EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/RoadFrame_" + kCityNames[city] + view.suffix + ".png"));
      // The road below the camera is drawn: the lower middle of the frame is not sky.
      const Rgb mid = At(frame, 320, 400);
      EXPECT_GT(mid.r + mid.g + mid.b, 30);
      device->ReleaseFrameBuffer();
      delete camera;
      delete target;
    }
    // The scene is local to this pass of the loop, so what was attached to it is removed here
    // while it still exists, and the track is deleted before the next city is built.
    for (PointLight* l : lamps) delete l;
    DeleteTrack();
    delete aim;
    delete moon;
  }
  device->textureManager->ReleaseAll();
  device->ClearLights();
  ReleaseRaceResources();
}

}  // namespace

namespace {

// The roadside models of the scenery table in two rows beside a stretch of
// the ordinary road, lit by a lamp each: RoadsideModels.png.
TEST(RoadFrame, TheRoadsideModelsStandBesideTheRoad) {
  RenderDevice* device = OpenPluginDevice();
  ASSERT_NE(device, nullptr);
  DataFolderGuard guard(KR_BIN_DIR);
  ASSERT_EQ(PreloadLightTextures(), 1);
  ASSERT_EQ(PreloadRoadSections(), 1);
  ASSERT_EQ(PreloadSceneryModels(), 1);
  gRaceTextureList.UploadAll(device);

  Scene scene;
  scene.ambient[0] = scene.ambient[1] = scene.ambient[2] = 0.45f;
  // Two straight road blocks under the models.
  TrackBlock road[2];
  // Keeps what the block setup prints out of the test log. GoogleTest allows one stdout capture at
  // a time, so this must be paired with GetCapturedStdout below.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 2; ++i) {
    road[i].Open(&gBlockTemplates[0], 0, i, nullptr);
    // Places the blocks at x = -300 and x = 900. Being declared after the scene, they are
    // destroyed before it.
    road[i].position = Vec3(1200.0f * float(i) - 300.0f, 0, 0);
    road[i].Attach(&scene);
  }
  testing::internal::GetCapturedStdout();
  std::vector<SceneNode*> placed;
  std::vector<PointLight*> lamps;
  int shown = 0;
  for (int row = 0; row < 31; ++row) {
    ThreeDSModel* model = gSceneryModels[row].model;
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->loadFailed, 0) << row;
    // The holder carries the placement, so the table's shared model is hung beneath it without its
    // own root being changed.
    SceneNode* holder = new SceneNode;
    // These rows stand 900 from the road's middle instead of 280 and keep their unrotated
    // orientation.
    const bool big = row >= 14 && row <= 19;
    const bool over = row >= 20 && row <= 22;  // the footbridge and the gantries span the road
    // No row is skipped, so k equals row: even rows go to the negative z side, odd ones to the
    // positive.
    const int k = shown++;
    const float side = k % 2 ? 1.0f : -1.0f;
    // The spanning models stand at x = -100, 300 and 700 on the centre line. Others advance 36 per
    // row: row 5 lands at x = -70, z = 280.
    holder->position = over ? Vec3(-100.0f + 400.0f * float(row - 20), 0, 0)
                            : Vec3(-250.0f + 36.0f * float(k), 0, side * (big ? 900.0f : 280.0f));
    // Like the dressing: +z along the road, +x towards its middle.
    if (!big) {
      const Vec3 f(0, 0, 1), across(side, 0, 0);
      holder->local = Matrix4::Identity();
      holder->local.SetRow(0, Vec3(0, 0, -side));
      holder->local.SetRow(2, Vec3(1, 0, 0));
      (void)f;
      (void)across;
      // Replaces the rows set above with a quarter turn, since a model across the road has no side
      // to face.
      if (over) holder->local = Matrix4::EulerRotation(0, 1.5707963f, 0);
    }
    holder->Attach(&scene);
    model->root->Attach(holder);
    placed.push_back(holder);
    PointLight* lamp = new PointLight;
    lamp->SetInnerRange(300);
    lamp->SetRange(700);
    lamp->r = 1.0f;
    lamp->g = 0.85f;
    lamp->b = 0.65f;
    // Raised 300 and shifted 150 against the side's sign: a model at z = 280 has its lamp at z =
    // 130.
    lamp->position = holder->position.Add(Vec3(0, 300, side * -150.0f));
    lamp->Attach(&scene);
    lamps.push_back(lamp);
  }
  // From down the road, and close by the street furniture on side 2.
  struct View {
    const char* name;
    Vec3 eye, at;
  } views[] = {{"RoadsideModels", Vec3(-900, 420, 60), Vec3(600, 60, 0)},
               {"RoadsideModels_close", Vec3(-420, 120, 60), Vec3(300, 50, 280)}};
  for (const View& view : views) {
    // Target and camera are locals here, so both are destroyed at the end of the pass, the camera
    // first because it was declared later.
    SceneNode target;
    target.position = view.at;
    target.Attach(&scene);
    Camera camera;
    camera.SetFar(20000);
    camera.SetNear(5);
    camera.SetFieldOfView(1.1f);
    camera.position = view.eye;
    camera.Attach(&scene);
    camera.SetTarget(&target);
    camera.UpdateFrustum();
    device->SetFramePhase(0);
    const float sky[3] = {0.02f, 0.03f, 0.07f};
    device->SetBackgroundColor(sky);
    RenderDevice::ClearAll(device);
    device->SetState(kStateTransform, 1);
    device->SetState(kStateDepth, 1);
    scene.UpdateTransforms();
    scene.Cull(&camera);
    ASSERT_EQ(scene.Draw(device, &camera), 1);
    EXPECT_GT(scene.drawnCount, 5);
    device->SetFramePhase(1);
    Image* frame = device->GrabFrameBuffer(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/RoadFrame_" + view.name + ".png"));
    device->ReleaseFrameBuffer();
  }
  // The roots belong to the scenery table's models, so they are unhooked before their holders are
  // deleted; ReleaseRaceResources comes last.
  for (int row = 0; row < 31; ++row) gSceneryModels[row].model->root->Detach();
  for (SceneNode* n : placed) delete n;
  for (PointLight* l : lamps) delete l;
  device->textureManager->ReleaseAll();
  device->ClearLights();
  ReleaseRaceResources();
}

}  // namespace
