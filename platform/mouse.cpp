/*
 * Turns window pixels into logical pixels and button numbers into bits, with MouseMessagePosition
 * looking up the window's size and leaving the arithmetic to MapWindowToLogical.
 */
#include "platform/mouse.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/events.h"

static_assert(kSdlButtonLeft == SDL_BUTTON_LEFT && kSdlButtonMiddle == SDL_BUTTON_MIDDLE &&
              kSdlButtonRight == SDL_BUTTON_RIGHT);

void MapWindowToLogical(int windowWidth, int windowHeight, int x, int y, int* lx, int* ly) {
  int outX = x, outY = y;
  if (windowWidth > 0 && windowHeight > 0) {
    // A 1280 by 720 window gives min(2, 1.5) = 1.5 with offsets 160 and 0, so window x 400 becomes
    // logical 160.
    double scale = std::min(double(windowWidth) / kLogicalWidth, double(windowHeight) / kLogicalHeight);
    double offsetX = (windowWidth - kLogicalWidth * scale) / 2.0;
    double offsetY = (windowHeight - kLogicalHeight * scale) / 2.0;
    outX = int(std::floor((x - offsetX) / scale));
    outY = int(std::floor((y - offsetY) / scale));
  }
  if (lx) *lx = std::clamp(outX, 0, kLogicalWidth - 1);
  if (ly) *ly = std::clamp(outY, 0, kLogicalHeight - 1);
}

void MouseMessagePosition(const AppMessage& msg, int* lx, int* ly) {
  // The size stays 0 by 0 when video is off or the window is gone, which makes MapWindowToLogical
  // skip the scaling and only clamp.
  int w = 0, h = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    if (SDL_Window* window = SDL_GetWindowFromID(msg.windowId)) SDL_GetWindowSize(window, &w, &h);
  }
  MapWindowToLogical(w, h, msg.x, msg.y, lx, ly);
}

int MouseButtonBit(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

void ReleaseMouseClip() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (SDL_Window* window = SDL_GetGrabbedWindow()) SDL_SetWindowGrab(window, SDL_FALSE);
}
