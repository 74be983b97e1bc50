/*
 * Drives one car per driver, by the computer or from keys, mouse or joystick, and tracks how far
 * along the lane path it is. The common coordinate is laneChooser.distance: SearchPath serves
 * GroundPointAt, PositionAt and BlockAt, which turn it into places, and DistanceAlongPath turns a
 * world position back into it. DriveAI slides a distant car along its lane and gives a closer one
 * a steer, speed and brake for Car::Step. The ControlBy methods reduce their device to the same
 * arguments for ApplyControls, which also ends in Car::Step. CheckRespawn moves a car that has
 * strayed too far from driver 1.
 */
#include "race/car_driver.h"

#include <cmath>

#include "engine/glow_sprites.h"
#include "engine/material.h"
#include "engine/timer.h"
#include "media/input.h"
#include "media/sound.h"
#include "engine/camera.h"
#include "race/car.h"
#include "race/car_collision.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/race_globals.h"
#include "race/race_resources.h"
#include "race/race_setup_tables.h"
#include "race/road_geometry.h"
#include "race/sound_list.h"

namespace {

const Vec3 kFarPoint(-9999999.0f, -9999999.0f, -100000000.0f);

int NowMs() { return int(gTimer.ElapsedMs()); }

int LanePathPointCount() { return gLanePositionCount; }
// The distance is read from lane 0 whatever lane a car is in, so a lane change leaves the
// coordinate untouched.
float LanePathDistance(int point) { return gLanePath[point].lanes[0].distance; }
Vec3 LanePoint(int point, int lane) {
  const LaneSample& s = gLanePath[point].lanes[lane];
  return Vec3(s.x, s.y, s.z);
}

float LengthXZ(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
float Length3(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Cuts a velocity to length 100 (a car thrown about by a bad collision or
// a value from outside must not leave the road in one step).
void CutVelocity(Car* car) {
  float len = Length3(car->velocity);
  // The negated test also catches NaN, and a length that is not finite becomes zero velocity. A
  // length of 250 is scaled by 0.4. The previous position is rebuilt to match, because the drive
  // methods measure speed as position minus prevPosition.
  if (!(len <= 100.0f)) {
    car->velocity = len > 0.0f && std::isfinite(len) ? car->velocity.Scale(100.0f / len) : Vec3(0, 0, 0);
    car->prevPosition = car->position.Subtract(car->velocity);
  }
}

int PositiveMod(int64_t v, int m) {
  // C++ keeps the sign of the dividend: -1 % 4 is -1, which becomes 3 here. m must be positive.
  int64_t r = v % m;
  return int(r < 0 ? r + m : r);
}

float SurfaceValue(const float values[2], const Car* car) {
  // The first wheel's surface stands for the whole car, and any set other than 1 reads the first
  // value.
  int set = car ? car->wheels[0].surfaceSet : 0;
  return values[set == 1 ? 1 : 0];
}

bool AnyWheelDamaged(const Car* car) {
  for (int i = 0; i < 4; ++i)
    if (car->wheels[i].damageLevel != 0) return true;
  return false;
}

float PlayerDistance() {
  CarDriver* p = GetCarDriver(1);
  return p ? p->laneChooser.distance : 0.0f;
}

// Starts a looping sample when it is not playing.
void Loop(SoundSample* s) {
  s->SetLoop(1);
  if (!s->IsPlaying()) s->Play();
}

}  // namespace

// ---- construction ----

CarDriver::CarDriver(Car* car_, int slot_, int typeValue_, int modelType_)
    : car(car_), typeValue(typeValue_), slot(slot_), modelType(modelType_) {
  if (car) car->soundFlag = 0;
  siren.range = 0.0f;
  siren.innerRange = 0.0f;
  siren.bounds.radius = 0.0f;
  // Only slot 1 starts active. For the others the path queries and drive methods return early
  // until active is set.
  active = slot == 1 ? 1 : 0;
  LaneChooser& lc = laneChooser;
  // Lanes 0 to 2 run against the path with direction -1 and lanes 3 to 5 along it with 1, so lane
  // and direction must be chosen together.
  int lane = 0;
  int aiType = (modelType == 0 || modelType == 6) ? 0 : 1;
  if (slot == 1 || (slot < 16 && gPoliceChase)) {
    aiDriven = 1;
    chasing = 1;
    lc.distance = 50.0f;
    lc.aiType = 2;
    lc.direction = 1;
    lane = 5;
  } else if (NextRuntimeRandom() & 1) {
    // A car driving against the path starts in its last block, since its distance counts down.
    prevBlock = block = GetBlockCount() - 1;
    // The position inside the block stays inside the block.
    prevIndex = index = kLanePointsPerBlock - 1;
    aiDriven = 1;
    lc.direction = -1;
    lc.aiType = aiType;
    lane = NextRuntimeRandom() % 3;
  } else {
    aiDriven = 1;
    lc.direction = 1;
    lc.aiType = aiType;
    lane = NextRuntimeRandom() % 3 + 3;
  }
  lc.speed = lc.wantedSpeed = 0.0f;
  lc.currentLane = lc.targetLane = lane;
  lc.blend = 0.0f;
}

CarDriver::~CarDriver() {
  // The glows hang on the siren light; the light and the aim node go with
  // the driver, their children are let go by the node destructors.
  delete sirenGlowA;
  delete sirenGlowB;
  sirenGlowA = sirenGlowB = nullptr;
}

// ---- lane-path queries ----

float CarDriver::DistanceAlongPath(const Vec3& p) {
  if (!active) return 0.0f;
  const int count = LanePathPointCount();
  const int blocks = count / kLanePointsPerBlock;
  if (blocks <= 0) return 0.0f;
  int lane = laneChooser.targetLane;
  if (lane < 0 || lane > 5) lane = lane < 0 ? 0 : 5;

  auto distanceTo = [&](int point) {
    Vec3 q = LanePoint(point, lane);
    float dx = q.x - p.x, dz = q.z - p.z;
    return std::sqrt(dx * dx + dz * dz);
  };

  // One search over the points of blocks firstBlock..lastBlock (or of the
  // given point range), with the nearest two block starts (+1) as the
  // thresholds the two nearest points must beat. 0 when no pair is found.
  auto search = [&](int firstBlock, int lastBlock, int firstPoint, int lastPoint) -> float {
    if (lastPoint >= count) lastPoint = count - 1;
    float t1 = 9999999.0f, t2 = 9999999.0f;
    for (int b = firstBlock; b <= lastBlock; ++b) {
      float d = distanceTo(b * kLanePointsPerBlock);
      if (d < t1) {
        t2 = t1;
        t1 = d;
      } else if (d < t2) {
        t2 = d;
      }
    }
    // The extra 1 keeps the block start itself eligible: with a start 50 away the threshold is 51.
    // When a single block is searched there is no second start, and the second threshold stays
    // open.
    float best1 = t1 < 9999999.0f ? t1 + 1.0f : t1;
    float best2 = t2 < 9999999.0f ? t2 + 1.0f : t2;
    int n1 = -1, n2 = -1;
    for (int i = firstPoint; i <= lastPoint; ++i) {
      float d = distanceTo(i);
      if (d < best1) {
        // A point pushes the nearest one down; a bare threshold is not a point.
        if (n1 >= 0) best2 = best1, n2 = n1;
        best1 = d, n1 = i;
      } else if (d < best2) {
        best2 = d, n2 = i;
      }
    }
    if (n1 < 0 || n2 < 0 || best2 >= 9999999.0f) return 0.0f;
    // Ordered by path index so that the interpolation runs forwards. With A at distance 1000, B at
    // 1020 and 20 between them, a projection 5 past A answers 1005.
    int a = n1 < n2 ? n1 : n2, b = n1 < n2 ? n2 : n1;
    Vec3 A = LanePoint(a, lane), B = LanePoint(b, lane);
    float da = LanePathDistance(a), db = LanePathDistance(b);
    Vec3 q = ProjectPointOnLineXZ(p, A, B);
    float ab = LengthXZ(B.Subtract(A));
    // Two points in one place make no segment: its start answers.
    return ab > 0.0f ? da + (db - da) * LengthXZ(q.Subtract(A)) / ab : da;
  };

  // The whole path: the two blocks whose starts lie nearest, and every
  // point from the one to the other.
  auto wholePath = [&]() -> float {
    int b1 = -1, b2 = -1;
    float d1 = 9999999.0f, d2 = 9999999.0f;
    for (int b = 0; b < blocks; ++b) {
      float d = distanceTo(b * kLanePointsPerBlock);
      if (d < d1) {
        d2 = d1, b2 = b1;
        d1 = d, b1 = b;
      } else if (d < d2) {
        d2 = d, b2 = b;
      }
    }
    if (b1 < 0) return 0.0f;
    if (b2 < 0) b2 = b1;
    int lo = b1 < b2 ? b1 : b2, hi = b1 < b2 ? b2 : b1;
    return search(lo, hi, lo * kLanePointsPerBlock, hi * kLanePointsPerBlock + kLanePointsPerBlock - 1);
  };

  float result = 0.0f;
  // While settling, block and index may still describe the place before a respawn, so the whole
  // path is searched. Otherwise a window is enough: index 20 looks at points 16 to 23 of its
  // block, while an index near either end takes in the neighbouring block, as the car may be
  // crossing over.
  if (settleSteps > 0) {
    result = wholePath();
  } else {
    int b = block < 0 ? 0 : (block >= blocks ? blocks - 1 : block);
    int k = index;
    if (k > 4 && k < 36) {
      result = search(b, b, b * kLanePointsPerBlock + k - 4, b * kLanePointsPerBlock + k + 3);
    } else if (k >= 36) {
      int next = b + 1 < blocks ? b + 1 : b;
      result = search(b, next, b * kLanePointsPerBlock, next * kLanePointsPerBlock + kLanePointsPerBlock - 1);
    } else {
      int prev = b > 0 ? b - 1 : 0;
      result = search(prev, b, prev * kLanePointsPerBlock, b * kLanePointsPerBlock + kLanePointsPerBlock - 1);
    }
    // The window lost the car (thrown far in one step): look along the
    // whole path before guessing.
    if (result == 0.0f) result = wholePath();
  }
  // Zero doubles as "not found". The driver then assumes one step of travel at its current speed.
  // The negated comparison catches NaN as well.
  if (result == 0.0f || !(result <= 100000000.0f))
    result = float(laneChooser.direction) * laneChooser.speed + laneChooser.distance;
  return result;
}

float CarDriver::UpdateDistance() {
  laneChooser.distance = car ? DistanceAlongPath(car->position) : 0.0f;
  return laneChooser.distance;
}

int CarDriver::SearchPath(float d, int halfWindow) {
  // Finds the last point at or before d, which needs distances that grow along the path. Halving
  // stops at a span of 4 and a short walk finishes, leaving lo one past the answer. Unless the
  // driver is settling, only the points around the current block and index are looked at, and a d
  // beyond them gets a point at the window's edge.
  const int count = LanePathPointCount();
  if (count <= 0) return 0;
  int lo = 0, hi = count - 1;
  if (settleSteps <= 0) {
    int centre = block * kLanePointsPerBlock + index;
    lo = centre - halfWindow;
    hi = centre + halfWindow;
    if (lo < 0) lo = 0;
    if (hi > count - 1) hi = count - 1;
    if (lo > hi) lo = hi;
  }
  while (hi - lo > 4) {
    int m = (lo + hi) / 2;
    if (d >= LanePathDistance(m))
      lo += (hi - lo) / 2;
    else
      hi -= (hi - lo) / 2;
  }
  while (lo <= hi && d >= LanePathDistance(lo)) ++lo;
  int n = lo - 1;
  return n < 0 ? 0 : n;
}

Vec3 CarDriver::GroundPointAt(float d, int lane) {
  if (!active) return kFarPoint;
  if (lane < 0 || lane > 5) lane = lane < 0 ? 0 : 5;
  if (cacheGroundValid && d == cacheGroundDistance && lane == cacheGroundLane) return cacheGroundPoint;
  const int count = LanePathPointCount();
  if (count <= 0) return kFarPoint;
  int n = SearchPath(d, 40);
  Vec3 a = LanePoint(n, lane);
  // The height stays 0, so a caller that needs the road's height must fetch it separately.
  Vec3 out(a.x, 0.0f, a.z);
  if (n + 1 < count) {
    float d0 = LanePathDistance(n), d1 = LanePathDistance(n + 1);
    // Between points at 100 and 105, d = 102 gives t = 0.4. The test avoids a division by zero
    // when two points have the same distance.
    if (d1 != d0) {
      Vec3 b = LanePoint(n + 1, lane);
      float t = (d - d0) / (d1 - d0);
      out.x = a.x + (b.x - a.x) * t;
      out.z = a.z + (b.z - a.z) * t;
    }
  }
  cacheGroundValid = true;
  cacheGroundDistance = d;
  cacheGroundLane = lane;
  cacheGroundPoint = out;
  return out;
}

int CarDriver::PositionAt(float d) {
  if (!active) return 0;
  if (cachePositionValid && d == cachePositionDistance) return cachePositionIndex;
  int n = SearchPath(d, 80);
  cachePositionValid = true;
  cachePositionDistance = d;
  cachePositionIndex = n % kLanePointsPerBlock;
  return cachePositionIndex;
}

int CarDriver::BlockAt(float d) {
  if (!active) return 0;
  if (cacheBlockValid && d == cacheBlockDistance) return cacheBlockIndex;
  int n = SearchPath(d, 120);
  cacheBlockValid = true;
  cacheBlockDistance = d;
  cacheBlockIndex = n / kLanePointsPerBlock;
  return cacheBlockIndex;
}

// ---- respawn ----

void CarDriver::CheckRespawn() {
  if (!active || !aiDriven || !car) return;
  LaneChooser& lc = laneChooser;
  float P = PlayerDistance();
  float R = RespawnReach(gRespawnLevel);
  if (police && R > 800.0f) R = 800.0f;
  int count = LanePathPointCount();
  float end = count > 0 ? LanePathDistance(count - 1) : 0.0f;
  // The window stays 5 clear of both path ends. On a long path, a player at 300 with a reach of
  // 800 gives 5 to 1100.
  float lo = P - R < 5.0f ? 5.0f : P - R;
  float hi = P + R < end - 5.0f ? P + R : end - 5.0f;
  if (lc.distance >= lo && lc.distance <= hi) return;

  // The sum is 64 bits wide so that its parts cannot overflow it. The remainder by 4 picks the
  // case and the quotient the lane: v = 17 gives k = 1 and o = 4 % 3 = 1, so lane 4 with direction
  // 1, for traffic near the low end of the window.
  int64_t v = int64_t(NextRaceRandom()) + lc.targetLane + gRaceFrameCount +
              int64_t(TruncSaturate(100.0 * double(lc.distance)));
  int k = PositiveMod(v, 4);
  int o = PositiveMod(v >= 0 ? v / 4 : -((-v) / 4), 3);
  int lane = 0;
  switch (k) {
    case 0:
      lc.direction = 1;
      lane = o + 3;
      // Police are placed relative to the player, traffic relative to the window's ends. Either
      // branch draws exactly one number, so both use up the race's random sequence alike.
      lc.distance = police ? P + 400.0f + 400.0f * NextRaceRandomFloat() : hi - 600.0f * NextRaceRandomFloat() - 1.0f;
      break;
    case 1:
      lc.direction = 1;
      lane = o + 3;
      lc.distance = police ? P - 400.0f - 400.0f * NextRaceRandomFloat() : lo + 600.0f * NextRaceRandomFloat() + 1.0f;
      break;
    case 2:
      lc.direction = -1;
      lane = o;
      lc.distance = police ? P - 300.0f - 200.0f * NextRaceRandomFloat() : lo + 600.0f * NextRaceRandomFloat() + 1.0f;
      break;
    default:
      lc.direction = -1;
      lane = o;
      lc.distance = police ? P + 300.0f + 200.0f * NextRaceRandomFloat() : hi - 600.0f * NextRaceRandomFloat() - 1.0f;
      break;
  }
  lc.currentLane = lc.targetLane = lane;
  if (detailed) {
    detailed = 0;
    near = 0;
    car->Detach();
  }
  lc.speed = 10.0f;
  ResetControlState();
  // This must be set before GroundPointAt, whose search would otherwise stay around the old block
  // and index and miss the new distance.
  settleSteps = 3;
  lc.blend = 0.0f;
  if (car->overlayShown) ShowCarDamage(0, car, gChromeTexture);
  Vec3 q = GroundPointAt(lc.distance, lane);
  // Equal positions and zero velocity keep the jump from being read as speed on the next step.
  car->prevPosition = q;
  car->position = q;
  car->velocity = Vec3(0, 0, 0);
  for (int i = 0; i < 4; ++i) car->wheels[i].damageLevel = 0;
  settleSteps = 2;
  ResetControlState();
  car->RepairAndPlace(Vec3(1, 0, 0), Vec3(0, 0, 0), q);
}

// ---- lights ----

void CarDriver::SirenLight(int now) {
  if (now - sirenTime > 600) {
    int was = sirenSide;
    sirenSide = was ? 0 : 1;
    siren.r = 0.0f, siren.g = 0.0f, siren.b = 1.0f;
    siren.position = was == 1 ? Vec3(-7.4f, 15.0f, -2.0f) : Vec3(7.4f, 15.0f, -2.0f);
    GlowSpriteSet* fresh = was == 1 ? sirenGlowA : sirenGlowB;
    if (fresh && fresh->elementCount > 0) fresh->elements[0].position = Vec3(0, 0, 0);
    // The distance adds 0 to 99 ms to the switch time, so sirens at different distances tend not
    // to flash in step.
    sirenTime = now + PositiveMod(TruncSaturate(double(laneChooser.distance)), 100);
  }
  float e = float(now - sirenTime);
  float d = 0.6f + 0.4f * std::sin(0.05f * e);
  // The second factor rises from 0 at e = 0 to 1 at 350, passing one half at 175, and then falls.
  // The flicker d varies between 0.2 and 1.
  float intensity = d * (1.0f - std::fabs(e - 350.0f) / 350.0f);
  // Just after a switch the phase lies before the pulse: the light is dark,
  // never darker than dark.
  siren.SetIntensity(intensity > 0.0f ? intensity : 0.0f);
  GlowSpriteSet* lit = sirenSide == 1 ? sirenGlowB : sirenGlowA;
  GlowSpriteSet* dark = sirenSide == 1 ? sirenGlowA : sirenGlowB;
  if (lit && lit->elementCount > 0) lit->elements[0].sizeFactor = 40.0f * d;
  if (dark && dark->elementCount > 0) dark->elements[0].sizeFactor = 1.0f;
}

void CarDriver::Indicators() {
  if (!aiDriven || chasing || AnyWheelDamaged(car)) return;
  signalCounter += 1;
  auto show = [&](GlowSpriteSet* set, bool on) {
    if (!set) return;
    if (on) {
      if (!set->parent && car->body) set->Attach(car->body);
    } else if (set->parent) {
      set->Detach();
    }
  };
  const LaneChooser& lc = laneChooser;
  // One blink takes 21 calls: on from 1 to 10, off from 11 to 21, where the counter returns to 0.
  // A change to a higher lane number shows the right glow. If the lanes become equal while a glow
  // is lit, it stays until the off part.
  if (signalCounter >= 1 && signalCounter <= 10) {
    if (lc.currentLane < lc.targetLane) {
      show(car->signalLeft, false);
      show(car->signalRight, true);
    } else if (lc.currentLane > lc.targetLane) {
      show(car->signalRight, false);
      show(car->signalLeft, true);
    }
  } else if (signalCounter >= 11) {
    show(car->signalLeft, false);
    show(car->signalRight, false);
  }
  if (signalCounter > 20) signalCounter = 0;
}

void CarDriver::UpdateLights() {
  if (!active || !car) return;
  if (sirenOn)
    SirenLight(NowMs());
  else
    Indicators();
}

void CarDriver::LeaveScene() {
  if (detailed) car->Detach();
  detailed = 0;
  if (car->overlayShown) ShowCarDamage(0, car, gChromeTexture);
}

void CarDriver::BrakePulse() {
  pulseCounter += 1;
  float q = tuning ? SurfaceValue(tuning->Q, car) : 0.0f;
  // With Q = 3, three calls leave the brake at 0 and the fourth sets it to 1; with Q = 0 every
  // call brakes.
  if (float(pulseCounter) > float(TruncSaturate(q))) {
    brake = 1.0f;
    pulseCounter = 0;
  } else {
    brake = 0.0f;
  }
}

// ---- the computer driver ----

void CarDriver::DriveAI(const unsigned char* keyTable, const void*, Camera* camera, float P) {
  if (!active || !car) return;
  LaneChooser& lc = laneChooser;
  CutVelocity(car);
  if (!(lc.speed <= 100.0f)) lc.speed = std::isnan(lc.speed) ? 0.0f : 100.0f;
  if (lc.currentLane < 0) lc.currentLane = lc.direction < 0 ? 1 : 4;
  if (lc.targetLane < 0) lc.targetLane = lc.direction < 0 ? 1 : 4;
  UpdateLights();
  if (!aiDriven) {
    ControlByKeyboard(keyTable);
    return;
  }

  // Far, detailed or near.
  float g = std::fabs(lc.distance - P);
  bool justAttached = false, justNear = false;
  // Leaving at 214 but entering below 210 keeps a car at the border from being attached and
  // detached in turn; at 212 it stays as it is.
  if (g >= 214.0f && detailed) {
    LeaveScene();
  } else if (g < 210.0f && !detailed) {
    if (gRaceScene) car->Attach(gRaceScene);
    detailed = 1;
    justAttached = true;
  }
  if (g >= 82.0f) {
    if (near && car->overlayShown) ShowCarDamage(0, car, gChromeTexture);
    near = 0;
  } else {
    if (justAttached && !chasing && settleSteps == 0) {
      // It would pop up in plain view: put it somewhere else instead.
      lc.distance = -99999.0f;
      // The lower bound in CheckRespawn is never under 5, so the distance just set is sure to lie
      // outside and a new place is chosen.
      CheckRespawn();
      return;
    }
    if (detailed && !justAttached && !near) {
      near = 1;
      justNear = true;
    }
  }

  if (gCurrentCarAiDriven && !detailed) {
    // Simple mode: slide along the lane.
    index = PositionAt(lc.distance);
    // Block and index follow the distance on each call because SearchPath centres its window on
    // them.
    block = BlockAt(lc.distance);
    TrackAiConfig* ai = GetTrackAiConfig();
    float f = ai ? ai->SpeedFactorAt(block) : 1.0f;
    // A speed factor from a damaged AI file drives at the usual speed.
    if (!(f >= 0.0f && f <= 10.0f)) f = 1.0f;
    float step, ceiling;
    if (chasing) {
      float c = f * lc.wantedSpeed;
      if (c < 8.0f) c = 8.0f;
      if (police) {
        // Distance grows along the path, so a positive difference means the player is further on.
        // A police car heading the other way turns on the spot, takes a lane of the new direction
        // and starts again from speed 0.
        if (P - lc.distance > 0.0f && lc.direction == -1) {
          lc.direction = 1;
          lc.speed = 0.0f;
          lc.currentLane = lc.targetLane = 4;
        } else if (P - lc.distance < 0.0f && lc.direction == 1) {
          lc.direction = -1;
          lc.speed = 0.0f;
          lc.currentLane = lc.targetLane = 3;
        }
      }
      // The limits leave a dead band: from just under c - 0.1 one step of 0.15 ends just under the
      // ceiling of c + 0.05, so the speed settles instead of swinging.
      if (c - 0.1f > lc.speed) lc.speed += 0.15f;
      step = 0.15f;
      ceiling = c + 0.05f;
    } else {
      float c = f * lc.wantedSpeed;
      if (c - 0.2f > lc.speed) lc.speed += 0.05f;
      step = 0.05f;
      ceiling = c + 0.2f;
    }
    if (lc.speed > ceiling) lc.speed -= step;
    if (gRaceControlsLocked) lc.speed = 0.0f;
    // A speed of 20 covers 1 unit of path per call.
    lc.distance += float(lc.direction) * lc.speed * 0.05f;
    car->prevPosition = car->position;
    car->position = GroundPointAt(lc.distance, lc.currentLane);
    // A lane change in simple mode is a plain jump that shows on the next call; blend plays no
    // part in it.
    lc.currentLane = lc.targetLane;
    car->velocity = car->position.Subtract(car->prevPosition);
    CutVelocity(car);
    return;
  }

  // Full mode.
  if (justAttached) {
    // Lane points carry no height, so both positions are lifted onto the road before the car is
    // placed for full driving.
    car->position.y = RoadHeightAt(car->position.x, car->position.z) + 0.5f;
    car->prevPosition.y = RoadHeightAt(car->prevPosition.x, car->prevPosition.z) + 0.5f;
    Vec3 diff = car->position.Subtract(car->prevPosition);
    float l = LengthXZ(diff);
    // The last slide along the lane gives the direction. A car that has not moved, or that moved
    // more than 100, gets the x axis instead.
    Vec3 D = l > 0.0f && l <= 100.0f ? Vec3::Normalized(diff) : Vec3(1, 0, 0);
    car->Place(D.Scale(1.1f), D.Scale(lc.speed), car->position);
    ResetControlState();
  }
  {
    Vec3 diff = car->position.Subtract(car->prevPosition);
    float l = LengthXZ(diff);
    // The heading goes a tenth of the way to the measured direction per call, which smooths it. A
    // car that has just come near takes the direction at once, so that an old heading does not lag
    // behind. Standing still gives no direction and leaves the heading alone.
    if (l > 0.0f && l < 100.0f) {
      Vec3 D = Vec3::Normalized(diff);
      if (justNear)
        heading = D;
      else
        heading = heading.Add(D.Subtract(heading).Scale(0.1f));
      heading.Normalize();
    }
  }
  // From here the speed is what the car really moved, not what was asked for, so a car held up by
  // a crash accelerates from its true speed.
  lc.speed = Length3(car->position.Subtract(car->prevPosition));
  if (!(lc.speed <= 100.0f)) lc.speed = std::isnan(lc.speed) ? 0.0f : 100.0f;
  float target = lc.speed;
  float brakeNow = 0.0f;

  auto pulse = [&]() {
    BrakePulse();
    brakeNow = brake;
  };
  if (lc.accelerate) {
    target = car->AccelerationFactor() * 0.41f + lc.speed;
    car->engineEngaged = 1;
  } else if (lc.brake) {
    pulse();
    car->engineEngaged = 0;
  } else {
    car->engineEngaged = 0;
  }
  // A damaged wheel makes traffic brake with the engine off even when the lane chooser wants to
  // accelerate; chasing cars drive on.
  if (!chasing && AnyWheelDamaged(car)) {
    pulse();
    car->engineEngaged = 0;
  }

  Vec3 frontMid = car->wheels[0].contact.Add(car->wheels[1].contact).Scale(0.5f);
  Vec3 rearMid = car->wheels[2].contact.Add(car->wheels[3].contact).Scale(0.5f);
  Vec3 F = Vec3::Normalized(frontMid.Subtract(rearMid));
  // The distance must be renewed before the aim point is taken from it. That point lies 20 further
  // in the driving direction, and during a lane change blend moves it from the current lane at 0
  // to the target lane at 1.
  UpdateDistance();
  float ahead = lc.distance + float(lc.direction) * 20.0f;
  Vec3 T = GroundPointAt(ahead, lc.currentLane);
  if (lc.targetLane != lc.currentLane) T = T.Add(GroundPointAt(ahead, lc.targetLane).Subtract(T).Scale(lc.blend));

  if (police) {
    CarDriver* player = GetCarDriver(1);
    float G = P - lc.distance;
    // Once the last lane change is over, a lane within two of the player's is drawn, wrapping at
    // the edges: player lane 4 and a remainder of 4 give 6, which becomes lane 0.
    if (G > -160.0f && G < 100.0f && lc.currentLane == lc.targetLane) {
      int t = NextRandom() % 5 + (player ? player->laneChooser.targetLane : 4) - 2;
      if (t < 0) t = 5;
      if (t > 5) t = 0;
      lc.targetLane = t;
      lc.blend = 0.0f;
    }
    if (player && player->car) {
      if (G > -80.0f && G < 40.0f) T = player->car->position;
      // A negative G means the police car is further along the path than the player. Even slots
      // then slow to a crawl, braking above 10 and asking for 1 below 7, and aim far along the
      // player's z axis unless the player's modelType is 1. Odd slots set a light brake of 0.2.
      if (G > -300.0f && G < 2.0f && player->laneChooser.speed > 20.0f) {
        if (slot % 2 == 0) {
          if (player->modelType != 1) {
            Vec3 lead = Vec3(0, 0, 44.0f * player->laneChooser.speed);
            Matrix4 rot = player->car->local;
            // With the translation cleared, the matrix only turns the lead vector, and the
            // player's position is added just once.
            rot.m[3][0] = rot.m[3][1] = rot.m[3][2] = 0.0f;
            T = player->car->position.Add(lead.Transformed(rot));
          }
          target = 0.0f;
          car->engineEngaged = 0;
          if (lc.speed > 10.0f) pulse();
          if (lc.speed < 7.0f) {
            target = 1.0f;
            brakeNow = 0.0f;
            car->engineEngaged = 1;
          }
        } else {
          brakeNow = 0.2f;
        }
      }
    }
    int now = NowMs();
    SoundSample* nearCall = GetSoundSlot(SlotPoliceNear);
    // The last call time is shared between drivers, so police cars do not call within 5 seconds of
    // each other. The low bits of the player's distance serve as dice. The volume falls from 1
    // beside the player towards 0.2 at 40.
    if (now - gLastPoliceLineTime > 5000 && std::fabs(G) < 40.0f && !nearCall->IsPlaying() &&
        (TruncSaturate(double(P) * 33.0) & 63) == 0) {
      gLastPoliceLineTime = now;
      nearCall->SetVolume(1.0f - 0.02f * std::fabs(G));
      nearCall->Play();
    }
    // Asked after the near call may have started, so that a radio line does not talk over it.
    bool radioBusy = GetSoundSlot(SlotPoliceNear)->IsPlaying() != 0;
    for (int s = SlotPoliceLine1; s <= SlotPoliceLine7 && !radioBusy; ++s)
      if (GetSoundSlot(s)->IsPlaying()) radioBusy = true;
    if (now - gLastPoliceRadioTime > 5000 && !radioBusy && (TruncSaturate(double(P) * 33.33333) & 127) == 0) {
      gLastPoliceRadioTime = now;
      int k = PoliceRadioLine(P, gLastPoliceRadioLine);
      static const float kVolumes[7] = {0.8f, 1.0f, 0.6f, 0.5f, 0.5f, 0.8f, 1.0f};
      SoundSample* line = GetSoundSlot(SlotPoliceLine1 + k);
      line->SetVolume(kVolumes[k]);
      line->Play();
      gLastPoliceRadioLine = k;
    }
  }

  float steerNow = SteerSide(car->position, F, T) * (1.0f - car->SteeringFactor());
  if (steerNow > 0.75f) steerNow = 0.75f;
  if (steerNow < -0.75f) steerNow = -0.75f;
  // Comparisons with NaN are false, so it passes both limits above and needs a test of its own.
  if (std::isnan(steerNow)) steerNow = 0.0f;
  float R = tuning ? SurfaceValue(tuning->R, car) : 0.0f;
  if (R != 0.0f && std::fabs(steerNow) > 0.25f) target *= 1.0f - R / 2.0f;
  // This comes last so that it overrides what the police and surface rules chose.
  if (gRaceControlsLocked) {
    target = 0.0f;
    brakeNow = 1.0f;
  }
  float viewer = 0.0f;
  if (camera) viewer = LengthXZ(car->position.Subtract(camera->WorldPosition()));
  car->Step(steerNow, target, brakeNow, 0, viewer, 0);
}

// ---- the player ----

void CarDriver::ApplyControls(float left, float right, float throttle, float brakeIn, float steerIn, float pedal,
                              int handbrake) {
  if (!active || !car) return;
  UpdateLights();
  // A joystick or pad that went away, or a value that is not a number,
  // reads as centred.
  if (!std::isfinite(steerIn)) steerIn = 0.0f;
  if (!std::isfinite(pedal)) pedal = 0.0f;
  if (gRaceControlsLocked) {
    reverse = 0;
    left = right = throttle = brakeIn = steerIn = pedal = 0.0f;
    handbrake = 0;
  }
  // In reverse the two inputs change places, so the brake key drives the car backwards and the
  // throttle key slows it.
  if (reverse) {
    float t = throttle;
    throttle = brakeIn;
    brakeIn = t;
  }
  const float E = tuning ? SurfaceValue(tuning->E, car) : 0.0f;
  const float s = car->SteeringFactor();
  if (steerIn != 0.0f) {
    // Analog steering moves by at most 1.5 E per call: with E = 0.02, a wanted 0.5 from the centre
    // arrives as 0.03 first.
    float a = steerIn * (1.0f - s);
    float limit = 1.5f * E;
    if (a > steer + limit) a = steer + limit;
    if (a < steer - limit) a = steer - limit;
    if (a > 0.75f) a = 0.75f;
    if (a < -0.75f) a = -0.75f;
    steer = a;
  } else if (left != 0.0f) {
    // A key pressed against the current lock drops it to 0 at once, then builds up by E per call,
    // less at a higher steering factor.
    if (steer > 0.0f) steer = 0.0f;
    steer -= E * (1.0f - s);
    if (steer < -0.75f) steer = -0.75f;
  } else if (right != 0.0f) {
    if (steer < 0.0f) steer = 0.0f;
    steer += E * (1.0f - s);
    if (steer > 0.75f) steer = 0.75f;
  } else if (steer > 0.0f) {
    // Without input, a full lock of 0.75 returns to the centre in about 60 calls, and the last
    // step ends at 0 instead of crossing it.
    steer = steer > 0.0125f ? steer - 0.0125f : 0.0f;
  } else if (steer < 0.0f) {
    steer = steer < -0.0125f ? steer + 0.0125f : 0.0f;
  }
  if (pedal < 0.0f) throttle = -pedal;
  if (pedal > 0.0f) brakeIn = pedal;

  float v = Length3(car->position.Subtract(car->prevPosition));
  if (!std::isfinite(v)) v = 0.0f;
  const float F = tuning ? SurfaceValue(tuning->F, car) : 0.0f;
  const float Tcoast = tuning ? SurfaceValue(tuning->T, car) : 0.0f;
  const float R = tuning ? SurfaceValue(tuning->R, car) : 0.0f;
  auto brakeLight = [&](int off) {
    Texture* t = GetBrakeLightTexture(off, modelType);
    if (car->brakeLightMaterial && t) car->brakeLightMaterial->texture = t;
  };
  if (brakeIn != 0.0f || handbrake) {
    if (!handbrake) brakeLight(0);
    // Full braking keeps the target at the measured speed and leaves the slowing to the brake
    // value. With the handbrake alone brakeIn is 0, so the target lies 1 lower.
    targetSpeed = v - (1.0f - brakeIn);
    BrakePulse();
    car->engineEngaged = 0;
  } else if (throttle == 0.0f) {
    brakeLight(1);
    // Coasting brings the target to the measured speed in steps of 50: a target of 120 at speed 40
    // goes to 70 and then to 40.
    if (targetSpeed > v + 50.0f)
      targetSpeed -= 50.0f;
    else if (targetSpeed < v - 50.0f)
      targetSpeed += 50.0f;
    else
      targetSpeed = v;
    brake = 0.0f;
    car->engineEngaged = 0;
    if (Tcoast != 0.0f && targetSpeed > 0.0f) {
      targetSpeed -= Tcoast;
      if (targetSpeed < 0.0f) targetSpeed = 0.0f;
    }
    if (Tcoast != 0.0f || R != 0.0f) car->engineEngaged = 1;
  } else {
    brakeLight(1);
    if (targetSpeed < F) {
      // The target grows only while it is less than 1 above the measured speed and is otherwise
      // pulled back to it, so a car held by an obstacle does not store up speed. At F the growth
      // stops.
      if (v + 1.0f > targetSpeed)
        targetSpeed += throttle * car->AccelerationFactor() * 0.3f;
      else
        targetSpeed = v;
    }
    brake = 0.0f;
    car->engineEngaged = 1;
  }
  if (R != 0.0f && steer != 0.0f) targetSpeed *= 1.0f - R;
  if (reverse && targetSpeed > 10.0f) targetSpeed = 10.0f;

  // The engine and the wind.
  if (!gRaceControlsLocked && !gRaceQuitting && gRaceState == 0) {
    SoundSample* engine = GetSoundSlot(SlotEngine);
    Loop(engine);
    engine->SetVolume(throttle != 0.0f ? 0.7f : 0.55f);
    engine->SetFrequency(EngineFrequency(v));
  }
  SoundSample* high = GetSoundSlot(SlotHighSpeedLoop);
  SoundSample* low = GetSoundSlot(SlotLowSpeedLoop);
  if (gRaceState == 0 && v > 5.0f) {
    // The high loop fades in between 5 and 25: at 15, x is 0.5, the high loop plays at 0.375 and
    // the low one at 0.275.
    float x = (v - 5.0f) * 0.05f;
    if (x > 1.0f) x = 1.0f;
    Loop(high);
    high->SetVolume(0.75f * x);
    low->SetVolume(0.5f - 0.45f * x);
  } else {
    if (high->IsPlaying()) high->Stop();
    low->SetVolume(0.5f);
  }

  if (gRaceControlsLocked) {
    laneChooser.speed = 0.0f;
    targetSpeed = steer = brake = 0.0f;
  }
  if (!std::isfinite(targetSpeed)) targetSpeed = 0.0f;
  // The police branch of DriveAI reads this speed from driver 1 to decide whether to slow down in
  // front of it.
  laneChooser.speed = targetSpeed;
  car->Step(steer, targetSpeed, brake, reverse, 0.0f, handbrake);
  // Tested after the step, so the change counts from the next call. A brake key held down does not
  // flip it straight back, because the swap above then turns that key into throttle.
  if (v < 6.0f && brakeIn > 0.5f) reverse = reverse ? 0 : 1;
}

void CarDriver::ControlByKeyboard(const unsigned char* keys) {
  // The table is indexed by key code: 0x4B steers left, 0x4D right, 0x48 is throttle, 0x50 brake
  // and 0x39 handbrake.
  if (!keys) keys = gKeyDownTable;
  ApplyControls(keys[0x4B] ? 1.0f : 0.0f, keys[0x4D] ? 1.0f : 0.0f, keys[0x48] ? 1.0f : 0.0f,
                keys[0x50] ? 1.0f : 0.0f, 0.0f, 0.0f, keys[0x39] ? 1 : 0);
}

void CarDriver::ControlByMouse(Mouse* mouse) {
  // Without a mouse object the global pointer state is used. The lowest button bit is throttle and
  // the next one brake.
  int buttons = mouse ? mouse->GetButtons() : gMouseButtons;
  int x = mouse ? mouse->GetX() : gMouseX;
  ApplyControls(0.0f, 0.0f, (buttons & 1) ? 1.0f : 0.0f, (buttons & 2) ? 1.0f : 0.0f, MouseSteer(x), 0.0f, 0);
}

void CarDriver::ControlByJoystick(Joystick* joystick, int controller) {
  float x = joystick ? joystick->GetX() : 0.0f;
  float y = joystick ? joystick->GetY() : 0.0f;
  if (!std::isfinite(x)) x = 0.0f;
  if (!std::isfinite(y)) y = 0.0f;
  // Controller 4 is read as a digital pad, where anything beyond 0.2 counts as fully pressed. The
  // others pass their axes on, with a negative y as throttle.
  if (controller == 4)
    ApplyControls(x < -0.2f ? 1.0f : 0.0f, x > 0.2f ? 1.0f : 0.0f, y < -0.2f ? 1.0f : 0.0f, y > 0.2f ? 1.0f : 0.0f,
                  0.0f, 0.0f, 0);
  else
    ApplyControls(0.0f, 0.0f, 0.0f, 0.0f, x, y, 0);
}

float SteerSide(const Vec3& p, const Vec3& f, const Vec3& t) {
  // g is f turned by a quarter in the ground plane, so a and b are the target's distances from a
  // point on each side of the car. For f = (0, 0, 1), p at the origin and t = (10, 0, 0) they are
  // 11 and 9, which gives +2. A target straight ahead or straight behind gives 0.
  float gx = f.z, gz = -f.x;
  float ax = p.x - gx - t.x, az = p.z - gz - t.z;
  float bx = p.x + gx - t.x, bz = p.z + gz - t.z;
  float a = std::sqrt(ax * ax + az * az);
  float b = std::sqrt(bx * bx + bz * bz);
  if (a == b) return 0.0f;
  return a - b;
}

float MouseSteer(int pointerX) {
  // Pointer position 320 is the centre. The cube makes small movements gentle: 480 gives 0.5 cubed
  // = 0.125, while 640 gives the full 1.
  float s = float(pointerX - 320) * 0.003125f;
  return s * s * s;
}

int EngineFrequency(float v) {
  // The first term drops back to 0 at every 5 units of speed, so the pitch falls as in a gear
  // change: v = 4 gives 19600 and v = 5 gives 12000.
  double f = std::fmod(2000.0 * double(v), 10000.0) + 400.0 * double(v) + 10000.0;
  if (!(f > 100.0)) f = 100.0;  // a speed that is not a number keeps the engine at its floor
  if (f > 100000.0) f = 100000.0;
  return int(f);
}

int PoliceRadioLine(float playerDistance, int lastLine) {
  int k = PositiveMod(TruncSaturate(double(playerDistance) * 51.99518), 7);
  if (k == lastLine) k = (k + 1) % 7;
  return k;
}
