// The choice of the level of challenge: easy, regular or difficult, each a
// picture that goes on to car selection. The game constructs it with the
// other screens, but no screen id leads to it.
#pragma once
#include "frontend/menu_screen.h"

class DifficultyScreen : public MenuScreen {
 public:
  DifficultyScreen();
  ~DifficultyScreen() = default;

  enum { kTitlePicture, kBackIcon, kExitIcon, kFirstChoice };
  static constexpr int kChoiceCount = 3;
  static constexpr int kIdleTimeoutMs = 62000;

 protected:
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;

 private:
  TextEffect* heading_ = nullptr;
};
