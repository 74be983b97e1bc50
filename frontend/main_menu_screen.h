// The main menu: four picture buttons with two lines of text each (the
// heist, the hall of fame, the credits and the options) and the exit icon.
// Esc ends the game; two minutes without the mouse moving show the credits.
#pragma once
#include "frontend/menu_screen.h"

class MainMenuScreen : public MenuScreen {
 public:
  MainMenuScreen();
  ~MainMenuScreen() = default;

  enum { kTitlePicture, kExitIcon, kFirstButton };
  static constexpr int kButtonCount = 4;
  static constexpr int kIdleTimeoutMs = 120000;
  // What each button leads to, from the top.
  static const int kButtonResults[kButtonCount];

 protected:
  void BeforeLoad() override;
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;

 private:
  TextEffect* items_ = nullptr;
};
