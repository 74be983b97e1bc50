// Keeps the game alive when its X window is destroyed under it (a window
// manager gone wild, `xdotool windowclose`): X protocol errors are logged
// instead of ending the process, and the destruction is turned into a quit
// message so the game tears down in order. Nothing happens on other video
// drivers.
#pragma once

struct SDL_Window;

void InstallX11Guard(SDL_Window* window);
// True once the guarded window has been destroyed from outside.
bool X11WindowLost();
// Call after the window is destroyed: stops watching and restores the
// previous X error handler.
void RemoveX11Guard();
