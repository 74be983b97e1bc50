// The splash surface: the real window behind the GUI library's splash, and
// the desktop picture the stand-in windows start from.
//
// On X11 the desktop is read from the root window, so a splash blended over
// it looks as if its soft edges were see-through; elsewhere (Wayland, no
// display, the offscreen driver) the desktop is black. The surface is a
// borderless window, not in the task bar, placed where the stand-in window
// is and showing its pixels. Without a display no window is made at all, and
// the splash still goes through all its steps in memory.
#pragma once

#include "platform/gdi_stand_in.h"

// The desktop as the stand-in's screen: X11's root window where the program
// runs on X11, else the display's size (640 x 480 without one) in black.
gdi::DesktopSource* PlatformDesktopSource();

// Mirrors the stand-in window onto a borderless window of its own on the
// real display (nothing more than bookkeeping without one). The stand-in
// window owns the surface.
void AttachSplashSurface(gdi::Window window);

// What the surfaces have done in this process (tests look at these): how
// many times one was shown, how many pictures were put on screen, and
// whether one is on screen now.
int SplashSurfaceShows();
int SplashSurfacePresents();
bool SplashSurfaceOnScreen();
// True when the surfaces draw into real windows.
bool SplashSurfaceHasWindow();
