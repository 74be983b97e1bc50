/*
 * Builds a car from its tyre and body nodes and puts it on the road in a state the physics step
 * can continue from. Tyres go in first: AttachTyre records each wheel's place in the model,
 * AttachBody averages the wheel contacts into the car's position, and Place and RepairAndPlace
 * later rebuild the contacts from those recorded places. Cars made through NewCarOfType take their
 * mass factor from the type table, whose index is the type number.
 */
#include "race/car.h"

#include <cmath>
#include <new>

#include "race/car_collision.h"
#include "race/car_world.h"

Vec3 TurnedByRotation(const Vec3& v, const Matrix4& M) {
  const auto& m = M.m;
  return Vec3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
              v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}

float HorizontalLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

void UpdateNodeWorldMatrix(SceneNode* node) {
  if (!node) return;
  Matrix4 m = node->local;
  const Vec3& pivot = node->pivot;
  if (pivot.x != 0 || pivot.y != 0 || pivot.z != 0)
    m = Matrix4::Translation(pivot.Negated()).Multiply(m).Multiply(Matrix4::Translation(pivot));
  if (node->parent)
    node->world = m.Multiply(Matrix4::Translation(node->position)).Multiply(node->parent->world);
  else
    node->world = m;
}

// ---- Wheel ----

Wheel::Wheel() {
  slideLong[0] = Vec2(0.0f, 0.0f);
  slideLong[1] = Vec2(0.0f, 0.0f);
  slideLong[2] = Vec2(2.0f, 0.85f);
  slideLong[3] = Vec2(15.0f, 0.99f);
  slideLat[0] = Vec2(0.0f, 0.0f);
  slideLat[1] = Vec2(0.0f, 0.0f);
  slideLat[2] = Vec2(2.0f, 0.55f);
  slideLat[3] = Vec2(15.0f, 0.9f);
}

Wheel::~Wheel() = default;

void Wheel::AttachTyre(MeshObject* t) {
  if (!t) return;
  tyre = t;
  position = t->position;
  restOffset = t->position;
  modelOffset = t->position;
  contact = t->position;
  contact.y = 30.0f;
  height = 30.0f;
  prevContact = contact;
  grounded = 1;
  // Cleared only after the tyre's place has been copied to the wheel; left in, the offset would
  // count twice, once in the wheel and once in its child.
  t->position = Vec3(0, 0, 0);
  t->Attach(this);
  if (t->mesh) t->mesh->Weld(0.001f);
  t->Update();
  diameter = 2.0f * t->bounds.radius;
  cachedLateralSpeed = kSlideCacheUnset;
  cachedLongitudinalSpeed = kSlideCacheUnset;
}

void Wheel::SetBrake(float value) {
  if (value > 1.0f) value = 1.0f;
  // Written as a negated test so that NaN, which passes neither comparison, ends as 0 too.
  if (!(value >= 0.0f)) value = 0.0f;
  brake = value;
}

void Wheel::UpdateGroundContact(int touching) {
  if (touching) {
    grounded = 1;
    airSteps = 0;
  } else if (airSteps < 24) {
    // The count stops at 24, so it cannot overflow in a long fall, and one touch sets it back to
    // 0.
    ++airSteps;
  } else {
    grounded = 0;
  }
}

void Wheel::AddSuspensionImpulse(float amount) {
  heightVelocity += amount;
  heightError += amount;
}

void Wheel::ResetSuspension(float h) {
  height = h;
  lastTarget = h;
  heightVelocity = -0.1f;
  heightError = 0.0f;
  fallAcceleration = 0.0f;
}

// ---- Car ----

Car::Car() {
  for (Wheel& w : wheels) w.owner = this;
  collisionRect = new (std::nothrow) CollisionRect;
  if (collisionRect) {
    collisionRect->owner = this;
    collisionRect->Attach(this);
  }
}

Car::~Car() {
  delete collisionRect;
  collisionRect = nullptr;
}

void Car::AttachBody(MeshObject* b) {
  if (!b) return;
  body = b;
  b->position = Vec3(0, 0, 0);
  b->Attach(this);
  // Needs the wheels filled first: four attached tyres each give a contact y of 30, so the car
  // starts at y 30, while one wheel left at its zero contact would pull that down to 22.5.
  Vec3 sum = wheels[0].contact.Add(wheels[1].contact).Add(wheels[2].contact).Add(wheels[3].contact);
  position = sum.Scale(0.25f);
  prevPosition = position;
}

void Car::SetTuning(CarTuning* t) {
  tuning = t;
  for (Wheel& w : wheels) w.tuning = t;
}

