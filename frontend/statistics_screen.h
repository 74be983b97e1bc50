// The career's track record between city selection and car selection:
// steals attempted and done, the success rate, the largest heist, the
// average payout and the cash. The forward icon (or Esc, or a minute
// untouched) goes back to city selection.
#pragma once
#include "frontend/menu_screen.h"

class StatisticsScreen : public MenuScreen {
 public:
  StatisticsScreen();
  ~StatisticsScreen() = default;

  enum { kForwardIcon };
  static constexpr int kIdleTimeoutMs = 62000;

 protected:
  void Compose(BitmapFont* font, BitmapFont* font2) override;
  void DrawPictures(RenderDevice* device) override;
  void PollButtons(RenderDevice* device) override;

 private:
  TextEffect* heading_ = nullptr;
};

class CareerState;
// The six figures as the screen shows them, in its order: attempted,
// succeeded, success rate, largest heist, average payout, cash.
struct CareerFigures {
  char text[6][48];
};
CareerFigures FormatCareerFigures(const CareerState& career);
