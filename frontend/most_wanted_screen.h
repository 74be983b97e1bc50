// The hall of fame ("WANTED"): the three best times and names of every
// city, four cities a page, paged by time: page 1 from 1 s, page 2 from
// 16 s, page 3 from 29 s; the screen ends after 45 s at the latest.
#pragma once
#include "frontend/menu_screen.h"

class MostWantedScreen : public MenuScreen {
 public:
  MostWantedScreen();
  ~MostWantedScreen() = default;

  enum { kTitlePicture, kBackIcon, kExitIcon };
  static constexpr int kTimeoutMs = 45000;

  // The two page effects while Run lasts (for the tests).
  TextEffect* pageA = nullptr;
  TextEffect* pageB = nullptr;

 protected:
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;
  void ForgetEffects() override { pageA = pageB = heading_ = nullptr; }

 private:
  TextEffect* heading_ = nullptr;
};
