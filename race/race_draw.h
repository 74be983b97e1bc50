// What the race's pictures ask of the running race, in one small view.
//
// The camera, the minimap, the specks in the air and the overhead wires
// only look at the race: which car is being processed, where the cars are
// along the lane path, which road section a block is, where the road runs
// and how high the ground is. They ask it through RaceView, so each of them
// can be driven by a test's hand-made race as well as by the real one. The
// race sets its view with SetRaceView; without one every question has a
// harmless answer (no cars, no road).
#pragma once
#include "engine/math3d.h"

class Car;
class SceneNode;

class RaceView {
 public:
  virtual ~RaceView();

  // The car slot being processed (1, the player, outside the per-car passes).
  virtual int CurrentSlot();
  // The car of a slot 0..31, or null.
  virtual Car* CarInSlot(int slot);
  // The track block the slot's driver is on, and its place (0..39) within it.
  virtual int CarBlock(int slot);
  virtual int CarPositionInBlock(int slot);
  // Sets the place within the block the road height is asked for (the
  // camera asks the height at a block's middle).
  virtual void SetCarPositionInBlock(int slot, int position);
  // 1 for a driver that takes part in the race.
  virtual int DriverActive(int slot);
  // 1 while the police chase the player (every race).
  virtual int PoliceChase();
  virtual int FrameCount();
  virtual int ViewDistance();
  virtual float NextRaceRandomFloat();

  virtual int BlockCount();
  // The road section a block is made of, and the section's lamp sides (the
  // block's light style: bit 0 lamps on side 1, bit 1 on side 2).
  virtual int BlockSection(int block);
  virtual int BlockLightStyle(int block);
  // The road centre at a percentage of a block, with the across vector.
  virtual Vec3 RoadCentreAt(int block, float percent, Vec3* across);
  // The ground height for the slot being processed.
  virtual float RoadHeightAt(float x, float z);

  // The lane path: how many points, and lane 3's x and z at a point.
  virtual int LanePositionCount();
  virtual Vec2 LaneSample3(int position);

  // Sets the slot being processed (the shadows ask the road for each car).
  virtual void SetCurrentSlot(int slot);
  // The slot's vehicle type (0..11), or -1.
  virtual int CarType(int slot);
  // 1 while the slot's driver shows its car in detail (near the player).
  virtual int CarDetailed(int slot);
  // The node the slot's driver aims the chrome from, or null.
  virtual SceneNode* AimNode(int slot);
};

// Null puts the empty view back.
void SetRaceView(RaceView* view);
RaceView& CurrentRaceView();

// ---- The race's pictures ----

class BitmapFont;
class Camera;
class CarShadow;
class LightFlare;
class RenderDevice;
class Scene;
class SkyDome;
class SmokeParticles;
class AmbientParticles;
class Texture;
class TextureList;
class TrackConfig;
class WireAnchors;
class RaceHud;
struct RaceHudFrame;

// Everything a race draws besides its scene, made at set-up and released at
// the teardown: the flare templates the cars' lights share, the shadow, the
// sky, the wires, the specks, the smoke and the HUD. The frame loop calls
// the Draw and Update operations at fixed points of every frame (the frame's
// steps in brackets); they only look at the race, never change how it runs.
class RacePictures {
 public:
  RacePictures();
  ~RacePictures();
  RacePictures(const RacePictures&) = delete;
  RacePictures& operator=(const RacePictures&) = delete;

  // Before the cars are built: the two flare templates, loaded and uploaded
  // once for the whole race.
  void MakeFlareTemplates(RenderDevice* device);
  LightFlare* headTemplate = nullptr;
  LightFlare* rearTemplate = nullptr;
  // Fits every car of the view with flares sharing the templates (for cars
  // built before the templates existed).
  void FitCars();
  // After the track: the shadow from the list, the sky, the wires and the
  // dressing of the road (1, or 0 when an object could not be made), the
  // specks, the smoke in scene and the HUD of the chosen car.
  int SetUp(RenderDevice* device, Scene* scene, TextureList* list, const TrackConfig* track, int runMode,
            int chosenCar);
  // Everything SetUp and MakeFlareTemplates made; the cars' lights too.
  void TearDown(RenderDevice* device);

  // [4] The sky behind everything.
  void DrawSky(RenderDevice* device, Camera* camera, int now);
  // [7, 8] The roadside objects near the player and the blinking lamps.
  void UpdateRoadside(Scene* scene, int lowBlock, int highBlock, int objectCounter, int frame);
  // [10] After the scene: the wires, the specks, the status line and the
  // shadows of the cars shown in detail.
  void DrawSceneExtras(RenderDevice* device, Camera* camera, Scene* scene, float step);
  // [12, 13] The smoke: parked, then moved to the damaged car nearest the
  // camera and let emit.
  void UpdateSmoke(Camera* camera);
  // [15] The chrome of the cars near the camera and their light flares.
  void DrawCarEffects(RenderDevice* device, Camera* camera, Scene* scene);
  // [17] The HUD (minimap, speedometer, warnings, texts); answers the
  // digital speed shown.
  float DrawHud(RenderDevice* device, BitmapFont* displayFont, const RaceHudFrame& frame);
  // After the message panel: the screenshot while P is down and the
  // darkening of the fade-in (fade 0..1 while the controls are locked).
  void FinishFrame(RenderDevice* device, int screenshotKeyDown, float fade, int controlsLocked);

  CarShadow* shadow = nullptr;
  SkyDome* sky = nullptr;
  WireAnchors* wires = nullptr;
  AmbientParticles* specks = nullptr;
  SmokeParticles* smoke = nullptr;
  RaceHud* hud = nullptr;
  Texture* chrome = nullptr;  // the reflection taken off far chrome cars
  int shotCount = 0;          // screenshots of this race
};

// The race's one set of pictures while a race runs (null otherwise).
extern RacePictures* gRacePictures;

// The career's status line along the top of the screen, drawn by the
// front end's menu frame; the race draws it through this hook when the
// front end has set one.
using StatusLineDrawer = void (*)(RenderDevice* device);
void SetRaceStatusLineDrawer(StatusLineDrawer drawer);
