// The car physics step. There are no forces, masses or moments here: a car's
// momentum is how far its wheels moved in the last step, and each wheel's
// grip blends that momentum with the wheel's rolling direction. Everything is
// single precision and follows the order of operations of the handling the
// cars were tuned with, so a tuning drives the same in every build.
#include "race/car_physics.h"

#include <cmath>

#include "race/car.h"
#include "race/car_world.h"
#include "race/road_geometry.h"
#include "race/sound_list.h"

int gSteerMode = 1;

namespace {

// The handling a car without a tuning drives with: the reader's defaults.
const CarTuning& DefaultTuning() {
  // Built on first use and shared by every car and wheel without a tuning of its own, so the
  // reference stays valid for the rest of the run.
  static const CarTuning tuning(nullptr);
  return tuning;
}

const CarTuning& TuningOf(const CarTuning* t) { return t ? *t : DefaultTuning(); }

// Maps every value but 1 to row 0, which keeps the index inside the two-row tuning arrays (0 on
// the road, 1 off it).
int SetIndex(int set) { return set == 1 ? 1 : 0; }

float Length3(const Vec3& v) { return std::sqrt(Vec3::LengthSquared(v)); }

Vec3 Mean4(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  return a.Add(b).Add(c).Add(d).Scale(0.25f);
}

// Asks the race which slot is being processed, not the car itself, so the slot has to be current
// before a car is stepped. ComputeSlide and UpdateBodyTilt both branch on it.
bool IsPlayerSlot() { return CurrentCarRace().CurrentCarSlot() == kPlayerCarSlot; }

}  // namespace

// Finds the segment holding d and blends its end values with the neighbours as tangents, repeating
// the end points where a neighbour is missing. With x = 0, 10, 20, 30 and y = 0, 0.4, 0.8, 1, d =
// 15 picks segment 1 at u = 0.5 and gives 0.6125.
float CatmullRomLookup(const Vec2* p, float d) {
  // Stays 3 when d lies beyond the last point; next is then 3 as well, the span is 0 and the
  // result is y3.
  int i = 3;
  for (int s = 0; s < 3; ++s)
    if (!(d > p[s + 1].x)) {
      i = s;
      break;
    }
  const int next = i + 1 < 3 ? i + 1 : 3;
  const float span = p[next].x - p[i].x;
  float u;
  if (span > 0.0f) {
    float from = d - p[i].x;
    if (!(from > 0.0f)) from = 0.0f;
    u = from / span;
  } else {
    // A segment without width would divide by zero; u = 1 takes its right end instead.
    u = 1.0f;
  }
  const float P0 = p[i - 1 > 0 ? i - 1 : 0].y;
  const float P1 = p[i].y;
  const float P2 = p[next].y;
  const float P3 = p[i + 2 < 3 ? i + 2 : 3].y;
  float r = P1 + u * (P2 - P0) / 2.0f + u * u * (P0 - 2.5f * P1 + 2.0f * P2 - P3 / 2.0f) +
            u * u * u * (1.5f * P1 - 1.5f * P2 + P3 / 2.0f - P0 / 2.0f);
  if (r > 1.0f) r = 1.0f;
  // The negated test also turns a NaN into 0.
  if (!(r >= 0.0f)) r = 0.0f;
  return r;
}

// ---- The wheel ----

void Wheel::UpdateSpin(const Vec3& v, float driveSpeed, int engaged) {
  // Moves spin towards the braked target speed by at most 99 a step. From spin 0 with drive speed
  // 120 and no brake, a driven wheel reaches 99 in the first step and 120 in the second. A wheel
  // without drive follows the car's own speed, and one with damage level 2 or more stops at once.
  if (damageLevel >= 2) {
    spin = 0.0f;
    return;
  }
  const float speed = (driven && engaged) ? driveSpeed : Length3(v);
  const float target = (1.0f - brake) * speed;
  if (spin < target) {
    const float up = spin + 99.0f;
    spin = up < target ? up : target;
  } else if (spin > target) {
    const float down = spin - 99.0f;
    spin = down > target ? down : target;
  }
}

// The parent's rotation must be current when this runs; Step rebuilds the car's frame before it
// asks for drive vectors.
Vec3 Wheel::GetDriveVector() const {
  Vec3 f = forward;
  if (parent) f = TurnedByRotation(f, parent->local);
  f.Normalize();
  return f.Scale(spin);
}

