/*
 * Keeps a small windowing system in memory: window records, stacking order, a message queue,
 * timers, mouse input and a screen image of three bytes a pixel. Mouse input is posted to the
 * queue, PeekMessage adds paints and due timers, and SendMessage calls a window's procedure
 * directly. PresentNow copies a top-level window's part of the shared screen to its presenter, if
 * it has one. Everything sits in the single State behind S(), without locks. A procedure may
 * destroy windows while it runs, so code here tests Alive again after sending and walks copies of
 * the lists.
 */
#include "platform/gdi_stand_in.h"
#include "platform/gdi_stand_in_internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/events.h"
#include "platform/splash_surface.h"
#include "platform/system.h"

namespace gdi {
namespace internal {

State& S() {
  static State* state = new State();  // lives until the process ends
  return *state;
}

uint32_t Now() { return S().clock ? S().clock() : ReadTickCountMs(); }

// Changes ASCII letters only, whatever the locale, and turns null into an empty string. Class
// names are stored and looked up in this form, so their case does not matter.
std::string Lower(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// A popup with a parent is only owned by it: it has screen coordinates and is listed in topLevels,
// not among the parent's children. When this returns false the parent is non-null, which Origin
// and VisibleClip rely on.
bool IsTopLevel(Window w) { return !w->parent || (w->style & kStylePopup) || !(w->style & kStyleChild); }

Window TopLevelOf(Window w) {
  while (w && !IsTopLevel(w)) w = w->parent;
  return w;
}

// Adds up offsets as far as the top-level window: a child at (10, 5) in a child at (20, 30) of a
// window at (100, 100) starts at (130, 135).
Point Origin(Window w) {
  if (IsTopLevel(w)) return {w->x, w->y};
  Point p = Origin(w->parent);
  return {p.x + w->x, p.y + w->y};
}

Rect ScreenRectOf(Window w) {
  Point o = Origin(w);
  return {o.x, o.y, o.x + w->width, o.y + w->height};
}

// Rectangles that do not meet give crossed edges, such as left 20 and right 10; these become a
// plain empty Rect so that no negative size gets out.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.Empty()) return Rect{};
  return r;
}

// Runs on first need and again after ResetStandIn, which clears screenReady.
void EnsureScreen() {
  State& s = S();
  if (s.screenReady) return;
  int w = 0, h = 0;
  Rect work;
  // sourceSet tells a source deliberately set to null, which leads to the 640 by 480 fallback,
  // from one never set, which means the platform's own.
  DesktopSource* source = s.sourceSet ? s.source : PlatformDesktopSource();
  if (!source || !source->Size(&w, &h, &work) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    w = 640;
    h = 480;
    work = {0, 0, 640, 480};
  }
  s.screenW = w;
  s.screenH = h;
  // The work area is cut to the screen, and one that lies wholly outside is replaced by the full
  // screen.
  s.workArea = Intersect(work, Rect{0, 0, w, h});
  if (s.workArea.Empty()) s.workArea = {0, 0, w, h};
  s.screen.assign(size_t(w) * size_t(h) * 3, 0);
  // A failed capture may have written some rows, so the whole image goes back to black.
  if (source && !source->Capture(0, 0, w, h, s.screen.data())) std::fill(s.screen.begin(), s.screen.end(), 0);
  // This second copy is never painted on; Uncover restores from it.
  s.desktop = s.screen;
  s.screenReady = true;
}

// The limit of 256 keeps a procedure that posts to itself from holding up the main loop.
void PumpWatcher(void*) { ServiceStandIn(256); }

void EnsureWatcher() {
  // ResetStandIn leaves this flag alone, so the watcher is added once and not again after a reset.
  if (S().watcherAdded) return;
  S().watcherAdded = true;
  AddAppPumpWatcher(PumpWatcher, nullptr);
}

// Looks the pointer up without following it, so the test works even for a record that has been
// freed.
bool Alive(Window w) { return w && S().live.count(w) != 0; }

// topLevels runs from back to front, with the topmost windows kept together at the end. For A, B,
// T with T topmost, raising A gives B, A, T.
void RaiseTopLevel(Window top) {
  auto& z = S().topLevels;
  auto it = std::find(z.begin(), z.end(), top);
  if (it == z.end()) return;
  z.erase(it);
  if (top->exStyle & kExStyleTopmost) {
    z.push_back(top);
    return;
  }
  auto pos = std::find_if(z.begin(), z.end(), [](Window w) { return (w->exStyle & kExStyleTopmost) != 0; });
  z.insert(pos, top);
}

// Visible top-level windows above this one cover it.
std::vector<Rect> CoveringRects(Window top) {
  std::vector<Rect> r;
  auto& z = S().topLevels;
  auto it = std::find(z.begin(), z.end(), top);
  if (it == z.end()) return r;
  for (++it; it != z.end(); ++it)
    if (IsWindowVisible(*it)) r.push_back(ScreenRectOf(*it));
  return r;
}

// Cuts the window to the screen and to each ancestor up to its top-level window. Windows lying
// above are not subtracted here; CoveringRects lists those.
Rect VisibleClip(Window w) {
  if (!IsWindowVisible(w)) return Rect{};
  EnsureScreen();
  Rect r = Intersect(ScreenRectOf(w), Rect{0, 0, S().screenW, S().screenH});
  for (Window p = w; !IsTopLevel(p); p = p->parent) r = Intersect(r, ScreenRectOf(p->parent));
  return r;
}

void PresentNow(Window w) {
  Window top = TopLevelOf(w);
  if (!top || !top->presenter || !IsWindowVisible(top)) return;
  EnsureScreen();
  Rect r = ScreenRectOf(top);
  if (r.Empty()) return;
  // Sized for the whole window, including any part off the screen, and zeroed so that part is
  // black.
  std::vector<uint8_t> px(size_t(r.Width()) * size_t(r.Height()) * 3, 0);
  // The part on the screen, a row at a time; the rest stays black.
  const int x0 = std::max(r.left, 0), x1 = std::min(r.right, S().screenW);
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, S().screenH) && x0 < x1; ++y)
    std::memcpy(&px[(size_t(y - r.top) * size_t(r.Width()) + size_t(x0 - r.left)) * 3],
                &S().screen[(size_t(y) * size_t(S().screenW) + size_t(x0)) * 3], size_t(x1 - x0) * 3);
  top->presenter->Present(r, px.data());
}

