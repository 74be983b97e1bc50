// The shared look of every menu: two full-screen backgrounds that breathe in
// colour and wobble at their seams and edges, text that flies in from the
// lower left, sprites that fly in or sway, a text effect that sways and
// slides off to the right when its page ends, and a two-stage fade.
//
// Every t below is the calling screen's animation time in milliseconds.
#pragma once

class BitmapFont;
class MenuSprite;
class RenderDevice;
class TextEffect;
class TiledImage;
struct TiledImageCorners;
struct ScreenRect;

// The first background at depth 2000, grey level g at the top-left corner
// and colours breathing at brightness b in the others.
void DrawMenuBackground(RenderDevice* device, TiledImage* image, float g, float b, float t);
// The second background at depth 0.8, drawn over the first.
void DrawMenuBackground2(RenderDevice* device, TiledImage* image, float g, float b, float t);
// The corners and screen rectangle the two backgrounds are drawn with.
void MenuBackgroundCorners(int which, float g, float b, float t, TiledImageCorners* corners, ScreenRect* rect,
                           float* seamX, float* seamY);
// Blend (2, 6) on every tile, so the second background mixes with the first.
void ApplyOverlayMaterial(TiledImage* image);
// Wobble and a centre that sways, and slides out to the right with the
// effect's slide (x 1280 at slide 1).
void SwayTextEffect(TextEffect* effect, float t);
// From (-100, 480) at start scale 0.2 to (x, y) at the given scale.
void QueueMenuText(TextEffect* effect, BitmapFont* font, int delayMs, int x, int y, float scale, const char* text);
// The same with x the centre of the text; the font keeps the scale.
void QueueCentredText(TextEffect* effect, BitmapFont* font, int delayMs, int centreX, int y, float scale,
                      const char* text);
// From (-100, 280) at scale 0.1 to (x, y) at the given scale.
void StartSpriteFlight(int delayMs, float scale, MenuSprite* sprite, int x, int y);
// Places and draws a sprite: swaying unless fixed, turning with spin, and
// shrinking into the effect's centre while it fades.
void DrawMenuSprite(RenderDevice* device, int fixed, float spin, TextEffect* effect, float t, MenuSprite* sprite);
// One step: fading in raises A to 1, then B; fading out lowers B to 0,
// then A; 0.002 per elapsed ms, so 500 ms a stage.
void StepTwoStageFade(int out, float* a, float* b, float dtMs);
