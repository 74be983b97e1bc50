// The race's head-up display: the minimap of the road around the player,
// the quarter-circle speedometer in the bottom right corner with its digital
// read-out, the Wrong Way warning, the damage and end-of-chase lines, the
// clock, the miles to the border and the car's price, the camera's name, the
// numbered screenshots and the fade-in that unlocks the controls.
//
// Everything is drawn in pixels of the 640 x 480 screen, y downwards. The
// race's clock, speed statistics and time formats live with the race's rules;
// the HUD only shows them.
#pragma once
#include "engine/glow_sprites.h"

class BitmapFont;
class RenderDevice;
class Texture;
struct Material;

// The map box: 20 < x < 160 and 260 < y < 360 (an edge is outside); the
// player is always at (90, 320).
inline constexpr float kMinimapLeft = 20, kMinimapRight = 160, kMinimapTop = 260, kMinimapBottom = 360;
inline constexpr float kMinimapPlayerX = 90, kMinimapPlayerY = 320;

// The road around the player from lane 3 of the lane path, turned so the
// road ahead points up, with a red square for the player and a blue one for
// every chasing police car. The two integers are not read. 1 when drawn; 0
// when the path's last point has an x or z of exactly 0.
int DrawMinimap(RenderDevice* device, int, int);

// What the HUD shows in one frame.
struct RaceHudFrame {
  int racing = 1;                   // the race state is 0
  int frame = 0;                    // gRaceFrameCount
  float playerStepDistance = 0.0f;  // how far the player moved in the last step
  float playerDistance = 0.0f;      // along the lane path
  float borderDistance = 0.0f;
  float priceLeft = 0.0f;           // the car's value less its damage
  int damageLines = 0;              // "Car Seriously Damaged" / "Reduced maneuverability!"
  int wreckLines = 0;               // "Chase Over!" / "The vehicle is destroyed!"
  int minutes = 0, seconds = 0, hundredths = 0;
  int cameraMode = 0;               // the name shown
};

// The HUD's fonts and textures, chosen by the career's chosen car.
struct HudPictures {
  const char* digitFont;
  const char* numeralFont;
  const char* dial;
  const char* needle;
};
HudPictures HudPicturesForCar(int chosenCar);

// The digital speed for a step: step x 0.03 x 300 km/h, at most the dial's
// 300 (a respawn's jump never shows four digits).
float DigitalSpeed(float stepDistance);

class RaceHud {
 public:
  RaceHud() = default;
  ~RaceHud();
  RaceHud(const RaceHud&) = delete;
  RaceHud& operator=(const RaceHud&) = delete;

  // Builds the three HUD fonts and loads the dial and the needle for the
  // chosen car, uploading them when a device is given. A digit font that
  // cannot be built ends the program ("[FONT: Init failed]"), so does the
  // numeral font ("[FONT2: Init failed]") and the statistics font
  // ("[FONT3: Init failed]").
  void Load(int chosenCar, RenderDevice* device);
  // Frees the fonts and the two textures ("clean7", "clean8").
  void Release();
  // The start of a race: the Wrong-Way history, the fade and the shot count.
  void StartRace();

  // Frame steps 1 to 7 of the HUD; answers the digital speed it showed, for
  // the speed statistics.
  float Draw(RenderDevice* device, BitmapFont* displayFont, BitmapFont* debugFont, const RaceHudFrame& frame);
  // While the P key is down: the back buffer saved as "snap<n>.jpg" in the
  // working folder, n counting from 1 in every race. 1 when a file was written.
  int Screenshot(RenderDevice* device, int keyDown);
  // The fade-in from frame 65: 0.01 brighter each frame; when it reaches 1.0
  // *controlsLocked becomes 0. Draws the darkening quad while locked.
  void Fade(RenderDevice* device, int frame, int* controlsLocked);
  // The darkening quad over the whole screen for a fade value 0..1.
  void DrawFadeQuad(RenderDevice* device, float fade);

  BitmapFont* digits = nullptr;
  BitmapFont* numerals = nullptr;
  BitmapFont* stats = nullptr;
  Texture* dialTexture = nullptr;
  Texture* needleTexture = nullptr;
  GlowElement dial{};
  GlowElement needle{};
  float wrongWay[3] = {0, 0, 0};  // newest, middle, oldest player distance
  float fade = 0.0f;
  int shotCount = 0;

 private:
  void DrawDial(RenderDevice* device);
  void DrawNeedle(RenderDevice* device, float stepDistance);
  void DrawTexts(RenderDevice* device, BitmapFont* display, BitmapFont* debug, const RaceHudFrame& frame);
  Material* fadeMaterial_ = nullptr;
};

// The speedometer's two glow elements while a race's HUD is loaded.
extern GlowElement* gSpeedometerDial;
extern GlowElement* gSpeedometerNeedle;