// Erases a window's background at once and then those of its visible children.
void EraseNow(Window w) {
  if (!Alive(w) || !IsWindowVisible(w)) return;
  // The window stays marked, so PeekMessage still hands out a paint for its contents. Only the
  // erase is done here, and clearing eraseNeeded keeps BeginPaint from repeating it.
  w->invalid = true;
  w->eraseNeeded = false;
  Dc dc = GetWindowDc(w);
  SendMessage(w, kMsgEraseBackground, Wparam(dc), 0);
  ReleaseDc(w, dc);
  if (!Alive(w)) return;
  // A copy, because the erase handlers may add or destroy children. The Alive test at the top
  // skips those that are gone.
  std::vector<Window> kids = w->children;
  for (Window c : kids) EraseNow(c);
}

// A top-level window left this part of the screen: the desktop comes back and
// the windows below paint themselves again.
void Uncover(const Rect& area) {
  EnsureScreen();
  Rect r = Intersect(area, Rect{0, 0, S().screenW, S().screenH});
  if (r.Empty()) return;
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(&S().screen[(size_t(y) * size_t(S().screenW) + size_t(r.left)) * 3],
                &S().desktop[(size_t(y) * size_t(S().screenW) + size_t(r.left)) * 3], size_t(r.Width()) * 3);
  // Going from back to front lets upper windows paint over lower ones. A window that touches the
  // area is erased as a whole, not just where it overlaps.
  std::vector<Window> z = S().topLevels;
  for (Window t : z)
    if (Alive(t) && IsWindowVisible(t) && !Intersect(ScreenRectOf(t), r).Empty()) {
      EraseNow(t);
      PresentNow(t);
    }
}

// Takes the window out of every list that could still reach it. The record itself stays in
// s.records until ResetStandIn, so the pointer keeps referring to real memory after this.
void FreeWindow(Window w) {
  State& s = S();
  s.live.erase(w);
  w->alive = false;
  s.topLevels.erase(std::remove(s.topLevels.begin(), s.topLevels.end(), w), s.topLevels.end());
  if (w->parent && Alive(w->parent)) {
    auto& kids = w->parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
  }
  // PeekMessage does not test whether a timer's window is alive, so its timers must go with it.
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [w](const Timer& t) { return t.window == w; }),
                 s.timers.end());
  s.queue.erase(
      std::remove_if(s.queue.begin(), s.queue.end(), [w](const QueuedMessage& m) { return m.window == w; }),
      s.queue.end());
  if (s.active == w) s.active = nullptr;
  if (s.capture == w) s.capture = nullptr;
  if (w->presenter) {
    w->presenter->Hide();
    w->presenter.reset();
  }
}


}  // namespace internal

