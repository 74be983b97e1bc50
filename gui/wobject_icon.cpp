/*
 * Turns the mouse messages of a child window into button states, repaints and posted
 * notifications. Both window procedures first offer a message to CommonMessage, which deals with
 * painting and the cursor; then they keep the hover flag and the mouse capture in step and call
 * SetState, which repaints and posts. The window's user data leads back to its WObjectIcon, so
 * messages that arrive before Build sets it, or after the destructor clears it, find no icon.
 */
#include "gui/wobject_icon.h"

#include "gui/wobject_bitmap.h"
#include "gui/wobject_popup.h"

namespace {

int gIconControlId = 0;  // the running counter of both icon classes

WObjectIcon* IconOf(gdi::Window window) { return static_cast<WObjectIcon*>(gdi::GetUserData(window)); }

// With the mouse captured, moves outside the button arrive here too, so the window really under
// the cursor decides. Another window covering the button counts as outside.
bool CursorOver(gdi::Window window) { return gdi::WindowFromPoint(gdi::GetCursorPos()) == window; }

// Painting and the cursor, shared by both icon classes; true when handled.
bool CommonMessage(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lresult* result) {
  WObjectIcon* icon = IconOf(window);
  switch (message) {
    case gdi::kMsgCreate:
      *result = 0;
      return true;
    // BeginPaint and EndPaint only validate the window. The picture is drawn on erase-background,
    // which is why SetState invalidates with erasing on.
    case gdi::kMsgPaint: {
      gdi::PaintState ps;
      gdi::BeginPaint(window, &ps);
      gdi::EndPaint(window, ps);
      *result = 0;
      return true;
    }
    case gdi::kMsgEraseBackground:
      if (!icon) {
        *result = 0;
        return true;
      }
      icon->Paint(reinterpret_cast<gdi::Dc>(wparam), gdi::GetClientRect(window));
      *result = 1;
      return true;
    case gdi::kMsgSetCursor:
      if (icon && icon->cursor) {
        gdi::SetCursor(icon->cursor);
        *result = 1;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

WObjectIcon::WObjectIcon(Image* normal, Image* hoverPicture, Image* pressed, Image* disabled, gdi::Window parentWindow,
                         gdi::Window notifyWindow, unsigned msg, int x0, int y0, int x1, int y1, const char*) {
  Image* const pictures[4] = {normal, hoverPicture, pressed, disabled};
  Build(pictures, parentWindow, notifyWindow, msg, x0, y0, x1, y1, nullptr, nullptr, 0);
}

WObjectIcon::WObjectIcon(Image* normal, Image* hoverPicture, Image* pressed, Image* disabled, gdi::Window parentWindow,
                         gdi::Window notifyWindow, unsigned msg, int x0, int y0, int x1, int y1, const char*,
                         WObjectPopup* ownerPopup, WObjectPopup* submenuPopup, int v) {
  Image* const pictures[4] = {normal, hoverPicture, pressed, disabled};
  Build(pictures, parentWindow, notifyWindow, msg, x0, y0, x1, y1, ownerPopup, submenuPopup, v);
}

void WObjectIcon::Build(Image* const pictures[4], gdi::Window parentWindow, gdi::Window notifyWindow, unsigned msg,
                        int x0, int y0, int x1, int y1, WObjectPopup* ownerPopup, WObjectPopup* submenuPopup, int v) {
  // The status keeps a failure value until the last line, so each early return leaves an object on
  // which SetState, Enable and Move do nothing. Bitmaps made by then are freed by the destructor.
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  state = kIconNormal;
  hover = 0;
  enabled = 1;
  if (!GetWObjectInstance()) return;
  if (!pictures[0] || !parentWindow || !notifyWindow || msg == 0) return;
  for (int i = 0; i < 4; ++i) {
    if (!pictures[i]) continue;
    bitmaps[i] = new WObjectBitmap(pictures[i]);
    if (!bitmaps[i]->IsOk()) return;
  }
  parent = parentWindow;
  notify = notifyWindow;
  message = msg;
  owner = ownerPopup;
  submenu = submenuPopup;
  value = v;
  // Either popup pointer is enough to select the popup class.
  const char* cls = (submenu || owner) ? kIconPopupClass : kIconClass;
  window = gdi::CreateWindow(0, cls, "", gdi::kStyleChild | gdi::kStyleVisible | gdi::kStyleClipChildren, x0, y0,
                             x1 - x0, y1 - y0, parent, ++gIconControlId, GetWObjectInstance());
  if (!window) return;
  windowRect = gdi::GetWindowRect(window);
  // Until this call the window procedures get a null icon, including for messages sent during
  // CreateWindow.
  gdi::SetUserData(window, this);
  status = kWObjectOk;
}

WObjectIcon::~WObjectIcon() {
  // The window may be gone already, for instance destroyed along with its parent. Otherwise the
  // user data is cleared before DestroyWindow, so that messages sent during destruction do not
  // reach an object being taken apart.
  if (window && gdi::IsWindow(window)) {
    if (gdi::GetCapture() == window) gdi::ReleaseCapture();
    gdi::SetUserData(window, nullptr);
    gdi::DestroyWindow(window);
  }
  for (WObjectBitmap*& b : bitmaps) {
    delete b;
    b = nullptr;
  }
}

void WObjectIcon::SetState(int s) {
  if (status != kWObjectOk || s < 0 || s > 3) return;
  // While disabled, a valid request of any kind turns into the disabled state, so the window
  // procedures need not test the flag.
  if (!enabled) s = kIconDisabled;
  if (s == state) return;
  const int old = state;
  // Stored before UpdateWindow, which repaints at once and makes Paint read it.
  state = s;
  gdi::InvalidateRect(window, true);
  gdi::UpdateWindow(window);
  // Notifications come from the transition: 1 to 3 to 2 posts 1 and then 2, while 3 to 1, or
  // disabling a pressed button (3 to 0), posts 0. A button-up without a press posts nothing.
  if (s == kIconPressed) gdi::PostMessage(notify, message, gdi::Wparam(this), 1);
  if (old == kIconPressed) gdi::PostMessage(notify, message, gdi::Wparam(this), s == kIconHover ? 2 : 0);
}

void WObjectIcon::Enable(int flag) {
  if (status != kWObjectOk) return;
  flag = flag ? 1 : 0;
  if (flag == enabled) return;
  enabled = flag;
  // The flag is already changed here because SetState reads it. Hovering is still tracked while
  // disabled, so enabling under the cursor goes straight to the hover state.
  if (!enabled)
    SetState(kIconDisabled);
  else
    SetState(hover ? kIconHover : kIconNormal);
}

void WObjectIcon::Move(int x0, int y0, int x1, int y1) {
  if (status != kWObjectOk) return;
  gdi::MoveWindow(window, x0, y0, x1 - x0, y1 - y0, true);
  // Read back because GetWindowRect gives screen coordinates, while the arguments are relative to
  // the parent.
  windowRect = gdi::GetWindowRect(window);
}

void WObjectIcon::Paint(gdi::Dc dc, const gdi::Rect& r) {
  // States do not index the bitmaps: disabled is state 0 but picture 3. A missing picture falls
  // back to the normal one, except that pressed tries hover first.
  WObjectBitmap* b = bitmaps[0];
  switch (state) {
    case kIconDisabled:
      if (bitmaps[3]) b = bitmaps[3];
      break;
    case kIconHover:
      if (bitmaps[1]) b = bitmaps[1];
      break;
    case kIconPressed:
      if (bitmaps[2])
        b = bitmaps[2];
      else if (bitmaps[1])
        b = bitmaps[1];
      break;
    default:
      break;
  }
  if (b) b->TileBlit(dc, r.left, r.top, r.right, r.bottom);
}

gdi::Lresult IconWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  gdi::Lresult result = 0;
  if (CommonMessage(window, message, wparam, &result)) return result;
  WObjectIcon* icon = IconOf(window);
  if (!icon) return gdi::DefWindowProc(window, message, wparam, lparam);
  switch (message) {
    case gdi::kMsgMouseMove:
    case gdi::kMsgNcMouseMove:
      // Leaving while pressed also ends the press: SetState goes from pressed to normal and posts
      // 0.
      if (icon->hover && !CursorOver(window)) {
        icon->hover = 0;
        icon->SetState(kIconNormal);
        gdi::ReleaseCapture();
      } else if (!icon->hover) {
        icon->hover = 1;
        icon->SetState(kIconHover);
        gdi::SetCapture(window);
      }
      return 0;
    case gdi::kMsgLButtonDown:
      icon->SetState(kIconPressed);
      return 0;
    case gdi::kMsgLButtonUp:
      if (CursorOver(window)) {
        icon->hover = 1;
        icon->SetState(kIconHover);
        gdi::SetCapture(window);
      } else {
        icon->hover = 0;
        icon->SetState(kIconNormal);
        gdi::ReleaseCapture();
      }
      return 0;
    // Losing activation is handled like a right button message; gaining it breaks out to the
    // default procedure.
    case gdi::kMsgActivate:
      if (gdi::LowWord(wparam) != gdi::kInactive) break;
      [[fallthrough]];
    case gdi::kMsgActivateApp:
      if (message == gdi::kMsgActivateApp && wparam != 0) break;
      [[fallthrough]];
    case gdi::kMsgRButtonDown:
    case gdi::kMsgRButtonUp:
      if (icon->hover) {
        icon->hover = 0;
        gdi::ReleaseCapture();
        gdi::SendMessage(icon->parent, message, wparam, lparam);
      }
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}

// Tracks hovering only. Button messages go to the default procedure, so nothing here requests the
// pressed state.
gdi::Lresult IconPopupWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  gdi::Lresult result = 0;
  if (CommonMessage(window, message, wparam, &result)) return result;
  WObjectIcon* icon = IconOf(window);
  if (!icon) return gdi::DefWindowProc(window, message, wparam, lparam);
  switch (message) {
    case gdi::kMsgMouseMove:
    case gdi::kMsgNcMouseMove:
      if (icon->hover && !CursorOver(window)) {
        if (icon->submenu && gdi::IsWindow(icon->submenu->window)) {
          gdi::Rect r = gdi::GetWindowRect(icon->submenu->window);
          gdi::Point p = gdi::GetCursorPos();
          // The 3 pixel margin lets the cursor cross from the button to the submenu without
          // closing it. For a submenu spanning x 100 to 200, positions 97 to 202 count as near.
          bool near = p.x >= r.left - 3 && p.x < r.right + 3 && p.y >= r.top - 3 && p.y < r.bottom + 3;
          if (!near) icon->submenu->Hide();
        }
        icon->hover = 0;
        icon->SetState(kIconNormal);
        gdi::ReleaseCapture();
      } else if (!icon->hover) {
        icon->hover = 1;
        icon->SetState(kIconHover);
        gdi::SetCapture(window);
        if (icon->submenu) {
          gdi::Rect r = gdi::GetWindowRect(window);
          if (icon->owner)
            icon->submenu->ShowAsSubmenu(r.right, r.top, 0, icon->owner);
          else
            icon->submenu->ShowForIcon(r.right, r.top, 0, icon);
        }
      }
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}
