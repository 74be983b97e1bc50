/*
 * Computes positions, colours and scales for the menu backgrounds, texts and sprites, mostly as
 * sine waves of the screen's animation time. Apart from the fade levels, which the caller holds,
 * nothing is accumulated between calls: the same t gives the same sway. Backgrounds go through one
 * shared routine with a table of two looks, while texts and sprites get their fields set here and
 * are then queued, started or drawn by their own classes.
 */
#include "menu/menu_helpers.h"

#include <cmath>

#include "engine/material.h"
#include "engine/math3d.h"
#include "engine/render_device.h"
#include "menu/bitmap_font.h"
#include "menu/menu_sprite.h"
#include "menu/text_effect.h"
#include "menu/tiled_image.h"

namespace {

float Sin(double k, float t, double phase = 0.0) { return float(std::sin(k * double(t) + phase)); }

// (sin (k t + p) + 1) / 2: a colour channel breathing between 0 and 1.
float Wave(double k, float t, double phase) { return (Sin(k, t, phase) + 1.0f) / 2.0f; }

// Rates are radians per millisecond of t. Seams are ordered x, y and edges left, top, right,
// bottom.
struct BackgroundLook {
  float depth;
  double colourRates[3][3];  // top-right, bottom-left, bottom-right; red, green, blue
  double colourPhase[3];
  double seamRate[2], seamPhase;
  double edgeRate[4], edgePhase;
  float edgeOffset[4];
};

// The edge offsets exceed or equal the swing of 10 pixels, so a 640 x 480 screen stays covered:
// the first look's left edge moves between -20 and 0, its right edge between 640 and 660.
const BackgroundLook kLooks[2] = {
    {2000.0f,
     {{0.019, 0.017, 0.01}, {0.018, 0.011, 0.018}, {0.015, 0.013, 0.014}},
     {1, 2, 3},
     {0.0051, 0.0058},
     0,
     {0.0014, 0.0017, 0.0013, 0.0017},
     0,
     {-10, -10, 650, 490}},
    {0.8f,
     {{0.011, 0.016, 0.011}, {0.013, 0.012, 0.013}, {0.012, 0.011, 0.014}},
     {4, 5, 6},
     {0.0048, 0.0061},
     5,
     {0.0011, 0.0013, 0.0012, 0.0016},
     5,
     {-15, -15, 655, 495}},
};

// A null image skips only the drawing; the frame phase and the transform state are still set for
// what follows.
void DrawBackground(RenderDevice* device, TiledImage* image, int which, float g, float b, float t) {
  if (!device) return;
  device->SetState(kStateTransform, 0);
  TiledImageCorners corners;
  ScreenRect rect;
  float seamX = 0, seamY = 0;
  MenuBackgroundCorners(which, g, b, t, &corners, &rect, &seamX, &seamY);
  if (image) {
    image->seamX = seamX;
    image->seamY = seamY;
    image->Draw(device, rect, corners);
  }
  device->SetFramePhase(1);
  device->SetState(kStateTransform, 1);
}

}  // namespace

// Corner 0 is the plain grey g, which is why the table's three colour rows land in corners 1 to 3.
// With b = 0.5 their peaks are 0.45, 0.4 and 0.7.
void MenuBackgroundCorners(int which, float g, float b, float t, TiledImageCorners* k, ScreenRect* rect,
                           float* seamX, float* seamY) {
  const BackgroundLook& look = kLooks[which ? 1 : 0];
  const float level[3] = {0.9f * b, 0.8f * b, 0.7f};  // the bottom-right corner ignores the brightness
  for (int i = 0; i < 4; ++i) {
    k->depth[i] = look.depth;
    k->alpha[i] = 1.0f;
  }
  k->colour[0][0] = k->colour[0][1] = k->colour[0][2] = g;
  for (int c = 0; c < 3; ++c)
    for (int ch = 0; ch < 3; ++ch) k->colour[c + 1][ch] = level[c] * Wave(look.colourRates[c][ch], t, look.colourPhase[c]);
  *seamX = 32.0f * Sin(look.seamRate[0], t, look.seamPhase);
  *seamY = 32.0f * Sin(look.seamRate[1], t, look.seamPhase);
  rect->left = 10.0f * Sin(look.edgeRate[0], t, look.edgePhase) + look.edgeOffset[0];
  rect->top = 10.0f * Sin(look.edgeRate[1], t, look.edgePhase) + look.edgeOffset[1];
  rect->right = 10.0f * Sin(look.edgeRate[2], t, look.edgePhase) + look.edgeOffset[2];
  rect->bottom = 10.0f * Sin(look.edgeRate[3], t, look.edgePhase) + look.edgeOffset[3];
}

