/*
 * Runs the scroll bar from three window procedures that share one WObjectScrollV through their
 * windows' user data. Held buttons and clicks in the area end up as kScrollStepMessage posts to
 * the frame window, each moving the thumb a pixel through DragThumb, while a mouse drag calls
 * DragThumb directly. UpdateThumb sizes the thumb from the range. Both clamp thumbY against
 * travel, the height left between the two buttons, so travel has to be current before either runs.
 */
#include "gui/wobject_scroll.h"

#include <algorithm>

#include "gui/wobject_bitmap.h"
#include "gui/wobject_icon.h"
#include "gui/wobject_painters.h"
#include "media/image.h"

namespace {

int gScrollControlId = 0;

// Null until the constructor has attached the object and again once the destructor has cleared it,
// so the window procedures test the result.
WObjectScrollV* ScrollOf(gdi::Window window) { return static_cast<WObjectScrollV*>(gdi::GetUserData(window)); }

void ValidatePaint(gdi::Window window) {
  gdi::PaintState ps;
  gdi::BeginPaint(window, &ps);
  gdi::EndPaint(window, ps);
}

}  // namespace

WObjectScrollV::WObjectScrollV(Image* const up[4], Image* const down[4], Image* const thumb[4][3], Image* bg,
                               gdi::Window parent, void* v, int x0, int y0, int x1, int y1, int mn, int mx, int pg,
                               int st) {
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  thumbState = 0;
  dragging = 0;
  if (!GetWObjectInstance()) return;
  if (!up || !down || !thumb || !up[0] || !down[0] || !thumb[0][1] || !bg || !parent || !v) return;
  value = v;
  minimum = mn;
  maximum = mx;
  page = pg;
  step = st;
  rect = {x0, y0, x1, y1};
  timerRunning = 0;

  frameWindow = gdi::CreateWindow(0, kScrollVClass, "", gdi::kStyleChild | gdi::kStyleVisible | gdi::kStyleClipChildren,
                                  x0, y0, x1 - x0, y1 - y0, parent, ++gScrollControlId, GetWObjectInstance());
  if (!frameWindow) return;
  gdi::SetUserData(frameWindow, this);

  upButton = new WObjectIcon(up[0], up[1], up[2], up[3], frameWindow, frameWindow, kScrollUpMessage, 0, 0,
                             up[0]->width, up[0]->height, "Use left button to scroll up");
  if (!upButton->IsOk()) return;
  const int U = up[0]->height, D = down[0]->height, H = y1 - y0;
  // A bar 200 high with buttons 16 high gives a travel of 168, the area at y = 16 and the down
  // button at 184. A bar too short for both buttons gives 0.
  travel = std::max(0, H - D - U);
  thumbY = 0;
  thumbHeight = 1;
  downButton = new WObjectIcon(down[0], down[1], down[2], down[3], frameWindow, frameWindow, kScrollDownMessage, 0,
                               H - D, down[0]->width, H, "Use left button to scroll down");
  if (!downButton->IsOk()) return;

  thumbPainters[0] = new WObjectVerticalBar(thumb[0][0], thumb[0][1], thumb[0][2]);
  if (!thumbPainters[0]->IsOk()) return;
  for (int s = 1; s < 4; ++s) {
    // A state without a middle picture gets no painter; the thumb then falls back on painter 0,
    // which is why only that one is required.
    if (!thumb[s][1]) continue;
    thumbPainters[s] = new WObjectVerticalBar(thumb[s][0], thumb[s][1], thumb[s][2]);
  }
  background = new WObjectBitmap(bg);
  if (!background->IsOk()) return;

  areaWindow = gdi::CreateWindow(0, kScrollAreaVClass, "", gdi::kStyleChild | gdi::kStyleVisible, 0, U, x1 - x0,
                                 std::max(0, H - U - D), frameWindow, 0, GetWObjectInstance());
  if (!areaWindow) return;
  gdi::SetUserData(areaWindow, this);

  // The thumb window does not exist yet, so this only computes the position and height it is
  // created with.
  UpdateThumb();
  thumbWidth = x1 - x0;
  // Created hidden and shown once its user data is set, so that its first erase finds a painter.
  thumbWindow = gdi::CreateWindow(0, kScrollBarVClass, "", gdi::kStyleChild, 0, thumbY, thumbWidth, thumbHeight,
                                  areaWindow, 0, GetWObjectInstance());
  if (!thumbWindow) return;
  gdi::SetUserData(thumbWindow, this);
  gdi::ShowWindow(thumbWindow, gdi::kShowNoActivate);
  gdi::UpdateWindow(thumbWindow);
  status = kWObjectOk;
}