using namespace internal;

// --- Classes and windows -----------------------------------------------------

bool RegisterWindowClass(const char* className, WindowProc proc) {
  if (!className || !*className || !proc) return false;
  std::string key = Lower(className);
  // A name already taken, whatever its case, is refused and keeps its first procedure.
  if (S().classes.count(key)) return false;
  S().classes[key] = proc;
  return true;
}

bool IsWindowClassRegistered(const char* className) { return className && S().classes.count(Lower(className)); }

Window CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                    int width, int height, Window parent, int controlId, void*) {
  State& s = S();
  // A null name becomes the empty string, which RegisterWindowClass never accepts, so it finds no
  // class and creation fails.
  auto cls = s.classes.find(Lower(className));
  if (cls == s.classes.end()) return nullptr;
  if (parent && !Alive(parent)) return nullptr;
  if ((style & kStyleChild) && !(style & kStylePopup) && !parent) return nullptr;
  EnsureWatcher();
  auto rec = std::make_unique<WindowRecord>();
  Window w = rec.get();
  w->className = className;
  w->proc = cls->second;
  w->title = title ? title : "";
  w->exStyle = exStyle;
  // Visibility is held in w->visible, not in the style, so the window is still hidden while it
  // handles kMsgCreate.
  w->style = style & ~kStyleVisible;
  w->x = x;
  w->y = y;
  w->width = std::max(0, width);
  w->height = std::max(0, height);
  w->parent = parent;
  w->controlId = controlId;
  s.records.push_back(std::move(rec));
  // The window must be in the live set and the lists before kMsgCreate: SendMessage ignores
  // windows that are not alive, and the handler may create children in this one.
  s.live.insert(w);
  if (IsTopLevel(w)) {
    s.topLevels.push_back(w);
    RaiseTopLevel(w);
  } else {
    parent->children.push_back(w);
  }
  // A procedure refuses the window by returning -1; it then still receives kMsgDestroy through
  // DestroyWindow.
  if (SendMessage(w, kMsgCreate, 0, 0) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // A window made visible is painted from the queue, like one shown later
  // would be: by then its owner has had the chance to set it up.
  if (style & kStyleVisible) {
    w->visible = true;
    if (IsTopLevel(w)) RaiseTopLevel(w);
    InvalidateRect(w, true);
  }
  return w;
}

// The window hears of its end first, while its children still exist; then children go, then owned
// popups, and the record is released last.
void DestroyWindow(Window w) {
  if (!Alive(w) || !w->alive) return;
  // Read now, because a freed window no longer counts as visible and Uncover needs to know the
  // place it held.
  bool wasShown = IsTopLevel(w) && IsWindowVisible(w);
  Rect area = ScreenRectOf(w);
  SendMessage(w, kMsgDestroy, 0, 0);
  if (!Alive(w)) return;
  std::vector<Window> kids = w->children;
  for (Window c : kids) DestroyWindow(c);
  // Gathered into a list of their own, since each DestroyWindow call changes topLevels.
  std::vector<Window> owned;
  for (Window t : S().topLevels)
    if (t->parent == w) owned.push_back(t);
  for (Window o : owned) DestroyWindow(o);
  if (!Alive(w)) return;
  FreeWindow(w);
  if (wasShown) Uncover(area);
}

bool IsWindow(Window w) { return Alive(w); }

Window FindWindow(const char* className) {
  std::string key = Lower(className);
  auto& z = S().topLevels;
  // Searches from the front backwards, so the uppermost match wins. Owned popups are passed over.
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if (!(*it)->parent && Lower((*it)->className.c_str()) == key) return *it;
  return nullptr;
}

void SetUserData(Window w, void* data) {
  if (Alive(w)) w->userData = data;
}
void* GetUserData(Window w) { return Alive(w) ? w->userData : nullptr; }
int GetControlId(Window w) { return Alive(w) ? w->controlId : 0; }
Window GetParent(Window w) { return Alive(w) ? w->parent : nullptr; }
const char* GetClassName(Window w) { return Alive(w) ? w->className.c_str() : ""; }
std::string GetWindowTitle(Window w) { return Alive(w) ? w->title : std::string(); }

Lresult DefWindowProc(Window w, unsigned message, Wparam, Lparam) {
  if (!Alive(w)) return 0;
  switch (message) {
    case kMsgPaint: {
      PaintState ps;
      // Even without drawing, this pair erases the background if that is due and clears the paint
      // mark.
      BeginPaint(w, &ps);
      EndPaint(w, ps);
      return 0;
    }
    case kMsgSetCursor:
      SetCursor(nullptr);
      return 0;
    case kMsgNcActivate:
      return 1;
    default:
      return 0;
  }
}

// Runs the procedure at once, past the queue. The window may be gone when this returns, so callers
// that go on using it must test Alive. A dead window gives 0.
Lresult SendMessage(Window w, unsigned message, Wparam wparam, Lparam lparam) {
  if (!Alive(w) || !w->proc) return 0;
  return w->proc(w, message, wparam, lparam);
}

bool PostMessage(Window w, unsigned message, Wparam wparam, Lparam lparam) {
  if (!Alive(w)) return false;
  if (S().queue.size() >= 100000) return false;  // a full queue refuses, as the real one does
  S().queue.push_back({w, message, wparam, lparam});
  return true;
}

bool IsWindowVisible(Window w) {
  if (!Alive(w)) return false;
  if (!w->visible || w->minimised) return false;
  // The climb ends at a top-level window, so hiding an owner does not hide its popups, while
  // hiding a parent does hide its children.
  if (IsTopLevel(w)) return true;
  return IsWindowVisible(w->parent);
}

bool IsIconic(Window w) { return Alive(w) && w->minimised; }

// Returns the window's own visible flag from before the call, which can be true even while a
// parent is hidden.
bool ShowWindow(Window w, ShowCommand command) {
  if (!Alive(w)) return false;
  bool was = w->visible;
  bool top = IsTopLevel(w);
  bool shownBefore = IsWindowVisible(w);
  Rect area = ScreenRectOf(w);
  switch (command) {
    case kShowHide:
    case kShowMinimised:
      if (command == kShowHide) w->visible = false;
      if (command == kShowMinimised) {
        // A minimised window keeps its visible flag, yet IsWindowVisible reports false for it.
        w->visible = true;
        w->minimised = true;
      }
      if (S().active == w) S().active = nullptr;
      // This also frees a capture held by a child that has just been hidden along with this
      // window.
      if (S().capture && !IsWindowVisible(S().capture)) S().capture = nullptr;
      if (w->presenter) w->presenter->Hide();
      if (shownBefore) {
        if (top)
          Uncover(area);
        else if (w->parent)
          EraseNow(w->parent);
      }
      return was;
    default:
      break;
  }
  w->visible = true;
  w->minimised = false;
  if (top) {
    RaiseTopLevel(w);
    // kShowNoActivate still brings the window to the front but leaves the active window as it was.
    if (command != kShowNoActivate) SetForegroundWindow(w);
  }
  // The activation messages just sent may have destroyed the window.
  if (!Alive(w)) return was;
  InvalidateRect(w, true);
  if (w->presenter && IsWindowVisible(w)) w->presenter->Show(ScreenRectOf(w));
  // The background appears right away, while the contents wait for the paint message left pending
  // by the erase.
  EraseNow(w);
  PresentNow(w);
  return was;
}

bool MoveWindow(Window w, int x, int y, int width, int height, bool repaint) {
  if (!Alive(w)) return false;
  bool top = IsTopLevel(w);
  bool shown = IsWindowVisible(w);
  Rect before = ScreenRectOf(w);
  w->x = x;
  w->y = y;
  w->width = std::max(0, width);
  w->height = std::max(0, height);
  // For a hidden window only the stored rectangle changes; ShowWindow draws it at the new place
  // later.
  if (!shown) return true;
  if (top) {
    if (w->presenter) w->presenter->Show(ScreenRectOf(w));
    // The window already has its new coordinates here, so it is redrawn along with the others if
    // it still overlaps its old place.
    Uncover(before);
    if (repaint) {
      EraseNow(w);
      PresentNow(w);
    }
  } else if (repaint && w->parent) {
    // The place a child has left belongs to its parent, so the parent is erased together with all
    // its visible children.
    EraseNow(w->parent);
    PresentNow(w);
  }
  return true;
}

Rect GetWindowRect(Window w) { return Alive(w) ? ScreenRectOf(w) : Rect{}; }
// Windows have no frame here, so the client area is the full window size.
Rect GetClientRect(Window w) { return Alive(w) ? Rect{0, 0, w->width, w->height} : Rect{}; }

Point ScreenToClient(Window w, Point p) {
  if (!Alive(w)) return p;
  Point o = Origin(w);
  return {p.x - o.x, p.y - o.y};
}

Point ClientToScreen(Window w, Point p) {
  if (!Alive(w)) return p;
  Point o = Origin(w);
  return {p.x + o.x, p.y + o.y};
}

bool SetForegroundWindow(Window w) {
  Window top = TopLevelOf(w);
  if (!Alive(top)) return false;
  RaiseTopLevel(top);
  Window old = S().active;
  if (old == top) return true;
  // Set before any message goes out, so a handler that asks for the active window gets the new
  // one.
  S().active = top;
  if (Alive(old)) {
    SendMessage(old, kMsgNcActivate, 0, 0);
    SendMessage(old, kMsgActivate, Wparam(kInactive), Lparam(top));
  }
  // The old window's handlers may have destroyed this one or activated another, in which case it
  // is not told that it became active.
  if (Alive(top) && S().active == top) {
    SendMessage(top, kMsgNcActivate, 1, 0);
    SendMessage(top, kMsgActivate, Wparam(kActive), Lparam(old));
  }
  return true;
}

Window GetActiveWindow() { return Alive(S().active) ? S().active : nullptr; }

// No window takes over, so the lparam is 0. Afterwards all top-level windows, hidden ones
// included, get kMsgActivateApp with 0.
void DeactivateApplication() {
  Window old = GetActiveWindow();
  S().active = nullptr;
  if (old) {
    SendMessage(old, kMsgNcActivate, 0, 0);
    SendMessage(old, kMsgActivate, Wparam(kInactive), 0);
  }
  std::vector<Window> z = S().topLevels;
  for (Window t : z) SendMessage(t, kMsgActivateApp, 0, 0);
}

void InvalidateRect(Window w, bool erase) {
  if (!Alive(w)) return;
  w->invalid = true;
  // An earlier request to erase is never cancelled by a later call without one.
  if (erase) w->eraseNeeded = true;
}

void UpdateWindow(Window w) {
  if (!Alive(w) || !w->invalid || !IsWindowVisible(w)) return;
  SendMessage(w, kMsgPaint, 0, 0);
  // Cleared here as well, so a procedure that ignores kMsgPaint does not leave the window waiting
  // for another.
  if (Alive(w)) w->invalid = w->eraseNeeded = false;
}

Dc BeginPaint(Window w, PaintState* state) {
  PaintState ps;
  if (!Alive(w)) {
    if (state) *state = ps;
    return nullptr;
  }
  ps.dc = GetWindowDc(w);
  ps.area = GetClientRect(w);
  if (w->eraseNeeded) {
    // Cleared before sending, so an erase handler that itself calls BeginPaint does not start a
    // second erase.
    w->eraseNeeded = false;
    ps.erased = SendMessage(w, kMsgEraseBackground, Wparam(ps.dc), 0) != 0;
  }
  if (Alive(w)) w->invalid = false;
  if (state) *state = ps;
  return ps.dc;
}

void EndPaint(Window w, const PaintState& state) { ReleaseDc(w, state.dc); }

// A null or dead window leaves the capture as it is; ReleaseCapture is the call that ends it.
Window SetCapture(Window w) {
  Window old = GetCapture();
  if (Alive(w)) S().capture = w;
  return old;
}
void ReleaseCapture() { S().capture = nullptr; }
Window GetCapture() { return Alive(S().capture) ? S().capture : nullptr; }

Point GetCursorPos() { return S().cursor; }
void SetCursorPos(int x, int y) { S().cursor = {x, y}; }

namespace {
// Later children lie on top, so they are tried first. Since the search enters only windows that
// contain the point, the part of a child outside its parent is not hit.
Window DeepestAt(Window w, Point p) {
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (IsWindowVisible(*it) && ScreenRectOf(*it).Contains(p.x, p.y)) return DeepestAt(*it, p);
  return w;
}
}  // namespace

Window WindowFromPoint(Point p) {
  auto& z = S().topLevels;
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if (IsWindowVisible(*it) && ScreenRectOf(*it).Contains(p.x, p.y)) return DeepestAt(*it, p);
  return nullptr;
}

Cursor SetCursor(Cursor cursor) {
  Cursor old = S().cursorShape;
  S().cursorShape = cursor;
  return old;
}
Cursor GetCursor() { return S().cursorShape; }

bool SetTimer(Window w, uintptr_t id, unsigned periodMs) {
  if (!Alive(w)) return false;
  // Setting a timer that exists changes its period and starts it afresh instead of adding a second
  // one.
  for (Timer& t : S().timers)
    if (t.window == w && t.id == id) {
      t.period = periodMs;
      t.last = Now();
      return true;
    }
  S().timers.push_back({w, id, periodMs, Now()});
  return true;
}

bool KillTimer(Window w, uintptr_t id) {
  auto& ts = S().timers;
  auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.window == w && t.id == id; });
  if (it == ts.end()) return false;
  ts.erase(it);
  // A timer message already waiting for it goes too.
  S().queue.erase(std::remove_if(S().queue.begin(), S().queue.end(),
                                 [&](const QueuedMessage& m) {
                                   return m.window == w && m.message == kMsgTimer && m.wparam == id;
                                 }),
                  S().queue.end());
  return true;
}

