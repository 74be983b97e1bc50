/*
 * Builds each popup on one topmost window whose user data points back at its object, which is how
 * PopupWindowProc and PopupOf get from a window to its popup. AddButton places the buttons and
 * sums their sizes, and Show turns those sums plus the margins into the window's size. Losing
 * activation leads to Close, which also hides the parent popup and resets the icon that
 * ShowAsSubmenu and ShowForIcon recorded.
 */
#include "gui/wobject_popup.h"

#include "gui/wobject_icon.h"
#include "gui/wobject_painters.h"
#include "media/image.h"

#include <string>

const char kPopupClickText[] = "Hall inte sa nara dar";
const char kPopupClickCaption[] = "Popup menu";

namespace {

// The class name is checked before the cast, since the user data of a window of another class need
// not point to a popup.
WObjectPopup* PopupOf(gdi::Window window) {
  if (!gdi::IsWindow(window) || std::string(gdi::GetClassName(window)) != kPopupClass) return nullptr;
  return static_cast<WObjectPopup*>(gdi::GetUserData(window));
}

// True when the window taking activation is a submenu opened from this popup
// (directly or further down the cascade): the popup stays open then.
bool OpensFrom(WObjectPopup* popup, gdi::Window active) {
  WObjectPopup* p = PopupOf(active);
  // With A opening B and B opening C, a search for A from C steps to B, whose parent is A. The
  // limit of 64 ends the walk should the parent links form a loop.
  for (int depth = 0; p && depth < 64; ++depth, p = p->parentPopup)
    if (p->parentPopup == popup) return true;
  return false;
}

}  // namespace

void WObjectPopup::CreatePopupWindow() {
  window = gdi::CreateWindow(gdi::kExStyleTopmost, kPopupClass, "", gdi::kStylePopup | gdi::kStyleClipChildren, 3170,
                             3170, 64, 64, nullptr, 0, GetWObjectInstance());
  // Set only once the window exists, so messages handled during creation find a null popup;
  // PopupWindowProc tests for that.
  if (window) gdi::SetUserData(window, this);
}

WObjectPopup::WObjectPopup(WObjectFrame* painter) {
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  if (!GetWObjectInstance()) return;
  CreatePopupWindow();
  if (!window) return;
  // A missing or failed painter does not fail the popup, which then goes without a skin and the
  // painter's margins.
  if (painter && painter->IsOk()) {
    frame = painter;
    margins = painter->GetMargins();
  }
  vertical = 1;
  status = kWObjectOk;
}

WObjectPopup::WObjectPopup(WObjectVerticalBar* painter) {
  status = kWObjectFailed;
  CreatePopupWindow();
  if (!window) return;
  if (painter && painter->IsOk()) {
    verticalBar = painter;
    margins = painter->GetMargins();
  }
  vertical = 1;
  status = kWObjectOk;
}

WObjectPopup::WObjectPopup(WObjectHorizontalBar* painter) {
  status = kWObjectFailed;
  CreatePopupWindow();
  if (!window) return;
  if (painter && painter->IsOk()) {
    horizontalBar = painter;
    margins = painter->GetMargins();
  }
  horizontal = 1;
  status = kWObjectOk;
}

WObjectPopup::~WObjectPopup() {
  for (Entry& e : entries) delete e.button;
  entries.clear();
  if (window && gdi::IsWindow(window)) {
    // Cleared first, so that messages sent by the destruction do not reach this half-destroyed
    // object.
    gdi::SetUserData(window, nullptr);
    gdi::DestroyWindow(window);
  }
}

