// The race's pictures on the running race: the race's view of its globals
// for the camera, the HUD and the roadside, and the frame loop's calls into
// the one RacePictures of the race.
#include "race/race_pictures.h"

#include <cmath>
#include <cstdio>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/texture.h"
#include "menu/bitmap_font.h"
#include "race/car.h"
#include "race/car_driver.h"
#include "race/career.h"
#include "engine/chrome_map.h"
#include "race/lane_path.h"
#include "race/race_clock.h"
#include "race/race_draw.h"
#include "race/race_globals.h"
#include "race/race_hud.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/road_geometry.h"
#include "race/track_block.h"

namespace {

// Null for a slot out of range as well as for an empty one, so the getters below need a single
// test before they fall back to a default.
CarDriver* Driver(int slot) { return slot >= 0 && slot < kRaceCarSlots ? gCarDrivers[slot] : nullptr; }

// The race's globals as the pictures ask for them.
class RunningRaceView : public RaceView {
 public:
  int CurrentSlot() override { return gCurrentCarSlot; }
  // Writes the race's own global, not a copy. Frame and StepCar set it again for their own work.
  void SetCurrentSlot(int slot) override { gCurrentCarSlot = slot; }
  Car* CarInSlot(int slot) override { return slot >= 0 && slot < kRaceCarSlots ? gRaceCars[slot] : nullptr; }
  // No driver answers -1 here, where the other integer getters answer 0.
  int CarType(int slot) override { return Driver(slot) ? Driver(slot)->modelType : -1; }
  int CarDetailed(int slot) override { return Driver(slot) ? Driver(slot)->detailed : 0; }
  SceneNode* AimNode(int slot) override { return Driver(slot) ? &Driver(slot)->aimNode : nullptr; }
  int CarBlock(int slot) override { return Driver(slot) ? Driver(slot)->block : 0; }
  int CarPositionInBlock(int slot) override { return Driver(slot) ? Driver(slot)->index : 0; }
  void SetCarPositionInBlock(int slot, int position) override {
    // Changes the driver's real index; StepCar works it out again from the distance at its next
    // step.
    if (CarDriver* d = Driver(slot)) d->index = position;
  }
  int DriverActive(int slot) override { return Driver(slot) ? Driver(slot)->active : 0; }
  int PoliceChase() override { return gPoliceChase; }
  int FrameCount() override { return gRaceFrameCount; }
  int ViewDistance() override { return gViewDistance; }
  // The specks in the air draw from a generator of their own (the race's
  // rule on its own state), so drawing never changes the race's draws.
  float NextRaceRandomFloat() override {
    // The product becomes the next state and its fraction the answer: 2.52 gives 4.36307 and
    // returns 0.36307. Taking the remainder by 100 first keeps the state below about 173.2. A
    // state of 0 would stay 0.
    const double x = std::fmod(double(speckState), 100.0) * 1.7313768;
    speckState = float(x);
    return float(std::fmod(x, 1.0));
  }
  // This start value holds only until SetUpRacePictures copies the race's state over it.
  float speckState = 2.52f;
  int BlockCount() override { return gBlockCount; }
  // A block that does not exist answers 0, so callers may ask past the ends of the track.
  int BlockSection(int block) override { return GetTrackBlock(block) ? GetTrackBlock(block)->section : 0; }
  int BlockLightStyle(int block) override { return GetTrackBlock(block) ? GetTrackBlock(block)->lampSides : 0; }
  Vec3 RoadCentreAt(int block, float percent, Vec3* across) override {
    // The across vector is fetched without naming a block, so it is read straight after the centre
    // call it belongs to.
    const Vec3 c = ::RoadCentreAt(block, percent);
    if (across) *across = GetRoadAcross();
    return c;
  }
  // The leading :: matters: without it the method would call itself without end.
  float RoadHeightAt(float x, float z) override { return ::RoadHeightAt(x, z); }
  int LanePositionCount() override { return gLanePositionCount; }
  Vec2 LaneSample3(int p) override {
    // Outside the path the answer is (0, 0), which looks the same as a sample at the origin.
    if (p < 0 || p >= gLanePositionCount) return Vec2(0, 0);
    return Vec2(gLanePath[p].lanes[3].x, gLanePath[p].lanes[3].z);
  }
} gRunningRaceView;

}  // namespace

