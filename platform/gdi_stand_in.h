// The window-and-drawing service the GUI object library was written for,
// kept in memory: registered window classes with their procedures, windows
// with parents, owners, z-order, user data and a message queue, timers, mouse
// capture and activation, RGB24 bitmaps, device contexts with the raster
// operations the widgets use, and a screen surface that holds the desktop.
//
// One thing a reader must know: the screen is a picture in memory. Windows
// paint into it through their device contexts, exactly where they sit on the
// screen, and nothing reaches a real display unless a window has a presenter
// attached (the splash surface does that for the splash window). So the
// widgets run the same here, in the game and in the tests, and their pixels
// can be read back from the screen.
//
// Everything runs on the main thread. Painting follows the old rules: showing
// a window or moving it with a repaint erases its background at once (the
// widgets paint in that message); the paint message itself comes later, from
// the queue, when nothing else waits.
#pragma once
#include <cstdint>
#include <string>

namespace gdi {

struct WindowRecord;
struct DcRecord;
struct BitmapRecord;
using Window = WindowRecord*;
using Dc = DcRecord*;
using Bitmap = BitmapRecord*;
using Cursor = const void*;

using Wparam = uintptr_t;
using Lparam = intptr_t;
using Lresult = intptr_t;
using WindowProc = Lresult (*)(Window window, unsigned message, Wparam wparam, Lparam lparam);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
struct Point {
  int x = 0, y = 0;
};

// Messages below 1024 are the service's own; 1024 and up belong to the
// window classes.
enum Message : unsigned {
  kMsgNull = 0,
  kMsgCreate = 1,
  kMsgDestroy = 2,
  kMsgActivate = 6,  // low word of wparam kInactive or kActive; lparam the other window
  kMsgPaint = 15,
  kMsgEraseBackground = 20,  // wparam: the device context
  kMsgActivateApp = 28,      // wparam 0 when the application loses activation
  kMsgSetCursor = 32,
  kMsgCompacting = 65,
  kMsgNcPaint = 133,
  kMsgNcActivate = 134,  // wparam 0 when the frame turns inactive
  kMsgNcMouseMove = 160,
  kMsgNcLButtonDown = 161,
  kMsgNcRButtonDown = 164,
  kMsgNcMButtonDown = 167,
  kMsgTimer = 275,  // wparam: the timer id
  kMsgMouseMove = 512,
  kMsgLButtonDown = 513,
  kMsgLButtonUp = 514,
  kMsgRButtonDown = 516,
  kMsgRButtonUp = 517,
  kMsgMButtonDown = 519,
  kMsgMButtonUp = 520,
  kMsgUser = 1024,
};
constexpr int kInactive = 0;
constexpr int kActive = 1;

// Buttons held, in the wparam of mouse messages.
constexpr Wparam kMouseKeyLeft = 0x1;
constexpr Wparam kMouseKeyRight = 0x2;
constexpr Wparam kMouseKeyMiddle = 0x10;

// Mouse positions travel as two signed 16-bit halves.
inline Lparam MakePointParam(int x, int y) {
  return Lparam(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
inline int PointParamX(Lparam p) { return int16_t(uint16_t(uint32_t(p) & 0xFFFF)); }
inline int PointParamY(Lparam p) { return int16_t(uint16_t((uint32_t(p) >> 16) & 0xFFFF)); }
inline int LowWord(Wparam w) { return int(w & 0xFFFF); }

// Window styles.
constexpr uint32_t kStylePopup = 0x80000000u;
constexpr uint32_t kStyleChild = 0x40000000u;
constexpr uint32_t kStyleVisible = 0x10000000u;
constexpr uint32_t kStyleClipChildren = 0x02000000u;
constexpr uint32_t kExStyleTopmost = 0x8u;
constexpr uint32_t kExStyleTransparent = 0x20u;

enum ShowCommand { kShowHide = 0, kShowNormal = 1, kShowMinimised = 2, kShowRestore = 9, kShowNoActivate = 4 };

// --- Window classes and windows ----------------------------------------------

// Registering a class name a second time fails (false) and keeps the first.
bool RegisterWindowClass(const char* className, WindowProc proc);
bool IsWindowClassRegistered(const char* className);

// Creates a window. A popup (or a window without a parent) sits in screen
// coordinates and is owned by its parent: it goes when the owner goes. A child
// sits in its parent's client coordinates, is clipped by it and is shown only
// while the parent is. The creation message is sent before this returns; a
// procedure that answers it with -1 refuses the window (null is returned).
// Null also for an unknown class or a parent that is not a window. A window
// made with kStyleVisible is painted from the queue, not at once.
Window CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                    int width, int height, Window parent, int controlId, void* instance);
// Sends the destruction message to the window and to every window it owns or
// parents (children first), then frees them. Nothing for a dead handle.
void DestroyWindow(Window window);
bool IsWindow(Window window);
// The top-level window (no parent) of that class, most recent first; null
// when there is none.
Window FindWindow(const char* className);

void SetUserData(Window window, void* data);
void* GetUserData(Window window);
int GetControlId(Window window);
Window GetParent(Window window);
const char* GetClassName(Window window);
std::string GetWindowTitle(Window window);

Lresult DefWindowProc(Window window, unsigned message, Wparam wparam, Lparam lparam);
Lresult SendMessage(Window window, unsigned message, Wparam wparam, Lparam lparam);
bool PostMessage(Window window, unsigned message, Wparam wparam, Lparam lparam);

// Shows, hides, minimises or restores. Showing raises the window and, unless
// asked not to, activates it; it erases the background of the window and its
// children at once. Returns whether the window was visible before.
bool ShowWindow(Window window, ShowCommand command);
bool IsWindowVisible(Window window);  // shown, and every parent of a child shown
bool IsIconic(Window window);
// Moves and sizes; with repaint the new place is erased at once.
bool MoveWindow(Window window, int x, int y, int width, int height, bool repaint);
Rect GetWindowRect(Window window);  // in screen coordinates
Rect GetClientRect(Window window);  // (0, 0, width, height)
Point ScreenToClient(Window window, Point p);
Point ClientToScreen(Window window, Point p);

// Brings a top-level window (or the top-level window of a child) forward and
// activates it. The window that loses activation is told so (kMsgActivate
// with kInactive, and kMsgNcActivate with 0).
bool SetForegroundWindow(Window window);
Window GetActiveWindow();
// The application loses activation: the active window is told, and every
// top-level window gets kMsgActivateApp with 0.
void DeactivateApplication();

// Marks the client area for painting; with erase the background is erased
// first. UpdateWindow erases and paints a window that is marked, at once.
void InvalidateRect(Window window, bool erase);
void UpdateWindow(Window window);

struct PaintState {
  Dc dc = nullptr;
  bool erased = false;
  Rect area;
};
// Inside the paint message: erases when still needed and takes the marks off.
Dc BeginPaint(Window window, PaintState* state);
void EndPaint(Window window, const PaintState& state);

// Mouse capture: every mouse message goes to the capturing window.
Window SetCapture(Window window);
void ReleaseCapture();
Window GetCapture();

// The cursor's screen position (as the last input put it) and the visible
// window under a point (the deepest child).
Point GetCursorPos();
void SetCursorPos(int x, int y);
Window WindowFromPoint(Point p);
// The cursor shape shown; null is the arrow.
Cursor SetCursor(Cursor cursor);
Cursor GetCursor();

// Timers: a timer message is posted to the window every period, as long as
// the queue is pumped. Setting an id again restarts it.
bool SetTimer(Window window, uintptr_t id, unsigned periodMs);
bool KillTimer(Window window, uintptr_t id);
// The clock that timers read (milliseconds); tests give a virtual one.
// Null restores the platform's tick count.
void SetTimerClock(uint32_t (*clock)());

// --- The queue ---------------------------------------------------------------

struct QueuedMessage {
  Window window = nullptr;
  unsigned message = 0;
  Wparam wparam = 0;
  Lparam lparam = 0;
};
// Takes the next message: posted ones first, then a paint for a marked
// window, then a timer that is due. False when there is none.
bool PeekMessage(QueuedMessage* msg, bool remove);
Lresult DispatchMessage(const QueuedMessage& msg);
// Dispatches until nothing waits, at most limit messages; returns how many.
int PumpMessages(int limit = 10000);
int QueuedMessageCount();

// --- Input (what the mouse driver would do) -------------------------------

// Moves the cursor to a screen point and sends the move to the capturing
// window or the window under the point.
void InputMouseMove(int x, int y);
// Presses or releases a button (kMouseKeyLeft, kMouseKeyRight, kMouseKeyMiddle)
// at the cursor. A press outside the active window activates the top-level
// window under the cursor; a press on no window at all deactivates the
// application.
void InputMouseButton(Wparam button, bool down);
Wparam GetMouseKeys();

// --- Message boxes -----------------------------------------------------------

// Kept, not shown (the library's boxes belong to widgets the game never
// builds): the last text and caption and a running count.
int MessageBox(const char* text, const char* caption);
struct MessageBoxRecord {
  std::string text;
  std::string caption;
  int count = 0;
};
const MessageBoxRecord& LastMessageBox();

// --- The screen --------------------------------------------------------------

// Where the desktop picture comes from: its size, the work area (the screen
// less the task bar) and its pixels. The platform's splash surface gives the
// real desktop where it can; without a source the screen is 640 x 480 black.
struct DesktopSource {
  virtual ~DesktopSource() = default;
  virtual bool Size(int* width, int* height, Rect* workArea) = 0;
  // Fills width x height B, G, R pixels (rows of width x 3 bytes, top first)
  // from the desktop at (x, y); false when it cannot.
  virtual bool Capture(int x, int y, int width, int height, uint8_t* bgr) = 0;
};
// The source is read when the screen is first needed. Setting one (or null)
// forgets the screen, every window and every class: tests start afresh.
void SetDesktopSource(DesktopSource* source);
void ResetStandIn();

Rect GetWorkArea();
int ScreenWidth();
int ScreenHeight();
// The screen's pixels, B, G, R, rows of ScreenWidth() x 3 bytes.
const uint8_t* ScreenPixels();
uint8_t* MutableScreenPixels();

// A presenter mirrors a top-level window onto a real display: it is told
// when the window is shown, hidden or moved and given the window's pixels
// whenever they were painted. The window owns it (deleted with the window).
struct WindowPresenter {
  virtual ~WindowPresenter() = default;
  virtual void Show(const Rect& screenRect) = 0;
  virtual void Hide() = 0;
  // width x height B, G, R pixels, rows of width x 3 bytes.
  virtual void Present(const Rect& screenRect, const uint8_t* bgr) = 0;
  // Called on every pump of the game's loops while the window lives.
  virtual void Service() {}
};
void SetWindowPresenter(Window window, WindowPresenter* presenter);
WindowPresenter* GetWindowPresenter(Window window);

// --- Bitmaps and device contexts ---------------------------------------------

// Colours as a word with red in the low byte.
constexpr uint32_t MakeColor(int r, int g, int b) {
  return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
}
constexpr int ColorRed(uint32_t c) { return int(c & 255); }
constexpr int ColorGreen(uint32_t c) { return int((c >> 8) & 255); }
constexpr int ColorBlue(uint32_t c) { return int((c >> 16) & 255); }
constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;

// The whole screen ("DISPLAY").
Dc CreateDisplayDc();
// The window's client area on the screen, clipped to the window and its
// parents (and, with kStyleClipChildren, not over its visible children).
Dc GetWindowDc(Window window);
void ReleaseDc(Window window, Dc dc);
// A memory context; draws into the bitmap selected into it (none at first).
Dc CreateCompatibleDc(Dc like);
void DeleteDc(Dc dc);
// A bitmap of the screen's kind: 24-bit, black at first. Null for a size
// below 1 or too large.
Bitmap CreateCompatibleBitmap(Dc like, int width, int height);
void DeleteBitmap(Bitmap bitmap);
// Returns the bitmap that was selected before.
Bitmap SelectBitmap(Dc dc, Bitmap bitmap);
int BitmapWidth(Bitmap bitmap);
int BitmapHeight(Bitmap bitmap);
// The pixels as a top-down 24-bit B, G, R picture with the given row stride.
// Both return the number of rows copied (0 on failure).
int SetBitmapPixels(Bitmap bitmap, const uint8_t* bgr, int stride);
int GetBitmapPixels(Bitmap bitmap, uint8_t* bgr, int stride);
int LiveBitmapCount();
int LiveDcCount();

enum RasterOp {
  kSrcCopy,      // destination = source
  kSrcPaint,     // destination = destination OR source
  kNotSrcErase,  // destination = NOT (destination OR source)
  kDstInvert,    // destination = NOT destination (no source)
};
bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, RasterOp op);
// The colour at a point, kInvalidColor outside the drawing area.
uint32_t GetPixel(Dc dc, int x, int y);
bool SetPixel(Dc dc, int x, int y, uint32_t color);
// A solid brush over the rectangle.
bool FillRect(Dc dc, const Rect& rect, uint32_t color);
bool InvertRect(Dc dc, const Rect& rect);

// Called by the game's message pumps (through the platform's pump watcher):
// dispatches what waits for the windows and services their presenters.
void ServiceStandIn(int limit);

}  // namespace gdi