WObjectScrollV::~WObjectScrollV() {
  delete upButton;
  delete downButton;
  for (WObjectVerticalBar*& p : thumbPainters) {
    delete p;
    p = nullptr;
  }
  delete background;
  if (timerRunning && frameWindow) gdi::KillTimer(frameWindow, kScrollTimerId);
  // The innermost window goes first. Clearing its user data keeps messages sent by its own
  // destruction away from this object.
  for (gdi::Window w : {thumbWindow, areaWindow, frameWindow}) {
    if (!w || !gdi::IsWindow(w)) continue;
    if (gdi::GetCapture() == w) gdi::ReleaseCapture();
    gdi::SetUserData(w, nullptr);
    gdi::DestroyWindow(w);
  }
}

void WObjectScrollV::UpdateThumb() {
  // An empty range would divide by zero, so the thumb keeps its height.
  if (maximum == minimum) return;
  double ratio = double(page) / (double(maximum) - double(minimum));
  ratio = std::clamp(ratio, 0.0, 1.0);
  // A page of 10 in a range of 0 to 100 with a travel of 200 gives 20 pixels.
  thumbHeight = std::max(1, int(ratio * travel));
  if (thumbY + thumbHeight > travel) thumbY = travel - thumbHeight;
  // Comes after the upper limit, because with a travel of 0 that limit puts the one-pixel thumb at
  // -1.
  if (thumbY < 0) thumbY = 0;
  if (thumbWindow && gdi::IsWindow(thumbWindow)) gdi::MoveWindow(thumbWindow, 0, thumbY, thumbWidth, thumbHeight, true);
}

int WObjectScrollV::SetRange(int mn, int mx, int pg, int st) {
  if (status != kWObjectOk) return status;
  minimum = mn;
  maximum = mx;
  page = pg;
  step = st;
  UpdateThumb();
  return 0;
}

void WObjectScrollV::Move(int x0, int y0, int x1, int y1) {
  if (status != kWObjectOk) return;
  rect = {x0, y0, x1, y1};
  gdi::MoveWindow(frameWindow, x0, y0, x1 - x0, y1 - y0, false);
  const int w = x1 - x0, H = y1 - y0;
  const int U = upButton->bitmaps[0]->height, D = downButton->bitmaps[0]->height;
  upButton->Move(0, 0, w, U);
  downButton->Move(0, H - D, w, H);
  gdi::MoveWindow(areaWindow, 0, U, w, std::max(0, H - U - D), true);
  const int newTravel = std::max(0, H - D - U);
  // Keeps the thumb's relative place: 84 of a travel of 168 becomes 168 of 336. The old travel
  // must still be in the field here, and the 64-bit product cannot overflow.
  thumbY = travel ? int(int64_t(thumbY) * newTravel / travel) : 0;
  travel = newTravel;
  thumbWidth = w;
  UpdateThumb();
  // Repeated because UpdateThumb returns before moving the window when the range is empty.
  gdi::MoveWindow(thumbWindow, 0, thumbY, thumbWidth, thumbHeight, true);
}

void WObjectScrollV::DragThumb(int y) {
  if (status != kWObjectOk) return;
  // y is measured from the thumb's own top, so subtracting the grabbed point gives the distance to
  // move: thumbY 30, grabbed at 5, pointer at 12 gives 37.
  int64_t ny = int64_t(thumbY) + y - anchorY;
  if (ny < 0) ny = 0;
  if (ny > travel - thumbHeight) ny = std::max(0, travel - thumbHeight);
  if (int(ny) != thumbY) {
    thumbY = int(ny);
    gdi::MoveWindow(thumbWindow, 0, thumbY, thumbWidth, thumbHeight, true);
  } else if (timerRunning) {
    gdi::KillTimer(frameWindow, kScrollTimerId);  // the thumb has reached an end
    timerRunning = 0;
  }
}

void WObjectScrollV::PostSteps(int n) {
  // The limit still leaves a step that finds the thumb unable to move, which is what makes
  // DragThumb stop the timer. More steps would only fill the message queue.
  n = std::min(n, travel + 1);
  for (int i = 0; i < n; ++i) gdi::PostMessage(frameWindow, kScrollStepMessage, 0, 0);
}