int WObjectPopup::AddButton(Image* normal, Image* hoverPicture, Image* pressed, Image* disabled, int value1,
                            int value2, WObjectPopup* sub, const char* helpText) {
  if (status != kWObjectOk || !normal) return 0;
  // The two values go together: both zero or both nonzero.
  if ((value1 == 0) != (value2 == 0)) return 0;
  const bool first = entries.empty();
  // Numbers count up and are not reused after RemoveButton, so a button's message stays its own.
  const int number = ++lastNumber;
  const int w = normal->width, h = normal->height;
  int x, y;
  // The first button alone sets the size across the layout; later ones only add along it. With a
  // top margin of 4 and buttons 20 high, the second button of a column lands at y = 24.
  if (vertical) {
    x = margins.left;
    y = contentHeight + margins.top;
    contentHeight += h;
    if (first) contentWidth = w;
  } else {
    x = contentWidth + margins.left;
    y = margins.top;
    contentWidth += w;
    if (first) contentHeight = h;
  }
  WObjectIcon* button = new WObjectIcon(normal, hoverPicture, pressed, disabled, window, window,
                                        kPopupButtonMessageBase + unsigned(number), x, y, x + w, y + h, helpText,
                                        this, sub, 0);
  if (!button->IsOk()) {
    delete button;
    return 0;
  }
  entries.insert(entries.begin(), Entry{number, button, value1, value2});
  return 1;
}

int WObjectPopup::RemoveButton(int number) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->number != number) continue;
    delete it->button;  // its window goes with it
    entries.erase(it);
    return 1;
  }
  return 0;
}

int WObjectPopup::Show(int x, int y) {
  if (status != kWObjectOk) return 1;
  gdi::MoveWindow(window, x, y, contentWidth + margins.left + margins.right,
                  contentHeight + margins.top + margins.bottom, false);
  gdi::ShowWindow(window, gdi::kShowNormal);
  gdi::InvalidateRect(window, true);
  gdi::UpdateWindow(window);
  return 1;
}

int WObjectPopup::ShowAsSubmenu(int x, int y, int, WObjectPopup* parent) {
  parentPopup = parent;
  return Show(x, y);
}

int WObjectPopup::ShowForIcon(int x, int y, int, WObjectIcon* icon) {
  ownerIcon = icon;
  return Show(x, y);
}

int WObjectPopup::Hide() {
  // Only column popups are hidden here; a row stays on screen.
  if (window && vertical) gdi::ShowWindow(window, gdi::kShowHide);
  return 1;
}

int WObjectPopup::Close() {
  Hide();
  // The link is dropped after use, so a later Close does not hide the parent again.
  if (parentPopup && vertical) {
    parentPopup->Hide();
    parentPopup = nullptr;
  }
  if (ownerIcon) {
    ownerIcon->hover = 0;
    ownerIcon->SetState(kIconNormal);
    ownerIcon = nullptr;
  }
  return 1;
}

gdi::Lresult PopupWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  WObjectPopup* popup = static_cast<WObjectPopup*>(gdi::GetUserData(window));
  if (message >= 1125 && message <= 2047) {
    if (lparam == 2) gdi::MessageBox(kPopupClickText, kPopupClickCaption);
    return 0;
  }
  switch (message) {
    case gdi::kMsgCreate:
      return 0;
    case gdi::kMsgPaint: {
      gdi::PaintState ps;
      gdi::BeginPaint(window, &ps);
      gdi::EndPaint(window, ps);
      return 0;
    }
    case gdi::kMsgEraseBackground: {
      if (!popup) return 0;
      gdi::Dc dc = reinterpret_cast<gdi::Dc>(wparam);
      gdi::Rect r = gdi::GetClientRect(window);
      if (popup->frame)
        popup->frame->Paint(dc, r.left, r.top, r.right, r.bottom);
      else if (popup->verticalBar)
        popup->verticalBar->Paint(dc, r.left, r.top, r.right, r.bottom);
      else if (popup->horizontalBar)
        popup->horizontalBar->Paint(dc, r.left, r.top, r.right, r.bottom);
      return 1;
    }
    case gdi::kMsgActivate:
      if (popup && gdi::LowWord(wparam) == gdi::kInactive && !OpensFrom(popup, gdi::GetActiveWindow()))
        popup->Close();
      break;
    case gdi::kMsgActivateApp:
      // Zero means the whole application is losing activation, so no submenu can be the reason and
      // OpensFrom is not asked.
      if (popup && wparam == 0) popup->Close();
      break;
    case gdi::kMsgNcActivate:
      if (popup && wparam == 0 && !OpensFrom(popup, gdi::GetActiveWindow())) popup->Close();
      break;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}
