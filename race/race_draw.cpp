/*
 * Supplies the default answers of the race view and runs the drawing that goes on around the race
 * scene. Drawing code asks CurrentRaceView for cars and slots, so the same steps work against
 * whichever view SetRaceView installed last. RacePictures owns the shared resources:
 * MakeFlareTemplates and SetUp create what is still missing, the per-frame methods skip a resource
 * that is null, and TearDown deletes them and clears the pointers so that a later set-up can start
 * again. The car loops walk the 32 slots and pick cars by detail, driver activity or damage.
 */
#include "race/race_draw.h"
#include <cmath>
#include <cstdio>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/car_collision.h"
#include "race/car_lights.h"
#include "engine/chrome_map.h"
#include "race/overhead_wires.h"
#include "race/race_hud.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/roadside_dressing.h"
#include "race/sky_dome.h"
#include "race/smoke.h"
#include "menu/bitmap_font.h"

namespace {
RaceView gEmptyView;
// Never null: it starts at the empty view and SetRaceView swaps a null argument for it, so callers
// can use CurrentRaceView without a test.
RaceView* gView = &gEmptyView;
}  // namespace

RaceView::~RaceView() = default;
int RaceView::CurrentSlot() { return 1; }
Car* RaceView::CarInSlot(int) { return nullptr; }
int RaceView::CarBlock(int) { return 0; }
int RaceView::CarPositionInBlock(int) { return 0; }
void RaceView::SetCarPositionInBlock(int, int) {}
int RaceView::DriverActive(int) { return 0; }
int RaceView::PoliceChase() { return 0; }
int RaceView::FrameCount() { return 0; }
int RaceView::ViewDistance() { return 420; }
float RaceView::NextRaceRandomFloat() { return 0.5f; }
int RaceView::BlockCount() { return 0; }
int RaceView::BlockSection(int) { return 0; }
int RaceView::BlockLightStyle(int) { return 3; }
Vec3 RaceView::RoadCentreAt(int, float, Vec3* across) {
  if (across) *across = Vec3(0, 0, 0);
  return Vec3(0, 0, 0);
}
float RaceView::RoadHeightAt(float, float) { return 0.0f; }
int RaceView::LanePositionCount() { return 0; }
Vec2 RaceView::LaneSample3(int) { return Vec2(0, 0); }
void RaceView::SetCurrentSlot(int) {}
int RaceView::CarType(int) { return -1; }
int RaceView::CarDetailed(int) { return 0; }
SceneNode* RaceView::AimNode(int) { return nullptr; }

void SetRaceView(RaceView* view) { gView = view ? view : &gEmptyView; }
RaceView& CurrentRaceView() { return *gView; }

// ---- The race's pictures ----

RacePictures* gRacePictures = nullptr;