void DrawMenuBackground(RenderDevice* device, TiledImage* image, float g, float b, float t) {
  DrawBackground(device, image, 0, g, b, t);
}

void DrawMenuBackground2(RenderDevice* device, TiledImage* image, float g, float b, float t) {
  DrawBackground(device, image, 1, g, b, t);
}

void ApplyOverlayMaterial(TiledImage* image) {
  if (!image) return;
  Material overlay;
  overlay.SetShadeMode(2);
  overlay.SetTransparency(0);
  overlay.SetBlend(2, 6);
  image->SetMaterial(overlay);
}

void SwayTextEffect(TextEffect* effect, float t) {
  if (!effect) return;
  effect->wobbleX = 16.0f * Sin(0.0051, t);
  effect->wobbleY = 16.0f * Sin(0.0058, t);
  const float c = 128.0f * Sin(0.0035, t);
  // The sway dies out as the slide grows. With c = 128 the centre is at 448 for slide 0, at 128 +
  // 416 + 320 = 864 for 0.5 and at 1280 for 1.
  effect->centreX = c + (960.0f - c) * effect->slide + 320.0f;
  effect->centreY = 128.0f * Sin(0.0031, t) + 240.0f;
}

void QueueMenuText(TextEffect* effect, BitmapFont* font, int delayMs, int x, int y, float scale, const char* text) {
  if (!effect) return;
  effect->startScale = 0.2f;
  effect->endScale = scale;
  Vec3 from(-100, 480, 0.1f), to(float(x), float(y), 0.8f);
  effect->QueueText(text, delayMs, from, to, font);
}

// The scale goes into the font before the text is measured. The left edge is cut to a whole pixel:
// centre 320 and width 101 give 269.
void QueueCentredText(TextEffect* effect, BitmapFont* font, int delayMs, int centreX, int y, float scale,
                      const char* text) {
  if (!font) return;
  font->scale = scale;
  QueueMenuText(effect, font, delayMs, int(float(centreX) - font->TextWidth(text) / 2), y, scale, text);
}

void StartSpriteFlight(int delayMs, float scale, MenuSprite* sprite, int x, int y) {
  if (!sprite) return;
  sprite->endScale = scale;
  sprite->startScale = 0.1f;
  sprite->StartFlight(delayMs, Vec3(-100, 280, 0.1f), Vec3(float(x), float(y), 0.8f));
}

// A fixed sprite wobbles by up to 16 pixels around a still anchor at (320, 240); any other has no
// wobble and its anchor sways instead. The angle is spin x t, not a running sum, and spin 0 leaves
// the rotation as it was.
void DrawMenuSprite(RenderDevice* device, int fixed, float spin, TextEffect* effect, float t, MenuSprite* sprite) {
  if (!sprite) return;
  if (fixed) {
    sprite->wobbleX = 16.0f * Sin(0.0051, t);
    sprite->wobbleY = 16.0f * Sin(0.0058, t);
  } else {
    sprite->wobbleX = sprite->wobbleY = 0;
  }
  if (spin != 0) sprite->SetRotation(spin * t);
  // Only exactly 1 counts as fully shown. Below that the anchor follows the effect, or stays where
  // it last was when there is none.
  if (sprite->fade == 1.0f) {
    sprite->anchorX = fixed ? 320.0f : 128.0f * Sin(0.0035, t) + 320.0f;
    sprite->anchorY = fixed ? 240.0f : 128.0f * Sin(0.0031, t) + 240.0f;
  } else if (effect) {
    // Shrinks into the centre that the text slides away with.
    sprite->anchorX = effect->centreX;
    sprite->anchorY = effect->centreY;
  }
  sprite->Draw(device);
}

// Only one stage moves per call and the overshoot is dropped: 600 ms from A = 0 gives 1.2, cut to
// 1, and B starts with the next call. Turning round midway continues from the current values.
void StepTwoStageFade(int out, float* a, float* b, float dtMs) {
  if (!a || !b) return;
  const float step = 0.002f * dtMs;
  if (!out) {
    if (*a < 1) {
      *a += step;
      if (*a > 1) *a = 1;
    } else if (*b < 1) {
      *b += step;
      if (*b > 1) *b = 1;
    }
  } else {
    if (*b > 0) {
      *b -= step;
      if (*b < 0) *b = 0;
    } else if (*a > 0) {
      *a -= step;
      if (*a < 0) *a = 0;
    }
  }
}
