// Car selection: one of the seven models at a time on the showroom's
// turning platform, with its data sheet or, while it is locked, its price.
// The arrows page through the models (and, past either end, to the other
// paint), a locked model is bought with career cash, and "Continue" stores
// the model and paint in the career and starts the heist. Typing the car
// unlock word opens every car.
//
// The one thing to know: locked is worked out again every frame from the
// career, but the texts under the car change only when the model changes
// or one is bought, so the unlock word shows the continue button at once
// and leaves the lock texts until the next page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/select_shared.h"
#include "menu/screen_base.h"

class CarShowroom;
class MenuSprite;
class Mouse;
class TextEffect;
class Texture;

class CarSelectScreen : public ScreenBase {
 public:
  CarSelectScreen() = default;
  ~CarSelectScreen() = default;

  void Enter(RenderDevice* device) override;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;
  void Leave(RenderDevice* device) override;

  MenuSprite* title = nullptr;
  MenuSprite* exitButton = nullptr;
  MenuSprite* backButton = nullptr;
  MenuSprite* continueButton = nullptr;
  MenuSprite* unlockButton = nullptr;
  MenuSprite* previousButton = nullptr;
  MenuSprite* nextButton = nullptr;
  Texture* edge = nullptr;

  // What the last Run did (for the tests).
  int model = 1;
  int paint = 1;
  int locked = 0;
  int unlockShown = 0;
  int cheatSounds = 0;
  int frames = 0;
  int refreshes = 0;
  // The texts under the car at the last refresh: the data sheet (name
  // first) or the lock texts.
  std::vector<std::string> sheet;
  CarShowroom* showroom = nullptr;  // during Run

 private:
  void Frame(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard);
  void RefreshInfo(BitmapFont* font, BitmapFont* font2);
  void StartLeaving(bool allEffects);

  TextEffect* titleText_ = nullptr;
  TextEffect* labels_ = nullptr;
  TextEffect* continueLabel_ = nullptr;
  TextEffect* info_ = nullptr;
  TextEffect* lock_ = nullptr;
  Mouse* mouse_ = nullptr;
  int shownDisplay_ = 0;
  int lockedBefore_ = 0;
  int unlockShownAtRefresh_ = 0;
  int refresh_ = 1;
  int bought_ = 0;
  int previousLatch_ = 0, nextLatch_ = 0;
  int clicked_ = 0;
  int leaving_ = 0;
  int result_ = 0;
  float t_ = 0;
  float fadeA_ = 0, fadeB_ = 0;
  int32_t previous_ = 0;
  int32_t start_ = 0;
  bool unlocked_ = false;
  ScreenshotKey screenshot_;
};
