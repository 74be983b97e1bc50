// The race's vehicles. Every car of a race (the player's stolen car, the
// police and the traffic) is a Car: a scene node owning four Wheel nodes, a
// body mesh, a collision rectangle and the state that the physics step
// (race/car_physics.cpp) and the collisions (race/car_collision.cpp) advance.
//
// The one thing to know: a car moves as its four wheel contact points. The
// car's position is the mean of the contacts, its frame is built from them
// every step, and its velocity is how far that mean moved in the last step.
// y is up, the road is the x/z plane, a car looks along its local +z with its
// right side towards +x; one physics step is 25 ms and speeds are world units
// per step. Wheels are, in this order: right front, left front, right rear,
// left rear.
#pragma once
#include <vector>

#include "engine/mesh.h"
#include "engine/scene_node.h"
#include "race/configs.h"

class Car;
class CollisionRect;
class GlowSpriteSet;
class LightFlare;
class Texture;
struct GlowElement;
struct LodEntry;
struct Material;

inline constexpr float kSlideCacheUnset = -9999999.0f;

class Wheel : public SceneNode {
 public:
  Wheel();
  ~Wheel() override;

  // The wheel takes the tyre's place in the model as its own, holds the tyre
  // as its child at its origin, welds the tyre and measures its diameter. A
  // null tyre changes nothing.
  void AttachTyre(MeshObject* tyre);

  void SetBrake(float value);  // clamped to 0..1
  float GetBrake() const { return brake; }
  // A wheel stays grounded through 24 steps without contact and leaves the
  // ground on the 25th.
  void UpdateGroundContact(int touching);
  int IsGrounded() const { return grounded; }
  void UpdateSpin(const Vec3& velocity, float driveSpeed, int engineEngaged);
  // The rolling direction turned by the car's rotation, unit length, times
  // the spin.
  Vec3 GetDriveVector() const;
  // Follows the ground under the contact; returns the suspension's target.
  float ProbeGround();
  float UpdateSuspension(float target);
  float GetSuspensionHeight() const { return height; }
  void AddSuspensionImpulse(float amount);
  void ResetSuspension(float height);
  // How much the wheel slides (0 grips, 1 slides) for its momentum and its
  // roll vector.
  float ComputeSlide(const Vec3& momentum, const Vec3& roll);

  MeshObject* tyre = nullptr;          // child of the wheel, or of the body once it has come off
  MeshObject* pristineTyre = nullptr;  // the race's deep copy, for repairs
  Vec3 restOffset{0, 0, 0};   // place in the car; y 0 once the tyre has come off
  Vec3 contact{0, 0, 0};      // world ground contact; y is the suspension height
  Vec3 prevContact{0, 0, 0};
  Vec3 modelOffset{0, 0, 0};  // the tyre's place in the model, kept for repairs
  Vec3 forward{0, 0, 0};      // rolling direction in the car, turned by the steering
  float diameter = 1.0f;
  float rollAngle = 0.0f;
  float lastTarget = 0.0f;
  Vec2 slideLong[4];  // the tuning's P for the wheel's surface set
  Vec2 slideLat[4];   // the tuning's S
  float skid = 0.0f;   // horizontal slip of the last step x 0.05
  float slide = 0.0f;  // slide factor of the last step, -1 when not grounded
  CarTuning* tuning = nullptr;
  int driven = 0;
  int grounded = 0;
  int airSteps = 0;
  int damageLevel = 0;  // 0 intact, 1 dented, 2 or more: the tyre is off
  int surfaceSet = 0;   // 0 road, 1 off the road
  float brake = 0.0f;
  float spin = 0.0f;    // rolling speed, units per step
  float height = 0.0f;
  float heightVelocity = 0.0f;
  float heightError = 0.0f;
  float fallAcceleration = 0.0f;
  float cachedLateral = 0.0f;
  float cachedLongitudinal = 0.0f;
  float cachedLateralSpeed = kSlideCacheUnset;
  float cachedLongitudinalSpeed = kSlideCacheUnset;
  float lastSlide = 0.0f;

  // Ours: the car the wheel belongs to (its sound flag and tuning) and the
  // steering angle of the last step (drawn by the wheel visuals).
  Car* owner = nullptr;
  float steerAngle = 0.0f;
};

class Car : public SceneNode {
 public:
  Car();
  // Deletes the collision rectangle. Body, tyres, textures and lights belong
  // to the race and the model sets (see ReleaseRaceCarParts).
  ~Car() override;

