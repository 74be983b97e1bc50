/*
 * Places the race camera around the car of the current slot: it smooths the up vector and
 * direction, places the view, then blends from the view before. The placement reads the smoothed
 * vectors, so the smoothing has to come first, and ResolveMode may swap the requested mode for one
 * that suits the road. What lasts between calls sits in gRaceCameraState. PlaceCamera serves both
 * ends of a blend, so the old view keeps following the car while it fades.
 */
#include "race/race_camera.h"

#include <cmath>
#include <initializer_list>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/race_draw.h"

const char* const gCameraModeNames[kCameraModeCount] = {
    "Inside Car",     "Ride Camera",        "Rear Camera 1",      "Rear Camera 2", "Rear Camera 3",
    "Front Camera 1", "Front Camera 2",     "Trackside Camera 1", "Trackside Camera 2",
    "Chase Camera",   "Sky View",           "Demo Mode",          "Menu View"};

RaceCameraState gRaceCameraState;

void ResetRaceCameraState() { gRaceCameraState = RaceCameraState(); }

// The result is built in full before it is stored, so out may be the same vector as a, which the
// blend relies on. t is not clamped.
void LerpVec3(Vec3* out, const Vec3& a, const Vec3& b, float t) {
  *out = Vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

void RefreshWorldMatrices(SceneNode* node) { UpdateSubtreeTransforms(node); }

namespace {

constexpr float kWideView = 1.5707964f;  // pi / 2
constexpr float kNarrowView = 1.05f;

RaceCameraState& S() { return gRaceCameraState; }

// Rows right, up, forward from the smoothed up vector and a forward direction.
Matrix4 TravelFrame(const Vec3& forward) {
  Matrix4 m = Matrix4::Identity();
  const Vec3 f = Vec3::Normalized(forward);
  const Vec3 up = S().smoothedUp;
  m.SetRow(2, f);
  m.SetRow(1, up);
  m.SetRow(0, Vec3::Cross(up, f));
  return m;
}

Vec3 InFrame(const Matrix4& m, float x, float y, float z) {
  return m.Row(0).Scale(x).Add(m.Row(1).Scale(y)).Add(m.Row(2).Scale(z));
}

// The car's frame with the body's tilt.
Matrix4 BodyFrame(const Car* car) {
  Matrix4 b = car->body ? car->local.Multiply(car->body->local) : car->local;
  return b;
}

void SetRows(Camera* camera, const Matrix4& m) {
  for (int r = 0; r < 3; ++r) camera->local.SetRow(r, m.Row(r));
}

void Unaimed(Camera* camera, const Matrix4& rows) {
  // The transform update aims a node that has a target, which would undo the rows set here, so the
  // target is cleared.
  camera->SetTarget(nullptr);
  SetRows(camera, rows);
}

// A point beside the road at the middle of the car's block, on the side its
// lamps stand, D from the centre and H above the ground there.
Vec3 RoadsidePoint(RaceView& view, int slot, int block, float distance, float height) {
  Vec3 across(0, 0, 0);
  const Vec3 c = view.RoadCentreAt(block, 50.0f, &across);
  Vec3 v = across;
  v.Normalize();
  const int style = view.BlockLightStyle(block);
  // Bit 2 alone puts the point on the side opposite to across. With bit 1 as well the sides
  // alternate: style 3 negates on block 4 but not on block 5.
  if (style & 2) {
    if (!(style & 1) || block % 2 == 0) v = v.Negated();
  }
  Vec3 p = c.Add(v.Scale(distance));
  // The car's stored position in the block is set to 20 just for the height query and must be put
  // back, or placing a camera would alter it.
  const int kept = view.CarPositionInBlock(slot);
  view.SetCarPositionInBlock(slot, 20);
  p.y = view.RoadHeightAt(p.x, p.z) + height;
  view.SetCarPositionInBlock(slot, kept);
  return p;
}

bool InSections(int s, std::initializer_list<int> list) {
  for (int v : list)
    if (v == s) return true;
  return false;
}

// The placement a requested mode falls back to on the car's block.
int ResolveMode(int mode, int section, int style) {
  const bool bridgeOrCity = section == 8 || (section >= 11 && section <= 17);
  const bool tunnelRoad = InSections(section, {41, 42, 59});
  switch (mode) {
    case CameraTrackside1:
      return style == 0 ? CameraRear1 : mode;
    case CameraTrackside2:
    case CameraSkyView:
      // Trackside 1 has a fall-back of its own, so the check runs again: Sky View in section 12
      // with style 0 ends as Rear Camera 1.
      if (bridgeOrCity) return ResolveMode(CameraTrackside1, section, style);
      if (tunnelRoad) return CameraInsideCar;
      if (style == 0) return CameraRear1;
      return mode;
    case CameraChase:
      if (section == 8) return ResolveMode(CameraTrackside1, section, style);
      if (tunnelRoad || style == 0) return CameraRear1;
      return mode;
    default:
      return mode;
  }
}

// Places camera for mode; returns the mode recorded as shown. s may change
// for the rest of the call (the inside views fix it).
int PlaceCamera(int requested, Camera* camera, const Car* car, float animationTime, float* s) {
  RaceView& view = CurrentRaceView();
  const int slot = view.CurrentSlot();
  const int block = view.CarBlock(slot);
  const int section = view.BlockSection(block);
  const int style = view.BlockLightStyle(block);
  const int mode = ResolveMode(requested, section, style);
  const Vec3 carPos = car->position;
  const Matrix4 f = TravelFrame(S().smoothedDirection);
  switch (mode) {
    case CameraRide:
      if (*s <= 1.0f) {
        Unaimed(camera, f);
        camera->SetFieldOfView(kWideView);
        camera->position = carPos.Add(InFrame(f, 0, 22 * *s, -75 * *s));
        return mode;
      } else {
        // A scale above 1, such as the truck's 2.5, turns Ride Camera into a view 52 ahead of the
        // car's position, reported as Inside Car. The 7 written to s goes back to the caller,
        // which uses it to place the blend's previous view.
        const Matrix4 b = BodyFrame(car);
        Unaimed(camera, b);
        camera->SetFieldOfView(kNarrowView);
        camera->position = carPos.Add(Vec3(0, 42, 0)).Add(b.Row(2).Scale(52));
        *s = 7.0f;
        return CameraInsideCar;
      }
    case CameraRear1:
      Unaimed(camera, f);
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(f, 0, 24 * *s, -90 * *s));
      return mode;
    case CameraRear2:
      camera->SetTarget(const_cast<Car*>(car));
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(f, 0, 36 * *s, -102 * *s));
      return mode;
    case CameraRear3:
      Unaimed(camera, f);
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(f, -32 * *s, 7 * *s, -96 * *s));
      return mode;
    case CameraFront1: {
      // The frame looks back along the direction of travel, so -90 on its forward axis lies ahead
      // of the car, and its right is the car's left.
      const Matrix4 back = TravelFrame(Vec3(0.01f, 0.01f, 0.01f).Subtract(S().smoothedDirection));
      Unaimed(camera, back);
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(back, 28 * *s, 8 * *s, -90 * *s));
      return mode;
    }
    case CameraFront2: {
      // Both reductions can apply: section 41 with style 0 gives 69.7 * 0.85, about 59.2, before
      // scaling.
      float h = InSections(section, {41, 42, 59}) ? 69.7f : 82.0f;
      if (style == 0) h *= 0.85f;
      camera->SetTarget(const_cast<Car*>(car));
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(f, 0, h * *s, 188 * *s));
      return mode;
    }
    case CameraTrackside1:
    case CameraTrackside2:
    case CameraSkyView: {
      const float d = mode == CameraTrackside1 ? 200.0f : mode == CameraTrackside2 ? 320.0f : 400.0f;
      const float h = mode == CameraTrackside1 ? 40.0f : mode == CameraTrackside2 ? 200.0f : 840.0f;
      camera->SetTarget(const_cast<Car*>(car));
      camera->SetFieldOfView(kNarrowView);
      camera->position = RoadsidePoint(view, slot, block, d, h);
      return mode;
    }
    case CameraChase:
      camera->SetTarget(const_cast<Car*>(car));
      camera->SetFieldOfView(kWideView);
      camera->position = carPos.Add(InFrame(f, 0, 222, -338));
      return mode;
    case CameraMenuView: {
      // One orbit takes about 1574 units of animationTime (2 pi / 0.003992).
      const float a = animationTime * 0.003992f;
      camera->SetTarget(const_cast<Car*>(car));
      camera->SetFieldOfView(kNarrowView);
      camera->position = carPos.Add(Vec3(64 * *s * std::sin(a), 50 * *s, 64 * *s * std::cos(a)));
      return mode;
    }
    default: {
      // Inside Car, and any mode the table does not know.
      const float inside = *s > 1.0f ? 2.0f : *s;
      const Matrix4 b = BodyFrame(car);
      Unaimed(camera, b);
      camera->SetFieldOfView(kNarrowView);
      camera->position = carPos.Add(Vec3(0, 6, 0)).Add(b.Row(2).Scale(52 * inside));
      *s = inside;
      return CameraInsideCar;
    }
  }
}

}  // namespace

