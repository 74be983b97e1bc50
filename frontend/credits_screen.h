// The credits: three pages of names that fly in and out on a fixed
// schedule, with two pictures beside the last page. Exit ends the game,
// Back (or Esc, or 62 seconds) returns to the main menu.
#pragma once
#include "frontend/menu_screen.h"

class CreditsScreen : public MenuScreen {
 public:
  CreditsScreen();
  ~CreditsScreen() = default;

  enum { kTitlePicture, kExitIcon, kBackIcon, kCreditPicture1, kCreditPicture2 };
  static constexpr int kTimeoutMs = 62000;

 protected:
  void AfterLoad() override;
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;

 private:
  TextEffect* credits_ = nullptr;
};