void WObjectScrollV::SetThumbState(int s) {
  if (status == kWObjectOk && s >= 0 && s < 4) thumbState = s;
}
int WObjectScrollV::GetThumbState() const { return status == kWObjectOk ? thumbState : 0; }
void WObjectScrollV::SetDragging(int flag) {
  if (status == kWObjectOk) dragging = flag;
}
int WObjectScrollV::IsDragging() const { return status == kWObjectOk ? dragging : 0; }

gdi::Lresult ScrollFrameWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  WObjectScrollV* s = ScrollOf(window);
  switch (message) {
    case gdi::kMsgCreate:
      return 0;
    case gdi::kMsgPaint:
      ValidatePaint(window);
      return 0;
    case gdi::kMsgEraseBackground:
      return 1;
    case kScrollUpMessage:
    case kScrollDownMessage:
      if (!s) return 0;
      if (lparam == 1) {
        gdi::SetTimer(window, kScrollTimerId, 10);
        s->timerRunning = 1;
        s->direction = message == kScrollUpMessage ? -1 : 1;
        s->tickCount = 0;
        // Posted by hand so the first step does not wait for the timer.
        gdi::PostMessage(window, gdi::kMsgTimer, kScrollTimerId, 0);
      } else {
        gdi::KillTimer(window, kScrollTimerId);
        s->timerRunning = 0;
      }
      return 0;
    case gdi::kMsgTimer:
      // A tick still queued when the timer was killed is dropped here.
      if (!s || !s->timerRunning) return 0;
      // Tick 0 moves at once, ticks 1 to 10 are the pause, and from 11 on each tick moves.
      if (s->tickCount == 0 || s->tickCount > 10) s->PostSteps(s->step);
      ++s->tickCount;
      return 0;
    case kScrollStepMessage:
      if (!s) return 0;
      // With the anchor at 0, a direction of -1 or 1 becomes a move of one pixel.
      s->anchorY = 0;
      s->DragThumb(s->direction);
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}

gdi::Lresult ScrollAreaWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  WObjectScrollV* s = ScrollOf(window);
  switch (message) {
    case gdi::kMsgCreate:
      return 0;
    case gdi::kMsgPaint:
      ValidatePaint(window);
      return 0;
    case gdi::kMsgEraseBackground: {
      if (!s || !s->background) return 0;
      gdi::Rect r = gdi::GetClientRect(window);
      s->background->TileBlit(reinterpret_cast<gdi::Dc>(wparam), r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case gdi::kMsgLButtonDown: {
      if (!s) return 0;
      // The cursor and the thumb's rectangle are both in screen coordinates, so they compare
      // directly.
      int y = gdi::GetCursorPos().y;
      gdi::Rect thumb = gdi::GetWindowRect(s->thumbWindow);
      if (y < thumb.top) {
        s->direction = -1;
        s->PostSteps(s->page);
      } else if (y >= thumb.bottom) {
        s->direction = 1;
        s->PostSteps(s->page);
      }
      return 0;
    }
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}

gdi::Lresult ScrollThumbWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  WObjectScrollV* s = ScrollOf(window);
  switch (message) {
    case gdi::kMsgCreate:
      return 0;
    case gdi::kMsgPaint:
      ValidatePaint(window);
      return 0;
    case gdi::kMsgEraseBackground: {
      if (!s) return 0;
      WObjectVerticalBar* painter = s->thumbPainters[s->thumbState] ? s->thumbPainters[s->thumbState]
                                                                    : s->thumbPainters[0];
      gdi::Rect r = gdi::GetClientRect(window);
      if (painter) painter->Paint(reinterpret_cast<gdi::Dc>(wparam), r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case gdi::kMsgLButtonDown:
      if (s && !s->dragging) {
        // Capture keeps the moves coming while the pointer is outside the thumb.
        gdi::SetCapture(window);
        s->dragging = 1;
        s->anchorY = gdi::PointParamY(lparam);
      }
      return 0;
    case gdi::kMsgMouseMove:
      if (s && s->dragging) {
        if (wparam & gdi::kMouseKeyLeft) {
          s->DragThumb(gdi::PointParamY(lparam));
        } else {
          // The left button is already up although no release ended the drag, so it ends here.
          gdi::ReleaseCapture();
          s->dragging = 0;
        }
      }
      return 0;
    case gdi::kMsgLButtonUp:
      if (s && s->dragging) {
        gdi::ReleaseCapture();
        s->dragging = 0;
      }
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}