void SetTimerClock(uint32_t (*clock)()) { S().clock = clock; }

// --- The queue ---------------------------------------------------------------

bool PeekMessage(QueuedMessage* msg, bool remove) {
  // Posted messages come first, then paints, then timers, so a timer waits as long as any visible
  // window needs painting. Paints and due timers are worked out on the spot and never stored in
  // the queue.
  State& s = S();
  if (!s.queue.empty()) {
    if (msg) *msg = s.queue.front();
    if (remove) s.queue.pop_front();
    return true;
  }
  for (auto& rec : s.records) {
    Window w = rec.get();
    if (w->alive && w->invalid && IsWindowVisible(w)) {
      if (msg) *msg = {w, kMsgPaint, 0, 0};
      return true;  // stays marked until painted
    }
  }
  uint32_t now = Now();
  for (Timer& t : s.timers) {
    // Unsigned subtraction stays right when the tick count wraps: now 5 and last 0xFFFFFFFB give
    // 10.
    if (now - t.last >= t.period) {
      if (msg) *msg = {t.window, kMsgTimer, Wparam(t.id), 0};
      // Missed periods are not made up: with a period of 100, last 0 and now 350, the timer fires
      // once and is next due at 450.
      if (remove) t.last = now;
      return true;
    }
  }
  return false;
}

