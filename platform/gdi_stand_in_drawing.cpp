/*
 * Implements software drawing on 3-byte blue, green, red pixels held in bitmaps or in one shared
 * screen buffer. A context names its target and, for the screen, an origin, a clip and excluded
 * rectangles. Single-pixel access goes through a read or a write lookup that yields null for a
 * pixel out of reach, and block copies first try a faster row path. Live contexts and bitmaps are
 * registered in the shared state, and public calls look a handle up there before using it. Drawing
 * through a window context changes only the screen buffer; releasing the context is what presents
 * the window.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi_stand_in.h"
#include "platform/gdi_stand_in_internal.h"

namespace gdi {

using namespace internal;

namespace {

uint8_t* ScreenAt(int x, int y) {
  State& s = S();
  // Callers have already added the context origin, so these are screen coordinates, and the bounds
  // test must precede the index because a negative value cast to size_t would become huge.
  if (x < 0 || y < 0 || x >= s.screenW || y >= s.screenH) return nullptr;
  return &s.screen[(size_t(y) * size_t(s.screenW) + size_t(x)) * 3];
}

// Pixels of a context for reading: the whole bitmap, or the screen.
const uint8_t* ReadAt(Dc dc, int x, int y) {
  if (dc->kind == DcKind::Memory) {
    Bitmap b = dc->bitmap;
    if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return nullptr;
    return &b->bgr[(size_t(y) * size_t(b->width) + size_t(x)) * 3];
  }
  EnsureScreen();
  int sx = x + dc->originX, sy = y + dc->originY;
  // The clip limits reads only for window contexts; a screen context may read any pixel on the
  // screen. Excluded rectangles do not block reads, only writes.
  if (dc->kind == DcKind::Window && !dc->clip.Contains(sx, sy)) return nullptr;
  return ScreenAt(sx, sy);
}

// ...and for writing, clipped.
uint8_t* WriteAt(Dc dc, int x, int y) {
  // Bitmap pixels have no clip or exclusions, so the bounds test in ReadAt is all that writing
  // needs.
  if (dc->kind == DcKind::Memory) return const_cast<uint8_t*>(ReadAt(dc, x, y));
  EnsureScreen();
  int sx = x + dc->originX, sy = y + dc->originY;
  if (!dc->clip.Contains(sx, sy)) return nullptr;
  for (const Rect& e : dc->excluded)
    if (e.Contains(sx, sy)) return nullptr;
  return ScreenAt(sx, sy);
}

// The set is searched by pointer value, so a handle that was already released is rejected without
// being dereferenced.
bool LiveDc(Dc dc) { return dc && S().dcs.count(dc) != 0; }

// The pixels of a context that ReadAt (or WriteAt) reaches, when they form
// one rectangle in context coordinates: rows of `stride` bytes from `base`,
// (0, 0) of the context at byte (originY * stride + originX * 3).
struct Reach {
  uint8_t* base = nullptr;
  size_t stride = 0;
  int originX = 0, originY = 0;
  Rect area;  // in context coordinates; empty: nothing
  uint8_t* At(int x, int y) const {
    return base + size_t(y + originY) * stride + size_t(x + originX) * 3;
  }
};

// False when the reach has holes (a window context with excluded parts,
// written to).
bool ReachOf(Dc dc, bool writing, Reach* out) {
  // A memory context with no bitmap still returns true, with a null base and an empty area:
  // nothing can be reached, which is different from having holes.
  if (dc->kind == DcKind::Memory) {
    Bitmap b = dc->bitmap;
    if (b) {
      out->base = b->bgr.data();
      out->stride = size_t(b->width) * 3;
      out->area = {0, 0, b->width, b->height};
    }
    return true;
  }
  if (writing && !dc->excluded.empty()) return false;
  EnsureScreen();
  State& s = S();
  Rect onScreen{0, 0, s.screenW, s.screenH};
  // Mirrors the rules of ReadAt and WriteAt: reading through a screen context ignores the clip.
  // Keep the three in step, or the row copy and the per-pixel copy will give different results.
  if (writing || dc->kind == DcKind::Window) onScreen = Intersect(onScreen, dc->clip);
  out->base = s.screen.data();
  out->stride = size_t(s.screenW) * 3;
  out->originX = dc->originX;
  out->originY = dc->originY;
  if (!onScreen.Empty())
    out->area = {onScreen.left - dc->originX, onScreen.top - dc->originY, onScreen.right - dc->originX,
                 onScreen.bottom - dc->originY};
  return true;
}

// A plain copy between two different pixel stores whose reaches are whole
// rectangles, a row at a time; false when the copy needs the general way.
bool CopyRows(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy) {
  Reach to, from;
  if (!ReachOf(dst, true, &to) || !ReachOf(src, false, &from)) return false;
  if (to.base && to.base == from.base) return false;  // one store: read all before writing
  if (to.area.Empty() || from.area.Empty()) return true;
  // Offsets i and j run over the requested block and are narrowed to what both sides can reach.
  // With x = -10, width = 50 and a 100-pixel-wide bitmap on each side, sx = 0, i0 is 10 and i1 is
  // 50, so source columns 10..49 land in target columns 0..39.
  const int i0 = std::max({0, to.area.left - x, from.area.left - sx});
  const int i1 = std::min({width, to.area.right - x, from.area.right - sx});
  const int j0 = std::max({0, to.area.top - y, from.area.top - sy});
  const int j1 = std::min({height, to.area.bottom - y, from.area.bottom - sy});
  // An empty span must stop here, since a negative i1 - i0 would turn into an enormous byte count.
  // An empty row range needs no test because the loop simply does not run.
  if (i0 >= i1) return true;
  for (int j = j0; j < j1; ++j) std::memcpy(to.At(x + i0, y + j), from.At(sx + i0, sy + j), size_t(i1 - i0) * 3);
  return true;
}

}  // namespace

// --- Bitmaps and contexts ----------------------------------------------------

Dc CreateDisplayDc() {
  EnsureScreen();
  Dc dc = new DcRecord();
  dc->kind = DcKind::Screen;
  dc->clip = {0, 0, S().screenW, S().screenH};
  S().dcs.insert(dc);
  return dc;
}

// Origin, clip and exclusions are worked out once, at this moment; the drawing calls use them as
// stored. Visible children are excluded only when the window has kStyleClipChildren, while the
// rectangles from CoveringRects are always added.
Dc GetWindowDc(Window w) {
  if (!Alive(w)) return nullptr;
  EnsureScreen();
  Dc dc = new DcRecord();
  dc->kind = DcKind::Window;
  dc->window = w;
  Point o = Origin(w);
  dc->originX = o.x;
  dc->originY = o.y;
  dc->clip = VisibleClip(w);
  if (w->style & kStyleClipChildren)
    for (Window c : w->children)
      if (IsWindowVisible(c)) dc->excluded.push_back(ScreenRectOf(c));
  std::vector<Rect> cover = CoveringRects(TopLevelOf(w));
  dc->excluded.insert(dc->excluded.end(), cover.begin(), cover.end());
  S().dcs.insert(dc);
  return dc;
}

void ReleaseDc(Window w, Dc dc) {
  if (!LiveDc(dc)) return;
  // The window has to be taken out before the context is deleted. It is presented last, and only
  // if still alive; DeleteDc frees a context without presenting anything.
  Window painted = dc->kind == DcKind::Window ? dc->window : nullptr;
  S().dcs.erase(dc);
  delete dc;
  if (Alive(painted)) PresentNow(painted);
  (void)w;
}

Dc CreateCompatibleDc(Dc) {
  Dc dc = new DcRecord();
  dc->kind = DcKind::Memory;
  S().dcs.insert(dc);
  return dc;
}

void DeleteDc(Dc dc) {
  if (!LiveDc(dc)) return;
  S().dcs.erase(dc);
  delete dc;
}

Bitmap CreateCompatibleBitmap(Dc, int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;
  // Caps the total area as well as each side: 16384 x 4096 is exactly the limit and passes, 16384
  // x 4097 is refused.
  if (int64_t(width) * height > 64 * 1024 * 1024) return nullptr;
  Bitmap b = new BitmapRecord();
  b->width = width;
  b->height = height;
  b->bgr.assign(size_t(width) * size_t(height) * 3, 0);
  S().bitmaps.insert(b);
  return b;
}

void DeleteBitmap(Bitmap b) {
  if (!b || !S().bitmaps.count(b)) return;
  // The same bitmap may be selected into several contexts, so each one is cleared before the
  // memory goes; those contexts then reach no pixels.
  for (Dc dc : S().dcs)
    if (dc->bitmap == b) dc->bitmap = nullptr;
  S().bitmaps.erase(b);
  delete b;
}

Bitmap SelectBitmap(Dc dc, Bitmap b) {
  if (!LiveDc(dc) || dc->kind != DcKind::Memory) return nullptr;
  Bitmap old = dc->bitmap;
  // Null or an unregistered bitmap leaves the context with none selected. The previous bitmap is
  // returned and stays owned by the caller.
  dc->bitmap = b && S().bitmaps.count(b) ? b : nullptr;
  return old;
}

int BitmapWidth(Bitmap b) { return b && S().bitmaps.count(b) ? b->width : 0; }
int BitmapHeight(Bitmap b) { return b && S().bitmaps.count(b) ? b->height : 0; }

int SetBitmapPixels(Bitmap b, const uint8_t* bgr, int stride) {
  // The stride may exceed the row size: at width 5 each row copies 15 bytes, and with a stride of
  // 16 the last byte is skipped. The result is the number of rows, 0 on refusal.
  if (!b || !S().bitmaps.count(b) || !bgr || stride < b->width * 3) return 0;
  for (int y = 0; y < b->height; ++y)
    std::memcpy(&b->bgr[size_t(y) * size_t(b->width) * 3], bgr + size_t(y) * size_t(stride), size_t(b->width) * 3);
  return b->height;
}

int GetBitmapPixels(Bitmap b, uint8_t* bgr, int stride) {
  if (!b || !S().bitmaps.count(b) || !bgr || stride < b->width * 3) return 0;
  for (int y = 0; y < b->height; ++y)
    std::memcpy(bgr + size_t(y) * size_t(stride), &b->bgr[size_t(y) * size_t(b->width) * 3], size_t(b->width) * 3);
  return b->height;
}

int LiveBitmapCount() { return int(S().bitmaps.size()); }
int LiveDcCount() { return int(S().dcs.size()); }

bool BitBlt(Dc dst, int x, int y, int width, int height, Dc src, int sx, int sy, RasterOp op) {
  if (!LiveDc(dst) || width <= 0 || height <= 0) return false;
  // kDstInvert uses no source, so src may be null for it, as InvertRect relies on.
  if (op != kDstInvert && !LiveDc(src)) return false;
  if (op == kSrcCopy && CopyRows(dst, x, y, width, height, src, sx, sy)) return true;
  // A copy within one context reads everything before it writes.
  std::vector<uint8_t> source;
  if (op != kDstInvert) {
    // Four bytes per pixel: the colour and a flag set to 1 when the source could be read.
    // Unflagged pixels leave the target untouched instead of painting it black.
    source.assign(size_t(width) * size_t(height) * 4, 0);
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) {
        const uint8_t* p = ReadAt(src, sx + i, sy + j);
        uint8_t* q = &source[(size_t(j) * size_t(width) + size_t(i)) * 4];
        if (p) {
          std::memcpy(q, p, 3);
          q[3] = 1;
        }
      }
  }
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      uint8_t* d = WriteAt(dst, x + i, y + j);
      if (!d) continue;
      if (op == kDstInvert) {
        for (int c = 0; c < 3; ++c) d[c] = uint8_t(~d[c]);
        continue;
      }
      const uint8_t* s = &source[(size_t(j) * size_t(width) + size_t(i)) * 4];
      if (!s[3]) continue;
      for (int c = 0; c < 3; ++c) {
        switch (op) {
          case kSrcCopy: d[c] = s[c]; break;
          case kSrcPaint: d[c] = uint8_t(d[c] | s[c]); break;
          // Works bit by bit on each channel: target 0x10 and source 0x01 give 0x11, inverted to
          // 0xEE.
          case kNotSrcErase: d[c] = uint8_t(~(d[c] | s[c])); break;
          default: break;
        }
      }
    }
  return true;
}

uint32_t GetPixel(Dc dc, int x, int y) {
  if (!LiveDc(dc)) return kInvalidColor;
  const uint8_t* p = ReadAt(dc, x, y);
  if (!p) return kInvalidColor;
  return MakeColor(p[2], p[1], p[0]);
}

bool SetPixel(Dc dc, int x, int y, uint32_t color) {
  if (!LiveDc(dc)) return false;
  uint8_t* p = WriteAt(dc, x, y);
  if (!p) return false;
  p[0] = uint8_t(ColorBlue(color));
  p[1] = uint8_t(ColorGreen(color));
  p[2] = uint8_t(ColorRed(color));
  return true;
}

bool FillRect(Dc dc, const Rect& r, uint32_t color) {
  if (!LiveDc(dc)) return false;
  // The right and bottom edges are not painted. An empty rectangle paints nothing yet returns
  // true, whereas InvertRect returns false for one.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint8_t* p = WriteAt(dc, x, y);
      if (!p) continue;
      p[0] = uint8_t(ColorBlue(color));
      p[1] = uint8_t(ColorGreen(color));
      p[2] = uint8_t(ColorRed(color));
    }
  return true;
}

bool InvertRect(Dc dc, const Rect& r) {
  if (r.Empty()) return false;
  return BitBlt(dc, r.left, r.top, r.Width(), r.Height(), nullptr, 0, 0, kDstInvert);
}

}  // namespace gdi
