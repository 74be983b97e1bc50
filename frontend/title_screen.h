// The title screen: the game's name and title picture over the swaying
// backdrop. Esc, Space or any mouse button go to the main menu; after 12
// seconds untouched the logo intros play.
#pragma once
#include "frontend/menu_screen.h"

class TitleScreen : public MenuScreen {
 public:
  TitleScreen();
  ~TitleScreen() = default;

  enum { kTitlePicture };
  static constexpr int kTimeoutMs = 12000;

 protected:
  void BeforeLoad() override;
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void DrawBackdrop(RenderDevice* device) override;
  void ReadKeys(Keyboard* keyboard) override;

 private:
  TextEffect* text_ = nullptr;
};
