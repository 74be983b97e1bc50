// The race's pictures drawn through the OpenGL plug-in on a demo road of
// every city at night: the sky with its moon, the dressed roadside with its
// lamps and wires, the player's car from behind with its brake lights and
// shadow, a police car coming the other way with its head-light flares,
// smoke from a wrecked car, the specks in the air and the HUD. The frames
// are left in build/tests/frames as RacePictures_<city>_<view>.png.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "media/image.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/car_lights.h"
#include "race/car_world.h"
#include "engine/chrome_map.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/race_camera.h"
#include "race/race_draw.h"
#include "race/race_hud.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/road_geometry.h"
#include "race/roadside_dressing.h"
#include "race/track_block.h"
#include "race/track_generator.h"
#include "tests/media/archive_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"

namespace {

// Builds every city's road in turn, stands four cars on its lane path, runs the race's drawing
// passes and saves one frame from each of four cameras. MiniRace stands in for the running race:
// it answers questions about cars, blocks and road heights from its slots and the global track
// tables. The fixture loads what the cities share, while the loop makes and removes what belongs
// to one city. The race view and road surface are globals, set before the track is built and
// cleared after it is deleted.
const char* const kCityNames[kCityCount] = {"Aberdeen", "Hull",     "PortTalbot", "Plymouth", "Harwich",
                                            "Southampton", "Newhaven", "Dover",      "Ramsgate", "Liverpool"};

// A race of a few cars standing on the lane path.
class MiniRace : public RaceView, public RoadSurface {
 public:
  // The car is a bare pointer that the test deletes itself; the aim node is part of the slot, so
  // its address holds until the slots are cleared.
  struct Slot {
    Car* car = nullptr;
    int type = 0;
    int lanePoint = 0;
    SceneNode aim;
  };

  int CurrentSlot() override { return current; }
  void SetCurrentSlot(int s) override { current = s; }
  // Slots are sparse (1, 2, 16 and 17 are used). The count comes first because indexing a map with
  // a missing key would insert an empty pointer, which would then be followed.
  Car* CarInSlot(int s) override { return slots.count(s) ? slots[s]->car : nullptr; }
  int CarType(int s) override { return slots.count(s) ? slots[s]->type : -1; }
  int CarDetailed(int s) override { return slots.count(s) ? 1 : 0; }
  SceneNode* AimNode(int s) override { return slots.count(s) ? &slots[s]->aim : nullptr; }
  // Lane points are numbered along the whole track, so the quotient is the block and the remainder
  // the place in it. With 50 points to a block, point 620 would be block 12, position 20.
  int CarBlock(int s) override { return slots.count(s) ? slots[s]->lanePoint / kLanePointsPerBlock : 0; }
  int CarPositionInBlock(int s) override { return slots.count(s) ? slots[s]->lanePoint % kLanePointsPerBlock : 0; }
  int DriverActive(int s) override { return slots.count(s) ? 1 : 0; }
  int PoliceChase() override { return 1; }
  int FrameCount() override { return frame; }
  int ViewDistance() override { return 420; }
  // The leading :: is needed: without it the method would call itself without end.
  float NextRaceRandomFloat() override { return ::NextRaceRandomFloat(); }
  int BlockCount() override { return GetBlockCount(); }
  int BlockSection(int b) override { return GetTrackBlock(b) ? GetTrackBlock(b)->section : 0; }
  int BlockLightStyle(int b) override { return GetTrackBlock(b) ? GetTrackBlock(b)->lampSides : 0; }
  // GetRoadAcross takes no block, so it is read straight after the centre of b has been worked
  // out.
  Vec3 RoadCentreAt(int b, float percent, Vec3* across) override {
    const Vec3 c = ::RoadCentreAt(b, percent);
    if (across) *across = GetRoadAcross();
    return c;
  }
  // The block is that of the current slot and isn't searched for from x and z, so current must
  // name the car whose height is asked for.
  float RoadHeightAt(float x, float z) override { return RoadHeightAtBlock(CarBlock(current), x, z); }
  int LanePositionCount() override { return gLanePositionCount; }
  Vec2 LaneSample3(int p) override { return Vec2(gLanePath[p].lanes[3].x, gLanePath[p].lanes[3].z); }
  // The road surface of the cars.
  float HeightAt(float x, float z) override { return RoadHeightAtBlock(CarBlock(current), x, z); }
  int OffRoad() override { return 0; }