// Returns how much of the momentum R survives against the rolling vector V: 0 makes the wheel go
// where it rolls, 1 lets it slide on. The slip speed looks up one curve value for sliding along
// the wheel and one for sliding across it, and the angle between R and V blends them.
float Wheel::ComputeSlide(const Vec3& R, const Vec3& V) {
  const Vec3 slip = R.Subtract(V);
  const float d = HorizontalLength(slip);
  const bool player = IsPlayerSlot();
  const CarTuning* t = tuning ? tuning : (owner ? owner->tuning : nullptr);
  const int set = SetIndex(surfaceSet);

  bool longReused = false, latReused = false;
  float longitudinal, lateral;
  // Other cars reuse a curve value while the slip speed stays within 0.2 of the speed it was
  // looked up at. That reference speed is not moved on reuse, so small changes cannot add up
  // unnoticed. The player's car looks up afresh each time.
  if (!player && d > cachedLongitudinalSpeed - 0.2f && d < cachedLongitudinalSpeed + 0.2f) {
    longitudinal = cachedLongitudinal;
    longReused = true;
  } else {
    cachedLongitudinalSpeed = d;
    if (t)
      for (int i = 0; i < 4; ++i) slideLong[i] = t->P[set][i];
    longitudinal = cachedLongitudinal = CatmullRomLookup(slideLong, d);
  }
  if (!player && d > cachedLateralSpeed - 0.2f && d < cachedLateralSpeed + 0.2f) {
    lateral = cachedLateral;
    latReused = true;
  } else {
    cachedLateralSpeed = d;
    if (t)
      for (int i = 0; i < 4; ++i) slideLat[i] = t->S[set][i];
    lateral = cachedLateral = CatmullRomLookup(slideLat, d);
  }
  // With both values reused the angle is not measured either, and the previous slide stands.
  if (longReused && latReused && !player) return lastSlide;

  float angle = SignedAngleXZ(R, V, AngleArithmetic::kCarPhysics);
  if (angle < 0.0f) angle += 360.0f;
  // l is 1 when R and V lie on one line, in the same or opposite directions, and 0 when they are
  // at right angles. At 45 degrees l * l is 0.25, so longitudinal 0.2 and lateral 0.8 give 0.65.
  const float l = std::fabs(90.0f - std::fmod(angle, 180.0f)) * 0.011111111f;
  float result = lateral + l * l * (longitudinal - lateral);
  if (result > 1.0f) result = 1.0f;
  if (!(result >= 0.0f)) result = 0.0f;
  lastSlide = result;
  return result;
}

float Wheel::ProbeGround() {
  RoadSurface& road = CurrentRoadSurface();
  // The height query has to come before OffRoad, which reports on the point asked for last; the
  // surface found here then selects K.
  const float ground = road.HeightAt(contact.x, contact.z);
  const float target = ground + diameter * 0.5f - restOffset.y;
  surfaceSet = road.OffRoad() ? 1 : 0;
  const CarTuning& t = TuningOf(tuning ? tuning : (owner ? owner->tuning : nullptr));
  const float K = t.K[surfaceSet];
  // contact.y still holds the height from before the suspension runs, so the visible wheel offset
  // is taken from it and limited to K either way. With target 11, contact.y 10 and K 0.5, the
  // wheel sits 0.5 above its rest offset.
  float travel = target - contact.y;
  if (travel > K) travel = K;
  if (travel < -K) travel = -K;
  position.y = restOffset.y + travel;
  float h = UpdateSuspension(target);
  if (h < target - K) h = target - K;
  // The wheel counts as grounded until its height is more than K above the target; Step reads this
  // in the next step to choose between grip and free flight.
  UpdateGroundContact(!(h > target + K));
  contact.y = h;
  return target;
}

