// The race's frame loop: each turn serves window messages or draws one
// frame, and each frame advances the physics by whole 25 ms steps so that
// simulated time follows the smoothed clock.
#include <cmath>

#include "engine/camera.h"
#include "engine/render_device.h"
#include "engine/timer.h"
#include "media/input.h"
#include "menu/menu_pointer.h"
#include "platform/events.h"
#include "race/car.h"
#include "race/car_collision.h"
#include "race/car_driver.h"
#include "race/career.h"
#include "race/lane_path.h"
#include "race/race_globals.h"
#include "race/race_pictures.h"
#include "race/race_rules.h"
#include "race/race_session.h"
#include "race/track_block.h"

namespace {

// Height is left out, so a slope does not lengthen the result, and UpdatePlayerLane can pass
// points whose y is simply 0.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The table is indexed by keyboard scan code: 1 is Esc, 0x2A is left Shift and 25 is P. Without a
// keyboard object the global table is read instead.
const unsigned char* Keys(Keyboard* keyboard) { return keyboard ? keyboard->keyTable : gKeyDownTable; }

}  // namespace

// Messages come before pictures: Frame runs only on a turn that finds the queue empty. gRaceExit
// is tested between turns, so a frame that sets it still runs to its own return.
int RaceSession::Loop() {
  while (!gRaceExit) {
    if (PeekAppMessage()) {
      // After at most 50 messages the outer loop tests gRaceExit again, so a steady stream of
      // messages cannot hold off an exit.
      for (int i = 0; i < 50; ++i) {
        AppMessage msg;
        // A false answer is taken as the request to quit. The loop returns at once without setting
        // gRaceExit; exitScreen is 2 as with Shift + Esc, and quitMessage tells the two apart.
        if (!GetAppMessage(&msg)) {
          quitMessage = true;
          exitScreen = 2;
          if (screen) screen->summary.lastState = gRaceState;
          return exitScreen;
        }
        TranslateAppMessage(msg);
        DispatchAppMessage(msg);
        if (!PeekAppMessage()) break;
      }
      continue;
    }
    Frame();
  }
  return exitScreen;
}

