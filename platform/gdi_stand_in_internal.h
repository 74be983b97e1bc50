// The state behind the window-and-drawing stand-in, shared by its two
// halves: windows and their queue (gdi_stand_in.cpp) and bitmaps, contexts
// and raster operations (gdi_stand_in_drawing.cpp). Nothing outside them
// includes this.
#pragma once
#include <memory>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi_stand_in.h"

namespace gdi {

struct WindowRecord {
  std::string className;
  WindowProc proc = nullptr;
  std::string title;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int x = 0, y = 0, width = 0, height = 0;  // screen coordinates for top-level windows, else the parent's client
  Window parent = nullptr;
  std::vector<Window> children;  // bottom first
  void* userData = nullptr;
  int controlId = 0;
  bool visible = false;
  bool minimised = false;
  bool invalid = false;
  bool eraseNeeded = false;
  bool alive = true;
  std::unique_ptr<WindowPresenter> presenter;
};

struct BitmapRecord {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
};

enum class DcKind { Screen, Window, Memory };

struct DcRecord {
  DcKind kind = DcKind::Memory;
  Window window = nullptr;
  Bitmap bitmap = nullptr;
  int originX = 0, originY = 0;  // where (0, 0) of the context lies on the screen
  Rect clip;                     // on the screen
  std::vector<Rect> excluded;    // on the screen
};

namespace internal {


struct Timer {
  Window window;
  uintptr_t id;
  unsigned period;
  uint32_t last;
};

struct State {
  std::map<std::string, WindowProc> classes;
  std::vector<std::unique_ptr<WindowRecord>> records;  // every window made, dead ones kept so handles never repeat
  std::set<Window> live;
  std::vector<Window> topLevels;  // bottom first
  std::deque<QueuedMessage> queue;
  std::vector<Timer> timers;
  Window active = nullptr;
  Window capture = nullptr;
  Point cursor;
  Cursor cursorShape = nullptr;
  Wparam mouseKeys = 0;
  uint32_t (*clock)() = nullptr;
  MessageBoxRecord lastBox;
  std::set<Bitmap> bitmaps;
  std::set<Dc> dcs;
  DesktopSource* source = nullptr;
  bool sourceSet = false;
  bool screenReady = false;
  int screenW = 0, screenH = 0;
  Rect workArea;
  std::vector<uint8_t> screen;
  std::vector<uint8_t> desktop;
  bool watcherAdded = false;
};


State& S();
bool Alive(Window w);
bool IsTopLevel(Window w);
Window TopLevelOf(Window w);
Point Origin(Window w);
Rect ScreenRectOf(Window w);
Rect Intersect(const Rect& a, const Rect& b);
void EnsureScreen();
std::vector<Rect> CoveringRects(Window top);
Rect VisibleClip(Window w);
// Hands a painted top-level window's pixels to its presenter.
void PresentNow(Window w);

}  // namespace internal
}  // namespace gdi
