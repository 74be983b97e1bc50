/*
 * Builds bitmaps from pictures and tiles them into a rectangle as frames or bars. Each constructor
 * passes its pictures through MakePiece and sums up the outcome in its status, which Paint checks
 * through Skip before drawing. Corner and cap pieces keep their own size along the direction in
 * which the edges or the middle take up the remaining room. The painters own their bitmaps, and a
 * missing optional piece counts as zero-sized and is not drawn.
 */
#include "gui/wobject_painters.h"

#include "gui/wobject_bitmap.h"

namespace {

// A bitmap of a given picture; false when a required picture is missing or a
// given one gives no bitmap.
bool MakePiece(Image* picture, bool required, WObjectBitmap** out) {
  if (!picture) return !required;
  *out = new WObjectBitmap(picture);
  // A failed bitmap stays in *out, and the painter's destructor deletes it.
  return (*out)->IsOk() != 0;
}

// A library that is not started takes precedence over the result of the pieces.
int Status(bool ok) {
  if (!GetWObjectInstance()) return kWObjectNotStarted;
  return ok ? kWObjectOk : kWObjectFailed;
}

void Tile(WObjectBitmap* b, gdi::Dc dc, int x0, int y0, int x1, int y1) {
  if (b) b->TileBlit(dc, x0, y0, x1, y1);
}

int W(const WObjectBitmap* b) { return b ? b->width : 0; }
int H(const WObjectBitmap* b) { return b ? b->height : 0; }

bool Skip(const WObject& painter, gdi::Dc dc, int x0, int y0, int x1, int y1) {
  return painter.status != kWObjectOk || !dc || x1 <= x0 || y1 <= y0;
}

}  // namespace

WObjectFrame::WObjectFrame(Image* tl, Image* t, Image* tr, Image* l, Image* r, Image* bl, Image* b, Image* br,
                           Image* f) {
  bool ok = true;
  // The call stands before && ok, so the remaining pieces are still made after one has failed,
  // while a single failure keeps ok false.
  ok = MakePiece(tl, true, &topLeft) && ok;
  ok = MakePiece(t, true, &top) && ok;
  ok = MakePiece(tr, true, &topRight) && ok;
  ok = MakePiece(l, true, &left) && ok;
  ok = MakePiece(r, true, &right) && ok;
  ok = MakePiece(bl, true, &bottomLeft) && ok;
  ok = MakePiece(b, true, &bottom) && ok;
  ok = MakePiece(br, true, &bottomRight) && ok;
  ok = MakePiece(f, false, &fill) && ok;
  status = Status(ok);
}

WObjectFrame::~WObjectFrame() {
  for (WObjectBitmap* b : {topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight, fill}) delete b;
}

void WObjectFrame::Paint(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  if (Skip(*this, dc, x0, y0, x1, y1)) return;
  // The fill is bounded by the edges, not the corners, and goes first so that larger corners are
  // painted over it. On a target from 0 to 100 with side edges 4 and 6 wide and top corners 10
  // wide, it covers x 4 to 94 and the top edge 10 to 90.
  Tile(fill, dc, x0 + W(left), y0 + H(top), x1 - W(right), y1 - H(bottom));
  Tile(topLeft, dc, x0, y0, x0 + W(topLeft), y0 + H(topLeft));
  Tile(top, dc, x0 + W(topLeft), y0, x1 - W(topRight), y0 + H(top));
  Tile(topRight, dc, x1 - W(topRight), y0, x1, y0 + H(topRight));
  Tile(left, dc, x0, y0 + H(topLeft), x0 + W(left), y1 - H(bottomLeft));
  Tile(right, dc, x1 - W(right), y0 + H(topRight), x1, y1 - H(bottomRight));
  Tile(bottomLeft, dc, x0, y1 - H(bottomLeft), x0 + W(bottomLeft), y1);
  Tile(bottom, dc, x0 + W(bottomLeft), y1 - H(bottom), x1 - W(bottomRight), y1);
  Tile(bottomRight, dc, x1 - W(bottomRight), y1 - H(bottomRight), x1, y1);
}