  std::map<int, std::unique_ptr<Slot>> slots;
  int current = 1;
  int frame = 0;
};

Vec3 LanePoint(int p, int lane) {
  const LaneSample& s = gLanePath[p].lanes[lane];
  return Vec3(s.x, s.y, s.z);
}

struct Rgb {
  int r, g, b;
};
// The grabbed bytes run blue, green, red, hence the reversed indices.
Rgb At(const Image* frame, int x, int y) {
  const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
  return {p[2], p[1], p[0]};
}
// The mean of red + green + blue, so it runs from 0 to 765: a limit of 8 is under 3 per channel.
// The right and bottom edges are left out, and an empty rectangle gives 0.
int Brightness(const Image* f, int x0, int y0, int x1, int y1) {
  long sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const Rgb c = At(f, x, y);
      sum += c.r + c.g + c.b;
    }
  return n ? int(sum / n) : 0;
}

class RacePicturesFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    device = OpenPluginDevice();
    // A failed assertion ends SetUp and the test body is not run, but TearDown still is, so it
    // checks the device.
    ASSERT_NE(device, nullptr) << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
    ASSERT_EQ(PreloadRaceResources(), kPreloadDone);
    if (gChromeTexture) gChromeTexture->Upload(device);
    gRaceTextureList.UploadAll(device);
    for (Texture* t : {gSignalGlowTexture, gStreetLightGlowTexture, gStreetLightGlow2Texture,
                       gTrafficLightGlowTexture, gBlueGlowTexture})
      if (t) t->Upload(device);
    for (Material* m : gBillboardMaterials)
      if (m && m->texture) m->texture->Upload(device);
    for (int t = 0; t < kRaceVehicleTypes; ++t) tunings[t] = std::make_unique<CarTuning>(CarTuningPath(t));
    font = std::make_unique<BitmapFont>(kTechnoFont.path, kTechnoFont.chars, kTechnoFont.spaceWidth, kTechnoFont.spacing);
    font->scale = 0.8f;
    if (font->texture) font->texture->Upload(device);
    debug = std::make_unique<BitmapFont>(kDebugFont.path, kDebugFont.chars, kDebugFont.spaceWidth, kDebugFont.spacing);
    if (debug->texture) debug->texture->Upload(device);
    gDebugFont = debug.get();
  }
  void TearDown() override {
    gDebugFont = nullptr;
    if (device) {
      // Done before the race resources are released, while their textures still exist.
      device->textureManager->ReleaseAll();
      device->ClearLights();
    }
    ReleaseRaceResources();
  }

  // Builds a car of the type on the lane point, heading along the path
  // (or against it), standing on the road.
  Car* AddCar(Scene* scene, int slot, int type, int lanePoint, int lane, bool against, GlowElement* glow) {
    auto s = std::make_unique<MiniRace::Slot>();
    s->type = type;
    s->lanePoint = lanePoint;
    Car* car = NewCarOfType(type);
    BuildRaceCar(&gRaceTextureList, car, gCarModelSets[type], pictures->headTemplate, pictures->rearTemplate, glow,
                 type, nullptr);
    car->SetTuning(tunings[type].get());
    // Of the types used here only the player's 7 gets this; 1, 3 and 6 don't.
    if (type >= 7) car->overlayShown = 1;
    ComputeSmoothNormals(car->body);
    s->car = car;
    race.slots[slot] = std::move(s);
    // Must be set before the steps below: the road height under the car is taken from the current
    // slot's block.
    race.current = slot;
    // From this lane point to the next, flattened so that a slope doesn't tilt the car: (3, 1, 4)
    // becomes (0.6, 0, 0.8), and the opposite when driving against the path.
    Vec3 heading = LanePoint(lanePoint + 1, lane).Subtract(LanePoint(lanePoint, lane));
    heading.y = 0;
    heading.Normalize();
    if (against) heading = heading.Negated();
    Vec3 at = LanePoint(lanePoint, lane);
    at.y = RoadHeightAtBlock(lanePoint / kLanePointsPerBlock, at.x, at.z) + 0.5f;
    car->Place(heading, Vec3(0, 0, 0), at);
    // The car is placed half a unit above the road; these steps let it settle before it is drawn.
    for (int step = 0; step < 80; ++step) car->Step(0.0f, 0.0f, 1.0f, 0, 0.0f, 0);
    car->Attach(scene);
    // Back to the player's slot, from which the pictures are drawn.
    race.current = 1;
    return car;
  }

  RenderDevice* device = nullptr;
  DataFolderGuard guard{KR_BIN_DIR};
  // The cars get bare pointers to these, so they have to outlive every car.
  std::unique_ptr<CarTuning> tunings[kRaceVehicleTypes];
  std::unique_ptr<BitmapFont> font, debug;
  MiniRace race;
  // Points at the pictures of the city being drawn, a local of the loop; AddCar reads the flare
  // templates through it.
  RacePictures* pictures = nullptr;
};