  // The body becomes the car's child at its origin; the car stands at the
  // mean of its wheels' contacts. A null body changes nothing.
  void AttachBody(MeshObject* body);
  // Puts the car on the road at position, looking along direction, moving
  // with velocity (at most 80 horizontally).
  void Place(const Vec3& direction, const Vec3& velocity, const Vec3& position);
  // Copies the pristine meshes back, puts every tyre back on its wheel, then
  // places the car.
  void RepairAndPlace(const Vec3& direction, const Vec3& velocity, const Vec3& position);
  // Sets the tuning of the car and of its four wheels.
  void SetTuning(CarTuning* t);

  // One 25 ms physics step (race/car_physics.cpp).
  void Step(float steer, float driveSpeed, float brake, int reverse, float viewerDistance, int handbrake);
  float SteeringFactor();
  float AccelerationFactor();
  int SurfaceSet() const;
  void UpdateBodyTilt();

  // Dents the body and knocks the tyres (race/car_collision.cpp).
  void ApplyImpact(const Vec3& point, const Vec3& direction, float radius);
  // Paint variant 0..5 (race/car_assembly.cpp).
  void SetPaint(int variant);

  float massFactor = 1.0f;
  int engineEngaged = 0;
  CarTuning* tuning = nullptr;
  MeshObject* body = nullptr;
  MeshObject* pristineBody = nullptr;
  MeshObject* pristineLodBodies[2] = {};
  Material* damageMaterial = nullptr;
  Material* brakeLightMaterial = nullptr;
  Wheel wheels[4];
  Vec3 velocity{0, 0, 0};
  Vec3 prevVelocity{0, 0, 0};
  Vec3 tilt{0, 0, 0};
  Vec3 prevPosition{0, 0, 0};
  LightFlare* lightFlares[4] = {};  // head right, head left, brake right, brake left
  Texture* paintTextures[18] = {};  // "tx1" variants 0..5, "tx2" 6..11, "tx3" 12..17
  MeshObject* lodBodies[2] = {};
  int overlayShown = 0;
  GlowSpriteSet* signalRight = nullptr;
  GlowSpriteSet* signalLeft = nullptr;
  GlowElement* signalGlow = nullptr;
  float damagePoints = 0.0f;
  CollisionRect* collisionRect = nullptr;
  int soundFlag = 0;

  // Scratch of one step: the curve points of the speed factors and the
  // axle mid-points. They carry nothing from one step to the next.
  Vec2 steeringCurve[4];
  Vec2 accelerationCurve[4];
  Vec3 oldFront{0, 0, 0}, oldRear{0, 0, 0}, frontMid{0, 0, 0}, rearMid{0, 0, 0};

  // Ours: what the assembly made for this car alone (the body's paintable
  // materials, the level-of-detail entries of its body), released with
  // ReleaseRaceCarParts.
  std::vector<Material*> ownMaterials;
  std::vector<LodEntry*> ownLodEntries;
};

// The ten car classes differ only in their class. Each marks its front
// wheels driven and its rear wheels not, with an identity local matrix.
#define KR_CAR_CLASS(Name)   \
  class Name : public Car {  \
   public:                   \
    Name();                  \
    ~Name() override;        \
  };
KR_CAR_CLASS(TruckCar)
KR_CAR_CLASS(SportsCar)
KR_CAR_CLASS(HooptieCar)
KR_CAR_CLASS(CompactCar)
KR_CAR_CLASS(PlayerCar2)
KR_CAR_CLASS(PlayerCar1)
KR_CAR_CLASS(BasicCar)
KR_CAR_CLASS(VanCar)
KR_CAR_CLASS(PoliceCar)
KR_CAR_CLASS(SuvCar)
#undef KR_CAR_CLASS

inline constexpr int kCarTypeCount = 12;

// One row of the vehicle-type table.
struct VehicleType {
  const char* tuningName;  // the tuning file's name
  const char* className;
  float massFactor;
  float halfWidth;   // of the collision rectangle
  float halfLength;
};
// Type 0..11, or null.
const VehicleType* GetVehicleType(int type);
// A new car of the type's class with the type's mass factor; null for a type
// outside 0..11.
Car* NewCarOfType(int type);
// The vehicle type of the car model chosen in car selection (1..7), or -1.
int VehicleTypeOfChosenCar(int chosenCar);

// The engine's transform rule for one node: world = [T(-pivot) x] local
// [x T(pivot)] x T(position) x parent world; without a parent the position
// is left out.
void UpdateNodeWorldMatrix(SceneNode* node);

// v turned by the rotation part of m (rows 0..2; the translation left out).
Vec3 TurnedByRotation(const Vec3& v, const Matrix4& m);
float HorizontalLength(const Vec3& v);
