/*
 * Shows the best times of ten cities on three pages that follow each other by time alone. Compose
 * queues the text of all pages at once, each with its own start delay, and end events clear one
 * page as the next begins. Two effects share the three pages: pageA carries the first and the
 * third, pageB the second. The sprites set flying in Compose are then drawn by DrawPictures and
 * tested for clicks by PollButtons.
 */
#include "frontend/most_wanted_screen.h"

#include <cstring>

#include "frontend/city_info.h"
#include "frontend/menu_frame.h"
#include "frontend/menu_pictures.h"
#include "race/race_clock.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "race/career.h"

namespace {

MenuScreen::Rules MostWantedRules() {
  MenuScreen::Rules r;
  r.timeoutMs = MostWantedScreen::kTimeoutMs;
  r.defaultResult = ScreenMainMenu;
  return r;
}

// One city's block of a page: its name, the places and their times and names.
void QueueCity(TextEffect* page, BitmapFont* font, int delayMs, int k, int city) {
  // Blocks lie 100 apart and are laid out around the second place's row. For k = 3, y is 420: the
  // name stands at 370 and the three places at 400, 420 and 440.
  const int y = 120 + 100 * k;
  const float scale = 0.8f;
  QueueMenuText(page, font, delayMs, 112, y - 50, scale, kCityNames[city]);
  QueueMenuText(page, font, delayMs, 126, y - 20, scale, "1.");
  QueueMenuText(page, font, delayMs, 122, y, scale, "2.");
  QueueMenuText(page, font, delayMs, 122, y + 20, scale, "3.");
  CareerState* career = GetCareerState();
  for (int p = 0; p < kHallOfFamePlaces; ++p) {
    HallOfFameEntry* entry = career ? career->HallOfFameEntryAt(city, p) : nullptr;
    // Without a career or an entry the row keeps its place number and shows neither time nor name.
    if (!entry) continue;
    QueueMenuText(page, font, delayMs, 152, y - 20 + 20 * p, scale, FormatRecordTime(entry->time));
    // The stored name may fill its whole array with no terminating zero, so the copy is one byte
    // longer and is always terminated.
    char name[sizeof entry->name + 1];
    std::memcpy(name, entry->name, sizeof entry->name);
    name[sizeof entry->name] = 0;
    QueueMenuText(page, font, delayMs, 315, y - 20 + 20 * p, scale, name);
  }
}

}  // namespace

MostWantedScreen::MostWantedScreen()
    : MenuScreen(MostWantedRules(), {{kTitlePicturePath, kTitlePictureFailed},
                                     {kBackIconPath, kBackIconFailed},
                                     {kExitIconPath, kExitIconFailed}}) {}

void MostWantedScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  heading_ = AddEffect(font);
  heading_->stagger = 0;
  QueueMenuText(heading_, font, 500, 128, 4, 1.7f, "WANTED");

  TextEffect* links = AddEffect(font2);
  QueueCentredText(links, font2, 1500, kExitLinkX, kLinkY, kLinkScale, "Exit");
  QueueCentredText(links, font2, 1500, kBackLinkX, kLinkY, kLinkScale, "Back");

  // Two effects take turns: the third page's rows start after page A's
  // first event, so that event does not take them.
  pageA = AddEffect(font2);
  pageB = AddEffect(font2);
  // The row k restarts at 0 on each page while the city number runs on: cities 0..3, 4..7, then 8
  // and 9.
  for (int k = 0; k < 4; ++k) QueueCity(pageA, font2, 1000, k, k);
  for (int k = 0; k < 4; ++k) QueueCity(pageB, font2, 16000, k, 4 + k);
  for (int k = 0; k < 2; ++k) QueueCity(pageA, font2, 29000, k, 8 + k);
  // Each event falls on the moment the next page's rows start, 16000 and 29000, so two pages do
  // not overlap. The last one, at 44000, comes one second before kTimeoutMs. Changing a page's
  // delay means changing the matching event too.
  pageA->AddEvent(0, 16000);
  pageB->AddEvent(0, 29000);
  pageA->AddEvent(0, 44000);

  StartSpriteFlight(2000, 0.7f, Picture(kTitlePicture), -96, -96);
  StartSpriteFlight(1500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  if (MenuSprite* back = Picture(kBackIcon)) back->stretch = kBackIconStretch;
  StartSpriteFlight(1500, kBackIconScale, Picture(kBackIcon), kBackIconX, kBackIconY);
  backdropEffect_ = links;
}

void MostWantedScreen::DrawPictures(RenderDevice* device) {
  // On this screen the title picture's corners stay as they are, and the
  // icons sway with it.
  DrawTitlePicture(device, Picture(kTitlePicture), heading_, false);
  DrawMenuSprite(device, 0, 0.0f, heading_, t_, Picture(kExitIcon));
  DrawMenuSprite(device, 0, 0.0f, heading_, t_, Picture(kBackIcon));
}

void MostWantedScreen::PollButtons(RenderDevice* device) {
  PollIcon(device, Picture(kExitIcon), ScreenQuit, kNoClick);
  PollIcon(device, Picture(kBackIcon), ScreenMainMenu, kNoClick);
}
