/*
 * Sets an X error handler that logs and returns, and watches SDL's system events for the
 * destruction of one window, for which it queues a single SDL_QUIT. Installing keeps the previous
 * handler and event state in globals; removing puts them back and clears the rest, so the pair can
 * run again for a new window. Where SDL has no X11 support the three functions do nothing.
 */
#include "drivers/gl/x11_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);
using XSyncFn = int (*)(Display*, Bool);

bool gInstalled = false;
bool gLost = false;
Window gWindow = 0;
XSetErrorHandlerFn gSetHandler = nullptr;
XSyncFn gSync = nullptr;
Display* gDisplay = nullptr;
XErrorHandlerFn gPreviousHandler = nullptr;
Uint8 gPreviousSysWmState = SDL_DISABLE;

// Xlib ignores the result; returning at all is what keeps the process running. The count lasts for
// the whole run, so three lines are printed at most, even across several installs.
int LogXError(Display*, XErrorEvent* e) {
  static int logged = 0;
  if (logged < 3) {
    ++logged;
    std::printf("d3d.vd: X error %d on request %d.%d ignored\n", e ? e->error_code : 0, e ? e->request_code : 0,
                e ? e->minor_code : 0);
    std::fflush(stdout);
  }
  return 0;
}

int WatchEvents(void*, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || !event->syswm.msg) return 1;
  const SDL_SysWMmsg* msg = event->syswm.msg;
  if (msg->subsystem != SDL_SYSWM_X11) return 1;
  const XEvent& x = msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == gWindow && !gLost) {
    gLost = true;
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return 1;
}

}  // namespace

void InstallX11Guard(SDL_Window* window) {
  if (gInstalled || !window) return;
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gWindow = info.info.x11.window;
  gDisplay = info.info.x11.display;
  gLost = false;
  // RTLD_NOLOAD finds Xlib only if it is already in the process, so no second library is loaded
  // just for the handler.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  void* lib = x11 ? x11 : RTLD_DEFAULT;
  gSetHandler = reinterpret_cast<XSetErrorHandlerFn>(dlsym(lib, "XSetErrorHandler"));
  gSync = reinterpret_cast<XSyncFn>(dlsym(lib, "XSync"));
  if (gSetHandler) gPreviousHandler = gSetHandler(LogXError);
  // This drops only the reference taken above; the earlier load keeps the function pointers valid.
  if (x11) dlclose(x11);
  gPreviousSysWmState = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(WatchEvents, nullptr);
  gInstalled = true;
}

bool X11WindowLost() { return gLost; }

void RemoveX11Guard() {
  if (!gInstalled) return;
  SDL_DelEventWatch(WatchEvents, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, gPreviousSysWmState);
  // The errors about a dead window are collected here, while the logging
  // handler is still in place.
  if (gSync && gDisplay) gSync(gDisplay, False);
  if (gSetHandler) gSetHandler(gPreviousHandler);
  gSetHandler = nullptr;
  gSync = nullptr;
  gDisplay = nullptr;
  gPreviousHandler = nullptr;
  gWindow = 0;
  gLost = false;
  gInstalled = false;
}

#else

void InstallX11Guard(SDL_Window*) {}
bool X11WindowLost() { return false; }
void RemoveX11Guard() {}

#endif
