/*
 * Runs one race around a RaceSession that lives on the stack. Run resets the exit flags, then
 * tears the session down on each of the three set-up outcomes before it completes the summary.
 * Enter makes the icons and Leave deletes them, so Run belongs between the two.
 */
#include "race/race_screen.h"

#include <cstdio>

#include "engine/texture.h"
#include "menu/bitmap_font.h"
#include "menu/menu_sprite.h"
#include "race/race_clock.h"
#include "race/race_globals.h"
#include "race/race_session.h"

void RaceScreen::Enter(RenderDevice* device) {
  for (int i = 0; i < 5; ++i) {
    char path[64];
    std::snprintf(path, sizeof path, "vk.dat/ingame/icon%d.tga", i + 1);
    icons[i] = new MenuSprite(path);
    if (device && !icons[i]->invalid) icons[i]->Upload(device);
  }
}

void RaceScreen::Leave(RenderDevice* device) {
  for (MenuSprite*& icon : icons) {
    if (icon && device) icon->Release(device);
    delete icon;
    icon = nullptr;
  }
}

int RaceScreen::Run(RenderDevice* device, BitmapFont* font, BitmapFont* font2, Keyboard* keyboard) {
  summary = RaceSummary();
  gRaceExit = 0;
  gRaceQuitting = 0;
  if (font) font->scale = 0.8f;
  RaceSession session(this, device, font, font2, keyboard);
  int outcome = session.SetUp();
  int id = 0;
  if (outcome == SetupReady) {
    id = session.Loop();
    session.TearDown(true);
  } else if (outcome == SetupAbandon) {
    session.TearDown(true);
    id = 2;
  } else {
    session.TearDown(false);
    summary.setupFailed = 1;
    id = 0;
  }
  summary.result = id;
  // Read after teardown, so TearDown must leave the damage global and the race clock intact.
  summary.damage = gPlayerCarDamage;
  summary.raceSeconds = GetRaceTimeSeconds();
  return id;
}
