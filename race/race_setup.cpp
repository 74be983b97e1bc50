// The race set-up and teardown: from the career's choices to 32 placed cars
// on a 140-block road, and everything freed again at the end.
#include <cmath>
#include <cstdio>

#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "media/input.h"
#include "media/sound.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "platform/events.h"
#include "race/car.h"
#include "race/car_assembly.h"
#include "race/car_collision.h"
#include "race/car_driver.h"
#include "race/career.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/message_panel.h"
#include "race/race_globals.h"
#include "race/race_pictures.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/race_rules.h"
#include "race/race_session.h"
#include "race/race_setup_tables.h"
#include "race/race_world.h"
#include "race/road_geometry.h"
#include "race/sound_list.h"
#include "race/track_block.h"
#include "race/track_generator.h"

namespace {

// Flushed at once, so the last "clean" line on the output tells how far a teardown got even if the
// step after it crashes.
void Line(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// The race camera lives from the first race to the end of the program.
Camera* RaceCamera() {
  // Made on the first call and never deleted. Since it outlives each race's scene, TearDown has to
  // clear its target and detach it before the scene goes.
  static Camera* camera = new Camera();
  return camera;
}

// The track builder takes plain function pointers, so the session travels through the void pointer
// that SetUp stores in hooks.user.
bool PumpHook(void* user) { return static_cast<RaceSession*>(user)->Pump(); }
// Entry 1 of the key table is the scan code of Esc.
bool EscHook(void*) { return gKeyDownTable[1] != 0; }

// The block the road height is measured on: the current car's.
int CurrentCarBlock(void*) {
  // Follows gCurrentCarSlot, so code that asks for the road height under another car must set that
  // slot first and put the player's back afterwards. A slot without a driver counts as block 0.
  CarDriver* d = GetCarDriver(gCurrentCarSlot);
  return d ? d->block : 0;
}

// Lane-path distance of the first point of a block in a lane.
float BlockStartDistance(int block) {
  // A block before the road gives the first point and one past its end the last point. With an
  // empty path the count is 0, the second clamp makes the point -1, and the result is 0 without
  // reading gLanePath.
  int point = block * kLanePointsPerBlock;
  if (point < 0) point = 0;
  if (point >= gLanePositionCount) point = gLanePositionCount - 1;
  return point >= 0 ? gLanePath[point].lanes[0].distance : 0.0f;
}

}  // namespace

// The pointers are borrowed and stay the caller's. A null screen is accepted and means no demo.
RaceSession::RaceSession(RaceScreen* s, RenderDevice* d, BitmapFont* f, BitmapFont* f2, Keyboard* k)
    : screen(s), device(d), font(f), font2(f2), keyboard(k), demo(s ? s->demo : nullptr) {}

// Defined here because unique_ptr needs the full TextEffect type, which the header only declares.
// It frees the text effect but none of the raw pointers; those are TearDown's job.
RaceSession::~RaceSession() = default;

// Handles one message at most, so a full queue takes several calls. A failed GetAppMessage means
// quit, and quitMessage keeps that for callers that don't see the return value, such as SetUp
// after BuildTrack.
bool RaceSession::Pump() {
  if (!PeekAppMessage()) return true;
  AppMessage msg;
  if (!GetAppMessage(&msg)) {
    quitMessage = true;
    return false;
  }
  TranslateAppMessage(msg);
  DispatchAppMessage(msg);
  return true;
}

// The numbered steps build on each other: tunings before the cars that use them, cars before the
// sun that aims at one, the scene before the road, and the road before any car is placed, since
// placing reads the lane path and the road height.
int RaceSession::SetUp() {
  // 1. The career's choices.
  CareerState* career = gCareerState;
  if (!career) return SetupFailed;
  gCameraDistanceScale = 1.0f;
  city = career->city;
  // Checked before city picks any file path or diary entry.
  if (city < 0 || city > 9) return SetupFailed;
  chosenCar = career->chosenCar;

  // 2. Bookkeeping.
  career->day += 1;
  SetCrimeDiary(career, DiaryAttempting(city));

  // 3. The track and its computer drivers.
  track = new TrackConfig(TrackConfigPath(city));
  if (track->notLoaded) {
    std::printf("Track file %s not loaded.\n", TrackConfigPath(city));
    std::fflush(stdout);
    return SetupFailed;
  }
  delete gTrackAiConfig;
  gTrackAiConfig = new TrackAiConfig(TrackAiConfigPath(city));

  // 4.
  standings.Reset();
  // The present value goes in as the fallback, so a detail level outside 0..2 leaves the view
  // distance as it was.
  gViewDistance = ViewDistanceForDetail(career->detail, gViewDistance);
  SetOffRoadProfileEnabled(0);

  // 5. The twelve tunings.
  for (int t = 0; t < kVehicleTypeCount; ++t) {
    // One tuning per vehicle type, shared by all cars of that type; the session owns it, not the
    // cars.
    tunings[t] = new CarTuning(CarTuningPath(t));
    SetCarTuningSlot(t, tunings[t]);
  }

  // 6. Time seeds; the track's seed replaces them below.
  SeedRaceRandomFromTime();
  // With the chase on, StartPlacement puts the player exactly at the start distance, in lane 4.
  gPoliceChase = 1;
  if (!Pump()) return SetupFailed;

  // 7.
  text = std::make_unique<TextEffect>(512);
  for (int i = 0; i < 4; ++i)
    if (screen && screen->icons[i]) screen->icons[i]->duration = 20000;
  if (!Pump()) return SetupFailed;

  // 8. The 32 car slots.
  for (int slot = 0; slot < kRaceCarSlots; ++slot) {
    if (!Pump()) return SetupFailed;
    // A copy, because the table is const and the player's slot needs its type replaced by that of
    // the chosen car.
    CarSlotInfo info = gCarSlotTable[slot];
    if (slot == kPlayerSlot) {
      ChosenCar chosen = ChosenCarFor(chosenCar);
      info.vehicleType = chosen.vehicleType;
      gPlayerCarValue = chosen.value;
      gCameraDistanceScale = chosen.cameraScale;
    }
    const int type = info.vehicleType;
    const VehicleBuild* build = VehicleBuildFor(type);
    if (!build) return SetupFailed;
    GlowElement* glow = new GlowElement();
    GlowElement::Init(glow, gSignalGlowTexture);
    // TearDown frees the glow and its material through this list, so a glow has to be noted here
    // as soon as it exists.
    signalGlows.push_back(glow);
    Car* car = NewCarOfType(type);
    if (!car) return SetupFailed;
    // Stored before the model check below, so that TearDown finds the car even when set-up stops
    // there.
    gRaceCars[slot] = car;
    if (!gCarModelSets[type] || !gCarModelSets[type]->body) {
      std::printf("Car type %d has no models.\n", type);
      std::fflush(stdout);
      return SetupFailed;
    }
    BuildRaceCar(&gRaceTextureList, car, gCarModelSets[type], nullptr, nullptr, glow, type, nullptr);
    car->massFactor = build->massFactor;
    if (build->overlayShown) car->overlayShown = 1;
    CarDriver* driver = new CarDriver(car, slot, build->laneValue, type);
    gCarDrivers[slot] = driver;
    if (slot == kPlayerSlot) {
      // -1 means no paint call: the car keeps the look it was built with.
      int variant = PlayerPaintVariant(career->chosenPaint);
      if (variant >= 0) car->SetPaint(variant);
    } else {
      car->SetPaint(info.paint);
    }
    // Goes by type, not by slot, because chosen car 6 is type 1 as well and the player then gets
    // the siren too.
    if (type == 1) {
      driver->sirenOn = 1;
      // A stolen police car flashes its siren but does not chase itself.
      driver->police = slot == kPlayerSlot ? 0 : 1;
      driver->siren.SetRange(300.0f);
      driver->siren.SetInnerRange(100.0f);
      driver->siren.SetIntensity(1.0f);
      driver->siren.Attach(car);
      driver->siren.position = Vec3(0, 50, 0);
      // The identity comes first; set afterwards it would wipe the row written next.
      driver->siren.local = Matrix4::Identity();
      driver->siren.local.SetRow(2, Vec3(1, 0, 0));
      for (int k = 0; k < 2; ++k) {
        GlowElement proto;
        GlowElement::Init(&proto, gBlueGlowTexture);
        if (proto.material) {
          proto.material->SetBlend(4, 1);
          proto.material->opacity = 0.6f;
          proto.material->transparency = 1;
          // The material outlives the local proto, so it is noted here for TearDown to delete.
          sirenMaterials.push_back(proto.material);
        }
        GlowSpriteSet* set = new GlowSpriteSet(1, proto);
        set->elements[0].position = Vec3(0, 0, 0);
        set->Attach(&driver->siren);
        (k == 0 ? driver->sirenGlowA : driver->sirenGlowB) = set;
      }
    }
    driver->tuning = tunings[type];
    car->SetTuning(tunings[type]);
    // Only the player's car carries lights: a wide one far ahead (inner range 500, range 700) and
    // a small one close in front (280 and 320). They are attached to the car and so move with it.
    if (slot == kPlayerSlot) {
      const float ranges[2][2] = {{500, 700}, {280, 320}};
      const Vec3 colours[2] = {Vec3(0.8f, 0.7f, 0.65f), Vec3(0.9f, 0.85f, 0.7f)};
      const Vec3 places[2] = {Vec3(60, 40, 500), Vec3(20, 20, 160)};
      for (int k = 0; k < 2; ++k) {
        PointLight* light = new PointLight();
        light->SetInnerRange(ranges[k][0]);
        light->SetRange(ranges[k][1]);
        light->SetIntensity(1.0f);
        light->r = colours[k].x, light->g = colours[k].y, light->b = colours[k].z;
        light->position = places[k];
        light->Attach(car);
        playerLights[k] = light;
      }
    }
    MakePristineCopies(car);
  }

  // 9.
  gLastPoliceLineTime = int(gTimer.ElapsedMs());
  gLastPoliceRadioTime = 0;

  // 10. The track's seed.
  float seed = track->seed;
  if (demo && demo->fixedSeed) seed = demo->seed;
  SeedRaceRandomFromTrack(seed);
  if (!Pump()) return SetupFailed;

  // 11. Who takes part.
  for (int slot = 0; slot < kRaceCarSlots; ++slot)
    if (gCarDrivers[slot]) gCarDrivers[slot]->active = IsSlotActive(slot, city) ? 1 : 0;

  // 12. The sun, aimed at the player's car.
  sun = new DirectionalLight();
  sun->SetIntensity(1.0f);
  sun->r = sun->g = sun->b = 1.0f;
  sun->position = Vec3(4500, 340, -2550);
  sun->SetTarget(gRaceCars[kPlayerSlot]);

  // 13. Every car stands on its wheels.
  for (Car* car : gRaceCars) {
    if (!car) continue;
    Vec3 sum(0, 0, 0);
    for (Wheel& w : car->wheels) {
      w.contact.y = 5.0f;
      w.prevContact = w.contact;
      sum = sum.Add(w.contact);
    }
    car->position = sum.Scale(0.25f);
    car->prevPosition = car->position;
  }
  if (!Pump() || !Pump()) return SetupFailed;

  // 14. The scene and the camera.
  gRaceCamera = RaceCamera();
  scene = new Scene();
  gRaceScene = scene;
  sun->Attach(scene);
  gRaceCamera->Attach(scene);
  // The far plane grows with the view distance: detail 0 gives 420 and so 8400.
  gRaceCamera->SetFar(float(gViewDistance) * 20.0f);
  gRaceCamera->SetNear(1.0f);
  gRaceCamera->SetFieldOfView(1.0f);
  gCurrentCarSlot = kPlayerSlot;
  cameraMade = true;
  if (!Pump()) return SetupAbandon;

  // 15. The road, and the cars on it.
  SetRoadBlockSource(CurrentCarBlock, nullptr);
  ConnectRaceWorld();
  ResetRoadHeightCache();
  TrackBuildHooks hooks;
  hooks.pump = PumpHook;
  hooks.escHeld = EscHook;
  hooks.user = this;
  int built = BuildTrack(*track, city, scene, &hooks);
  // A quit that came through the pump hook counts as abandoning whatever the builder returned, so
  // it is tested before the failure.
  if (built == kTrackAbandoned || quitMessage) return SetupAbandon;
  if (built != kTrackBuilt) return SetupFailed;

  // 17.
  scene->ambient[0] = scene->ambient[1] = scene->ambient[2] = 0.3f;

  // 18. Uploads.
  if (device) {
    if (gChromeTexture) gChromeTexture->Upload(device);
    gRaceTextureList.UploadAll(device);
    if (gTrackBlocks[0]) gTrackBlocks[0]->UploadTextures(device);
    Texture* glows[] = {gSignalGlowTexture, gStreetLightGlowTexture, gStreetLightGlow2Texture,
                        gTrafficLightGlowTexture, gRedGlowTexture, gBlueGlowTexture};
    for (Texture* t : glows)
      if (t) t->Upload(device);
  }
  if (!Pump()) return SetupAbandon;

  // 19, 20. Smoke, flares, shadow, sky and the HUD.
  SetUpRacePictures(device, scene, chosenCar, font, track);
  // Tells TearDown that there are pictures to take down.
  picturesMade = true;

  // 21.
  gRaceControlsLocked = 1;
  gRaceQuitting = 0;
  if (!Pump()) return SetupAbandon;

  // 22.
  cameraTarget = new SceneNode();
  cameraTarget->Attach(scene);
  gRaceCamera->SetTarget(cameraTarget);
  gShowAllBlocks = 1;
  gRaceFrameCount = 0;
  raceStartMs = int(gTimer.ElapsedMs());

  // 23. Every active car on the road.
  float spread = RespawnReach(gRespawnLevel);
  if (spread > gTrackLength) spread = gTrackLength;
  startDistance = BlockStartDistance(track->StartBlock());
  Vec3 lastPlaced(0, 0, 0);
  for (int slot = 0; slot < kRaceCarSlots; ++slot) {
    CarDriver* d = gCarDrivers[slot];
    Car* car = gRaceCars[slot];
    if (!d || !car || !d->active) continue;
    // The road height below is measured on the block of the current slot's car, so this has to
    // name the car being placed.
    gCurrentCarSlot = slot;
    // Drawn for each active slot, even where StartPlacement replaces the value, so the number of
    // draws does not depend on who ends up where.
    float defaultDistance = startDistance + 500.0f + NextRaceRandomFloat() * spread * 0.5f;
    SlotStart s = StartPlacement(slot, d->laneChooser.direction, startDistance, defaultDistance, gPoliceChase);
    LaneChooser& lc = d->laneChooser;
    lc.direction = s.direction;
    lc.distance = s.distance;
    d->lastDistance = s.distance;
    lc.currentLane = lc.targetLane = s.lane;
    d->settleSteps = 2;
    Vec3 p = d->GroundPointAt(s.distance, s.lane);
    float along = d->DistanceAlongPath(p);
    // The block must be known before RoadHeightAt is called, which looks it up through
    // CurrentCarBlock.
    d->block = d->prevBlock = d->BlockAt(along);
    d->index = d->prevIndex = d->PositionAt(along);
    p.y = RoadHeightAt(p.x, p.z) + 0.5f;
    car->position = p;
    d->ResetControlState();
    d->detailed = 1;
    d->near = 0;
    float wanted = d->tuning ? d->tuning->F[0] : 10.0f;
    // Computer-driven slots below 16 aim at 95 % of the tuning's value, the player and the traffic
    // at the full value: 10 becomes 9.5 for a police car.
    lc.wantedSpeed = slot != kPlayerSlot && slot < 16 ? wanted * 0.95f : wanted;
    // Two points of lane 5, half a unit apart, give the direction of the road at this distance.
    Vec3 a = d->GroundPointAt(s.distance, 5);
    Vec3 b = d->GroundPointAt(s.distance + 0.5f, 5);
    Vec3 heading = Vec3::Normalized(b.Subtract(a));
    float hl = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    // Two equal points give no direction, and a NaN fails both comparisons. In either case the car
    // keeps the position set above and is not turned.
    if (hl > 0.0f && hl < 100.0f) {
      car->Place(heading, Vec3(0, 0, 0), p);
      d->ResetControlState();
    }
    car->Attach(scene);
    if (slot == kPlayerSlot || slot == 0 || slot == 2 || slot == 3 || slot == 4) d->near = 1;
    lastPlaced = p;
  }
  gCurrentCarSlot = kPlayerSlot;

  // 24. The camera and the player.
  gRaceCamera->position = lastPlaced;
  cameraTarget->position = gRaceCars[kPlayerSlot]->position;
  CarDriver* player = gCarDrivers[kPlayerSlot];
  bool autopilot = demo && demo->autopilot;
  player->aiDriven = autopilot ? 1 : 0;
  // The demo's driver keeps the chase flag it was made with (a dented car
  // of its own still drives on, as the police do) and cruises a little
  // below its car's top speed, as the police do at 95 %.
  player->chasing = autopilot ? 1 : 0;
  // Scales the speed set in step 23, so it has to come after it: 10 becomes 8.5.
  if (autopilot) player->laneChooser.wantedSpeed *= 0.85f;
  gRaceCars[kPlayerSlot]->soundFlag = 1;

  // 25. The clock starts.
  SetRaceTime(0, 0, 0);
  gRaceState = RaceRacing;
  // The long set-up must not count as race time. The timer restarts first and both frame times are
  // then read from it, so the first frame starts with no time gone by.
  gTimer.ResetBase();
  gTimer.ResetHistory();
  now = previousNow = int(gTimer.ElapsedMs());
  GetSoundSlot(SlotRaceGo)->Play();
  const int sirenSlots[4] = {SlotRaceLoop1, SlotRaceLoop2, SlotRaceLoop3, SlotRaceLoop4};
  const int sirenHz[4] = {11025, 11025, 12025, 10025};
  // The siren loops start silent and keep running; RacingBookkeeping then just moves their
  // volumes.
  for (int i = 0; i < 4; ++i) {
    SoundSample* s = GetSoundSlot(sirenSlots[i]);
    s->SetVolume(0.0f);
    s->SetFrequency(sirenHz[i]);
    s->SetLoop(1);
    s->Play();
  }

  // 26. The payout's record and the border.
  gPlayerCarDamage = 0.0f;
  result.Reset();
  result.carValue = gPlayerCarValue;
  borderDistance = UsableBorderDistance(BlockStartDistance(track->BorderBlock()), startDistance, gTrackLength);
  previousPlayerDistance = player->laneChooser.distance;
  // Counted last, so a set-up that failed or was abandoned is no attempt.
  career->stealsAttempted += 1;
  return SetupReady;
}

// Deep copies, so that damage to the live meshes leaves these as they are. SetUp calls this at the
// end of a car's turn, once its parts and paint are in place. Missing parts are skipped.
void RaceSession::MakePristineCopies(Car* car) {
  if (car->body) car->pristineBody = CloneMeshNodeDeep(car->body);
  for (Wheel& w : car->wheels)
    if (w.tyre) w.pristineTyre = CloneMeshNodeDeep(w.tyre);
  for (int i = 0; i < 2; ++i)
    if (car->lodBodies[i]) car->pristineLodBodies[i] = CloneMeshNodeDeep(car->lodBodies[i]);
}

// Also works after a set-up that stopped half-way, since the session's pointers start out null and
// delete accepts null. What hangs on something else goes first: lights before the car, sun before
// the scene.
void RaceSession::TearDown(bool saveCareer) {
  // Messages that came in meanwhile are taken, not left for the next screen.
  while (PeekAppMessage()) {
    AppMessage msg;
    if (!GetAppMessage(&msg)) break;
    TranslateAppMessage(msg);
    DispatchAppMessage(msg);
  }
  // The name entry's typing ends with the race.
  if (gCharCallback == OnNameEntryKey) {
    if (keyboard)
      keyboard->SetCharCallback(nullptr);
    else
      gCharCallback = nullptr;
  }
  // The camera lives on after the race and must not keep pointing at the target deleted next.
  if (gRaceCamera) gRaceCamera->SetTarget(nullptr);
  delete cameraTarget;
  cameraTarget = nullptr;
  if (picturesMade) TearDownRacePictures(device);
  picturesMade = false;
  if (saveCareer && gCareerState) gCareerState->Save();

  Line("clean1");
  delete gTrackAiConfig;
  gTrackAiConfig = nullptr;
  Line("clean2");
  for (int t = 0; t < kVehicleTypeCount; ++t) {
    // The shared slot is emptied before the tuning it points to is deleted.
    SetCarTuningSlot(t, nullptr);
    delete tunings[t];
    tunings[t] = nullptr;
  }
  Line("clean3");
  for (Light*& l : playerLights) {
    delete l;  // the lights hang on the player's car
    l = nullptr;
  }
  for (int slot = 0; slot < kRaceCarSlots; ++slot) {
    // The driver goes before its car, because it was made with the car's pointer and its siren
    // hangs on the car.
    delete gCarDrivers[slot];
    gCarDrivers[slot] = nullptr;
    if (gRaceCars[slot]) {
      ReleaseRaceCarParts(gRaceCars[slot]);
      delete gRaceCars[slot];
    }
    gRaceCars[slot] = nullptr;
  }
  // After the cars, which were built with these glows.
  for (GlowElement* g : signalGlows) {
    delete g->material;
    delete g;
  }
  signalGlows.clear();
  for (Material* m : sirenMaterials) delete m;
  sirenMaterials.clear();
  Line("clean4");
  DeleteTrack();
  SetRoadBlockSource(nullptr, nullptr);
  DisconnectRaceWorld();
  Line("clean5");
  Line("clean6");
  Line("clean7");
  Line("clean8");
  delete sun;
  sun = nullptr;
  // Takes the lasting camera out of the scene before the scene is deleted.
  if (gRaceCamera) gRaceCamera->Detach();
  gRaceScene = nullptr;
  delete scene;
  scene = nullptr;
  delete track;
  track = nullptr;
  // Ends the siren loops too, which have been running since step 25.
  StopAllSounds();
}