// The view is installed before anything else because the pictures reach the race through it. The
// flare templates must exist before FitCars, and the new RacePictures must exist before either.
void SetUpRacePictures(RenderDevice* device, Scene* scene, int chosenCar, BitmapFont*, const TrackConfig* track) {
  SetRaceView(&gRunningRaceView);
  // A copy of the value: later draws move only the view's state, and the race's own sequence stays
  // untouched.
  gRunningRaceView.speckState = gRaceRandomFloatState;
  // Frees pictures still there from an earlier set-up; on the first call the pointer may be null,
  // which delete accepts.
  delete gRacePictures;
  gRacePictures = new RacePictures;
  // The cars were built before the templates: their flares share them now.
  gRacePictures->MakeFlareTemplates(device);
  gRacePictures->FitCars();
  for (Car* car : gRaceCars)
    if (car) ComputeSmoothNormals(car->body);
  // Without a device the textures are not uploaded, but the rest of the set-up still runs.
  if (device)
    for (Material* m : gBillboardMaterials)
      if (m && m->texture) m->texture->Upload(device);
  const int runMode = gCareerState ? gCareerState->runMode : 0;
  // A failure is only reported. The pictures object is kept, so the wrappers below go on calling
  // it and the race continues.
  if (!gRacePictures->SetUp(device, scene, &gRaceTextureList, track, runMode, chosenCar)) {
    std::printf("The roadside could not be dressed.\n");
    std::fflush(stdout);
  }
}

// TearDown comes before delete because it needs the device, which a destructor cannot be given.
// The view is removed last, so it is still there during teardown. A second call finds null and
// does no harm.
void TearDownRacePictures(RenderDevice* device) {
  if (gRacePictures) gRacePictures->TearDown(device);
  delete gRacePictures;
  gRacePictures = nullptr;
  SetRaceView(nullptr);
}

// Does nothing before set-up or after teardown; the other wrappers below keep the same rule, so
// the frame loop need not ask.
void DrawRaceSky(RenderDevice* device, Camera* camera, int now) {
  if (gRacePictures) gRacePictures->DrawSky(device, camera, now);
}

// The scene comes from gRaceScene, and the clock value in the unnamed parameter is not used.
void UpdateRaceRoadside(int lowBlock, int highBlock, int objectCounter, int, int frame) {
  if (gRacePictures) gRacePictures->UpdateRoadside(gRaceScene, lowBlock, highBlock, objectCounter, frame);
}

void DrawRaceSceneExtras(RenderDevice* device, Camera* camera, Scene* scene, float elapsedTenths) {
  if (gRacePictures) gRacePictures->DrawSceneExtras(device, camera, scene, elapsedTenths);
}

void UpdateRaceSmoke(Camera* camera) {
  if (gRacePictures) gRacePictures->UpdateSmoke(camera);
}

void DrawRaceCarEffects(RenderDevice* device, Camera* camera) {
  if (gRacePictures) gRacePictures->DrawCarEffects(device, camera, gRaceScene);
}

// Translates the loop's record into the HUD's own. The clock and the camera mode are not in info
// and are read from the globals at this moment; fade and lock are left for FinishRaceFrame.
void DrawRaceHud(RenderDevice* device, BitmapFont* displayFont, const RaceHudInfo& info) {
  if (!gRacePictures) return;
  RaceHudFrame frame;
  // Every state other than RaceRacing, a pause included, reaches the HUD as 0.
  frame.racing = info.raceState == RaceRacing ? 1 : 0;
  frame.frame = info.frame;
  frame.playerStepDistance = info.playerStepDistance;
  frame.playerDistance = info.playerDistance;
  frame.borderDistance = info.borderDistance;
  frame.priceLeft = info.priceLeft;
  frame.damageLines = info.damageLines;
  frame.wreckLines = info.wreckLines;
  frame.minutes = gStoredRaceTime.minutes;
  frame.seconds = gStoredRaceTime.seconds;
  frame.hundredths = gStoredRaceTime.hundredths;
  frame.cameraMode = gCameraMode;
  gRacePictures->DrawHud(device, displayFont, frame);
}

// Takes only the fade and the lock from info, which must be the record DrawRaceHud was given in
// this frame for the two to agree.
void FinishRaceFrame(RenderDevice* device, int screenshotKeyDown, const RaceHudInfo& info) {
  if (gRacePictures) gRacePictures->FinishFrame(device, screenshotKeyDown, info.fade, info.controlsLocked);
}
