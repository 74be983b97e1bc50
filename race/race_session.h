// One heist while RaceScreen::Run runs it: everything the set-up makes, the
// frame loop's state and the bookkeeping the states keep. Shared by the
// set-up (race_setup.cpp), the frame loop (race_loop.cpp) and the states
// (race_states.cpp); nothing of it outlives the Run.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/scene.h"
#include "race/payout.h"
#include "race/race_clock.h"
#include "race/race_screen.h"

class BitmapFont;
class Car;
class CarTuning;
struct GlowElement;
struct Material;
class Keyboard;
class RenderDevice;
class TextEffect;
class TrackConfig;

// What set-up tells Run.
enum SetupOutcome : int {
  SetupReady = 0,    // the loop may start
  SetupFailed = 1,   // return 0, nothing saved
  SetupAbandon = 2,  // Esc or a quit message once the camera exists: tear down, return 2
};

struct RaceSession {
  RaceSession(RaceScreen* screen, RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard);
  ~RaceSession();

  // ---- race_setup.cpp ----
  int SetUp();
  // Drains the messages, saves the career, frees the race's objects.
  void TearDown(bool saveCareer);
  // One turn of the screen's message pump; false once a quit message came.
  bool Pump();
  void MakePristineCopies(Car* car);

  // ---- race_loop.cpp ----
  // Runs frames until the race ends; returns the screen id.
  int Loop();
  void Frame();
  void PhysicsSteps();
  void StepCar(int slot, float playerDistance);
  void UpdatePlayerLane();
  void BuildNeighbours(int slot);
  void AutopilotGuard();
  void BuildLaneMasks(int slot);

  // ---- race_states.cpp ----
  void StartWaitFrame();
  void StartRacing();
  void AbandonTest();
  void DamageAndWrecks();
  void RacingBookkeeping();
  void FinishTests();
  void RunPanel(bool* ended);
  // The frame's end; true when the race ends.
  bool ApplyPanelResult(int code);

  RaceScreen* screen;
  RenderDevice* device;
  BitmapFont* font;
  BitmapFont* font2;
  Keyboard* keyboard;
  const RaceDemo* demo;

  // Set-up's objects.
  int city = 0;
  int chosenCar = 1;
  TrackConfig* track = nullptr;
  CarTuning* tunings[12] = {};
  std::unique_ptr<TextEffect> text;
  StandingsList standings;
  RaceResult result;
  Scene* scene = nullptr;
  SceneNode* cameraTarget = nullptr;
  Light* sun = nullptr;
  Light* playerLights[2] = {};
  bool cameraMade = false;
  bool picturesMade = false;
  std::vector<GlowElement*> signalGlows;  // one per car, with its material
  std::vector<Material*> sirenMaterials;
  float startDistance = 0.0f;
  float borderDistance = 0.0f;

  // The frame loop.
  float simulatedMs = 0.0f;
  int now = 0, previousNow = 0;
  int startWait = 0;
  bool prevEsc = false, prevReturn = false, prevSpace = false;
  float animationTime = 0.0f;
  int objectCounter = 0, transformCounter = 0;
  int previousState = 0;
  float fade = 0.0f;
  int raceStartMs = 0;
  int exitScreen = 2;
  bool quitMessage = false;
  float lastSirenVolumes[4] = {};
  bool wreckLinesShown = false, damageLinesShown = false;
  float previousPlayerDistance = 0.0f;
};
