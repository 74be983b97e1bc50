// Mouse services for the input hooks: window pixels turned into the game's
// 640 by 480 logical pixels, and SDL buttons into the game's button bits.
#pragma once
#include <cstdint>

struct AppMessage;

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;

// The 640 by 480 picture is fitted into the window with its aspect kept and
// centred: scale = min(w / 640, h / 480), offset = ((w - 640 scale) / 2,
// (h - 480 scale) / 2). Logical = (window - offset) / scale, clamped to
// 0..639 and 0..479. A window without a size leaves the coordinates as they are
// (still clamped).
void MapWindowToLogical(int windowWidth, int windowHeight, int x, int y, int* lx, int* ly);

// The same for a mouse message, with the size of the message's window; with
// no such window (or no video) the coordinates are used as they are.
void MouseMessagePosition(const AppMessage& msg, int* lx, int* ly);

// SDL's button numbers, as mouse messages carry them.
constexpr int kSdlButtonLeft = 1;
constexpr int kSdlButtonMiddle = 2;
constexpr int kSdlButtonRight = 3;

// Bit of an SDL button number: left 1, right 2, middle 4; 0 for the others.
int MouseButtonBit(int sdlButton);

// Lets the pointer leave the window again (releases any grab).
void ReleaseMouseClip();