Lresult DispatchMessage(const QueuedMessage& msg) {
  Lresult r = SendMessage(msg.window, msg.message, msg.wparam, msg.lparam);
  // A paint that the procedure did not take still counts as done.
  if (msg.message == kMsgPaint && Alive(msg.window)) msg.window->invalid = msg.window->eraseNeeded = false;
  return r;
}

int PumpMessages(int limit) {
  int n = 0;
  QueuedMessage m;
  // The limit is what ends this loop when a timer has period 0 or a handler keeps posting.
  while (n < limit && PeekMessage(&m, true)) {
    DispatchMessage(m);
    ++n;
  }
  return n;
}

int QueuedMessageCount() { return int(S().queue.size()); }

// --- Input -------------------------------------------------------------------

namespace {
Window MouseTarget() {
  Window c = GetCapture();
  return c ? c : WindowFromPoint(S().cursor);
}
// The position is relative to the target, so under capture it can be negative or beyond the
// window's size.
void PostMouse(Window target, unsigned message) {
  if (!target) return;
  Point p = ScreenToClient(target, S().cursor);
  PostMessage(target, message, S().mouseKeys, MakePointParam(p.x, p.y));
}
}  // namespace

void InputMouseMove(int x, int y) {
  S().cursor = {x, y};
  Window target = MouseTarget();
  if (!target) return;
  // Sent directly, so the cursor is chosen before the queued move is handled. While the mouse is
  // captured it is not asked for.
  if (!GetCapture()) SendMessage(target, kMsgSetCursor, Wparam(target), 0);
  PostMouse(target, kMsgMouseMove);
}

