// What the race shows besides its scene: the camera, the sky, the roadside
// objects' visibility, the cars' lights and shadows, the smoke, the HUD and
// the start's fade-in. The frame loop calls these at fixed points of every
// frame; everything here only looks at the race and never changes how it
// runs, so a race plays the same with or without its pictures.
//
// race_pictures.cpp hands them to the race's RacePictures (race_draw.h);
// the camera is race_camera.h's.
#pragma once

class BitmapFont;
class Camera;
class RenderDevice;
class Scene;
class TrackConfig;

// What the HUD shows in a frame.
struct RaceHudInfo {
  int raceState = 0;
  int frame = 0;
  float playerStepDistance = 0.0f;  // how far the player's car moved in the last step
  float playerDistance = 0.0f;
  float borderDistance = 0.0f;
  float priceLeft = 0.0f;            // the car's value less its damage
  int damageLines = 0;               // "Car Seriously Damaged" / "Reduced maneuverability!"
  int wreckLines = 0;                // "Chase Over!" / "The vehicle is destroyed!"
  float fade = 0.0f;                 // the start's fade-in, 0..1, while the controls are locked
  int controlsLocked = 0;
};

// Set-up, after the cars and the track exist: lights, flares, shadow, sky,
// particles, smoke and the HUD's fonts for the chosen car.
void SetUpRacePictures(RenderDevice* device, Scene* scene, int chosenCar, BitmapFont* displayFont,
                       const TrackConfig* track);
// Teardown: everything SetUpRacePictures made.
void TearDownRacePictures(RenderDevice* device);

// Frame step 4: the sky behind everything.
void DrawRaceSky(RenderDevice* device, Camera* camera, int now);
// Frame steps 6 to 8: roadside objects and blinking lights near the player.
void UpdateRaceRoadside(int lowBlock, int highBlock, int objectCounter, int now, int frame);
// Frame step 10, after the scene: wires, particles, status line, shadows.
void DrawRaceSceneExtras(RenderDevice* device, Camera* camera, Scene* scene, float elapsedTenths);
// Places the race camera for a camera mode (12 is the menu view used while
// the race is not running); seconds is the smoothed clock in seconds.
void UpdateRaceCamera(int mode, Camera* camera, float animationTime, float seconds, float distanceScale);
// Frame step 13: the smoke of the damaged car nearest to the camera.
void UpdateRaceSmoke(Camera* camera);
// Frame step 15: chrome and light flares of the cars near the camera.
void DrawRaceCarEffects(RenderDevice* device, Camera* camera);
// Frame step 17: the HUD and the warning lines.
void DrawRaceHud(RenderDevice* device, BitmapFont* displayFont, const RaceHudInfo& info);
// After the message panel: the screenshot while P is down and the fade-in
// over everything while the controls are locked.
void FinishRaceFrame(RenderDevice* device, int screenshotKeyDown, const RaceHudInfo& info);
