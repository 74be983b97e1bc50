/*
 * Keeps picture items in two lists at once and paints them as one column through an off-screen
 * bitmap. The node list holds the items with the newest first and serves removal and cleanup; the
 * labelPrev and labelNext chain gives the painting order. AddItem and Unlink must keep both in
 * step. A right-button drag changes the scroll offsets and invalidates the window, and the
 * erase-background message then leads to PaintView, which paints the background first because each
 * item blends itself over what is already in the context.
 */
#include "gui/wobject_list_view.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "gui/wobject_bitmap.h"
#include "gui/wobject_font.h"
#include "gui/wobject_painters.h"
#include "media/image.h"

namespace {

int gListViewControlId = 0;

const char* LabelOf(const WObjectListViewItem* item) { return item->label ? item->label : ""; }

}  // namespace

// --- Items -------------------------------------------------------------------

WObjectListViewItem::WObjectListViewItem(Image* p0, Image* p1, Image* p2, Image* p3) {
  status = kWObjectFailed;
  // A position that no layout is expected to give, so the first Draw sees a move and blends
  // against the real background.
  lastX = lastY = INT_MAX;
  // Taken first, so that they are freed whatever happens.
  pictures[0] = p0;
  pictures[1] = p1;
  pictures[2] = p2;
  pictures[3] = p3;
  if (!p0) return;
  // Differs from 0 so that the SetState(0) below is not taken for a repeat and left early.
  requestedState = 3;
  dirty = 0;
  // Made here to prove that picture 0 yields a bitmap. It holds no background yet; the first
  // successful blend in Draw replaces it.
  cached = new WObjectBitmap(p0);
  if (!cached->IsOk()) return;
  status = kWObjectOk;
  SetState(0);
}

WObjectListViewItem::~WObjectListViewItem() {
  for (Image*& p : pictures) {
    delete p;
    p = nullptr;
  }
  delete cached;
  delete[] label;
}

// Returns 1 for a valid state even when its picture is missing and another one stands in: state 3
// tries picture 3, then 2, then 0, while states 1 and 2 fall back to 0.
int WObjectListViewItem::SetState(int s) {
  if (status != kWObjectOk || s < 0 || s > 3) return 0;
  if (s == requestedState) return 1;
  int shown = 0;
  switch (s) {
    case 1: shown = pictures[1] ? 1 : 0; break;
    case 2: shown = pictures[2] ? 2 : 0; break;
    case 3: shown = pictures[3] ? 3 : (pictures[2] ? 2 : 0); break;
    default: shown = 0; break;
  }
  // Only a change of the picture really shown needs a new blend. With pictures 1 and 2 both
  // missing, going from state 1 to 2 keeps picture 0 and the cached bitmap.
  if (shown != shownState) dirty = 1;
  shownState = shown;
  requestedState = s;
  return 1;
}

int WObjectListViewItem::GetWidth() const { return pictures[0] ? pictures[0]->width : 0; }
int WObjectListViewItem::GetHeight() const { return pictures[0] ? pictures[0]->height : 0; }

int WObjectListViewItem::Draw(gdi::Dc dc, int x, int y) {
  if (status != kWObjectOk || !dc) return 0;
  // The cached bitmap contains the background of one position, so it cannot be reused at another.
  // Scrolling therefore makes the items blend again.
  if (x != lastX || y != lastY) {
    dirty = 1;
    lastX = x;
    lastY = y;
  }
  if (dirty) {
    const int w = pictures[0]->width, h = pictures[0]->height;
    Image* picture = pictures[shownState];
    if (!picture) return 0;
    // Converts the item's own picture in place, so later blends of this state find it ready. The
    // loop below relies on 4 bytes per pixel.
    if (picture->format != Argb32) picture->Convert(Argb32);
    if (picture->error || picture->format != Argb32 || !picture->pixels) return 0;
    Image under(w, h, Rgb24);
    if (under.error || !under.pixels) return 0;
    gdi::Dc memory = gdi::CreateCompatibleDc(dc);
    gdi::Bitmap grab = gdi::CreateCompatibleBitmap(dc, w, h);
    bool read = false;
    if (memory && grab) {
      gdi::Bitmap old = gdi::SelectBitmap(memory, grab);
      // Copies what the context already shows at this place, so the caller must have painted the
      // background before.
      gdi::BitBlt(memory, 0, 0, w, h, dc, x, y, gdi::kSrcCopy);
      // GDI requires a bitmap to be out of any context when its pixels are read, hence the
      // deselection before GetBitmapPixels.
      gdi::SelectBitmap(memory, old);
      read = gdi::GetBitmapPixels(grab, under.pixels, under.bytesPerRow) == h;
    }
    gdi::DeleteBitmap(grab);
    gdi::DeleteDc(memory);
    if (!read) return 0;
    // A state picture of another size than picture 0 is blended where the
    // two overlap; outside it the background shows.
    const int ow = std::min(w, picture->width), oh = std::min(h, picture->height);
    for (int j = 0; j < oh; ++j)
      for (int i = 0; i < ow; ++i) {
        uint8_t* d = under.pixels + size_t(j) * size_t(under.bytesPerRow) + size_t(i) * 3;
        const uint8_t* p = picture->pixels + size_t(j) * size_t(picture->bytesPerRow) + size_t(i) * 4;
        const int a = p[3];
        // Alpha weighs the background. With background 200 and picture 100, alpha 0 gives 100,
        // alpha 128 gives (25600 + 12800) >> 8 = 150, and alpha 255 gives 199, just short of the
        // full background.
        for (int c = 0; c < 3; ++c) d[c] = uint8_t((a * d[c] + (256 - a) * p[c]) >> 8);
      }
    // The old bitmap is replaced only once the new one is good. After a failure dirty stays 1, so
    // the next Draw tries again.
    WObjectBitmap* fresh = new WObjectBitmap(&under);
    if (!fresh->IsOk()) {
      delete fresh;
      return 0;
    }
    delete cached;
    cached = fresh;
    dirty = 0;
  }
  cached->TileBlit(dc, x, y, x + cached->width, y + cached->height);
  return 1;
}