TEST_F(RacePicturesFrame, EveryCityAtNightBehindThePlayersCar) {
  for (int city = 0; city < kCityCount; ++city) {
    SCOPED_TRACE(kCityNames[city]);
    TrackConfig track(TrackConfigPath(city));
    ASSERT_EQ(track.notLoaded, 0);
    Scene scene;
    scene.ambient[0] = scene.ambient[1] = scene.ambient[2] = 0.3f;
    SetRaceView(&race);
    SetRoadSurface(&race);
    // The seed comes from the track, so a city's road doesn't change from run to run.
    SeedRaceRandomFromTrack(track.seed);
    TrackBuildHooks hooks;
    // The hooks tell the builder to carry on and that Esc isn't held, so the build isn't broken
    // off.
    hooks.pump = [](void*) { return true; };
    hooks.escHeld = [](void*) { return false; };
    testing::internal::CaptureStdout();
    ASSERT_EQ(BuildTrack(track, city, &scene, &hooks), kTrackBuilt);
    testing::internal::GetCapturedStdout();

    RacePictures pics;
    pictures = &pics;
    // Has to come before the first AddCar, which hands the head and rear templates to each car.
    pics.MakeFlareTemplates(device);
    // Each element has its own allocation, so the pointers given to the cars stay good when the
    // vector grows.
    std::vector<std::unique_ptr<GlowElement>> glows;
    auto glow = [&]() {
      glows.push_back(std::make_unique<GlowElement>());
      GlowElement::Init(glows.back().get(), gSignalGlowTexture);
      return glows.back().get();
    };
    const int start = track.StartBlock() * kLanePointsPerBlock + 20;
    Car* player = AddCar(&scene, 1, 7, start, 4, false, glow());
    // Fourteen points ahead and turned round, so that its front faces the player.
    AddCar(&scene, 2, 1, start + 14, 1, true, glow());   // police coming the other way
    Car* wreck = AddCar(&scene, 16, 3, start + 9, 3, false, glow());
    wreck->wheels[0].damageLevel = 2;
    AddCar(&scene, 17, 6, start + 30, 5, false, glow());
    // The player's own head lights light the road ahead.
    PointLight lights[2];
    const float ranges[2][2] = {{500, 700}, {280, 320}};
    const Vec3 places[2] = {Vec3(60, 40, 500), Vec3(20, 20, 160)};
    for (int k = 0; k < 2; ++k) {
      lights[k].SetInnerRange(ranges[k][0]);
      lights[k].SetRange(ranges[k][1]);
      lights[k].SetIntensity(1.0f);
      lights[k].r = 0.8f, lights[k].g = 0.7f, lights[k].b = 0.65f;
      // The lights hang on the player, so these are offsets from the car: the first lies 500 along
      // its z axis.
      lights[k].position = places[k];
      lights[k].Attach(player);
    }
    DirectionalLight sun;
    sun.SetIntensity(1.0f);
    sun.position = Vec3(4500, 340, -2550);
    sun.Attach(&scene);
    sun.SetTarget(player);

    testing::internal::CaptureStdout();
    ASSERT_EQ(pics.SetUp(device, &scene, &gRaceTextureList, &track, 0, 1), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(gRoadsideObjects.size(), 500u);
    for (int b = 0; b < GetBlockCount(); ++b) {
      TrackBlock* block = GetTrackBlock(b);
      // Only blocks within six of the start are put in the scene: with start block 10, blocks 4 to
      // 16. UpdateRoadside is given the same range.
      const bool near = std::abs(b - track.StartBlock()) <= 6;
      if (near && !block->attached) block->Attach(&scene);
      if (!near && block->attached) block->Detach();
      // Kept by hand, as the two tests above rely on it.
      block->attached = near;
    }

    Camera camera;
    camera.Attach(&scene);
    camera.SetFar(420 * 20.0f);
    camera.SetNear(1.0f);
    ResetRaceCameraState();
    // The camera state is global and follows the car smoothly, so after the reset it is given this
    // car's direction and place; otherwise the first views would start from somewhere else.
    gRaceCameraState.smoothedDirection = player->local.Row(2);
    gRaceCameraState.previousCarPosition = player->position;

    const struct {
      const char* name;
      int mode;
    } views[] = {{"rear", 2}, {"chase", 9}, {"trackside", 7}, {"inside", 0}};
    for (const auto& v : views) {
      race.current = 1;
      UpdateRaceCamera(v.mode, &camera, 0, 0, 1);
      Image* frame = nullptr;
      // Two frames are drawn for each view and the second is kept, so that effects carried over
      // from one frame to the next have a frame behind them.
      for (int f = 0; f < 2; ++f) {
        race.frame = 200 + f;
        device->SetFramePhase(0);
        const float black[3] = {0, 0, 0};
        device->SetBackgroundColor(black);
        RenderDevice::ClearAll(device);
        device->SetState(kStateTransform, 1);
        device->SetState(kStateDepth, 1);
        scene.UpdateTransforms();
        pics.DrawSky(device, &camera, 1000 * f);
        // All 64 counter values are run within one frame, so that work tied to a particular value
        // is done before the drawing.
        for (int counter = 0; counter < 64; ++counter)
          pics.UpdateRoadside(&scene, track.StartBlock() - 6, track.StartBlock() + 6, counter, race.frame);
        // Repeated because the roadside update may have changed the scene since the first call.
        scene.UpdateTransforms();
        scene.Cull(&camera);
        scene.Draw(device, &camera);
        pics.DrawSceneExtras(device, &camera, &scene, 1.6f);
        pics.UpdateSmoke(&camera);
        pics.DrawCarEffects(device, &camera, &scene);
        RaceHudFrame hud;
        hud.frame = race.frame;
        hud.playerStepDistance = 9.5f;
        hud.playerDistance = 500;
        hud.borderDistance = 52000;
        hud.priceLeft = 1190;
        hud.minutes = 1, hud.seconds = 23, hud.hundredths = 45;
        hud.cameraMode = v.mode;
        pics.DrawHud(device, font.get(), hud);
        pics.FinishFrame(device, 0, 1.0f, 0);
        device->SetFramePhase(1);
        // Taken after phase 1 has ended the drawing and before phase 2. The picture is the
        // device's, so it is saved and measured before ReleaseFrameBuffer.
        if (f == 1) frame = device->GrabFrameBuffer(1);
        device->SetFramePhase(2);
      }
      ASSERT_NE(frame, nullptr);
      EXPECT_TRUE(SaveFramePng(frame, FrameDir() + "/RacePictures_" + kCityNames[city] + "_" + v.name + ".png"));
      // Not a black picture: the sky at the top, the road and the HUD.
      EXPECT_GT(Brightness(frame, 0, 0, 640, 120), 8) << v.name;
      // From behind the car the road and the car fill the lower middle.
      if (v.mode == 2) EXPECT_GT(Brightness(frame, 200, 300, 440, 480), 8) << v.name;
      device->ReleaseFrameBuffer();
    }
    camera.Detach();
    // The lights are attached to the player, which is deleted below, so they come off first.
    lights[0].Detach();
    lights[1].Detach();
    sun.Detach();
    pics.TearDown(device);
    for (auto& [slot, s] : race.slots) {
      ReleaseRaceCarParts(s->car);
      delete s->car;
    }
    // The cars are gone by now; emptying the map keeps the next city from finding their old
    // pointers.
    race.slots.clear();
    // The materials are deleted by hand; the elements themselves go with the vector.
    for (auto& g : glows) delete g->material;
    DeleteTrack();
    SetRaceView(nullptr);
    SetRoadSurface(nullptr);
    pictures = nullptr;
  }
}

}  // namespace
