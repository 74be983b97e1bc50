// The race screen (ScreenRace, 5000): one heist, from leaving car selection
// until the message panel names the next screen. Run builds the whole race
// world (career bookkeeping, configuration files, 32 cars with their
// drivers, a 140-block track), runs the frame loop with its race states and
// tears everything down again before it returns the next screen id: 2 main
// menu, 1003 city selection, 5000 the race again, or 0 when set-up failed.
//
// The pieces live in files by concern: race_setup.cpp (set-up and teardown),
// race_loop.cpp (the frame loop and physics steps), race_states.cpp (race
// states, wrecks, the end of the race), car_driver.cpp, lane_chooser.cpp,
// message_panel.cpp and race_pictures.h (what the race shows).
#pragma once
#include <cstdint>

#include "menu/screen_base.h"

class Joystick;
class MenuSprite;

// A replayed demo: the player's car driven by the computer and the track's
// seed given, as the heist runner plays it. The game itself plays none.
struct RaceDemo {
  int autopilot = 0;     // the player's car is driven like a police car
  int fixedSeed = 0;     // 1: `seed` replaces the track file's seed
  float seed = 0.0f;
};

// What the last Run came to.
struct RaceSummary {
  int result = 0;          // the screen id Run returned
  int lastState = 0;       // the race state when the loop ended
  int finished = 0;        // the player passed the border
  int caught = 0;          // caught after a wreck
  int wrecked = 0;         // wrecked when the loop ended
  int quitKeys = 0;        // left with left Shift + Esc
  int setupFailed = 0;
  long physicsSteps = 0;
  long frames = 0;
  double distanceDriven = 0;  // track distance the player covered forwards
  float damage = 0.0f;
  float raceSeconds = 0.0f;
};

class RaceScreen : public ScreenBase {
 public:
  RaceScreen() = default;
  ~RaceScreen() = default;

  // Makes the five in-game icons and uploads each one that exists.
  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  // Releases and deletes the icons.
  void Leave(RenderDevice* device) override;

  // "vk.dat/ingame/icon1.tga" .. "icon5.tga", between Enter and Leave.
  MenuSprite* icons[5] = {};
  // The program's joystick, used for controllers 2 and up; not owned.
  Joystick* joystick = nullptr;
  // Null in the game.
  const RaceDemo* demo = nullptr;
  RaceSummary summary;
};