// --- The view ----------------------------------------------------------------

WObjectListView::WObjectListView(int ia, int ib, gdi::Window parentWindow, void* p1, void* p2, int ax0, int ay0,
                                 int ax1, int ay1, WObjectFont* labelFont) {
  status = GetWObjectInstance() ? kWObjectFailed : kWObjectNotStarted;
  if (!GetWObjectInstance()) return;
  if (!labelFont || !p1 || !p2) return;
  a = ia;
  b = ib;
  pointer1 = p1;
  pointer2 = p2;
  font = labelFont;
  x0 = ax0;
  y0 = ay0;
  x1 = ax1;
  y1 = ay1;
  parent = parentWindow;
  window = gdi::CreateWindow(0, kListViewClass, "", gdi::kStyleChild | gdi::kStyleVisible | gdi::kStyleClipChildren,
                             x0, y0, x1 - x0, y1 - y0, parent, ++gListViewControlId, GetWObjectInstance());
  if (!window) return;
  // Messages sent during CreateWindow come before this and find no view, which is why
  // ListViewWindowProc tests for null.
  gdi::SetUserData(window, this);
  status = kWObjectOk;
}

// Deletes the items and the background painter with the view. The font and the two pointers are
// not deleted, so they remain the caller's; the font must stay valid for as long as the view
// paints.
WObjectListView::~WObjectListView() {
  while (items.head) {
    WObjectListViewItem* item = static_cast<WObjectListViewItem*>(items.head);
    Unlink(item);
    delete item;
  }
  items.Clear();
  ClearBackground();
  if (window && gdi::IsWindow(window)) {
    if (gdi::GetCapture() == window) gdi::ReleaseCapture();
    gdi::SetUserData(window, nullptr);
    gdi::DestroyWindow(window);
  }
}

bool WObjectListView::HasBackground() const {
  return backgroundBitmap || backgroundCornerFrame || backgroundFrame || backgroundVerticalBar ||
         backgroundHorizontalBar;
}

// Deletes the painter whatever the status, since the destructor relies on it too; only the return
// value depends on the status.
int WObjectListView::ClearBackground() {
  delete backgroundBitmap;
  delete backgroundCornerFrame;
  delete backgroundFrame;
  delete backgroundVerticalBar;
  delete backgroundHorizontalBar;
  backgroundBitmap = nullptr;
  backgroundCornerFrame = nullptr;
  backgroundFrame = nullptr;
  backgroundVerticalBar = nullptr;
  backgroundHorizontalBar = nullptr;
  return status == kWObjectOk ? 1 : 0;
}

