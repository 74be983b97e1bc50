/*
 * Fills in the steps that MenuScreen leaves open, making a menu of four picture buttons. Enter
 * calls BeforeLoad, Run calls Compose once, and then DrawPictures and PollButtons run on each
 * frame. Results, texts and pictures are matched by index alone, so their three lists must be
 * reordered together. A click merely sets result_; the base class then plays the fly-out and
 * returns it.
 */
#include "frontend/main_menu_screen.h"

#include "frontend/menu_pictures.h"
#include "menu/menu_helpers.h"
#include "menu/menu_scene.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"

const int MainMenuScreen::kButtonResults[kButtonCount] = {ScreenJoyride, ScreenMostWanted, ScreenCredits,
                                                          ScreenOptions};

namespace {

// Esc sets a result here, so it gets the same fly-out as a button. A time-out sets none, and Run
// falls back to defaultResult.
MenuScreen::Rules MainMenuRules() {
  MenuScreen::Rules r;
  r.escResult = ScreenQuit;
  r.timeoutMs = MainMenuScreen::kIdleTimeoutMs;
  r.idleTimeout = true;
  r.countsLeaving = true;
  r.defaultResult = ScreenCredits;
  return r;
}

struct ButtonText {
  int delayMs;
  const char* caption;
  const char* line;
};
const ButtonText kButtons[MainMenuScreen::kButtonCount] = {
    {500, "Take a Joyride", "Click Here to Try Your Luck!"},
    {1000, "Most Wanted", "Thieves' Hall of Fame"},
    {1500, "About the Game", "Credits & Information"},
    {2000, "Game Options", "Configuration Settings"},
};

}  // namespace

// The order must follow the enum: title 0, exit icon 1, buttons from 2. Run refuses to start
// without picture 0.
MainMenuScreen::MainMenuScreen()
    : MenuScreen(MainMenuRules(), {{kTitlePicturePath, kTitlePictureFailed},
                                   {kExitIconPath, kExitIconFailed},
                                   {"vk.dat/menu/main1.tga", nullptr},
                                   {"vk.dat/menu/main2.tga", nullptr},
                                   {"vk.dat/menu/main3.tga", nullptr},
                                   {"vk.dat/menu/main4.tga", nullptr}}) {}

void MainMenuScreen::BeforeLoad() { SetMenuSceneAmbient(1.0f); }

void MainMenuScreen::Compose(BitmapFont* font, BitmapFont* font2) {
  TextEffect* heading = AddEffect(font);
  heading->stagger = 0;
  QueueMenuText(heading, font, 1500, 128, 4, 1.7f, "MAIN MENU");

  items_ = AddEffect(font2);
  QueueCentredText(items_, font2, 500, kExitLinkX, kLinkY, kLinkScale, "Exit");
  for (int i = 0; i < kButtonCount; ++i)
    QueueMenuText(items_, font2, kButtons[i].delayMs, 208, 96 + 96 * i, 1.0f, kButtons[i].caption);
  for (int i = 0; i < kButtonCount; ++i)
    QueueMenuText(items_, font2, kButtons[i].delayMs, 208, 124 + 96 * i, 0.6f, kButtons[i].line);

  StartSpriteFlight(500, 0.8f, Picture(kTitlePicture), -64, -64);
  StartSpriteFlight(500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  // Pictures start together with their texts: for i = 3 at 500 * 4 = 2000 ms, the delay in
  // kButtons, with y = 80 + 288 = 368.
  for (int i = 0; i < kButtonCount; ++i) StartSpriteFlight(500 * (i + 1), 0.6f, Picture(kFirstButton + i), 108, 80 + 96 * i);
  // Run clears backdropEffect_ just before Compose, so it must be set on each visit.
  backdropEffect_ = items_;
}

void MainMenuScreen::DrawPictures(RenderDevice* device) {
  for (int i = 0; i < kButtonCount; ++i) DrawFixedPicture(device, Picture(kFirstButton + i), items_);
  DrawFixedPicture(device, Picture(kExitIcon), items_);
  DrawTitlePicture(device, Picture(kTitlePicture), items_, true);
}

void MainMenuScreen::PollButtons(RenderDevice* device) {
  PollIcon(device, Picture(kExitIcon), ScreenQuit, kNoClick);
  // Each button's hot-spot reaches right over its two lines of text; the
  // upper of two buttons under the mouse wins.
  for (int i = 0; i < kButtonCount; ++i) {
    MenuSprite* button = Picture(kFirstButton + i);
    if (!button) continue;
    AdjustHotSpot(button, 8, -32, -8, 360);
    if (PollHotSpot(device, mouse_, button, t_)) {
      // The first decision stands: Esc and the exit icon are read earlier in the frame and keep
      // their result.
      if (result_ == 0) result_ = kButtonResults[i];
      break;
    }
  }
}
