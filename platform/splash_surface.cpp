#include "platform/splash_surface.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/system.h"

namespace {

// gShows counts changes from hidden to shown, gPresents counts calls of Present with or without a
// window, and gOnScreen is the number of surfaces shown now.
int gShows = 0;
int gPresents = 0;
int gOnScreen = 0;

// The program draws on X11 when a display is named and SDL is not told to
// use another driver.
bool OnX11() {
  if (!HaveDisplay()) return false;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !driver || !*driver || std::strcmp(driver, "x11") == 0;
}

// Xlib's default handler ends the program on an error such as a failed XGetImage. With this one
// the call just returns null.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Position of the lowest set bit: 0xF800 gives 11. An empty mask gives 0 instead of looping for
// ever.
int MaskShift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Length of the run of ones that starts at the lowest set bit: 0xF800 gives 5.
int MaskBits(unsigned long mask) {
  mask >>= MaskShift(mask);
  int b = 0;
  while (mask & 1) {
    mask >>= 1;
    ++b;
  }
  return b;
}

// Brings a colour channel to 8 bits. Wider ones lose their low bits, so 1023 of 10 bits becomes
// 255; narrower ones are stretched over the full range, so 16 of 5 bits becomes 16 * 255 / 31 =
// 131.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  unsigned long v = (pixel & mask) >> MaskShift(mask);
  int bits = MaskBits(mask);
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  return uint8_t((v * 255) / ((1ul << bits) - 1));
}

// Each call opens and closes its own X connection, so it works whether or not SDL's video is
// running.
class X11Desktop : public gdi::DesktopSource {
 public:
  bool Size(int* width, int* height, gdi::Rect* workArea) override {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int screen = DefaultScreen(d);
    *width = DisplayWidth(d, screen);
    *height = DisplayHeight(d, screen);
    *workArea = {0, 0, *width, *height};
    // The work area a window manager publishes, when there is one.
    Atom prop = XInternAtom(d, "_NET_WORKAREA", True);
    // The lookup does not create the atom, so None means that no client has named it on this
    // server.
    if (prop != None) {
      Atom type;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, RootWindow(d, screen), prop, 0, 4, False, XA_CARDINAL, &type, &format, &items,
                             &after, &data) == Success &&
          data && format == 32 && items >= 4) {
        // Xlib hands format 32 items over as longs, whatever the size of a long. They are x, y,
        // width and height, turned into edges here: 0, 30, 1920, 1050 becomes 0, 30, 1920, 1080.
        long* v = reinterpret_cast<long*>(data);
        if (v[2] > 0 && v[3] > 0) *workArea = {int(v[0]), int(v[1]), int(v[0] + v[2]), int(v[1] + v[3])};
      }
      if (data) XFree(data);
    }
    XCloseDisplay(d);
    return true;
  }

  bool Capture(int x, int y, int width, int height, uint8_t* bgr) override {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    bool ok = false;
    if (image) {
      for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
          unsigned long p = XGetPixel(image, i, j);
          // Rows are packed without padding, so the caller's buffer needs width * height * 3
          // bytes. In a picture 10 wide, pixel (2, 1) starts at (10 + 2) * 3 = 36.
          uint8_t* q = bgr + (size_t(j) * size_t(width) + size_t(i)) * 3;
          q[0] = Channel(p, image->blue_mask);
          q[1] = Channel(p, image->green_mask);
          q[2] = Channel(p, image->red_mask);
        }
      XDestroyImage(image);
      ok = true;
    }
    // Makes late errors arrive while they are still ignored; the handler is shared by the whole
    // process and is put back right after.
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return ok;
  }
};

// A display that is not X11: its size from SDL, its pixels black.
class BlackDesktop : public gdi::DesktopSource {
 public:
  bool Size(int* width, int* height, gdi::Rect* workArea) override {
    if (!HaveDisplay()) return false;
    // Video is started only for this query when it was not running, and then stopped again; a
    // running one is left alone.
    bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Rect full, usable;
    bool ok = SDL_GetDisplayBounds(0, &full) == 0;
    if (ok) {
      *width = full.w;
      *height = full.h;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        *workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
      else
        *workArea = {0, 0, full.w, full.h};
    }
    if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
  }
  bool Capture(int, int, int width, int height, uint8_t* bgr) override {
    std::memset(bgr, 0, size_t(width) * size_t(height) * 3);
    return true;
  }
};

// Keeps the shown state apart from the window, so that Show and Hide stay balanced in the counters
// when video could not start.
class SplashSurface : public gdi::WindowPresenter {
 public:
  SplashSurface() {
    if (!HaveDisplay()) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    video_ = true;
  }
  ~SplashSurface() override {
    // Hide takes a surface still shown out of gOnScreen. The window has to go before the video
    // subsystem it belongs to.
    Hide();
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Show(const gdi::Rect& r) override {
    // A second Show without a Hide moves and resizes the window but is not counted again.
    if (!shown_) ++gShows;
    if (!shown_) ++gOnScreen;
    shown_ = true;
    if (!video_) return;
    if (!window_) {
      // Created hidden, and at least 1 by 1, then shown below by the same call that serves an
      // existing window.
      window_ = SDL_CreateWindow("", r.left, r.top, r.Width() > 0 ? r.Width() : 1, r.Height() > 0 ? r.Height() : 1,
                                 SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR |
                                     SDL_WINDOW_ALWAYS_ON_TOP);
      if (!window_) return;
    } else {
      SDL_SetWindowPosition(window_, r.left, r.top);
      SDL_SetWindowSize(window_, r.Width(), r.Height());
    }
    SDL_ShowWindow(window_);
  }

  void Hide() override {
    if (shown_) --gOnScreen;
    shown_ = false;
    if (window_) SDL_HideWindow(window_);
  }

  void Present(const gdi::Rect& r, const uint8_t* bgr) override {
    ++gPresents;
    if (!window_ || r.Empty()) return;
    // Fetched for each picture, because a resize in Show makes the earlier window surface invalid.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    // The surface borrows the caller's pixels without copying them, so it is freed before
    // returning. The blit only reads them, which is why the const can be cast away.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgr), r.Width(), r.Height(), 24,
                                                              r.Width() * 3, SDL_PIXELFORMAT_BGR24);
    if (!picture) return;
    SDL_BlitSurface(picture, nullptr, target, nullptr);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  bool video_ = false;
  bool shown_ = false;
  SDL_Window* window_ = nullptr;
};

}  // namespace

gdi::DesktopSource* PlatformDesktopSource() {
  // Both sources live as long as the program, so callers must not delete the result.
  static X11Desktop x11;
  static BlackDesktop black;
  if (OnX11()) return &x11;
  return &black;
}

void AttachSplashSurface(gdi::Window window) {
  if (!gdi::IsWindow(window)) return;
  gdi::SetWindowPresenter(window, new SplashSurface());
}

int SplashSurfaceShows() { return gShows; }
int SplashSurfacePresents() { return gPresents; }
bool SplashSurfaceOnScreen() { return gOnScreen > 0; }
bool SplashSurfaceHasWindow() { return HaveDisplay(); }