int WObjectListView::SetBackgroundBitmap(WObjectBitmap* p) {
  // Tested before the old background is cleared: a rejected painter leaves the current one in
  // place and is still the caller's to delete. The other setters follow the same order.
  if (status != kWObjectOk || !p || !p->IsOk()) return 0;
  ClearBackground();
  backgroundBitmap = p;
  return 1;
}
int WObjectListView::SetBackgroundCornerFrame(WObjectCornerFrame* p) {
  if (status != kWObjectOk || !p || !p->IsOk()) return 0;
  ClearBackground();
  backgroundCornerFrame = p;
  return 1;
}
int WObjectListView::SetBackgroundFrame(WObjectFrame* p) {
  if (status != kWObjectOk || !p || !p->IsOk()) return 0;
  ClearBackground();
  backgroundFrame = p;
  return 1;
}
int WObjectListView::SetBackgroundVerticalBar(WObjectVerticalBar* p) {
  if (status != kWObjectOk || !p || !p->IsOk()) return 0;
  ClearBackground();
  backgroundVerticalBar = p;
  return 1;
}
int WObjectListView::SetBackgroundHorizontalBar(WObjectHorizontalBar* p) {
  if (status != kWObjectOk || !p || !p->IsOk()) return 0;
  ClearBackground();
  backgroundHorizontalBar = p;
  return 1;
}

// Searches the node list for the item with no predecessor in the label chain. This works because
// exactly one linked item has a null labelPrev; an empty view gives null.
WObjectListViewItem* WObjectListView::FirstInLabelOrder() const {
  for (ListNode* n = items.head; n; n = n->next) {
    WObjectListViewItem* item = static_cast<WObjectListViewItem*>(n);
    if (!item->labelPrev) return item;
  }
  return nullptr;
}

int WObjectListView::AddItem(Image* p0, Image* p1, Image* p2, Image* p3, const char* text, void* userPointer) {
  // The pictures are handed over even on failure, so they are freed here, where no item exists to
  // do it.
  if (status != kWObjectOk) {
    delete p0;
    delete p1;
    delete p2;
    delete p3;
    return 0;
  }
  WObjectListViewItem* item = new WObjectListViewItem(p0, p1, p2, p3);
  if (!item->IsOk()) {
    delete item;
    return 0;
  }
  const char* src = text ? text : "";
  size_t n = std::strlen(src);
  item->label = new char[n + 1];
  std::memcpy(item->label, src, n + 1);
  item->user = userPointer;

  // Looked up before the new item enters the node list; its own null labelPrev would otherwise
  // make it look like the first.
  WObjectListViewItem* first = FirstInLabelOrder();
  if (first) {
    WObjectListViewItem* at = first;
    WObjectListViewItem* last = nullptr;
    // Stops at the first label that is equal or greater, so among equal labels the newest comes
    // first. Adding "pear" to "apple", "Pear" gives "apple", "pear", "Pear".
    while (at && strcasecmp(LabelOf(at), item->label) < 0) {
      last = at;
      at = at->labelNext;
    }
    if (at) {  // before the first label that is not smaller
      item->labelNext = at;
      item->labelPrev = at->labelPrev;
      if (at->labelPrev) at->labelPrev->labelNext = item;
      at->labelPrev = item;
    } else {  // last
      item->labelPrev = last;
      // last cannot be null here: first was not null, so reaching the end means the loop passed at
      // least one item.
      last->labelNext = item;
    }
  }
  // The newest item gets index 0 for RemoveItemAt: after adding A, B and C, index 0 is C, whatever
  // the label order.
  items.PushHead(item);
  return 1;
}

// Takes the item out of both lists without deleting it. It has to run before the delete, or
// neighbours would keep pointers to freed memory.
void WObjectListView::Unlink(WObjectListViewItem* item) {
  if (item->labelPrev) item->labelPrev->labelNext = item->labelNext;
  if (item->labelNext) item->labelNext->labelPrev = item->labelPrev;
  item->labelPrev = item->labelNext = nullptr;
  items.Unlink(item);
}

// Removes each item whose label matches, ignoring case; null stands for the empty label.
void WObjectListView::RemoveItemByLabel(const char* text) {
  ListNode* n = items.head;
  while (n) {
    // Read before the item can be deleted, as the node is part of it.
    ListNode* next = n->next;
    WObjectListViewItem* item = static_cast<WObjectListViewItem*>(n);
    if (strcasecmp(LabelOf(item), text ? text : "") == 0) {
      Unlink(item);
      delete item;
    }
    n = next;
  }
}

// Compares addresses before touching the item, so null or an item of another view is ignored.
void WObjectListView::RemoveItem(WObjectListViewItem* item) {
  for (ListNode* n = items.head; n; n = n->next)
    if (n == item) {
      Unlink(item);
      delete item;
      return;
    }
}

// The index counts along the node list, newest first, not in painting order. An index out of range
// removes nothing.
void WObjectListView::RemoveItemAt(int index) {
  int i = 0;
  for (ListNode* n = items.head; n; n = n->next, ++i)
    if (i == index) {
      RemoveItem(static_cast<WObjectListViewItem*>(n));
      return;
    }
}

