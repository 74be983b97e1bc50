// The painters that skin the widgets: a nine-part frame, a four-part corner
// frame and three-part vertical and horizontal bars. Each cuts a rectangle
// into fixed border pieces and stretchable middles, every piece a
// WObjectBitmap tiled into its part. Each painter owns its bitmaps; the
// pictures stay the caller's.
#pragma once

#include "gui/wobject.h"

class Image;
class WObjectBitmap;

class WObjectFrame : public WObject {
 public:
  // Every piece but the fill is required.
  WObjectFrame(Image* topLeft, Image* top, Image* topRight, Image* left, Image* right, Image* bottomLeft,
               Image* bottom, Image* bottomRight, Image* fill);
  ~WObjectFrame() override;
  void Paint(gdi::Dc dc, int x0, int y0, int x1, int y1);
  // Left piece width, top piece height, right piece width, bottom piece height.
  gdi::Rect GetMargins() const;

  WObjectBitmap* topLeft = nullptr;
  WObjectBitmap* top = nullptr;
  WObjectBitmap* topRight = nullptr;
  WObjectBitmap* left = nullptr;
  WObjectBitmap* right = nullptr;
  WObjectBitmap* bottomLeft = nullptr;
  WObjectBitmap* bottom = nullptr;
  WObjectBitmap* bottomRight = nullptr;
  WObjectBitmap* fill = nullptr;
};

class WObjectCornerFrame : public WObject {
 public:
  // All four pieces are required.
  WObjectCornerFrame(Image* corner, Image* topEdge, Image* leftEdge, Image* body);
  ~WObjectCornerFrame() override;
  void Paint(gdi::Dc dc, int x0, int y0, int x1, int y1);

  WObjectBitmap* corner = nullptr;
  WObjectBitmap* topEdge = nullptr;
  WObjectBitmap* leftEdge = nullptr;
  WObjectBitmap* body = nullptr;
};

class WObjectVerticalBar : public WObject {
 public:
  // The caps are required; without a middle the gap between them stays unpainted.
  WObjectVerticalBar(Image* topCap, Image* middle, Image* bottomCap);
  ~WObjectVerticalBar() override;
  void Paint(gdi::Dc dc, int x0, int y0, int x1, int y1);
  // 0, top cap height, 0, bottom cap height.
  gdi::Rect GetMargins() const;

  WObjectBitmap* topCap = nullptr;
  WObjectBitmap* middle = nullptr;
  WObjectBitmap* bottomCap = nullptr;
};

class WObjectHorizontalBar : public WObject {
 public:
  WObjectHorizontalBar(Image* leftCap, Image* middle, Image* rightCap);
  ~WObjectHorizontalBar() override;
  void Paint(gdi::Dc dc, int x0, int y0, int x1, int y1);
  // Left cap width, 0, right cap width, 0.
  gdi::Rect GetMargins() const;

  WObjectBitmap* leftCap = nullptr;
  WObjectBitmap* middle = nullptr;
  WObjectBitmap* rightCap = nullptr;
};

// A solid brush of that colour over the rectangle; nothing for a null context.
void FillRectColor(gdi::Dc dc, const gdi::Rect& rect, int r, int g, int b);
