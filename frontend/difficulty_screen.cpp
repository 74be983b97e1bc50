/*
 * Offers three levels as pictures, stores the index of the one pressed in the career and goes on
 * to car selection. Compose places words and pictures, DrawPictures draws the pictures and
 * PollButtons reads the mouse. All of them reach the choices as kFirstChoice + i, so that index
 * ties together the place on the screen, the word beside it and the stored difficulty.
 */
#include "frontend/difficulty_screen.h"

#include "frontend/menu_frame.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_pictures.h"
#include "media/sound.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"
#include "race/career.h"
#include "race/sound_list.h"

namespace {

// Beyond the limit and default result that the credits screen also sets, this one turns on
// idleTimeout and countsLeaving.
MenuScreen::Rules DifficultyRules() {
  MenuScreen::Rules r;
  r.timeoutMs = DifficultyScreen::kIdleTimeoutMs;
  r.idleTimeout = true;
  r.countsLeaving = true;
  r.defaultResult = ScreenMainMenu;
  return r;
}

}  // namespace

// The last three pictures are choices 0, 1 and 2 and stand beside Easy, Regular and Difficult;
// another order here would put the wrong picture beside each word.
DifficultyScreen::DifficultyScreen()
    : MenuScreen(DifficultyRules(), {{kTitlePicturePath, kTitlePictureFailed},
                                     {kBackIconPath, kBackIconFailed},
                                     {kExitIconPath, kExitIconFailed},
                                     {"vk.dat/dif/bronze.tga", nullptr},
                                     {"vk.dat/dif/silver.tga", nullptr},
                                     {"vk.dat/menu/champ.tga", nullptr}}) {}

void DifficultyScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  // Laid out with the display font's widths, drawn with the small font.
  heading_ = AddEffect(font2);
  heading_->stagger = 0;
  QueueMenuText(heading_, font, 500, 22, 22, 1.7f, "Difficulty");

  TextEffect* items = AddEffect(font2);
  QueueCentredText(items, font2, 500, kExitLinkX, kLinkY, kLinkScale, "Exit");
  QueueCentredText(items, font2, 500, kBackLinkX, kLinkY, kLinkScale, "Back");
  QueueMenuText(items, font2, 500, 128, 96, 0.8f, "Please choose the preferred");
  QueueMenuText(items, font2, 1000, 128, 128, 0.8f, "level of challenge:");
  QueueMenuText(items, font2, 500, 208, 204, 1.0f, "Easy");
  QueueMenuText(items, font2, 1000, 208, 300, 1.0f, "Regular");
  QueueMenuText(items, font2, 1500, 208, 396, 1.0f, "Difficult");

  StartSpriteFlight(500, 0.8f, Picture(kTitlePicture), -64, -64);
  StartSpriteFlight(500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  if (MenuSprite* back = Picture(kBackIcon)) back->stretch = kBackIconStretch;
  StartSpriteFlight(500, kBackIconScale, Picture(kBackIcon), kBackIconX, kBackIconY);
  // Picture i starts at 200 + 500 * i ms and stands at y 180 + 96 * i, so the middle one has 700
  // ms and y 276. Each starts 300 ms before its word and stands 24 above the word's y.
  for (int i = 0; i < kChoiceCount; ++i)
    StartSpriteFlight(200 + 500 * i, 0.6f, Picture(kFirstChoice + i), 108, 180 + 96 * i);
  backdropEffect_ = items;
}

void DifficultyScreen::DrawPictures(RenderDevice* device) {
  DrawTitlePicture(device, Picture(kTitlePicture), heading_, true);
  DrawFixedPicture(device, Picture(kExitIcon), heading_);
  DrawFixedPicture(device, Picture(kBackIcon), heading_);
  for (int i = 0; i < kChoiceCount; ++i) DrawFixedPicture(device, Picture(kFirstChoice + i), heading_);
}

void DifficultyScreen::PollButtons(RenderDevice* device) {
  // The icons are not polled once the screen is leaving; the choices still are, and the test of
  // result_ below keeps them from changing the outcome.
  if (!leaving_) {
    PollIcon(device, Picture(kExitIcon), ScreenQuit, kClickPerPress);
    PollIcon(device, Picture(kBackIcon), ScreenMainMenu, kClickPerPress);
  }
  for (int i = 0; i < kChoiceCount; ++i) {
    MenuSprite* choice = Picture(kFirstChoice + i);
    if (!choice) continue;
    AdjustHotSpot(choice, 8, -32, -8, 360);
    const bool hit = PollHotSpot(device, mouse_, choice, t_) != 0;
    // Asked before the early continue, so that it hears of misses as well as hits and can tell a
    // new press from a held one.
    const bool pressStarts = PressStarts(choice, hit);
    if (!hit) continue;
    // The first result stands: a later hit changes neither the next screen nor the stored
    // difficulty, though it may still click.
    if (result_ == 0) {
      result_ = ScreenCarSelect;
      if (CareerState* career = GetCareerState()) career->difficulty = i;
    }
    if (pressStarts) PlayMenuSound(SlotMenuClick);
    break;
  }
}
