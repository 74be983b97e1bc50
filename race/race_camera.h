// The race camera: thirteen ways of looking at the player's car, with a
// smoothed up vector and direction of travel so the chase views swing
// softly, fall-backs where the road makes a view impossible (bridges, city
// blocks, tunnels, sections without roadside lamps) and a one-second blend
// of position, orientation and field of view whenever the view changes.
//
// The race calls UpdateRaceCamera for the player's car after every physics
// step, and once a frame with the menu view while it is not racing. The car
// is always the one of the slot being processed (RaceView::CurrentSlot). A
// time of 0 only places the camera: no smoothing, no blend, no bookkeeping.
#pragma once
#include "engine/math3d.h"

class Camera;
class SceneNode;

enum CameraMode : int {
  CameraInsideCar = 0,
  CameraRide = 1,
  CameraRear1 = 2,
  CameraRear2 = 3,
  CameraRear3 = 4,
  CameraFront1 = 5,
  CameraFront2 = 6,
  CameraTrackside1 = 7,
  CameraTrackside2 = 8,
  CameraChase = 9,
  CameraSkyView = 10,
  CameraDemo = 11,
  CameraMenuView = 12,
};
inline constexpr int kCameraModeCount = 13;
// The names the race shows, by mode.
extern const char* const gCameraModeNames[kCameraModeCount];

// The camera module's state: one set for the program, kept between races.
struct RaceCameraState {
  Vec3 smoothedUp{0, 1, 0};
  Vec3 smoothedDirection{1, 0, 0};
  Vec3 previousCarPosition{0, 0, 0};
  int shownMode = -1;     // the placement the latest call used
  int previousMode = -1;  // the placement a blend comes from
  int blending = 0;
  float blendEnd = 0.0f;  // seconds
  int demoSubMode = 0;
};
extern RaceCameraState gRaceCameraState;
// Back to the state at program start (tests).
void ResetRaceCameraState();

// mode: the player's choice (or 12 while not racing); animationTime drives
// the menu orbit; seconds is the smoothed clock; distanceScale 1, or 2.5 for
// the truck.
void UpdateRaceCamera(int mode, Camera* camera, float animationTime, float seconds, float distanceScale);

// out = a + (b - a) x t, per component.
void LerpVec3(Vec3* out, const Vec3& a, const Vec3& b, float t);

// The engine's transform update for node, its following siblings and all
// their children: world = [T(-pivot)] local [T(pivot)] T(position) parent
// world (a node without a parent leaves out the position), then a node with
// a target is aimed at it.
void RefreshWorldMatrices(SceneNode* node);