void WObjectListView::PaintView(gdi::Dc dc) {
  // Without a background nothing is drawn, not even the items, which need something painted
  // beneath them to blend with.
  if (!HasBackground() || !dc) return;
  const int w = x1 - x0, h = y1 - y0;
  gdi::Dc memory = gdi::CreateCompatibleDc(dc);
  gdi::Bitmap off = gdi::CreateCompatibleBitmap(dc, w, h);
  if (!memory || !off) {
    gdi::DeleteBitmap(off);
    gdi::DeleteDc(memory);
    return;
  }
  gdi::Bitmap old = gdi::SelectBitmap(memory, off);
  if (backgroundBitmap) backgroundBitmap->TileBlit(memory, 0, 0, w, h);
  if (backgroundCornerFrame) backgroundCornerFrame->Paint(memory, 0, 0, w, h);
  if (backgroundFrame) backgroundFrame->Paint(memory, 0, 0, w, h);
  if (backgroundVerticalBar) backgroundVerticalBar->Paint(memory, 0, 0, w, h);
  if (backgroundHorizontalBar) backgroundHorizontalBar->Paint(memory, 0, 0, w, h);
  // Scrolling moves the starting point up. For a view 200 wide and an item 60 by 40 with a line
  // height of 12, the picture starts at x = 100 - 30 = 70 less scrollX, its label at y + 40 and
  // the next item at y + 52.
  int y = -scrollY;
  for (WObjectListViewItem* item = FirstInLabelOrder(); item; item = item->labelNext) {
    item->Draw(memory, w / 2 - item->GetWidth() / 2 - scrollX, y);
    font->DrawBlended(memory, w / 2 - font->TextWidth(item->label) / 2 - scrollX, y + item->GetHeight(), item->label);
    y += item->GetHeight() + font->LineHeight();
  }
  gdi::BitBlt(dc, 0, 0, w, h, memory, 0, 0, gdi::kSrcCopy);
  gdi::SelectBitmap(memory, old);
  gdi::DeleteBitmap(off);
  gdi::DeleteDc(memory);
}

void WObjectListView::HandleMouse(unsigned message, gdi::Wparam, gdi::Lparam lparam) {
  const int x = gdi::PointParamX(lparam), y = gdi::PointParamY(lparam);
  switch (message) {
    case gdi::kMsgRButtonDown:
      if (dragging) return;
      // Capture keeps moves and the button's release coming when the cursor leaves the window
      // during the drag.
      gdi::SetCapture(window);
      dragging = 1;
      anchorX = x;
      anchorY = y;
      return;
    case gdi::kMsgMouseMove:
    case gdi::kMsgNcMouseMove: {
      if (!dragging) return;
      // Never below 0, and never so far that the sum would overflow.
      const int64_t limit = INT_MAX / 2;
      // The content follows the mouse, so moving left raises scrollX. With scrollX 5, anchor 100
      // and x 110 the sum is -5, which is clamped to 0.
      int nx = int(std::clamp<int64_t>(int64_t(scrollX) + anchorX - x, 0, limit));
      int ny = int(std::clamp<int64_t>(int64_t(scrollY) + anchorY - y, 0, limit));
      bool changed = nx != scrollX || ny != scrollY;
      scrollX = nx;
      scrollY = ny;
      if (changed) {
        gdi::InvalidateRect(window, true);
        gdi::UpdateWindow(window);
      }
      // The anchor moves on even when the scroll was clamped, so a drag in the opposite direction
      // takes effect at once.
      anchorX = x;
      anchorY = y;
      return;
    }
    case gdi::kMsgRButtonUp:
      if (!dragging) return;
      gdi::ReleaseCapture();
      dragging = 0;
      return;
    default:
      return;
  }
}

gdi::Lresult ListViewWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
  WObjectListView* view = static_cast<WObjectListView*>(gdi::GetUserData(window));
  switch (message) {
    case gdi::kMsgCreate:
      return 0;
    case gdi::kMsgPaint: {
      gdi::PaintState ps;
      gdi::BeginPaint(window, &ps);
      gdi::EndPaint(window, ps);
      return 0;
    }
    case gdi::kMsgEraseBackground:
      if (!view) return 0;
      view->PaintView(reinterpret_cast<gdi::Dc>(wparam));
      return 1;
    case gdi::kMsgMouseMove:
    case gdi::kMsgNcMouseMove:
    case gdi::kMsgLButtonDown:
    case gdi::kMsgLButtonUp:
    case gdi::kMsgRButtonDown:
    case gdi::kMsgRButtonUp:
      if (view) view->HandleMouse(message, wparam, lparam);
      return 0;
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}