// These are the four edge thicknesses packed into a rectangle, not coordinates.
gdi::Rect WObjectFrame::GetMargins() const { return {W(left), H(top), W(right), H(bottom)}; }

WObjectCornerFrame::WObjectCornerFrame(Image* c, Image* t, Image* l, Image* b) {
  bool ok = true;
  ok = MakePiece(c, true, &corner) && ok;
  ok = MakePiece(t, true, &topEdge) && ok;
  ok = MakePiece(l, true, &leftEdge) && ok;
  ok = MakePiece(b, true, &body) && ok;
  status = Status(ok);
}

WObjectCornerFrame::~WObjectCornerFrame() {
  for (WObjectBitmap* b : {corner, topEdge, leftEdge, body}) delete b;
}

void WObjectCornerFrame::Paint(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  if (Skip(*this, dc, x0, y0, x1, y1)) return;
  Tile(corner, dc, x0, y0, x0 + W(corner), y0 + H(corner));
  Tile(topEdge, dc, x0 + W(corner), y0, x1, y0 + H(topEdge));
  Tile(leftEdge, dc, x0, y0 + H(corner), x0 + W(leftEdge), y1);
  // There is no right or bottom edge, so the body runs to x1 and y1. Painted last, it covers the
  // part of the corner that reaches past both edges: with a 10 by 10 corner and edges 6 thick, the
  // square from 6 to 10.
  Tile(body, dc, x0 + W(leftEdge), y0 + H(topEdge), x1, y1);
}

WObjectVerticalBar::WObjectVerticalBar(Image* t, Image* m, Image* b) {
  bool ok = true;
  ok = MakePiece(t, true, &topCap) && ok;
  ok = MakePiece(m, false, &middle) && ok;
  ok = MakePiece(b, true, &bottomCap) && ok;
  status = Status(ok);
}

WObjectVerticalBar::~WObjectVerticalBar() {
  for (WObjectBitmap* b : {topCap, middle, bottomCap}) delete b;
}

void WObjectVerticalBar::Paint(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  if (Skip(*this, dc, x0, y0, x1, y1)) return;
  Tile(topCap, dc, x0, y0, x1, y0 + H(topCap));
  // The caps keep their heights and the middle takes the rest: with a height of 50 and caps of 8
  // and 12, it spans 8 to 38. Without a middle picture that strip is left as it was.
  Tile(middle, dc, x0, y0 + H(topCap), x1, y1 - H(bottomCap));
  Tile(bottomCap, dc, x0, y1 - H(bottomCap), x1, y1);
}

// The sides are 0 because the caps span the full width.
gdi::Rect WObjectVerticalBar::GetMargins() const { return {0, H(topCap), 0, H(bottomCap)}; }

WObjectHorizontalBar::WObjectHorizontalBar(Image* l, Image* m, Image* r) {
  bool ok = true;
  ok = MakePiece(l, true, &leftCap) && ok;
  ok = MakePiece(m, false, &middle) && ok;
  ok = MakePiece(r, true, &rightCap) && ok;
  status = Status(ok);
}

WObjectHorizontalBar::~WObjectHorizontalBar() {
  for (WObjectBitmap* b : {leftCap, middle, rightCap}) delete b;
}

void WObjectHorizontalBar::Paint(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  if (Skip(*this, dc, x0, y0, x1, y1)) return;
  Tile(leftCap, dc, x0, y0, x0 + W(leftCap), y1);
  // The vertical bar's layout turned sideways: the cap widths are fixed, and each piece is tiled
  // over the full height.
  Tile(middle, dc, x0 + W(leftCap), y0, x1 - W(rightCap), y1);
  Tile(rightCap, dc, x1 - W(rightCap), y0, x1, y1);
}

gdi::Rect WObjectHorizontalBar::GetMargins() const { return {W(leftCap), 0, W(rightCap), 0}; }

void FillRectColor(gdi::Dc dc, const gdi::Rect& rect, int r, int g, int b) {
  if (!dc) return;
  gdi::FillRect(dc, rect, gdi::MakeColor(r, g, b));
}
