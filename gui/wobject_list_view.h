// WObjectListView: a child window showing a vertical, scrollable column of
// picture items, each centred with its label centred under it, over a
// background painted by one of the library's painters. Items are painted in
// the order of their labels (ignoring case), not in the order they were
// added. Each item has up to four state pictures (Argb32, whose alpha is a
// transparency: 255 lets the background through, 0 shows the picture),
// blended over what lies under them once per position and state. The right
// mouse button drags the view; its scroll never goes below 0.
#pragma once

#include "gui/wobject.h"
#include "media/libobject.h"

class Image;
class WObjectBitmap;
class WObjectCornerFrame;
class WObjectFont;
class WObjectFrame;
class WObjectHorizontalBar;
class WObjectVerticalBar;

class WObjectListViewItem : public WObject, public ListNode {
 public:
  // The item owns the pictures (picture 0 is required).
  WObjectListViewItem(Image* picture0, Image* picture1, Image* picture2, Image* picture3);
  ~WObjectListViewItem() override;

  int SetState(int s);
  int GetWidth() const;
  int GetHeight() const;
  int Draw(gdi::Dc dc, int x, int y);

  int requestedState = 3;
  WObjectBitmap* cached = nullptr;
  int shownState = 0;
  Image* pictures[4] = {nullptr, nullptr, nullptr, nullptr};
  int lastX, lastY;
  int dirty = 0;
  char* label = nullptr;
  int reserved = 0;
  void* user = nullptr;
  WObjectListViewItem* labelNext = nullptr;
  WObjectListViewItem* labelPrev = nullptr;
};

class WObjectListView : public WObject {
 public:
  // The font and both pointers are required; the two ints and the pointers
  // are kept for the owner.
  WObjectListView(int a, int b, gdi::Window parent, void* p1, void* p2, int x0, int y0, int x1, int y1,
                  WObjectFont* font);
  ~WObjectListView() override;

  int ClearBackground();
  // The view takes the painter; only one background is set at a time.
  int SetBackgroundBitmap(WObjectBitmap* bitmap);
  int SetBackgroundCornerFrame(WObjectCornerFrame* frame);
  int SetBackgroundFrame(WObjectFrame* frame);
  int SetBackgroundVerticalBar(WObjectVerticalBar* bar);
  int SetBackgroundHorizontalBar(WObjectHorizontalBar* bar);

  // The item takes the pictures, even when it cannot be made.
  int AddItem(Image* picture0, Image* picture1, Image* picture2, Image* picture3, const char* label, void* user);
  void RemoveItemByLabel(const char* label);
  void RemoveItem(WObjectListViewItem* item);
  void RemoveItemAt(int index);
  // The first item of the label order (painting starts there).
  WObjectListViewItem* FirstInLabelOrder() const;

  // Paints the view into the context (the window's, on erase-background).
  void PaintView(gdi::Dc dc);
  void HandleMouse(unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);

  NodeList items;
  int a = 0, b = 0;
  void* pointer1 = nullptr;
  WObjectFont* font = nullptr;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  gdi::Window parent = nullptr;
  void* pointer2 = nullptr;
  int dragging = 0;
  int scrollX = 0, scrollY = 0;
  int anchorX = 0, anchorY = 0;
  WObjectBitmap* backgroundBitmap = nullptr;
  WObjectCornerFrame* backgroundCornerFrame = nullptr;
  WObjectFrame* backgroundFrame = nullptr;
  WObjectVerticalBar* backgroundVerticalBar = nullptr;
  WObjectHorizontalBar* backgroundHorizontalBar = nullptr;
  gdi::Window window = nullptr;

 private:
  void Unlink(WObjectListViewItem* item);
  bool HasBackground() const;
};

gdi::Lresult ListViewWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