void InputMouseButton(Wparam button, bool down) {
  // The key state changes first, so a press message includes its own button and a release message
  // does not.
  if (down)
    S().mouseKeys |= button;
  else
    S().mouseKeys &= ~button;
  Window target = MouseTarget();
  if (down && !GetCapture()) {
    if (!target) {
      // A press outside every window deactivates them all and is posted to none.
      DeactivateApplication();
      return;
    }
    Window top = TopLevelOf(target);
    if (top != GetActiveWindow()) SetForegroundWindow(top);
    // Activation may have run handlers that moved, destroyed or captured windows, so the target is
    // looked up again.
    target = MouseTarget();
  }
  unsigned message = 0;
  if (button == kMouseKeyLeft) message = down ? kMsgLButtonDown : kMsgLButtonUp;
  if (button == kMouseKeyRight) message = down ? kMsgRButtonDown : kMsgRButtonUp;
  if (button == kMouseKeyMiddle) message = down ? kMsgMButtonDown : kMsgMButtonUp;
  if (message) PostMouse(target, message);
}

Wparam GetMouseKeys() { return S().mouseKeys; }

// --- Message boxes -----------------------------------------------------------

int MessageBox(const char* text, const char* caption) {
  // Nothing is shown and nothing waits: the texts are kept for LastMessageBox and the call answers
  // 1 at once.
  MessageBoxRecord& r = S().lastBox;
  r.text = text ? text : "";
  r.caption = caption ? caption : "";
  ++r.count;
  return 1;
}

