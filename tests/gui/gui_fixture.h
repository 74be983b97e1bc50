// What the GUI tests share: the library started once in the test process on
// a fixed desktop (640 x 480, the bottom 40 rows a task bar), plain pictures,
// reading the screen, and a window that records what it is sent.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/wobject.h"
#include "media/image.h"
#include "platform/gdi_stand_in.h"

namespace guitest {

// The desktop the tests start from: a gray gradient, so that a blend over it
// can be computed.
inline uint8_t DesktopByte(int x, int y, int c) { return uint8_t((x + 2 * y + 40 * c) & 255); }

class TestDesktop : public gdi::DesktopSource {
 public:
  bool Size(int* w, int* h, gdi::Rect* work) override {
    *w = 640;
    *h = 480;
    *work = {0, 0, 640, 440};
    return true;
  }
  bool Capture(int x, int y, int w, int h, uint8_t* bgr) override {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        for (int c = 0; c < 3; ++c) bgr[(size_t(j) * w + i) * 3 + c] = DesktopByte(x + i, y + j, c);
    return true;
  }
};

// A module of this test process, so that its lock does not meet another's.
inline void* TestModule() {
  static std::string path = "/tmp/kestrel-gui-test/" + std::to_string(getpid()) + "/game";
  static WObjectModule module{path.c_str()};
  return &module;
}

// Starts the library the first time (on the test desktop); it stays started.
inline WObjectLibrary* StartGui() {
  static WObjectLibrary* library = nullptr;
  if (!library) {
    static TestDesktop desktop;
    gdi::SetDesktopSource(&desktop);
    library = new WObjectLibrary(TestModule(), 0);
  }
  return library;
}

// Puts the desktop back on the whole screen and forgets what waits.
inline void ClearScreen() {
  uint8_t* s = gdi::MutableScreenPixels();
  for (int y = 0; y < gdi::ScreenHeight(); ++y)
    for (int x = 0; x < gdi::ScreenWidth(); ++x)
      for (int c = 0; c < 3; ++c) s[(size_t(y) * gdi::ScreenWidth() + x) * 3 + c] = DesktopByte(x, y, c);
  gdi::PumpMessages();
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb ScreenAt(int x, int y) {
  const uint8_t* p = gdi::ScreenPixels() + (size_t(y) * gdi::ScreenWidth() + x) * 3;
  return {p[2], p[1], p[0]};
}

inline Rgb DcAt(gdi::Dc dc, int x, int y) {
  uint32_t c = gdi::GetPixel(dc, x, y);
  return {gdi::ColorRed(c), gdi::ColorGreen(c), gdi::ColorBlue(c)};
}

// A picture of one colour (Rgb24, or Argb32 with the given alpha).
inline Image* Solid(int w, int h, int r, int g, int b, int alpha = -1) {
  Image* img = new Image(w, h, alpha < 0 ? Rgb24 : Argb32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img->pixels + size_t(y) * img->bytesPerRow + size_t(x) * img->bytesPerPixel;
      p[0] = uint8_t(b);
      p[1] = uint8_t(g);
      p[2] = uint8_t(r);
      if (alpha >= 0) p[3] = uint8_t(alpha);
    }
  return img;
}

// A top-level window that records every message of the library's range.
struct Recorded {
  unsigned message;
  gdi::Wparam wparam;
  gdi::Lparam lparam;
};
inline std::vector<Recorded>& Records() {
  static std::vector<Recorded> r;
  return r;
}
inline gdi::Lresult RecordingProc(gdi::Window w, unsigned m, gdi::Wparam wp, gdi::Lparam lp) {
  if (m >= gdi::kMsgUser) Records().push_back({m, wp, lp});
  if (m == gdi::kMsgEraseBackground) return 1;
  return gdi::DefWindowProc(w, m, wp, lp);
}
inline gdi::Window MakeHostWindow(int x, int y, int w, int h) {
  gdi::RegisterWindowClass("GuiTestHost", RecordingProc);
  gdi::Window win = gdi::CreateWindow(0, "GuiTestHost", "host", gdi::kStylePopup | gdi::kStyleClipChildren, x, y, w, h,
                                      nullptr, 0, nullptr);
  gdi::ShowWindow(win, gdi::kShowNormal);
  return win;
}

// A clock the tests move by hand.
inline uint32_t& ClockMs() {
  static uint32_t ms = 1000;
  return ms;
}
inline uint32_t ReadClock() { return ClockMs(); }

}  // namespace guitest

// Death tests here check what a fresh process does: they run the test
// program again rather than fork one that has the library started already.
namespace guitest {
inline void FreshDeathTests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
}  // namespace guitest
