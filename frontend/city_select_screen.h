// City selection: the ten port cities as a grid of five by two postcards
// with their ferries. Hovering a city shows its data sheet, or which city
// must be done first; a click on an open city stores it in the career and
// goes on to car selection; the trophy leads to the career statistics.
// Typing the city unlock word opens every city.
//
// The one thing to know: a new career opens Aberdeen and Hull only; each
// heist won opens the next city (the message panel sets its bit), and the
// screen reads the bits once per visit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/select_shared.h"
#include "menu/screen_base.h"

class MenuSprite;
class Mouse;
class TextEffect;

class CitySelectScreen : public ScreenBase {
 public:
  CitySelectScreen() = default;
  ~CitySelectScreen() = default;

  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  void Leave(RenderDevice* device) override;

  static constexpr int kStatisticsHover = 10;
  // The city bits a visit always opens: Aberdeen and Hull.
  static constexpr uint32_t kAlwaysOpen = 0x30000;

  MenuSprite* title = nullptr;
  MenuSprite* exitButton = nullptr;
  MenuSprite* backButton = nullptr;
  MenuSprite* cityButtons[10] = {};
  MenuSprite* statisticsButton = nullptr;

  // What the last Run did (for the tests).
  int hovered = -1;
  uint32_t openCities = 0;
  int cheatSounds = 0;
  int frames = 0;
  // The lines of the data sheet shown last, heading first.
  std::vector<std::string> sheet;

 private:
  bool Ready(RenderDevice* device) const;
  void Frame(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard);
  void RefreshInfo(BitmapFont* font, int h);
  void StartLeaving();

  TextEffect* ferry_ = nullptr;
  TextEffect* info_ = nullptr;
  TextEffect* titleText_ = nullptr;
  TextEffect* labels_ = nullptr;
  Mouse* mouse_ = nullptr;
  int previousHovered_ = -1;
  int clicked_ = 0;
  int leaving_ = 0;
  int result_ = 0;
  float t_ = 0;
  float fadeA_ = 0, fadeB_ = 0;
  float angle_ = 0, climb_ = 0;
  int32_t previous_ = 0;
  int32_t start_ = 0;
  bool unlocked_ = false;
  ScreenshotKey screenshot_;
};

// The showroom's idle clock, shared by both selection screens: the angle
// turns 0.002 per unit of e; once it has passed 200 pi the climb grows.
inline constexpr float kIdleStartAngle = 2.0707965f;
inline constexpr float kIdleTurnAngle = 628.31854f;
void StepIdleClock(float e, float* angle, float* climb);
