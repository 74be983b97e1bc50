/*
 * Lists six career figures beside their captions and leads back to city selection. The constructor
 * gives MenuScreen its timing rules and the forward icon. Compose queues the text, starts the
 * icon's flight and stores heading_, which DrawPictures reads, so it has to run first.
 * FormatCareerFigures only turns a career into text, apart from any drawing.
 */
#include "frontend/statistics_screen.h"

#include <cstdio>

#include "frontend/menu_frame.h"
#include "frontend/menu_pictures.h"
#include "media/sound.h"
#include "menu/bitmap_font.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "race/career.h"
#include "race/sound_list.h"

namespace {

MenuScreen::Rules StatisticsRules() {
  MenuScreen::Rules r;
  r.timeoutMs = StatisticsScreen::kIdleTimeoutMs;
  r.idleTimeout = true;
  r.countsLeaving = true;
  r.defaultResult = ScreenCitySelect;
  return r;
}

struct Row {
  int delayMs, y;
  float scale;
  const char* caption;
  int valueY;
  int valueDelayMs;
};
// Compose pairs entry i with figures.text[i], so the order here has to follow the order in which
// FormatCareerFigures fills its array.
const Row kRows[6] = {
    {500, 150, 0.7f, "Attempted steals:", 144, 500},   {700, 180, 0.7f, "Successful steals:", 174, 700},
    {900, 210, 0.7f, "Success rate:", 204, 900},       {1100, 260, 0.7f, "Largest heist ever:", 254, 1100},
    {1300, 290, 0.7f, "Average payout per job:", 284, 1300}, {1500, 340, 0.9f, "Your cash:", 334, 1500},
};

}  // namespace

CareerFigures FormatCareerFigures(const CareerState& c) {
  CareerFigures f;
  std::snprintf(f.text[0], sizeof f.text[0], "%d", int(c.stealsAttempted));
  std::snprintf(f.text[1], sizeof f.text[1], "%d", int(c.stealsSucceeded));
  // With no attempts the rate is 0 instead of a division by zero; 3 successes in 8 attempts print
  // as "37.5%".
  const double rate = c.stealsAttempted ? 100.0 * double(c.stealsSucceeded) / double(c.stealsAttempted) : 0.0;
  std::snprintf(f.text[2], sizeof f.text[2], "%.1f%%", rate);
  std::snprintf(f.text[3], sizeof f.text[3], "%.0f", double(c.largestHeist));
  // The payout is averaged over successful steals, not attempts: 9000 from 4 steals gives "2250".
  if (c.stealsSucceeded)
    std::snprintf(f.text[4], sizeof f.text[4], "%.0f", double(c.totalPayout) / double(c.stealsSucceeded));
  else
    std::snprintf(f.text[4], sizeof f.text[4], "0");
  std::snprintf(f.text[5], sizeof f.text[5], "%.1f", double(c.cash));
  return f;
}

StatisticsScreen::StatisticsScreen()
    : MenuScreen(StatisticsRules(), {{kForwardIconPath, kBackIconFailed}}) {}

void StatisticsScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  heading_ = AddEffect(font);
  heading_->stagger = 0;
  QueueCentredText(heading_, font, 500, 320, 22, 1.2f, "Statistics");

  TextEffect* items = AddEffect(font2);
  QueueCentredText(items, font2, 150, 320, 420, 0.6f, "Continue");
  QueueCentredText(items, font2, 150, 320, 96, 0.8f, "Your Career Track Record");
  for (const Row& row : kRows) QueueMenuText(items, font2, row.delayMs, 110, row.y, row.scale, row.caption);

  if (CareerState* career = GetCareerState()) {
    const CareerFigures figures = FormatCareerFigures(*career);
    // The values end at x = 530.
    font2->scale = 1.0f;
    // A value 60 wide starts at x = 470. The scale is set before measuring, to the same 1.0 the
    // values are queued with.
    for (int i = 0; i < 6; ++i)
      QueueMenuText(items, font2, kRows[i].valueDelayMs, int(530.0f - font2->TextWidth(figures.text[i])),
                    kRows[i].valueY, 1.0f, figures.text[i]);
  }

  MenuSprite* forward = Picture(kForwardIcon);
  forward->stretch = kBackIconStretch;
  StartSpriteFlight(150, 0.4f, forward, 320, 390);
  backdropEffect_ = items;
}

void StatisticsScreen::DrawPictures(RenderDevice* device) {
  DrawFixedPicture(device, Picture(kForwardIcon), heading_);
}

void StatisticsScreen::PollButtons(RenderDevice* device) {
  PollIcon(device, Picture(kForwardIcon), ScreenCitySelect, kClickPerPress);
}