namespace {

StatusLineDrawer gStatusLine = nullptr;
constexpr int kSlots = 32;

// The slot's car when its driver shows it in detail and it is not hidden.
Car* DetailedCar(RaceView& view, int slot) {
  Car* car = view.CarInSlot(slot);
  if (!car || !view.CarDetailed(slot) || (car->flags & kNodeHidden)) return nullptr;
  return car;
}

// Applies only the upper 3 x 3 part of the matrix, with the vector as a row, so directions turn
// without being moved. Callers that need a world position add the car's position themselves.
Vec3 Turned(const Vec3& v, const Matrix4& m) {
  return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
              v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

// Damage level 2 on either of wheels 0 and 1 is enough, while wheels 2 and 3 count only when both
// have reached it.
bool Smoking(const Car* car) {
  return car->wheels[0].damageLevel >= 2 || car->wheels[1].damageLevel >= 2 ||
         (car->wheels[2].damageLevel >= 2 && car->wheels[3].damageLevel >= 2);
}

}  // namespace

void SetRaceStatusLineDrawer(StatusLineDrawer drawer) { gStatusLine = drawer; }

RacePictures::RacePictures() = default;

RacePictures::~RacePictures() { TearDown(nullptr); }

void RacePictures::MakeFlareTemplates(RenderDevice* device) {
  // The templates are created once, but the uploads below run on every call, so a repeated call
  // sends the textures to the device it is given.
  if (!headTemplate) {
    headTemplate = new LightFlare;
    headTemplate->InitHeadLight(nullptr, nullptr);
  }
  if (!rearTemplate) {
    rearTemplate = new LightFlare;
    rearTemplate->InitRearLight(nullptr, nullptr);
  }
  headTemplate->UploadTextures(device);
  rearTemplate->UploadTextures(device);
}

void RacePictures::FitCars() {
  RaceView& view = CurrentRaceView();
  for (int slot = 0; slot < kSlots; ++slot) {
    Car* car = view.CarInSlot(slot);
    const int type = view.CarType(slot);
    // The type indexes gCarModelSets below, so the -1 of a slot without a type must be stopped
    // here along with anything from 12 up.
    if (!car || type < 0 || type >= 12) continue;
    FitCarLights(car, gCarModelSets[type], headTemplate, rearTemplate, car->signalGlow, type);
  }
}

int RacePictures::SetUp(RenderDevice* device, Scene* scene, TextureList* list, const TrackConfig* track, int runMode,
                        int chosenCar) {
  // The null tests here and below let SetUp run again without leaking or rebuilding what exists.
  // The track dressing has no such test and runs on each call that passes a track.
  if (!shadow) shadow = new CarShadow(list);
  chrome = gChromeTexture;
  if (!sky) {
    sky = new SkyDome;
    sky->Load("vk.dat/sky/sky2.jpg", "vk.dat/sky/nightmc.jpg", "vk.dat/sky/moon.tga", Vec3(0, 0, 1));
    sky->Upload(device);
  }
  if (!wires) wires = new WireAnchors;
  // Stays 1 when no track is given, so the absence of a track does not count as a failure.
  int dressed = 1;
  // The dressing seeds the race's generators from the clock for itself; the
  // race goes on with them as the track left them, so that a race plays the
  // same with or without its pictures.
  const float keptFloat = gRaceRandomFloatState;
  const int32_t keptSeed = gRaceRandomSeed;
  const int32_t keptProgramSeed = gRandomSeed;
  if (track) dressed = DressTrack(*track, runMode, wires);
  // All three generator states go back together; leaving one out would let the dressing change the
  // random numbers the race draws afterwards.
  gRaceRandomFloatState = keptFloat;
  gRaceRandomSeed = keptSeed;
  gRandomSeed = keptProgramSeed;
  if (!specks) specks = new AmbientParticles;
  if (!smoke) {
    smoke = new SmokeParticles("vk.dat/particle/smoke.tga", 40, device);
    smoke->Reset(0.7f);
    if (scene) smoke->Attach(scene);
    smoke->position = Vec3(0, 0, 0);
    smoke->Upload(device, 0);
  }
  if (!hud) {
    hud = new RaceHud;
    hud->Load(chosenCar, device);
  }
  shotCount = 0;
  return dressed;
}

void RacePictures::TearDown(RenderDevice* device) {
  RaceView& view = CurrentRaceView();
  // The cars are found through the current view, so the race's view must still be installed here;
  // the empty view has no cars and their lights would not be released. This comes before the
  // templates are deleted, because the fitted flares share them.
  for (int slot = 0; slot < kSlots; ++slot)
    if (Car* car = view.CarInSlot(slot)) ReleaseCarLights(car);
  DeleteRoadsideObjects();
  delete specks;
  specks = nullptr;
  delete wires;
  wires = nullptr;
  if (sky) sky->Release(device);
  delete sky;
  sky = nullptr;
  delete smoke;
  smoke = nullptr;
  delete hud;
  hud = nullptr;
  delete shadow;
  shadow = nullptr;
  delete headTemplate;
  delete rearTemplate;
  headTemplate = rearTemplate = nullptr;
}

void RacePictures::DrawSky(RenderDevice* device, Camera* camera, int now) {
  if (sky) sky->Draw(device, camera, float(now) * 0.02f, 0);
}

void RacePictures::UpdateRoadside(Scene* scene, int lowBlock, int highBlock, int objectCounter, int frame) {
  RaceView& view = CurrentRaceView();
  Car* player = view.CarInSlot(1);
  if (player)
    UpdateRoadsideVisibility(scene, lowBlock, highBlock, objectCounter, player->position.x, player->position.z,
                             float(view.ViewDistance()));
  // Outside the player test, so the lamps go on blinking even when slot 1 has no car.
  UpdateBlinkingLamps(frame);
}

void RacePictures::DrawSceneExtras(RenderDevice* device, Camera* camera, Scene* scene, float step) {
  RaceView& view = CurrentRaceView();
  if (wires) wires->Draw(device, camera);
  if (specks) specks->Draw(device, camera, view.CarInSlot(1), scene, step);
  if (gStatusLine && device) gStatusLine(device);
  if (!shadow) return;
  // The shadow pass changes the slot that road queries take as their context. The old slot is put
  // back after the loop, or later code would ask about the wrong car.
  const int kept = view.CurrentSlot();
  for (int slot = 0; slot < kSlots; ++slot) {
    Car* car = DetailedCar(view, slot);
    if (!car || !view.DriverActive(slot)) continue;
    view.SetCurrentSlot(slot);
    shadow->Draw(device, car, slot, camera);
  }
  view.SetCurrentSlot(kept);
}

void RacePictures::UpdateSmoke(Camera* camera) {
  if (!smoke) return;
  RaceView& view = CurrentRaceView();
  smoke->Update();
  // Parked far from the road with emission off, which is how the smoke stays when there is no
  // camera or no car qualifies below.
  smoke->position = Vec3(-31337.0f, -31337.0f, -31337.0f);
  smoke->emitting = 0;
  if (!camera) return;
  const Vec3 eye = camera->WorldPosition();
  // A negative value means no car has been chosen yet. Squared distances are never negative and
  // keep the same order as real ones, so no square root is needed. On a tie the lower slot wins,
  // since the comparison is strict.
  float best = -1;
  for (int slot = 0; slot < kSlots; ++slot) {
    Car* car = view.CarInSlot(slot);
    if (!car || !view.CarDetailed(slot) || !Smoking(car)) continue;
    const float d = Vec3::LengthSquared(car->position.Subtract(eye));
    if (best < 0 || d < best) {
      best = d;
      smoke->position = car->position;
      smoke->emitting = 1;
    }
  }
}

void RacePictures::DrawCarEffects(RenderDevice* device, Camera* camera, Scene* scene) {
  if (!device || !camera) return;
  RaceView& view = CurrentRaceView();
  const Vec3 eye = camera->WorldPosition();
  for (int slot = 0; slot < kSlots; ++slot) {
    Car* car = view.CarInSlot(slot);
    if (!car) continue;
    SceneNode* aim = view.AimNode(slot);
    // 1. Far chrome cars lose their reflection for the rest of the race.
    const float d = std::sqrt(Vec3::LengthSquared(car->position.Subtract(eye)));
    // True when the overlay flag disagrees with the 120 unit limit, in either direction; a car at
    // exactly 120 counts as far.
    if ((car->overlayShown && d >= 120) || (!car->overlayShown && d < 120)) {
      if (aim) aim->SetTarget(nullptr);
      ShowCarDamage(0, car, chrome);
    }
    const bool detailed = view.CarDetailed(slot) && !(car->flags & kNodeHidden);
    // 2. The reflection follows the view.
    if (car->overlayShown && detailed && aim && car->body) {
      // The aim node is placed at the eye and turned to the car first, because the mapping below
      // is computed from that node.
      aim->position = eye;
      aim->LookAtNode(car);
      ComputeChromeMapping(car->local, car->position.Scale(8.0f), car->body, aim, 1, 0);
    }
    if (!detailed) continue;
    // 3. The flares, brighter the straighter each light points at the eye.
    static const Vec3 kLightDirections[4] = {Vec3(-0.2f, 0, -0.8f), Vec3(-0.1f, 0, -0.9f), Vec3(0, 0, 1),
                                             Vec3(0, 0, 1)};
    static const float kSpread[4] = {1.1f, 2.1f, 1.0f, 0.5f};
    for (int k = 0; k < 4; ++k) {
      LightFlare* f = car->lightFlares[k];
      if (!f || !f->scene) continue;
      // The flare's own position is relative to the car, so it is turned by the car's matrix and
      // then shifted by the car's position. The direction below is only turned.
      const Vec3 light = Turned(f->scene->position, car->local).Add(car->position);
      const Vec3 viewDirection = light.Subtract(eye);
      const Vec3 lightDirection = Turned(kLightDirections[k], car->local);
      // Flares 0 and 1 are the head lights and 2 and 3 the rear lights. The direction and spread
      // tables follow the same order, so all three must change together.
      if (k < 2) {
        f->UpdateHeadIntensity(viewDirection, lightDirection);
        f->DrawHeadLight(device, scene, camera, 0.5f, kSpread[k]);
      } else {
        f->UpdateRearIntensity(viewDirection, lightDirection);
        f->DrawRearLight(device, camera, 0.5f, kSpread[k]);
      }
    }
  }
}

float RacePictures::DrawHud(RenderDevice* device, BitmapFont* displayFont, const RaceHudFrame& frame) {
  if (!hud) return 0.0f;
  return hud->Draw(device, displayFont, gDebugFont, frame);
}

void RacePictures::FinishFrame(RenderDevice* device, int screenshotKeyDown, float fade, int controlsLocked) {
  if (!hud) return;
  // The picture is grabbed before the darkening quad is drawn, so this frame's quad is not in it.
  hud->Screenshot(device, screenshotKeyDown);
  shotCount = hud->shotCount;
  if (controlsLocked) hud->DrawFadeQuad(device, fade);
}