// Follows the target height a with a smoothed error w and a velocity v that picks up 2 percent of
// the difference to the ground's own change per step. The results are kept in the wheel for the
// next call, so it must run once per step.
float Wheel::UpdateSuspension(float a) {
  if (damageLevel >= 2) {
    lastTarget = a;
    height = a;
    return a;
  }
  const CarTuning& t = TuningOf(tuning ? tuning : (owner ? owner->tuning : nullptr));
  const float K = t.K[SetIndex(surfaceSet)];
  float h = height, v = heightVelocity, w = heightError, z = fallAcceleration;

  w += ((a - h) - w) * 0.1f;
  const float dA = a - lastTarget;
  v += (dA - v) * 0.02f;
  h = h + v + (w - v) * 0.25f;
  if (h > a) {
    // Above the target the fall quickens step by step, because z accumulates: 5 units too high
    // adds 0.005, while heights under 1 or over 20 units meet the limits 0.001 and 0.02. At or
    // below the target z starts over.
    float pull = (h - a) * 0.001f;
    if (pull < 0.001f) pull = 0.001f;
    if (pull > 0.02f) pull = 0.02f;
    z -= pull;
  } else {
    z = -0.001f;
  }
  v += z;
  // The ground has risen past the travel K, so the wheel is lifted to a - K and its velocity may
  // lag the ground's change by no more than 1.5.
  if (a > h + K) {
    h = a - K;
    const float least = dA - 1.5f;
    if (v < least) v = least;
  } else {
    CarRace& race = CurrentCarRace();
    // A landing sounds when the wheel is more than 0.5 below its target yet within K, which takes
    // a K above 0.5. A fall of v = -0.6 gives x = 0.5 and volume 0.45; the loudest is 0.75. A
    // landing sound still playing is not restarted.
    if (a > h + 0.5f && owner && owner->soundFlag && !race.IsSoundPlaying(SlotHardLanding)) {
      float x = -v - 0.1f;
      if (x > 0.0f) {
        if (x > 1.0f) x = 1.0f;
        race.PlaySound(SlotHardLanding, x * 0.6f + 0.15f);
      }
    }
    const float most = dA + 1.5f;
    if (v > most) v = most;
  }
  lastTarget = a;
  height = h;
  heightVelocity = v;
  heightError = w;
  fallAcceleration = z;
  return h;
}

// ---- The car ----

int Car::SurfaceSet() const {
  // The car counts as off the road from two wheels on, using the surfaces the last ProbeGround
  // calls stored.
  int offRoad = 0;
  for (const Wheel& w : wheels)
    if (w.surfaceSet == 1) ++offRoad;
  return offRoad >= 2 ? 1 : 0;
}

// Looks up the curve by the horizontal distance covered in the last step, which serves as the
// speed here and in AccelerationFactor.
float Car::SteeringFactor() {
  const CarTuning& t = TuningOf(tuning);
  const int set = SurfaceSet();
  for (int i = 0; i < 4; ++i) steeringCurve[i] = t.C[set][i];
  return CatmullRomLookup(steeringCurve, HorizontalLength(position.Subtract(prevPosition)));
}

float Car::AccelerationFactor() {
  const CarTuning& t = TuningOf(tuning);
  const int set = SurfaceSet();
  for (int i = 0; i < 4; ++i) accelerationCurve[i] = t.D[set][i];
  return CatmullRomLookup(accelerationCurve, HorizontalLength(position.Subtract(prevPosition)));
}

// Leans the body by its velocity in the car's frame, scaled by half the speed lost in the last
// step. Slowing from 10 to 8 straight ahead aims tilt.z at 8; speeding up reverses the sign. Both
// velocities must already be those of the current step.
void Car::UpdateBodyTilt() {
  const CarTuning& t = TuningOf(tuning);
  // The deceleration along the car's own axes. A frame that cannot be turned
  // back (a car placed without a direction) tilts nothing.
  Vec3 q(0, 0, 0);
  const float det = local.RotationDeterminant();
  if (det != 0.0f && std::isfinite(det)) {
    q = TurnedByRotation(velocity, Matrix4::InverseRotation(local));
    const float slowing = Length3(prevVelocity) - Length3(velocity);
    q = Vec3(q.x * 0.5f * slowing, q.y * 0.5f * slowing, q.z * 0.5f * slowing);
  }
  q.x *= t.H[0];
  const float G = t.G[0], J = t.J[0];
  float* axes[3] = {&tilt.x, &tilt.y, &tilt.z};
  const float target[3] = {q.x, q.y, q.z};
  for (int i = 0; i < 3; ++i) {
    float& c = *axes[i];
    // Each axis covers the share J of the remaining distance and is then held within G, so the
    // lean builds up and fades over several steps.
    c += (target[i] - c) * J;
    if (c > G) c = G;
    if (c < -G) c = -G;
  }
  if (!body) return;
  body->local = Matrix4::EulerRotation(tilt.z, 0.0f, -tilt.x);
  const float ax = std::fabs(tilt.x), az = std::fabs(tilt.z);
  const float m = ax > az ? ax : az;
  // The body sinks in proportion to the larger of the two leans; the player's rests 0.4 higher.
  body->position.y = IsPlayerSlot() ? 0.4f - t.I[0] * m : -(t.I[0] * m);
}

