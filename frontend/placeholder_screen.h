// A screen that is not drawn yet: black frames for a while, then its usual
// next id. Each real screen takes the place of one of these.
#pragma once
#include "menu/screen_base.h"

class PlaceholderScreen : public ScreenBase {
 public:
  PlaceholderScreen(int nextId, int durationMs) : nextId_(nextId), durationMs_(durationMs) {}
  ~PlaceholderScreen() = default;
  int Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) override;

  int runs = 0;

 private:
  int nextId_;
  int durationMs_;
};