const MessageBoxRecord& LastMessageBox() { return S().lastBox; }

// --- The screen --------------------------------------------------------------

void ResetStandIn() {
  // Windows vanish without kMsgDestroy, and their presenters are deleted without a call to Hide.
  // The desktop source is kept, and the screen is captured again on next use.
  State& s = S();
  for (auto& rec : s.records) {
    if (!rec->alive) continue;
    rec->alive = false;
    rec->presenter.reset();
  }
  s.records.clear();
  s.live.clear();
  s.topLevels.clear();
  s.classes.clear();
  s.queue.clear();
  s.timers.clear();
  s.active = s.capture = nullptr;
  s.cursor = {};
  s.cursorShape = nullptr;
  s.mouseKeys = 0;
  s.clock = nullptr;
  s.lastBox = {};
  for (Bitmap b : s.bitmaps) delete b;
  s.bitmaps.clear();
  for (Dc d : s.dcs) delete d;
  s.dcs.clear();
  s.screenReady = false;
  s.screen.clear();
  s.desktop.clear();
}

void SetDesktopSource(DesktopSource* source) {
  // Resetting first discards the screen taken from the former source. The new one is called later
  // by EnsureScreen, so it has to remain valid after this call.
  ResetStandIn();
  S().source = source;
  S().sourceSet = true;
}

Rect GetWorkArea() {
  EnsureScreen();
  return S().workArea;
}
int ScreenWidth() {
  EnsureScreen();
  return S().screenW;
}
int ScreenHeight() {
  EnsureScreen();
  return S().screenH;
}
// Rows are packed without padding, three bytes a pixel. The pointer must not be kept across
// ResetStandIn, which empties the array.
const uint8_t* ScreenPixels() {
  EnsureScreen();
  return S().screen.data();
}
uint8_t* MutableScreenPixels() {
  EnsureScreen();
  return S().screen.data();
}

void SetWindowPresenter(Window w, WindowPresenter* presenter) {
  if (!Alive(w)) {
    // The window takes ownership of the presenter, so it is deleted here too when there is no
    // window to hold it.
    delete presenter;
    return;
  }
  w->presenter.reset(presenter);
  // A window already on view shows its presenter at once; for a hidden one ShowWindow does it
  // later.
  if (presenter && IsWindowVisible(w)) {
    presenter->Show(ScreenRectOf(w));
    PresentNow(w);
  }
}

WindowPresenter* GetWindowPresenter(Window w) { return Alive(w) ? w->presenter.get() : nullptr; }

void ServiceStandIn(int limit) {
  PumpMessages(limit);
  // Copied after the pump, as a presenter's Service may lead to windows being destroyed; Alive
  // skips those.
  std::vector<Window> z = S().topLevels;
  for (Window t : z)
    if (Alive(t) && t->presenter) t->presenter->Service();
}

}  // namespace gdi