// Advances the car by one step. The stages depend on their order: frame before drive vectors,
// wheel moves before the axle and rectangle corrections, ground heights before the new position,
// and velocity before the lean.
void Car::Step(float steer, float driveSpeed, float brakeIn, int reverse, float viewerDistance, int handbrake) {
  const CarTuning& t = TuningOf(tuning);

  // 1. Which wheels the engine drives.
  const int drive = TruncToInt(t.O[0]);
  // The tuning value is a bit mask: 1 drives the front wheels, 2 the rear, 3 all four.
  wheels[0].driven = wheels[1].driven = (drive & 1) ? 1 : 0;
  wheels[2].driven = wheels[3].driven = (drive & 2) ? 1 : 0;

  // 2. Steering.
  const Vec3 straight(0.0f, 0.0f, reverse ? -1.0f : 1.0f);
  for (int k = 0; k < 4; ++k) {
    Wheel& w = wheels[k];
    const bool front = k < 2;
    if (gSteerMode & (front ? 1 : 2)) {
      // A wheel with damage level 2 or more no longer steers and points straight.
      const float angle = w.damageLevel >= 2 ? 0.0f : (front ? steer : -steer);
      w.local = Matrix4::EulerRotation(0.0f, angle, 0.0f);
      w.forward = TurnedByRotation(straight, w.local);
      w.steerAngle = angle;
    } else {
      w.forward = straight;
      w.steerAngle = 0.0f;
    }
  }

  // 3. The body frame from the contacts.
  {
    const Vec3& RF = wheels[0].contact;
    const Vec3& LF = wheels[1].contact;
    const Vec3& RB = wheels[2].contact;
    const Vec3& LB = wheels[3].contact;
    local = Matrix4::Identity();
    const Vec3 z = Vec3::Normalized(RF.Subtract(RB));
    // This order of the cross product makes y point up with right minus left along x. The left
    // rear contact has no say in the frame.
    Vec3 y = Vec3::Cross(RB.Subtract(RF), LF.Subtract(RF));
    y.Normalize();
    local.SetRow(2, z);
    local.SetRow(1, y);
    local.SetRow(0, Vec3::Cross(y, z));
    UpdateNodeWorldMatrix(this);
    for (Wheel& w : wheels) UpdateNodeWorldMatrix(&w);
    frontMid = RF.Add(LF).Scale(0.5f);
    rearMid = RB.Add(LB).Scale(0.5f);
    // Kept before the wheels move, because stage 6 compares the axles with where they stood.
    oldFront = frontMid;
    oldRear = rearMid;
  }

  // 4. Every wheel rolls, spins and slides.
  Vec3 move[4];
  for (int k = 0; k < 4; ++k) {
    Wheel& w = wheels[k];
    // The weight of the car's velocity against the wheel's own last movement d. With A = 0 it is
    // about 0.5, so a wheel that moved 10 in a car that moved 6 carries 8; with A = 5 the car's
    // velocity counts alone.
    const float a = t.A[SetIndex(w.surfaceSet)] * 0.100000024f + 0.5f;
    const Vec3 d = w.contact.Subtract(w.prevContact);
    Vec3 R = d.Add(velocity.Subtract(d).Scale(a));
    R.y = 0.0f;
    // The handbrake brakes the rear wheels fully and the front ones by 0.3, replacing the pedal
    // value.
    w.SetBrake(handbrake ? (k < 2 ? 0.3f : 1.0f) : brakeIn);
    w.UpdateSpin(velocity, driveSpeed, engineEngaged);
    Vec3 V = w.GetDriveVector();
    V.y = 0.0f;
    // Stored after d is read and before stage 5 moves the contact, so the next step measures
    // exactly this step's movement.
    w.prevContact = w.contact;
    float g = w.ComputeSlide(R, V);
    Vec3 o;
    if (w.grounded) {
      // With V = (0, 0, 10), R = (4, 0, 10) and g = 0.25 the wheel moves by (1, 0, 10).
      o = V.Add(R.Subtract(V).Scale(g));
    } else {
      o = R;
      // A wheel in the air keeps its momentum, and the slide -1 tells it apart from the 0..1 of a
      // grounded wheel.
      g = -1.0f;
    }
    // Works out to spin divided by the radius, in radians: spin 2 on a wheel of diameter 4 turns
    // it by 1.
    const float turn = w.spin * 180.0f / (w.diameter * 1.5707964f) * 0.017453292f;
    if (reverse)
      w.rollAngle -= turn;
    else
      w.rollAngle += turn;
    w.skid = HorizontalLength(R.Subtract(V)) * 0.05f;
    w.slide = g;
    move[k] = o;
  }

  // 5. The axles move with their wheels.
  for (int pair = 0; pair < 2; ++pair) {
    Wheel& right = wheels[2 * pair];
    Wheel& left = wheels[2 * pair + 1];
    const Vec3& oR = move[2 * pair];
    const Vec3& oL = move[2 * pair + 1];
    Vec3 m;
    if (left.grounded && !right.grounded)
      m = oL.Scale(2.0f);
    else if (right.grounded && !left.grounded)
      m = oR.Scale(2.0f);
    else if (right.grounded && left.grounded)
      m = oR.Add(oL);
    else
      m = oR.Add(velocity);
    Vec3& mid = pair == 0 ? frontMid : rearMid;
    // The midpoint advances by the sum of both wheel moves while the contacts advance by half of
    // it. An axle with one grounded wheel follows that wheel, which is why its move is doubled
    // above.
    mid.AddInPlace(m);
    const Vec3 half = m.Scale(0.5f);
    right.contact.AddInPlace(half);
    left.contact.AddInPlace(half);
  }

  // 6. The wheelbase keeps its length, and 7. the wheels keep their
  // rectangle.
  const float fm = Length3(oldFront.Subtract(frontMid));
  const float rm = Length3(oldRear.Subtract(rearMid));
  // When neither axle moved, fm + rm would be a zero divisor below, and there is nothing to
  // correct.
  if (!(fm == 0.0f && rm == 0.0f)) {
    // Measured horizontally between the mounting positions, because ProbeGround changes their
    // height with the suspension.
    const float L0 = HorizontalLength(wheels[0].position.Subtract(wheels[2].position));
    const Vec3 oldAxis = oldFront.Subtract(oldRear);
    const Vec3 newAxis = frontMid.Subtract(rearMid);
    const Vec3 c = oldAxis.Add(newAxis.Subtract(oldAxis).Scale(t.B[0]));
    const float stretch = Length3(c) - L0;
    if (stretch != 0.0f) {
      Vec3 n = c;
      n.Normalize();
      const float sum = fm + rm;
      // The axle that moved less takes the larger share of the correction. With stretch 1, fm = 3
      // and rm = 1, the front goes back by 0.125 and the rear forward by 0.375.
      const Vec3 frontShift(-n.x * stretch * rm / sum * 0.5f, -n.y * stretch * rm / sum * 0.5f,
                            -n.z * stretch * rm / sum * 0.5f);
      const Vec3 rearShift(n.x * stretch * fm / sum * 0.5f, n.y * stretch * fm / sum * 0.5f,
                           n.z * stretch * fm / sum * 0.5f);
      wheels[0].contact.AddInPlace(frontShift);
      wheels[1].contact.AddInPlace(frontShift);
      wheels[2].contact.AddInPlace(rearShift);
      wheels[3].contact.AddInPlace(rearShift);
    }

    const Vec3 dir = Vec3::Normalized(rearMid.Subtract(frontMid));
    const Vec3 half(dir.x * L0 * 0.5f, dir.y * L0 * 0.5f, dir.z * L0 * 0.5f);
    Vec3& RF = wheels[0].contact;
    Vec3& LF = wheels[1].contact;
    Vec3& RB = wheels[2].contact;
    Vec3& LB = wheels[3].contact;
    Vec3 up = Vec3::Cross(RB.Subtract(RF), LF.Subtract(RF));
    if (up.y < 0.0f) up.y = -up.y;
    Vec3 side = Vec3::Cross(half, up);
    side.Normalize();
    const float hF = HorizontalLength(wheels[0].position.Subtract(wheels[1].position)) * 0.5f;
    const float hR = HorizontalLength(wheels[2].position.Subtract(wheels[3].position)) * 0.5f;
    // RF to LB refer to the contacts themselves, so the centre and the side vector must be
    // finished before the first one is overwritten.
    const Vec3 centre = Mean4(RF, LF, RB, LB);
    RF = centre.Subtract(half).Add(side.Scale(hF));
    LF = centre.Subtract(half).Subtract(side.Scale(hF));
    RB = centre.Add(half).Add(side.Scale(hR));
    LB = centre.Add(half).Subtract(side.Scale(hR));
  }

  // 8. The tyres roll and steer where someone can see them.
  const bool shown = !(flags & kNodeHidden);
  // Adds the roll for display; the driving direction lives in forward and does not depend on it.
  if (shown && viewerDistance < 600.0f)
    for (Wheel& w : wheels) w.local = Matrix4::EulerRotation(w.rollAngle, w.steerAngle, 0.0f);

  // 9. The suspension follows the ground.
  for (Wheel& w : wheels) w.ProbeGround();

  // 10. Where the car went.
  prevPosition = position;
  position = Mean4(wheels[0].contact, wheels[1].contact, wheels[2].contact, wheels[3].contact);
  prevVelocity = velocity;
  // This displacement is the momentum the next step starts from.
  velocity = position.Subtract(prevPosition);

  // 11. The body leans.
  if (shown && viewerDistance < 400.0f) UpdateBodyTilt();
}
