// WObjectIcon: the library's picture button. A child window with four state
// pictures (normal, hover, pressed, disabled) that follows the mouse itself
// (it holds the capture while hovered, so that leaving is noticed) and posts
// its message to a notification window: lparam 1 when it becomes pressed,
// then 2 when the press ends over the button (a click) or 0 when it ends
// elsewhere. wparam is the button.
#pragma once

#include "gui/wobject.h"

class Image;
class WObjectBitmap;
class WObjectPopup;

constexpr int kIconDisabled = 0;
constexpr int kIconNormal = 1;
constexpr int kIconHover = 2;
constexpr int kIconPressed = 3;

class WObjectIcon : public WObject {
 public:
  // The normal picture, the parent, the notification window and a non-zero
  // message are required. The help text is accepted and not used.
  WObjectIcon(Image* normal, Image* hover, Image* pressed, Image* disabled, gdi::Window parent, gdi::Window notify,
              unsigned message, int x0, int y0, int x1, int y1, const char* helpText);
  // A button of a popup: the owner popup and the submenu it opens when hovered.
  WObjectIcon(Image* normal, Image* hover, Image* pressed, Image* disabled, gdi::Window parent, gdi::Window notify,
              unsigned message, int x0, int y0, int x1, int y1, const char* helpText, WObjectPopup* owner,
              WObjectPopup* submenu, int value);
  // Deletes the bitmaps, and the button's window when it is still there.
  ~WObjectIcon() override;

  void SetState(int s);
  void Enable(int flag);
  void Move(int x0, int y0, int x1, int y1);
  void Paint(gdi::Dc dc, const gdi::Rect& rect);

  int state = kIconNormal;
  int hover = 0;
  int enabled = 1;
  WObjectBitmap* bitmaps[4] = {nullptr, nullptr, nullptr, nullptr};  // normal, hover, pressed, disabled
  unsigned message = 0;
  gdi::Rect windowRect;
  WObjectPopup* submenu = nullptr;
  int value = 0;
  WObjectPopup* owner = nullptr;
  gdi::Window parent = nullptr;
  gdi::Window notify = nullptr;
  gdi::Window window = nullptr;
  gdi::Cursor cursor = nullptr;

 private:
  void Build(Image* const pictures[4], gdi::Window parent, gdi::Window notify, unsigned message, int x0, int y0,
             int x1, int y1, WObjectPopup* owner, WObjectPopup* submenu, int value);
};

gdi::Lresult IconWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
gdi::Lresult IconPopupWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
