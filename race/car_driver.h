// The car driver: one per car slot, turning intentions into the commands of
// Car::Step once per 25 ms physics step. Traffic keeps to its lanes and
// speeds, police chase, block and ram the player, flash a siren and talk on
// the radio, and the player's commands come from keyboard, mouse, joystick,
// wheel or pad. The driver also answers the lane-path questions of the race
// (how far along the road a point is, where a lane is at a distance, which
// block that is), puts computer cars back near the player when they fall
// too far behind or ahead, and switches a computer car between a cheap mode
// that slides it along its lane while far away and full physics near the
// player.
//
// Units: distances along the lane path; speeds in units per step; times in
// milliseconds of gTimer.
#pragma once
#include <cstdint>

#include "engine/math3d.h"
#include "engine/scene.h"
#include "engine/scene_node.h"
#include "race/lane_chooser.h"

class Car;
class CarTuning;
class Camera;
class Mouse;
class Joystick;
class GlowSpriteSet;

class CarDriver {
 public:
  CarDriver(Car* car, int slot, int typeValue, int modelType);
  // The siren light and the aim node go with the driver; the car does not.
  ~CarDriver();
  CarDriver(const CarDriver&) = delete;
  CarDriver& operator=(const CarDriver&) = delete;

  // Track distance of a point; 0 when inactive.
  float DistanceAlongPath(const Vec3& p);
  // The lane chooser's distance := DistanceAlongPath(car position).
  float UpdateDistance();
  // A lane's point at a distance (y = 0); the far point when inactive.
  Vec3 GroundPointAt(float distance, int lane);
  int PositionAt(float distance);
  int BlockAt(float distance);
  // Puts a computer car that is too far from the player back near him.
  void CheckRespawn();
  void UpdateLights();
  // One step of a computer car; a driver that is not AI-driven is handed
  // to ControlByKeyboard with the key table.
  void DriveAI(const unsigned char* keyTable, const void* unused, Camera* camera, float playerDistance);
  // One step of the player's car.
  void ApplyControls(float left, float right, float throttle, float brake, float steer, float pedal, int handbrake);
  void ControlByKeyboard(const unsigned char* keyTable);
  void ControlByMouse(Mouse* mouse);
  void ControlByJoystick(Joystick* joystick, int controller);
  void ResetControlState() { targetSpeed = steer = brake = 0.0f; }

  Car* car = nullptr;
  int32_t prevBlock = 0, prevIndex = 0;
  int32_t block = 0, index = 0;
  int32_t aiDriven = 0;
  int32_t chasing = 0;
  int32_t active = 0;
  int32_t reverse = 0;
  CarTuning* tuning = nullptr;
  LaneChooser laneChooser;
  int32_t settleSteps = 2;
  int32_t typeValue = 0;
  int32_t pulseCounter = 99999;
  int32_t slot = 0;
  SceneNode aimNode;
  int32_t sirenTime = 0;
  int32_t sirenSide = 0;
  Light siren;
  int32_t sirenOn = 0;
  int32_t police = 0;
  GlowSpriteSet* sirenGlowA = nullptr;
  GlowSpriteSet* sirenGlowB = nullptr;
  // Query caches: the last question and its answer.
  float cachePositionDistance = 0, cacheBlockDistance = 0, cacheGroundDistance = 0;
  int32_t cacheGroundLane = -1;
  int32_t cachePositionIndex = 0, cacheBlockIndex = 0;
  Vec3 cacheGroundPoint{0, 0, 0};
  bool cachePositionValid = false, cacheBlockValid = false, cacheGroundValid = false;
  float sideSign = 1.0f;
  int32_t signalCounter = 0;
  int32_t modelType = 0;
  Vec3 heading{0, 0, 0};
  int32_t rank = 0;
  int32_t detailed = 0;
  int32_t near = 0;
  float lastDistance = 0.0f;
  int32_t lastOkTime = 0;
  float targetSpeed = 0.0f, steer = 0.0f, brake = 0.0f;

 private:
  int SearchPath(float d, int halfWindow);
  void BrakePulse();
  void LeaveScene();
  void SirenLight(int now);
  void Indicators();
};

// The x/z side of t from p along f: |p - g - t| - |p + g - t| with
// g = (f.z, -f.x); positive when t lies on the side of +g, the side a
// positive steering angle turns the front wheels to.
float SteerSide(const Vec3& p, const Vec3& f, const Vec3& t);
// The player's mouse steering before the steering factor and the limit:
// ((x - 320) x 0.003125) cubed.
float MouseSteer(int pointerX);
// The engine sample's frequency at speed v (units per step).
int EngineFrequency(float v);
// The police radio line (0..6) for the player's distance: never the line
// played last.
int PoliceRadioLine(float playerDistance, int lastLine);
