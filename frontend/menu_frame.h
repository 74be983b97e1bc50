// What every menu screen shares: the random choice of its two backgrounds,
// the "hotwired" backdrop that sways behind the text, the status line with
// the player's money, day and crime diary, and the getters of the career
// and the debug font.
//
// The one thing to know: the two backgrounds of a screen are always two
// different pictures, and the backdrop is one sprite drawn twelve times a
// frame at times a long way apart, so its copies never move together.
#pragma once

class BitmapFont;
class CareerState;
class MenuSprite;
class RenderDevice;
class TextEffect;

constexpr int kBackgroundCount = 8;
// "zd.dat/bg/bg01.jpg" to "zd.dat/bg/bg08.jpg".
extern const char* const gBackgroundPaths[kBackgroundCount];
extern int gBackgroundIndex;
extern int gSecondBackgroundIndex;
// "zd.dat/hotwired.jpg", between a menu screen's Enter and its Leave.
extern MenuSprite* gHotwiredImage;

// A random background, remembered in gBackgroundIndex.
const char* PickBackground();
// A random background other than the one PickBackground chose last.
const char* PickSecondBackground();

CareerState* GetCareerState();
BitmapFont* GetDebugFont();

// "Your Money:", the cash right-aligned at x = 210, the day and the crime
// diary right-aligned at x = 576, in the debug font along the top edge.
// Nothing without a career or a debug font.
void DrawStatusLine(RenderDevice* device);
// Where the status line's right-aligned texts start: the edge minus the
// text's width, cut to whole pixels.
int RightAlignedX(BitmapFont* font, int rightEdge, const char* text);

// Loads and uploads the backdrop and makes it additive.
void LoadHotwiredBackdrop(RenderDevice* device);
// Six pairs of copies, swaying about the upper left, each pair turning both
// ways; brightness scales the copies' corners. Sprites shrink into the
// effect's centre while they fade.
void DrawHotwiredBackdrop(RenderDevice* device, TextEffect* effect, float t, float brightness);
// The same swaying about the centre of the screen (the title screen).
void DrawHotwiredBackdropCentred(RenderDevice* device, TextEffect* effect, float t, float brightness);
void FreeHotwiredBackdrop(RenderDevice* device);

// The time step between the backdrop's six pairs, added in single precision
// as the backdrop always was: at large times it is not exactly this.
constexpr float kBackdropTimeStep = 999995.3125f;