void Car::Place(const Vec3& direction, const Vec3& givenVelocity, const Vec3& at) {
  position = at;
  local = Matrix4::Identity();
  const Vec3 z = Vec3::Normalized(direction);
  const Vec3 y(0, 1, 0);
  // The direction has to be level and not zero, because up is fixed at (0, 1, 0) and the cross
  // product is not normalized again. (0, 0, 5) gives forward (0, 0, 1) and right (1, 0, 0).
  local.SetRow(2, z);
  local.SetRow(1, y);
  local.SetRow(0, Vec3::Cross(y, z));

  RoadSurface& road = CurrentRoadSurface();
  float ground[4];
  for (int k = 0; k < 4; ++k) {
    Wheel& w = wheels[k];
    w.contact = w.restOffset.Transformed(local).Add(position);
    ground[k] = road.HeightAt(w.contact.x, w.contact.z);
    w.contact.y = ground[k];
    w.ResetSuspension(ground[k]);
  }
  position.y = (ground[0] + ground[1] + ground[2] + ground[3]) * 0.25f;

  // Motion is read from the distance between old and new positions, so the previous places are set
  // one velocity behind; otherwise the car would start from rest.
  prevPosition = position.Subtract(givenVelocity);
  for (Wheel& w : wheels) w.prevContact = w.contact.Subtract(givenVelocity);

  velocity = givenVelocity;
  // The limit is tested on x and z, then the whole vector is rescaled: (60, 0, 80) has length 100
  // and becomes (48, 0, 64).
  if (HorizontalLength(givenVelocity) > 80.0f) velocity = Vec3::Normalized(givenVelocity).Scale(80.0f);
  damagePoints = 0.0f;
}

void Car::RepairAndPlace(const Vec3& direction, const Vec3& givenVelocity, const Vec3& at) {
  if (pristineBody && body && body->mesh && pristineBody->mesh) {
    body->mesh->CopyFrom(*pristineBody->mesh);
    body->Update();
  }
  for (Wheel& w : wheels) {
    if (w.tyre && w.pristineTyre && w.tyre->mesh && w.pristineTyre->mesh) w.tyre->mesh->CopyFrom(*w.pristineTyre->mesh);
    // modelOffset is the copy kept since AttachTyre. Restoring restOffset must come before Place,
    // which computes the contacts from it.
    w.position = w.modelOffset;
    w.restOffset = w.modelOffset;
    if (w.tyre) {
      w.tyre->position = Vec3(0, 0, 0);
      w.tyre->Attach(&w);
      w.tyre->local = Matrix4::Identity();
    }
  }
  Place(direction, givenVelocity, at);
}

// ---- The car classes and the vehicle types ----

#define KR_CAR_CLASS_BODY(Name)                   \
  Name::Name() {                                  \
    wheels[0].driven = wheels[1].driven = 1;      \
    wheels[2].driven = wheels[3].driven = 0;      \
    local = Matrix4::Identity();                  \
  }                                               \
  Name::~Name() = default;
KR_CAR_CLASS_BODY(TruckCar)
KR_CAR_CLASS_BODY(SportsCar)
KR_CAR_CLASS_BODY(HooptieCar)
KR_CAR_CLASS_BODY(CompactCar)
KR_CAR_CLASS_BODY(PlayerCar2)
KR_CAR_CLASS_BODY(PlayerCar1)
KR_CAR_CLASS_BODY(BasicCar)
KR_CAR_CLASS_BODY(VanCar)
KR_CAR_CLASS_BODY(PoliceCar)
KR_CAR_CLASS_BODY(SuvCar)
#undef KR_CAR_CLASS_BODY

namespace {
// The order is the type number and must match the switch in NewCarOfType. BuildRaceCar holds the
// same half sizes as constants of its own, so a changed size goes in both.
const VehicleType kVehicleTypes[kCarTypeCount] = {
    {"van1", "VanCar", 1.1f, 20, 44},           {"police", "PoliceCar", 0.95f, 20, 44},
    {"golf", "CompactCar", 0.85f, 20, 44},      {"basic", "BasicCar", 1.0f, 20, 44},
    {"porsche", "SportsCar", 1.05f, 20, 44},    {"hooptie", "HooptieCar", 0.9f, 20, 44},
    {"truck", "TruckCar", 1.5f, 32, 80},        {"playerc2", "PlayerCar2", 1.05f, 20, 44},
    {"playerc1", "PlayerCar1", 1.1f, 20, 44},   {"corvette", "PlayerCar1", 1.05f, 20, 44},
    {"suv", "SuvCar", 2.25f, 24, 60},           {"mini", "CompactCar", 0.4f, 20, 44},
};
}  // namespace

const VehicleType* GetVehicleType(int type) {
  return type >= 0 && type < kCarTypeCount ? &kVehicleTypes[type] : nullptr;
}

Car* NewCarOfType(int type) {
  Car* car = nullptr;
  switch (type) {
    case 0: car = new (std::nothrow) VanCar; break;
    case 1: car = new (std::nothrow) PoliceCar; break;
    case 2: car = new (std::nothrow) CompactCar; break;
    case 3: car = new (std::nothrow) BasicCar; break;
    case 4: car = new (std::nothrow) SportsCar; break;
    case 5: car = new (std::nothrow) HooptieCar; break;
    case 6: car = new (std::nothrow) TruckCar; break;
    case 7: car = new (std::nothrow) PlayerCar2; break;
    case 8: car = new (std::nothrow) PlayerCar1; break;
    case 9: car = new (std::nothrow) PlayerCar1; break;
    case 10: car = new (std::nothrow) SuvCar; break;
    case 11: car = new (std::nothrow) CompactCar; break;
    default: return nullptr;
  }
  if (car) car->massFactor = kVehicleTypes[type].massFactor;
  return car;
}

int VehicleTypeOfChosenCar(int chosenCar) {
  // Choice 1 reads entry 0 and gives type 7; choice 6 gives type 1, the police car, and choice 7
  // gives type 6, the truck.
  static const int kTypes[7] = {7, 8, 9, 10, 11, 1, 6};
  return chosenCar >= 1 && chosenCar <= 7 ? kTypes[chosenCar - 1] : -1;
}