void UpdateRaceCamera(int mode, Camera* camera, float animationTime, float seconds, float distanceScale) {
  RaceView& view = CurrentRaceView();
  Car* car = view.CarInSlot(view.CurrentSlot());
  if (!camera || !car) return;
  RaceCameraState& st = S();

  // 1..3: the smoothed up vector and direction of travel.
  const Vec3 motion = car->position.Subtract(st.previousCarPosition);
  const float d = std::sqrt(Vec3::LengthSquared(motion));
  if (seconds != 0) {
    // The vectors move a fixed share of the way on each call, whatever time has passed, so calling
    // more often makes the camera follow faster.
    st.smoothedUp.AddInPlace(car->local.Row(1).Subtract(st.smoothedUp).Scale(0.1f));
    // The motion gives a direction only when it is between 0.1 and 10000 long. A nearly still car,
    // or one moved a huge distance at once, uses its own forward axis instead.
    Vec3 towards = (d > 0.1f && d < 10000.0f) ? Vec3::Normalized(motion)
                                               : Vec3::Normalized(Vec3(0, 0, 1).Transformed(car->local));
    st.smoothedDirection.AddInPlace(towards.Subtract(st.smoothedDirection).Scale(0.05f));
  }

  // Demo Mode: a new view now and then, then the whole call for that view.
  if (mode == CameraDemo) {
    const int frame = view.FrameCount();
    // With one call a frame, modes 0..6 last until the next multiple of 100 and modes 7..10 until
    // the next multiple of 400: a switch at frame 100 holds to 400, the next to 500. Demo Mode
    // itself is not in either range, so the call below does not recurse again.
    if (st.demoSubMode < 7) {
      if (frame % 100 == 0) st.demoSubMode = 7 + NextRandom() % 4;
    } else if (frame % 400 == 0) {
      st.demoSubMode = NextRandom() % 7;
    }
    UpdateRaceCamera(st.demoSubMode, camera, animationTime, seconds, distanceScale);
    return;
  }

  // 4: the placement.
  float s = distanceScale;
  st.shownMode = PlaceCamera(mode, camera, car, animationTime, &s);
  if (seconds == 0) return;

  // 5: the blend from the previous view.
  st.previousCarPosition = car->position;
  // A change during a blend does not restart it: the end time and the old view stay, and only the
  // view blended towards changes. At program start previousMode is -1, which PlaceCamera treats as
  // Inside Car, so the first timed call blends from there.
  if (st.shownMode != st.previousMode && !st.blending) {
    st.blendEnd = seconds + 1.0f;
    st.blending = 1;
  }
  if (seconds < st.blendEnd) {
    // The old view starts as a copy of the new one because views with a target do not write the
    // rows of local, which would otherwise keep a fresh camera's values.
    Camera from;
    from.SetFieldOfView(camera->fieldOfView);
    from.position = camera->position;
    from.local = camera->local;
    float previousScale = s;
    PlaceCamera(st.previousMode, &from, car, animationTime, &previousScale);
    // t is the old view's share and falls from 1 to 0: with blendEnd 11 and seconds 10.25 it is
    // 0.75.
    const float t = st.blendEnd - seconds;
    LerpVec3(&camera->position, camera->position, from.position, t);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        camera->local.m[r][c] += (from.local.m[r][c] - camera->local.m[r][c]) * t;
    camera->SetFieldOfView(camera->fieldOfView + (from.fieldOfView - camera->fieldOfView) * t);
  } else {
    // The shown view becomes the next blend's start only here, once no blend is running.
    st.previousMode = st.shownMode;
    st.blending = 0;
  }
}