// One frame draws the scene first and runs the physics afterwards, so the scene shows where the
// previous frame's steps left things, while the HUD already reads the new values. Slot kPlayerSlot
// must hold both a driver and a car, since neither is tested here.
void RaceSession::Frame() {
  const unsigned char* keys = Keys(keyboard);
  CarDriver* player = gCarDrivers[kPlayerSlot];
  Car* playerCar = gRaceCars[kPlayerSlot];

  // 1. Esc pauses; left Shift + Esc leaves.
  bool esc = keys[1] != 0;
  // Taken before Esc can change the state, because the press that leaves the race may also pass
  // through StateAfterEsc; the summary then records the state the player was really in.
  const int stateBeforeKeys = gRaceState;
  // Only the change from up to down counts, so holding Esc does not switch the state every frame.
  // States of 2 and above ignore the key.
  if (esc && !prevEsc && gRaceState < 2) gRaceState = StateAfterEsc(gRaceState);
  prevEsc = esc;
  if (esc && keys[0x2A]) {
    gRaceQuitting = 1;
    gRaceExit = 1;
    exitScreen = 2;
    if (screen) {
      screen->summary.quitKeys = 1;
      screen->summary.lastState = stateBeforeKeys;
    }
    return;
  }

  // 2.
  gCurrentCarSlot = kPlayerSlot;
  gCurrentCarAiDriven = player->aiDriven;
  // Kept before steps 12 to 16 refresh the distance, so it holds the value this frame began with.
  player->lastDistance = player->laneChooser.distance;
  previousNow = now;
  now = int(gTimer.ElapsedMs());
  // Animation time runs at 0.07 per millisecond of the unsmoothed clock: a 20 ms frame adds 1.4.
  animationTime += float(now - previousNow) * 0.07f;

  // 3.
  StartWaitFrame();

  // 4.
  static const float kBlack[3] = {0, 0, 0};
  device->SetFramePhase(0);
  device->SetBackgroundColor(kBlack);
  RenderDevice::ClearAll(device);
  DrawRaceSky(device, gRaceCamera, now);

  // 5.
  player->block = player->BlockAt(player->laneChooser.distance);
  player->index = player->PositionAt(player->laneChooser.distance);

  // 6. The blocks near the player hang in the scene; the last block
  // counts like every other.
  const int blocks = gBlockCount;
  // Thirteen blocks at most, cut at the ends of the track: in block 2 the range -4..8 becomes
  // 0..8. Blocks outside the range are not visited below and keep the attachment they had.
  int lo = player->block - 6, hi = player->block + 6;
  if (lo < 0) lo = 0;
  if (hi > blocks - 1) hi = blocks - 1;
  // Frames 0 to 3 go through the whole track, which gives every block its first attach or detach
  // decision. A positive gShowAllBlocks asks for the same and is counted down once a frame after
  // the loop.
  if (gShowAllBlocks > 0 || gRaceFrameCount < 4) lo = 0, hi = blocks - 1;
  const float reach = float(gViewDistance) * 20.0f;
  for (int i = lo; i <= hi; ++i) {
    TrackBlock* b = gTrackBlocks[i];
    if (!b) continue;
    // A block counts as near if its own position, the next block's position or the point halfway
    // between is near. With both ends 1000 away and the car at the middle, d becomes 0 and the
    // block stays in the scene. The last block has only its own position.
    float d = HorizontalDistance(playerCar->position, b->position);
    if (i + 1 < blocks && gTrackBlocks[i + 1]) {
      Vec3 next = gTrackBlocks[i + 1]->position;
      float dn = HorizontalDistance(playerCar->position, next);
      float dm = HorizontalDistance(playerCar->position, b->position.Add(next).Scale(0.5f));
      if (dn < d) d = dn;
      if (dm < d) d = dm;
    }
    // The attached flag makes Attach and Detach run only when the answer changes. A block exactly
    // at reach stays in.
    if (d > reach) {
      if (b->attached) b->Detach();
      b->attached = 0;
    } else {
      if (!b->attached) b->Attach(scene);
      b->attached = 1;
    }
  }
  if (gShowAllBlocks > 0) gShowAllBlocks -= 1;

  // 7, 8.
  UpdateRaceRoadside(lo, hi, objectCounter, now, gRaceFrameCount);
  objectCounter = (objectCounter + 1) % 64;
  transformCounter = (transformCounter + 1) % 32;

  // 9, 10. The whole tree is brought up to date every frame: with only the
  // blocks near the player hanging in the scene it is cheap, and no node
  // can be drawn with last frame's matrix.
  scene->UpdateTransforms();
  scene->Cull(gRaceCamera);
  scene->Draw(device, gRaceCamera);
  DrawRaceSceneExtras(device, gRaceCamera, scene, float(now - previousNow) * 0.1f);

  // 11. Camera keys F1..F12, the highest wins.
  if (!startWait && gRaceState == 0) {
    // A table is needed because F11 and F12 do not follow F10 in the scan codes. The index is the
    // camera mode, 0 to 11; mode 12 is kept for the view outside racing.
    static const int kCameraKeys[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
    for (int i = 0; i < 12; ++i)
      if (keys[kCameraKeys[i]]) gCameraMode = i;
  }

  // 12.
  {
    float distances[kRaceCarSlots];
    int ranks[kRaceCarSlots];
    // An empty slot is sorted as distance 0 so that every slot gets a rank. The ranks are set once
    // a frame, before the physics, and BuildNeighbours uses them in all of the frame's steps.
    for (int s = 0; s < kRaceCarSlots; ++s) distances[s] = gCarDrivers[s] ? gCarDrivers[s]->laneChooser.distance : 0.0f;
    SortRaceOrder(distances, ranks);
    for (int s = 0; s < kRaceCarSlots; ++s)
      if (gCarDrivers[s]) gCarDrivers[s]->rank = ranks[s];
  }
  // Read before the refresh, so that the distance driven in step 16 covers this update and the
  // physics steps together.
  const float before = player->laneChooser.distance;
  player->UpdateDistance();
  // Outside racing the camera is placed here once a frame; otherwise StepCar places it when its
  // plan asks for that.
  if (gRaceState != 0)
    UpdateRaceCamera(12, gRaceCamera, animationTime, float(gTimer.SmoothedMs()) * 0.001f, gCameraDistanceScale);

  // 13.
  UpdateRaceSmoke(gRaceCamera);

  // 14.
  PhysicsSteps();

  // 15.
  DrawRaceCarEffects(device, gRaceCamera);
  AbandonTest();

  // 16.
  UpdatePlayerLane();
  float driven = player->laneChooser.distance - before;
  // Going backwards or jumping 1000 or more is not counted as driving: 5000 to 5012 adds 12, 5000
  // to 200 adds nothing.
  if (driven > 0.0f && driven < 1000.0f && screen) screen->summary.distanceDriven += driven;

  // 17. Damage, the end tests, sounds, clock, standings, HUD, panel.
  DamageAndWrecks();
  FinishTests();
  RacingBookkeeping();
  // The fade-in: from frame 65 the picture comes up in 100 frames, and the
  // controls are handed over when it is complete.
  if (gRaceControlsLocked && gRaceFrameCount >= 65) {
    fade += 0.01f;
    // Cleared before hud is filled, so the frame that completes the fade already reports the
    // controls as free.
    if (fade >= 1.0f) gRaceControlsLocked = 0;
  }
  float step = HorizontalDistance(playerCar->position, playerCar->prevPosition);
  {
    // Height counts here, unlike in HorizontalDistance, so climbing and falling add to the speed.
    Vec3 d = playerCar->position.Subtract(playerCar->prevPosition);
    step = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  // A step of 10 units gives 90 km/h. A result that is not finite is replaced by 0 before it can
  // enter the speed statistics.
  float kmh = step * 0.03f * 300.0f;
  if (!std::isfinite(kmh)) kmh = 0.0f;
  AddSpeedSample(kmh);
  RaceHudInfo hud;
  hud.raceState = gRaceState;
  hud.frame = gRaceFrameCount;
  hud.playerStepDistance = step;
  hud.playerDistance = player->laneChooser.distance;
  hud.borderDistance = borderDistance;
  hud.priceLeft = gPlayerCarValue - gPlayerCarDamage;
  hud.damageLines = damageLinesShown ? 1 : 0;
  hud.wreckLines = wreckLinesShown ? 1 : 0;
  hud.fade = fade;
  hud.controlsLocked = gRaceControlsLocked;
  DrawRaceHud(device, font, hud);
  // RunPanel can report the end through this flag; the frame counter then stays where it is,
  // though the summary still counts the frame.
  bool ended = false;
  RunPanel(&ended);
  FinishRaceFrame(device, keys[25], hud);
  previousState = gRaceState;

  // 18.
  device->SetFramePhase(2);
  if (screen) screen->summary.frames += 1;
  if (!ended) gRaceFrameCount += 1;
}

// The plan compares the smoothed clock with simulatedMs and says how many steps to run.
// simulatedMs moves on by the planned amount after the loop, even when Esc has cut it short.
void RaceSession::PhysicsSteps() {
  const unsigned char* keys = Keys(keyboard);
  StepPlan plan = PlanPhysicsSteps(gTimer.SmoothedMs(), simulatedMs);
  for (int k = 0; k < plan.steps; ++k) {
    // Esc held stops the physics at once; the held time is not replayed.
    if (keys[1]) break;
    for (int s = 0; s < kRaceCarSlots; ++s) {
      CarDriver* d = gCarDrivers[s];
      Car* car = gRaceCars[s];
      if (!d || !car) continue;
      // An inactive car loses its detailed flag and so drops out of the corner update and of the
      // collision tests in StepCar.
      if (!d->active) d->detailed = 0;
      // All slots are brought up to date before the first StepCar, because a car's collision test
      // also involves cars whose own step comes later.
      if (d->detailed && car->collisionRect) car->collisionRect->UpdateWorldCorners();
      if (d->settleSteps > 0) d->settleSteps -= 1;
      float hx = car->velocity.x, hz = car->velocity.z;
      // On surface set 1 a car faster than 8 loses 0.7 percent of its velocity per step: 10
      // becomes 9.93. At 8 or below nothing is taken.
      if (car->SurfaceSet() == 1 && std::sqrt(hx * hx + hz * hz) > 8.0f) car->velocity = car->velocity.Scale(0.993f);
    }
    // Read once, so that every car in this step is given the same player distance, even after the
    // player's own slot has moved.
    float P = gCarDrivers[kPlayerSlot]->laneChooser.distance;
    for (int s = 0; s < kRaceCarSlots; ++s) StepCar(s, P);
    // StepCar leaves its own slot in the global; the code after the steps expects the player's.
    gCurrentCarSlot = kPlayerSlot;
    if (screen) screen->summary.physicsSteps += 1;
  }
  simulatedMs += plan.advanceMs;
}

// Block and index are refreshed first because the collision and lane code below reads them. Lane
// scans come before the controls, and the camera and respawn follow once the car has been driven.
void RaceSession::StepCar(int slot, float playerDistance) {
  CarDriver* d = gCarDrivers[slot];
  Car* car = gRaceCars[slot];
  if (!d || !car) return;
  gCurrentCarSlot = slot;
  gCurrentCarAiDriven = d->aiDriven;
  d->prevBlock = d->block;
  d->prevIndex = d->index;
  d->block = d->BlockAt(d->laneChooser.distance);
  d->index = d->PositionAt(d->laneChooser.distance);

  // Car against car, every pair from both sides.
  if (d->detailed && car->collisionRect) {
    for (int o = 0; o < kRaceCarSlots; ++o) {
      if (o == slot) continue;
      CarDriver* od = gCarDrivers[o];
      Car* other = gRaceCars[o];
      if (!od || !other || !od->detailed || !other->collisionRect) continue;
      // The reverse test runs only if the first one answered 0. Each detailed car loops over the
      // others, so a pair comes up in both cars' steps.
      if (car->collisionRect->CollideWithCar(other) == 0.0f) other->collisionRect->CollideWithCar(car);
    }
    // Car against road: which side of the road it is on.
    Vec3 lane0 = d->GroundPointAt(d->laneChooser.distance, 0);
    Vec3 lane5 = d->GroundPointAt(d->laneChooser.distance, 5);
    // 1 when lane 0 is nearer, -1 when lane 5 is nearer or both are equally far.
    d->sideSign = HorizontalDistance(car->position, lane0) < HorizontalDistance(car->position, lane5) ? 1.0f : -1.0f;
    car->collisionRect->CollideWithBlock(d->block, car);
  }

  const int controller = gCareerState ? gCareerState->controller : 0;
  SlotStepPlan plan = PlanSlotStep(slot, d->aiDriven != 0, startWait != 0, gRaceState, gRaceFrameCount, controller);
  // At most one scan is built per step, and the neighbour scan goes first when both are due. Tick
  // runs in either case.
  if (plan.laneChooser && d->active) {
    if (d->laneChooser.IsNeighbourScanDue())
      BuildNeighbours(slot);
    else if (d->laneChooser.IsLaneScanDue())
      BuildLaneMasks(slot);
    d->laneChooser.Tick();
  }
  switch (plan.control) {
    case ControlAI:
      // The guard goes before DriveAI so that its brake and lane choices are already set when the
      // car is driven.
      if (slot == kPlayerSlot && demo && demo->autopilot) AutopilotGuard();
      d->DriveAI(Keys(keyboard), nullptr, gRaceCamera, playerDistance);
      break;
    case ControlKeyboard:
      d->ControlByKeyboard(Keys(keyboard));
      break;
    case ControlMouse:
      d->ControlByMouse(screen && screen->pointer ? screen->pointer->mouse : nullptr);
      break;
    case ControlJoystick:
      d->ControlByJoystick(screen ? screen->joystick : nullptr, controller);
      break;
    default:
      break;
  }
  if (plan.camera)
    UpdateRaceCamera(gCameraMode, gRaceCamera, animationTime, float(gTimer.SmoothedMs()) * 0.001f,
                     gCameraDistanceScale);
  // The player's own car is never put somewhere else, autopilot or not.
  if (plan.respawn && slot != kPlayerSlot) d->CheckRespawn();
}

void RaceSession::AutopilotGuard() {
  // The demo's driver keeps its distance: a car close ahead in its path
  // makes it brake and look for a free lane beside it.
  CarDriver* p = gCarDrivers[kPlayerSlot];
  Car* car = gRaceCars[kPlayerSlot];
  Vec3 f = car->local.Row(2);
  f.y = 0.0f;
  f.Normalize();
  // A car pointing straight up or down has no horizontal heading to measure along, so the guard
  // does nothing.
  if (Vec3::LengthSquared(f) == 0.0f) return;
  // The heading turned by a right angle: (0, 0, 1) gives (1, 0, 0).
  Vec3 side(f.z, 0.0f, -f.x);
  const float speed = p->laneChooser.speed;
  LaneChooser& lc = p->laneChooser;
  // It keeps to its own side of the road.
  if (lc.targetLane < 3) {
    // Lanes 3 to 5 are its own side. A target of 1 becomes 4 when the car is in lane 4, and 3 when
    // it is itself in a lane below 3.
    lc.targetLane = lc.currentLane >= 3 ? lc.currentLane : 3;
    lc.blend = 0.0f;
  }
  if (lc.currentLane < 3 && lc.targetLane < 3) lc.targetLane = 3;
  // The look-ahead grows with speed: 300 at rest, 750 at speed 10. It also serves as the value for
  // nobody found.
  const float reach = 300.0f + 45.0f * speed;
  float nearest = reach;
  float nearestSpeed = 0.0f;
  for (int s = 0; s < kRaceCarSlots; ++s) {
    CarDriver* o = gCarDrivers[s];
    Car* oc = gRaceCars[s];
    if (s == kPlayerSlot || !o || !oc || !o->active || !o->detailed) continue;
    Vec3 r = oc->position.Subtract(car->position);
    float ahead = r.x * f.x + r.z * f.z;
    float across = r.x * side.x + r.z * side.z;
    // Only cars in front, within 60 to either side and closer than the best so far are kept, so
    // the loop ends with the nearest one.
    if (ahead <= 0.0f || ahead >= nearest || std::fabs(across) > 60.0f) continue;
    Vec3 ov = oc->position.Subtract(oc->prevPosition);
    float otherAlong = ov.x * f.x + ov.z * f.z;
    if (otherAlong > speed + 1.0f) continue;  // pulling away
    nearest = ahead;
    nearestSpeed = otherAlong;
  }
  if (nearest >= reach) return;
  // The braking gap grows with the closing speed: at 10 behind a car doing 4 it is 150 + 35 x 6 =
  // 360.
  if (nearest < 150.0f + 35.0f * (speed - nearestSpeed)) {
    lc.brake = 1;
    lc.accelerate = 0;
  }
  // No new lane is picked while a change is still under way.
  if (lc.currentLane == lc.targetLane) {
    int here = lc.currentLane;
    int best = here;
    float bestCost = lc.LaneCost(here);
    for (int l : {here - 1, here + 1}) {
      if (l < 3 || l > 5) continue;
      float c = lc.LaneCost(l);
      // A neighbouring lane may cost up to 100 more than staying and still be taken: from lane 3
      // at cost 500, lane 4 at 580 is chosen.
      if (c < bestCost + 100.0f) best = l, bestCost = c;
    }
    if (best != here) lc.SetTargetLane(best);
  }
}

// For each lane, the rank order is walked outwards from this car in both directions, and the first
// car met on each side is the candidate. The nearer of the two is recorded.
void RaceSession::BuildNeighbours(int slot) {
  CarDriver* d = gCarDrivers[slot];
  LaneNeighbour records[6];
  for (int lane = 0; lane < 6; ++lane) {
    CarDriver* down = nullptr;
    CarDriver* up = nullptr;
    for (int r = d->rank - 1; r >= 0 && !down; --r) {
      CarDriver* o = gCarDrivers[gRaceOrder[r]];
      if (o && o->laneChooser.currentLane == lane) down = o;
    }
    for (int r = d->rank + 1; r < kRaceCarSlots && !up; ++r) {
      CarDriver* o = gCarDrivers[gRaceOrder[r]];
      if (o && o->laneChooser.currentLane == lane) up = o;
    }
    LaneNeighbour& n = records[lane];
    // A lane without a car on both sides gets a filler record whose distance of 1000000 puts it
    // far away. Its direction follows the side of the road: 1 for lanes 3 to 5, -1 for 0 to 2.
    if (!down || !up) {
      n.slot = 0;
      n.value = 0;
      n.lane = lane;
      n.distance = 1000000.0f;
      n.direction = lane > 2 ? 1 : -1;
      continue;
    }
    float c = d->laneChooser.distance;
    float dd = std::fabs(down->laneChooser.distance - c), du = std::fabs(up->laneChooser.distance - c);
    CarDriver* pick = dd < du ? down : up;  // the one ahead on a tie
    n.slot = pick->slot;
    // The fraction is cut off: a speed of 7.9 is recorded as 7.
    n.value = int(pick->laneChooser.speed);
    n.lane = lane;
    n.distance = pick->laneChooser.distance;
    n.direction = pick->laneChooser.direction;
  }
  d->laneChooser.SetNeighbours(records);
}

void RaceSession::BuildLaneMasks(int slot) {
  CarDriver* d = gCarDrivers[slot];
  int m[5];
  for (int i = 0; i < 5; ++i) {
    // The masks run from two blocks ahead to two behind: in block 10, m[0] describes block 12 and
    // m[4] block 8. Blocks off either end of the track get 255.
    int b = d->block + 2 - i;
    if (b < 0 || b >= gBlockCount) {
      m[i] = 255;
      continue;
    }
    // One sample speaks for the whole block: its second lane point, and there only lane 0's class.
    int point = b * kLanePointsPerBlock + 1;
    int cls = point < gLanePositionCount ? gLanePath[point].lanes[0].laneClass : 0;
    m[i] = cls == 1 ? 51 : (cls == 2 ? 33 : 0);
  }
  d->laneChooser.SetLaneMasks(m[0], m[1], m[2], m[3], m[4]);
}

void RaceSession::UpdatePlayerLane() {
  CarDriver* p = gCarDrivers[kPlayerSlot];
  Car* car = gRaceCars[kPlayerSlot];
  p->UpdateDistance();
  p->block = p->BlockAt(p->laneChooser.distance);
  p->index = p->PositionAt(p->laneChooser.distance);
  // AI-driven and chasing cars keep the lanes they chose; the rest derives lanes from where the
  // car actually is.
  if (p->aiDriven || p->chasing) return;
  int point = p->block * kLanePointsPerBlock + p->index;
  if (point < 0 || point >= gLanePositionCount) return;
  const LaneSample* l = gLanePath[point].lanes;
  float d3 = HorizontalDistance(car->position, Vec3(l[3].x, 0, l[3].z));
  float d4 = HorizontalDistance(car->position, Vec3(l[4].x, 0, l[4].z));
  float d5 = HorizontalDistance(car->position, Vec3(l[5].x, 0, l[5].z));
  LaneChooser& lc = p->laneChooser;
  // The nearest of lanes 3 to 5 becomes the current lane and the second nearest the target:
  // distances 2, 9 and 20 give lane 3 with target 4. If two lanes tie for nearest, no branch
  // applies and both values stay as they were.
  if (d3 < d4 && d3 < d5) {
    lc.currentLane = 3;
    lc.targetLane = d4 >= d5 ? 5 : 4;
  } else if (d4 < d3 && d4 < d5) {
    lc.currentLane = 4;
    lc.targetLane = d3 >= d5 ? 5 : 3;
  } else if (d5 < d3 && d5 < d4) {
    lc.currentLane = 5;
    lc.targetLane = d3 >= d4 ? 4 : 3;
  }
}
