// The physics step against a second, independent model of it: a plain
// re-telling of how a car moves (written from the handling's description,
// not from race/car_physics.cpp) is started from the fixture car's state and
// stepped beside it. After every step the car's position, velocity, tilt and
// per wheel contact, spin, roll, suspension, grounding and slide must agree.
// The drives cover a wavy road with an off-road strip, steering both ways,
// braking, the handbrake, reversing, a wider rear track, a tyre that has come
// off, computer cars reusing their slide values, a drop, and a car let go
// above the road with all four wheels in the air.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "race/car_physics.h"
#include "race/road_geometry.h"
#include "tests/race/car_fixture.h"

using namespace carfixture;

namespace {

// Rolling hills, off the road beyond |x| 150, and a drop of 400 beyond z 900.
class HillRoad : public RoadSurface {
 public:
  float HeightAt(float x, float z) override {
    off = std::fabs(x) > 150.0f ? 1 : 0;
    if (z > 900.0f) return -400.0f;
    return 3.0f * std::sin(x * 0.02f) + 2.0f * std::cos(z * 0.015f);
  }
  int OffRoad() override { return off; }
  int off = 0;
};

// ---- The model ----

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
float LengthXZ(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vec3 Plus(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 Minus(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 Times(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
Vec3 CrossOf(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Unit length, or zero for a zero vector.
Vec3 Unit(const Vec3& v) {
  const float l = Length(v);
  return l == 0.0f ? Vec3(0, 0, 0) : Times(v, 1.0f / l);
}
// Unit length, or zero when the length is 0 or the result not in (0, 2].
Vec3 GuardedUnit(const Vec3& v) {
  const float l = Length(v);
  if (l == 0.0f) return Vec3(0, 0, 0);
  const Vec3 u = Times(v, 1.0f / l);
  const float after = Length(u);
  return after > 0.0f && after <= 2.0f ? u : Vec3(0, 0, 0);
}

// The 4-point curve through the tuning's points.
float Curve(const Vec2* c, float d) {
  int i = 3;
  if (d <= c[1].x)
    i = 0;
  else if (d <= c[2].x)
    i = 1;
  else if (d <= c[3].x)
    i = 2;
  const int i1 = std::min(i + 1, 3);
  const float span = c[i1].x - c[i].x;
  const float u = span > 0.0f ? std::max(d - c[i].x, 0.0f) / span : 1.0f;
  const float p0 = c[std::max(i - 1, 0)].y, p1 = c[i].y, p2 = c[i1].y, p3 = c[std::min(i + 2, 3)].y;
  const float r = p1 + u * (p2 - p0) / 2 + u * u * (p0 - 2.5f * p1 + 2 * p2 - p3 / 2) +
                  u * u * u * (1.5f * p1 - 1.5f * p2 + p3 / 2 - p0 / 2);
  return Clamp(r, 0.0f, 1.0f);
}

struct ModelWheel {
  Vec3 contact, prevContact, place;  // place: where the wheel sits in the car
  float nodeY = 0;                   // the visible suspension travel
  float diameter = 0, spin = 0, roll = 0, brake = 0;
  float height = 0, velocity = 0, error = 0, fall = 0, lastTarget = 0;
  int grounded = 1, airSteps = 0, surface = 0, damage = 0;
  float longValue = 0, latValue = 0, longSpeed = 0, latSpeed = 0, lastSlide = 0;
  float slide = 0, skid = 0, steer = 0;
  Vec3 forward;
};

struct ModelCar {
  ModelWheel w[4];
  Vec3 position, prevPosition, velocity, prevVelocity, tilt;
  Vec3 right, up, ahead;  // the car's frame
  float bodyY = 0;
  const CarTuning* t = nullptr;
  RoadSurface* road = nullptr;
  bool player = true;

  // Starts from where the car is now.
  void From(const Car& car) {
    for (int k = 0; k < 4; ++k) {
      const Wheel& s = car.wheels[k];
      ModelWheel& m = w[k];
      m.contact = s.contact;
      m.prevContact = s.prevContact;
      m.place = s.restOffset;
      m.nodeY = s.position.y;
      m.diameter = s.diameter;
      m.spin = s.spin;
      m.roll = s.rollAngle;
      m.height = s.height;
      m.velocity = s.heightVelocity;
      m.error = s.heightError;
      m.fall = s.fallAcceleration;
      m.lastTarget = s.lastTarget;
      m.grounded = s.grounded;
      m.airSteps = s.airSteps;
      m.surface = s.surfaceSet;
      m.damage = s.damageLevel;
      m.longValue = s.cachedLongitudinal;
      m.latValue = s.cachedLateral;
      m.longSpeed = s.cachedLongitudinalSpeed;
      m.latSpeed = s.cachedLateralSpeed;
      m.lastSlide = s.lastSlide;
    }
    position = car.position;
    prevPosition = car.prevPosition;
    velocity = car.velocity;
    prevVelocity = car.prevVelocity;
    tilt = car.tilt;
  }

  float Slide(ModelWheel& m, const Vec3& R, const Vec3& V) {
    const float d = LengthXZ(Minus(R, V));
    const bool reuseLong = !player && d > m.longSpeed - 0.2f && d < m.longSpeed + 0.2f;
    if (!reuseLong) {
      m.longSpeed = d;
      m.longValue = Curve(t->P[m.surface], d);
    }
    const bool reuseLat = !player && d > m.latSpeed - 0.2f && d < m.latSpeed + 0.2f;
    if (!reuseLat) {
      m.latSpeed = d;
      m.latValue = Curve(t->S[m.surface], d);
    }
    if (reuseLong && reuseLat) return m.lastSlide;
    float angle = SignedAngleXZ(R, V, AngleArithmetic::kCarPhysics);
    if (angle < 0) angle += 360.0f;
    const float l = std::fabs(90.0f - std::fmod(angle, 180.0f)) * 0.011111111f;
    m.lastSlide = Clamp(m.latValue + l * l * (m.longValue - m.latValue), 0.0f, 1.0f);
    return m.lastSlide;
  }

  float Spring(ModelWheel& m, float a) {
    if (m.damage >= 2) {
      m.height = m.lastTarget = a;
      return a;
    }
    const float K = t->K[m.surface];
    float h = m.height, v = m.velocity, e = m.error, z = m.fall;
    e += ((a - h) - e) * 0.1f;
    const float dA = a - m.lastTarget;
    v += (dA - v) * 0.02f;
    h = h + v + (e - v) * 0.25f;
    if (h > a)
      z -= Clamp((h - a) * 0.001f, 0.001f, 0.02f);
    else
      z = -0.001f;
    v += z;
    if (a > h + K) {
      h = a - K;
      v = std::max(v, dA - 1.5f);
    } else {
      v = std::min(v, dA + 1.5f);  // no sound: the model car makes none
    }
    m.lastTarget = a;
    m.height = h;
    m.velocity = v;
    m.error = e;
    m.fall = z;
    return h;
  }

  void Probe(ModelWheel& m) {
    const float ground = road->HeightAt(m.contact.x, m.contact.z);
    const float target = ground + m.diameter * 0.5f - m.place.y;
    m.surface = road->OffRoad() ? 1 : 0;
    const float K = t->K[m.surface];
    m.nodeY = m.place.y + Clamp(target - m.contact.y, -K, K);
    const float h = std::max(Spring(m, target), target - K);
    if (h <= target + K) {
      m.grounded = 1;
      m.airSteps = 0;
    } else if (m.airSteps < 24) {
      ++m.airSteps;
    } else {
      m.grounded = 0;
    }
    m.contact.y = h;
  }

  void Step(float steer, float drive, float brake, int reverse, int handbrake, int engaged) {
    const int O = int(t->O[0]);
    const float ahead0 = reverse ? -1.0f : 1.0f;
    for (int k = 0; k < 4; ++k) {
      ModelWheel& m = w[k];
      // The front wheels steer (the rear ones do not in this game's mode).
      const float angle = k < 2 && m.damage < 2 ? steer : 0.0f;
      m.steer = angle;
      m.forward = k < 2 ? Vec3(ahead0 * std::sin(angle), 0, ahead0 * std::cos(angle)) : Vec3(0, 0, ahead0);
    }
    Vec3& RF = w[0].contact;
    Vec3& LF = w[1].contact;
    Vec3& RB = w[2].contact;
    Vec3& LB = w[3].contact;
    ahead = Unit(Minus(RF, RB));
    up = GuardedUnit(CrossOf(Minus(RB, RF), Minus(LF, RF)));
    right = CrossOf(up, ahead);
    Vec3 front = Times(Plus(RF, LF), 0.5f), rear = Times(Plus(RB, LB), 0.5f);
    const Vec3 oldFront = front, oldRear = rear;

    Vec3 move[4];
    for (int k = 0; k < 4; ++k) {
      ModelWheel& m = w[k];
      const bool driven = k < 2 ? (O & 1) : (O & 2);
      const float a = t->A[m.surface] * 0.100000024f + 0.5f;
      const Vec3 d = Minus(m.contact, m.prevContact);
      Vec3 R = Plus(d, Times(Minus(velocity, d), a));
      R.y = 0;
      m.brake = Clamp(handbrake ? (k < 2 ? 0.3f : 1.0f) : brake, 0.0f, 1.0f);
      if (m.damage >= 2) {
        m.spin = 0;
      } else {
        const float target = (1 - m.brake) * (driven && engaged ? drive : Length(velocity));
        m.spin = m.spin < target ? std::min(m.spin + 99.0f, target) : std::max(m.spin - 99.0f, target);
      }
      const Vec3 f = m.forward;
      Vec3 V = Times(GuardedUnit(Plus(Plus(Times(right, f.x), Times(up, f.y)), Times(ahead, f.z))), m.spin);
      V.y = 0;
      m.prevContact = m.contact;
      float g = Slide(m, R, V);
      if (m.grounded) {
        move[k] = Plus(V, Times(Minus(R, V), g));
      } else {
        move[k] = R;
        g = -1;
      }
      m.roll += (reverse ? -2.0f : 2.0f) * m.spin / m.diameter;
      m.skid = LengthXZ(Minus(R, V)) * 0.05f;
      m.slide = g;
    }

    for (int pair = 0; pair < 2; ++pair) {
      ModelWheel& r = w[2 * pair];
      ModelWheel& l = w[2 * pair + 1];
      const Vec3 oR = move[2 * pair], oL = move[2 * pair + 1];
      Vec3 m;
      if (r.grounded && l.grounded)
        m = Plus(oR, oL);
      else if (l.grounded)
        m = Times(oL, 2);
      else if (r.grounded)
        m = Times(oR, 2);
      else
        m = Plus(oR, velocity);
      Vec3& mid = pair == 0 ? front : rear;
      mid = Plus(mid, m);
      r.contact = Plus(r.contact, Times(m, 0.5f));
      l.contact = Plus(l.contact, Times(m, 0.5f));
    }

    const float fm = Length(Minus(oldFront, front)), rm = Length(Minus(oldRear, rear));
    if (fm != 0 || rm != 0) {
      const float L0 = LengthXZ(Minus(w[0].place, w[2].place));
      const Vec3 oldAxis = Minus(oldFront, oldRear);
      const Vec3 c = Plus(oldAxis, Times(Minus(Minus(front, rear), oldAxis), t->B[0]));
      const float stretch = Length(c) - L0;
      if (stretch != 0) {
        const Vec3 n = GuardedUnit(c);
        const Vec3 f = Times(n, -stretch * rm / (fm + rm) * 0.5f);
        const Vec3 b = Times(n, stretch * fm / (fm + rm) * 0.5f);
        RF = Plus(RF, f);
        LF = Plus(LF, f);
        RB = Plus(RB, b);
        LB = Plus(LB, b);
      }
      const Vec3 half = Times(Unit(Minus(rear, front)), L0 * 0.5f);
      Vec3 u = CrossOf(Minus(RB, RF), Minus(LF, RF));
      u.y = std::fabs(u.y);
      const Vec3 side = GuardedUnit(CrossOf(half, u));
      const float hF = LengthXZ(Minus(w[0].place, w[1].place)) * 0.5f;
      const float hR = LengthXZ(Minus(w[2].place, w[3].place)) * 0.5f;
      const Vec3 centre = Times(Plus(Plus(RF, LF), Plus(RB, LB)), 0.25f);
      RF = Plus(Minus(centre, half), Times(side, hF));
      LF = Minus(Minus(centre, half), Times(side, hF));
      RB = Plus(Plus(centre, half), Times(side, hR));
      LB = Minus(Plus(centre, half), Times(side, hR));
    }

    for (ModelWheel& m : w) Probe(m);

    prevPosition = position;
    position = Times(Plus(Plus(RF, LF), Plus(RB, LB)), 0.25f);
    prevVelocity = velocity;
    velocity = Minus(position, prevPosition);
  }

  // The body leans against the change of speed from prev to now, along the
  // car's own axes. (Told the speeds, since their difference is a few float
  // steps of positions far from the origin.)
  void Lean(const Vec3& now, const Vec3& prev) {
    const float slowing = Length(prev) - Length(now);
    const Vec3 local(Vec3::Dot(now, right), Vec3::Dot(now, up), Vec3::Dot(now, ahead));
    Vec3 q = Times(local, 0.5f * slowing);
    q.x *= t->H[0];
    tilt.x = Clamp(tilt.x + (q.x - tilt.x) * t->J[0], -t->G[0], t->G[0]);
    tilt.y = Clamp(tilt.y + (q.y - tilt.y) * t->J[0], -t->G[0], t->G[0]);
    tilt.z = Clamp(tilt.z + (q.z - tilt.z) * t->J[0], -t->G[0], t->G[0]);
    bodyY = (player ? 0.4f : 0.0f) - t->I[0] * std::max(std::fabs(tilt.x), std::fabs(tilt.z));
  }
};

// ---- The comparison ----

struct Command {
  float steer, drive, brake;
  int reverse, handbrake;
};

// The commands of a drive at step i.
using Script = Command (*)(int step);

Command Country(int i) {
  if (i < 80) return {0.0f, 20.0f, 0.0f, 0, 0};
  if (i < 150) return {0.12f, 22.0f, 0.0f, 0, 0};   // a long right-hander, off the road
  if (i < 210) return {-0.2f, 18.0f, 0.0f, 0, 0};
  if (i < 240) return {0.0f, 0.0f, 0.7f, 0, 0};     // braking
  if (i < 260) return {0.35f, 0.0f, 0.0f, 0, 1};    // a handbrake turn
  if (i < 320) return {-0.05f, 15.0f, 0.0f, 0, 0};
  return {0.0f, 6.0f, 0.0f, 1, 0};                  // and back up
}

Command OverTheDrop(int i) { return {i > 30 ? 0.1f : 0.0f, 25.0f, 0.0f, 0, 0}; }

bool Near(float a, float b) { return std::fabs(a - b) <= 2e-3f + 2e-5f * std::fabs(b); }

// What a drive went through, so that each test can show it reached its case.
struct Seen {
  int offRoad = 0;     // steps with a wheel off the road
  int allAirborne = 0; // steps with no wheel grounded
  int sliding = 0;     // steps with a wheel's slide above 0.3
  int reused = 0;      // steps on which a wheel's slide cache was kept
};

// What a drive changes about the fixture car.
struct Variant {
  int tyreOffAt = -1;       // the step at which the left rear tyre comes off
  float lift = 0;           // let go this high above the road
  float rearHalfTrack = 10; // the rear wheels' distance from the middle
};

// Drives the fixture car and the model side by side; false at the first
// difference, with what differed.
::testing::AssertionResult DriveTogether(Script script, int steps, int slot, const Vec3& at, const Vec3& velocity,
                                         Seen* seen, const Variant& variant = {}) {
  const int tyreOffAt = variant.tyreOffAt;
  const float lift = variant.lift;
  HillRoad road;
  RoadGuard roadGuard(&road);
  QuietRace race;
  race.currentSlot = slot;
  RaceGuard raceGuard(&race);
  FixtureCar f;
  Car& car = f.car;
  f.tuning.H[0] = 0.7f;  // the body leans less sideways than fore and aft
  for (int k = 2; k < 4; ++k) {
    const float x = k == 2 ? variant.rearHalfTrack : -variant.rearHalfTrack;
    car.wheels[k].position.x = car.wheels[k].restOffset.x = x;
  }
  car.Place(Vec3(0, 0, 1), velocity, at);
  car.engineEngaged = 1;
  if (lift != 0) {
    // Let go from above the road, long enough off it that the next step
    // without contact leaves the ground.
    for (Wheel& w : car.wheels) {
      w.contact.y += lift;
      w.prevContact.y += lift;
      w.ResetSuspension(w.contact.y);
      w.airSteps = 24;
    }
    car.position.y += lift;
    car.prevPosition.y += lift;
  }

  ModelCar model;
  model.t = &f.tuning;
  model.road = &road;
  model.player = slot == kPlayerCarSlot;

  for (int i = 0; i < steps; ++i) {
    if (i == tyreOffAt) {
      // The left rear tyre is off: its wheel sits at the car's height.
      car.wheels[3].damageLevel = 2;
      car.wheels[3].restOffset.y = 0.0f;
    }
    const Command c = script(i);
    model.From(car);  // every step from where the car is, so no rounding gathers
    car.Step(c.steer, c.drive, c.brake, c.reverse, 0.0f, c.handbrake);
    model.Step(c.steer, c.drive, c.brake, c.reverse, c.handbrake, 1);
    model.Lean(car.velocity, car.prevVelocity);

    const auto differs = [&](const std::string& what, float got, float expected) {
      return ::testing::AssertionFailure() << "step " << i << ": " << what << " is " << got << ", the model says "
                                           << expected;
    };
    const auto same3 = [&](const std::string& what, const Vec3& got, const Vec3& expected) {
      if (!Near(got.x, expected.x)) return differs(what + ".x", got.x, expected.x);
      if (!Near(got.y, expected.y)) return differs(what + ".y", got.y, expected.y);
      if (!Near(got.z, expected.z)) return differs(what + ".z", got.z, expected.z);
      return ::testing::AssertionSuccess();
    };
    if (auto r = same3("position", car.position, model.position); !r) return r;
    if (auto r = same3("velocity", car.velocity, model.velocity); !r) return r;
    if (auto r = same3("tilt", car.tilt, model.tilt); !r) return r;
    if (!Near(f.body->position.y, model.bodyY)) return differs("body y", f.body->position.y, model.bodyY);
    int grounded = 0;
    bool off = false, slid = false, kept = false;
    for (int k = 0; k < 4; ++k) {
      const Wheel& s = car.wheels[k];
      grounded += s.grounded;
      off = off || s.surfaceSet == 1;
      slid = slid || s.slide > 0.3f;
      kept = kept || std::fabs(s.cachedLongitudinalSpeed - s.skid / 0.05f) > 1e-3f;
    }
    seen->offRoad += off;
    seen->allAirborne += grounded == 0;
    seen->sliding += slid;
    seen->reused += kept;
    for (int k = 0; k < 4; ++k) {
      const Wheel& s = car.wheels[k];
      const ModelWheel& m = model.w[k];
      const std::string n = "wheel " + std::to_string(k) + " ";
      if (auto r = same3(n + "contact", s.contact, m.contact); !r) return r;
      if (!Near(s.spin, m.spin)) return differs(n + "spin", s.spin, m.spin);
      if (!Near(s.rollAngle, m.roll)) return differs(n + "roll", s.rollAngle, m.roll);
      if (!Near(s.heightVelocity, m.velocity)) return differs(n + "spring speed", s.heightVelocity, m.velocity);
      if (!Near(s.position.y, m.nodeY)) return differs(n + "travel", s.position.y, m.nodeY);
      if (!Near(s.slide, m.slide)) return differs(n + "slide", s.slide, m.slide);
      if (!Near(s.skid, m.skid)) return differs(n + "skid", s.skid, m.skid);
      if (s.grounded != m.grounded) return differs(n + "grounded", float(s.grounded), float(m.grounded));
      if (s.surfaceSet != m.surface) return differs(n + "surface", float(s.surfaceSet), float(m.surface));
      if (s.GetBrake() != m.brake) return differs(n + "brake", s.GetBrake(), m.brake);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(CarStepModel, ThePlayersCarOnACountryDrive) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(Country, 400, kPlayerCarSlot, Vec3(0, 0, 0), Vec3(0, 0, 0), &seen));
  EXPECT_GT(seen.offRoad, 20);
  EXPECT_GT(seen.sliding, 10);
  EXPECT_EQ(seen.reused, 0);  // the player's wheels look their slide up every step
}

TEST(CarStepModel, ACarWithAWiderRearTrack) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(Country, 400, kPlayerCarSlot, Vec3(0, 0, 0), Vec3(0, 0, 0), &seen, {.rearHalfTrack = 13}));
}

TEST(CarStepModel, AComputerCarReusingItsSlideValues) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(Country, 400, 5, Vec3(0, 0, 0), Vec3(0, 0, 0), &seen));
  EXPECT_GT(seen.reused, 100);
}

TEST(CarStepModel, ACarWithATyreOff) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(Country, 300, kPlayerCarSlot, Vec3(0, 0, 0), Vec3(0, 0, 0), &seen, {.tyreOffAt = 40}));
}

TEST(CarStepModel, OverTheDrop) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(OverTheDrop, 120, kPlayerCarSlot, Vec3(0, 0, 600), Vec3(0, 0, 12), &seen));
}

TEST(CarStepModel, DroppedFromAHeight) {
  Seen seen;
  EXPECT_TRUE(DriveTogether(OverTheDrop, 60, kPlayerCarSlot, Vec3(0, 0, 0), Vec3(3, 0, 8), &seen, {.lift = 300.0f}));
  EXPECT_GE(seen.allAirborne, 2);  // it falls fast: the springs catch it on the third step
}

}  // namespace
