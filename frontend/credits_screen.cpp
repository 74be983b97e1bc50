/*
 * Drives a whole timed show from one table: rows, page changes and picture flights are given as
 * times in milliseconds, and the text effects and sprites play them back. The constructor hands
 * the rules and the picture paths to MenuScreen. Compose queues the texts, events and flights;
 * DrawPictures and PollButtons then work on the same pictures, looked up through the header's
 * enum. The list of paths must therefore keep the order of that enum.
 */
#include "frontend/credits_screen.h"

#include "engine/material.h"
#include "frontend/menu_pictures.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "menu/screen_id.h"
#include "menu/text_effect.h"

namespace {

// The limit of 62000 ms lies four seconds past the last page event at 58000, which leaves page 3
// time to go before the main menu returns.
MenuScreen::Rules CreditsRules() {
  MenuScreen::Rules r;
  r.timeoutMs = CreditsScreen::kTimeoutMs;
  r.defaultResult = ScreenMainMenu;
  return r;
}

// Three rows share this name, so it is changed in one place.
constexpr const char kProgrammer[] = "Tuomas Rinne";

// For kLeft a row's x is where the line begins; for kCentred it is the line's middle, hence the
// 320 on page 3.
enum Align { kLeft, kCentred };
struct CreditRow {
  Align align;
  int delayMs, x, y;
  float scale;
  const char* text;
};

// The delays run on one timeline, not from row to row: page 1 arrives from 2000 to 7000 and leaves
// at 16500, page 2 starts at 22000. Pages reuse the same heights, so a page must not start before
// the event that clears the one before it.
const CreditRow kRows[] = {
    // Page 1.
    {kLeft, 2000, 126, 80, 0.7f, "Programming:"},
    {kLeft, 3000, 126, 120, 1.0f, kProgrammer},
    {kLeft, 4000, 126, 200, 0.7f, "Graphics:"},
    {kLeft, 5000, 126, 240, 1.0f, "Laura Virta"},
    {kLeft, 5000, 126, 270, 1.0f, "Sami Kallio"},
    {kLeft, 5500, 126, 300, 1.0f, kProgrammer},
    {kLeft, 6500, 126, 380, 0.7f, "Music:"},
    {kLeft, 7000, 126, 420, 1.0f, "www.lumen-sound.example"},
    // Page 2.
    {kLeft, 22000, 126, 80, 0.7f, "Game Concept & Design:"},
    {kLeft, 23000, 126, 120, 1.0f, "Eero Salmi"},
    {kLeft, 23500, 126, 150, 1.0f, "Laura Virta"},
    {kLeft, 24000, 126, 180, 1.0f, kProgrammer},
    {kLeft, 25000, 126, 230, 0.7f, "Publishing:"},
    {kLeft, 26000, 126, 270, 1.0f, "Orla Mere Interactive"},
    {kLeft, 26500, 126, 300, 0.7f, "www.orlamere.example"},
    {kLeft, 26500, 126, 350, 0.7f, "3D Engine:"},
    {kLeft, 27500, 126, 390, 1.0f, "Corvalis 3D"},
    {kLeft, 27500, 126, 420, 0.7f, "www.corvalis3d.example"},
    // Page 3.
    {kCentred, 42500, 320, 98, 0.6f, "For inspiration, we go to.."},
    {kCentred, 43500, 320, 300, 1.0f, "www.nightdrivers.example"},
    {kCentred, 45000, 320, 380, 1.0f, "Dedicated to every car we ever borrowed"},
    {kCentred, 45500, 320, 410, 0.6f, "(and brought back, honestly)"},
};

// Page 1 flies out, page 2 flies out, and page 3 twice (its rows came in
// two groups).
const int kPageEvents[] = {16500, 36500, 58000, 58000};

}  // namespace

CreditsScreen::CreditsScreen()
    : MenuScreen(CreditsRules(), {{kTitlePicturePath, kTitlePictureFailed},
                                  {kExitIconPath, kExitIconFailed},
                                  {kBackIconPath, kBackIconFailed},
                                  {"zd.dat/menu/lumen1.tga", ""},
                                  {"zd.dat/menu/lumen2.jpg", ""}}) {}

void CreditsScreen::AfterLoad() {
  // The picture and its material can each be null, so both are checked before the blend mode is
  // set.
  MenuSprite* second = Picture(kCreditPicture2);
  if (second && second->material) second->material->SetBlend(1, 1);
}

void CreditsScreen::Compose(BitmapFont*, BitmapFont* font2) {
  // The links have an effect of their own because the page events go to credits_ alone; in the
  // same effect, Exit and Back would get them too.
  TextEffect* links = AddEffect(font2);
  QueueCentredText(links, font2, 1500, kExitLinkX, kLinkY, kLinkScale, "Exit");
  QueueCentredText(links, font2, 1500, kBackLinkX, kLinkY, kLinkScale, "Back");

  credits_ = AddEffect(font2);
  for (const CreditRow& row : kRows) {
    if (row.align == kLeft)
      QueueMenuText(credits_, font2, row.delayMs, row.x, row.y, row.scale, row.text);
    else
      QueueCentredText(credits_, font2, row.delayMs, row.x, row.y, row.scale, row.text);
  }
  for (int at : kPageEvents) credits_->AddEvent(0, at);

  // Both pictures set out at 44000, between the page 3 rows of 43500 and 45000, and fade from
  // 58000, when those rows leave.
  for (int i : {kCreditPicture1, kCreditPicture2}) {
    MenuSprite* picture = Picture(i);
    if (!picture) continue;
    if (i == kCreditPicture1)
      StartSpriteFlight(44000, 0.8f, picture, 218, 138);
    else
      StartSpriteFlight(44000, 0.5f, picture, 480, 80);
    picture->StartFadeOut(0, 58000);
  }
  StartSpriteFlight(1500, 0.8f, Picture(kTitlePicture), -64, -64);
  StartSpriteFlight(1500, kExitIconScale, Picture(kExitIcon), kExitIconX, kExitIconY);
  if (MenuSprite* back = Picture(kBackIcon)) back->stretch = kBackIconStretch;
  StartSpriteFlight(1500, kBackIconScale, Picture(kBackIcon), kBackIconX, kBackIconY);
  backdropEffect_ = links;
}

void CreditsScreen::DrawPictures(RenderDevice* device) {
  DrawTitlePicture(device, Picture(kTitlePicture), credits_, true);
  for (int i : {kExitIcon, kBackIcon, kCreditPicture1, kCreditPicture2})
    DrawFixedPicture(device, Picture(i), credits_);
}

void CreditsScreen::PollButtons(RenderDevice* device) {
  PollIcon(device, Picture(kExitIcon), ScreenQuit, kNoClick);
  PollIcon(device, Picture(kBackIcon), ScreenMainMenu, kNoClick);
}
