/*
 * Picks the random backgrounds, writes the status line and draws the swaying backdrop for the menu
 * screens. The choices and the backdrop sprite live in globals, so one screen at a time can use
 * them. PickBackground has to run before PickSecondBackground, and the draw calls do nothing until
 * LoadHotwiredBackdrop has made the sprite. Both draw functions share one loop and differ in where
 * the copies sway.
 */
#include "frontend/menu_frame.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/timer.h"
#include "menu/bitmap_font.h"
#include "menu/menu_helpers.h"
#include "menu/menu_sprite.h"
#include "race/career.h"

const char* const gBackgroundPaths[kBackgroundCount] = {
    "zd.dat/bg/bg01.jpg", "zd.dat/bg/bg02.jpg", "zd.dat/bg/bg03.jpg", "zd.dat/bg/bg04.jpg",
    "zd.dat/bg/bg05.jpg", "zd.dat/bg/bg06.jpg", "zd.dat/bg/bg07.jpg", "zd.dat/bg/bg08.jpg",
};
int gBackgroundIndex = 0;
int gSecondBackgroundIndex = 1;
MenuSprite* gHotwiredImage = nullptr;

const char* PickBackground() {
  gBackgroundIndex = NextRandom() % kBackgroundCount;
  return gBackgroundPaths[gBackgroundIndex];
}

// Draws again until the index differs from gBackgroundIndex, so it needs at least two backgrounds
// to end.
const char* PickSecondBackground() {
  int index;
  do {
    index = NextRandom() % kBackgroundCount;
  } while (index == gBackgroundIndex);
  gSecondBackgroundIndex = index;
  return gBackgroundPaths[index];
}

CareerState* GetCareerState() { return gCareerState; }

BitmapFont* GetDebugFont() { return gDebugFont; }

// The cast drops the fraction: an edge of 210 and a width of 50.5 give 159.
int RightAlignedX(BitmapFont* font, int rightEdge, const char* text) {
  return int(float(rightEdge) - font->TextWidth(text));
}

void DrawStatusLine(RenderDevice* device) {
  CareerState* career = GetCareerState();
  BitmapFont* font = GetDebugFont();
  if (!career || !font) return;
  font->scale = 1.0f;
  font->DrawTextF(device, 64, 1, "Your Money:");
  char cash[64];
  std::snprintf(cash, sizeof cash, "%.1f Cr", double(career->cash));
  font->DrawTextF(device, RightAlignedX(font, 210, cash), 1, "%s", cash);
  font->DrawTextF(device, 250, 1, "Day %d", int(career->day));
  // The diary is the player's own words: text, never a format.
  char diary[sizeof career->crimeDiary + 1];
  // The precision stops the read at the end of the field, so a diary that fills it without a
  // terminator is still copied whole; the extra byte in the buffer holds the terminator.
  std::snprintf(diary, sizeof diary, "%.*s", int(sizeof career->crimeDiary), career->crimeDiary);
  font->DrawTextF(device, RightAlignedX(font, 576, diary), 1, "%s", diary);
}

void LoadHotwiredBackdrop(RenderDevice* device) {
  // A second load without a free in between would otherwise leak the first sprite.
  FreeHotwiredBackdrop(device);
  gHotwiredImage = new (std::nothrow) MenuSprite("zd.dat/hotwired.jpg");
  if (!gHotwiredImage) return;
  gHotwiredImage->Upload(device);
  if (gHotwiredImage->material) gHotwiredImage->material->SetBlend(1, 1);
}

namespace {

// The corner phases every swaying title picture breathes with.
constexpr float kCornerRate[4] = {0.017f, 0.013f, 0.012f, 0.015f};
constexpr float kCornerPhase[4] = {1.1f, 2.1f, 3.1f, 4.1f};

// Corner brightness runs from 0.2 to 0.8 times brightness, and the scale s from 0.2 to 1.
// Subtracting 128 * s turns a centre into a top-left corner: centred at t = 0, s is about 0.27, so
// the first pair starts at x = 285, y = 205.
void DrawBackdropPairs(RenderDevice* device, TextEffect* effect, float t, float brightness, bool centred) {
  MenuSprite* sprite = gHotwiredImage;
  if (!sprite || !device) return;
  device->SetFramePhase(1);
  for (int pair = 0; pair < 6; ++pair) {
    for (int c = 0; c < 4; ++c)
      sprite->brightness[c] = (0.5f + 0.3f * float(std::sin(double(kCornerRate[c]) * t + kCornerPhase[c]))) * brightness;
    const float s = 0.6f + 0.4f * float(std::sin(0.008 * t + 4.1));
    int x, y;
    if (centred) {
      x = int(100.0f * float(std::sin(0.015 * t)) - 128.0f * s + 320.0f);
      y = int(100.0f * float(std::sin(0.011 * t)) - 128.0f * s + 240.0f);
    } else {
      x = int(40.0f * float(std::sin(0.015 * t)) - 104.0f * s);
      y = int(40.0f * float(std::sin(0.011 * t)) - 104.0f * s);
    }
    // Already at the end of its flight.
    StartSpriteFlight(-50000, s, sprite, x, y);
    // Both copies of a pair share place, scale and brightness; the opposite spin alone tells them
    // apart.
    DrawMenuSprite(device, 0, 0.001f, effect, 8.0f * t, sprite);
    DrawMenuSprite(device, 0, 0.001f, effect, -8.0f * t, sprite);
    t = t + kBackdropTimeStep;
  }
}

}  // namespace

void DrawHotwiredBackdrop(RenderDevice* device, TextEffect* effect, float t, float brightness) {
  DrawBackdropPairs(device, effect, t, brightness, false);
}

void DrawHotwiredBackdropCentred(RenderDevice* device, TextEffect* effect, float t, float brightness) {
  DrawBackdropPairs(device, effect, t, brightness, true);
}

void FreeHotwiredBackdrop(RenderDevice* device) {
  if (!gHotwiredImage) return;
  gHotwiredImage->Release(device);
  delete gHotwiredImage;
  // Null makes a second free, or a draw after it, do nothing.
  gHotwiredImage = nullptr;
}
