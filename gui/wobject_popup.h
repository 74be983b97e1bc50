// WObjectPopup: a topmost borderless panel skinned by a frame painter that
// lays icon buttons out in a column (frame and vertical bar) or a row
// (horizontal bar), closes when it loses activation, and opens further
// popups from hovered buttons (cascading menus). Its buttons send it the
// messages 1125, 1126, ... in the order they were added.
#pragma once

#include <vector>

#include "gui/wobject.h"

class Image;
class WObjectIcon;
class WObjectFrame;
class WObjectVerticalBar;
class WObjectHorizontalBar;

constexpr unsigned kPopupButtonMessageBase = 1124;
// The text of the box a click on a popup's button shows.
extern const char kPopupClickText[];
extern const char kPopupClickCaption[];

class WObjectPopup : public WObject {
 public:
  // The painter stays the caller's; when it is ok it skins the popup and
  // gives its margins.
  explicit WObjectPopup(WObjectFrame* frame);
  explicit WObjectPopup(WObjectVerticalBar* bar);
  explicit WObjectPopup(WObjectHorizontalBar* bar);
  // Deletes every button and entry, and the popup's window.
  ~WObjectPopup() override;

  int AddButton(Image* normal, Image* hover, Image* pressed, Image* disabled, int value1, int value2,
                WObjectPopup* submenu, const char* helpText);
  int RemoveButton(int number);
  int Show(int x, int y);
  int ShowAsSubmenu(int x, int y, int ignored, WObjectPopup* parent);
  int ShowForIcon(int x, int y, int ignored, WObjectIcon* icon);
  int Hide();
  int Close();

  struct Entry {
    int number;
    WObjectIcon* button;
    int value1;
    int value2;
  };
  std::vector<Entry> entries;  // the last one added first
  int lastNumber = 0;
  gdi::Rect margins;  // left, top, right, bottom
  int contentHeight = 0;
  int contentWidth = 0;
  int horizontal = 0;
  int vertical = 0;
  WObjectFrame* frame = nullptr;
  WObjectVerticalBar* verticalBar = nullptr;
  WObjectHorizontalBar* horizontalBar = nullptr;
  WObjectPopup* parentPopup = nullptr;
  WObjectIcon* ownerIcon = nullptr;
  gdi::Window window = nullptr;

 private:
  void CreatePopupWindow();
};

gdi::Lresult PopupWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
