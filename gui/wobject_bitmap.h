// WObjectBitmap: the library's display bitmap made from a picture, and the
// tiling copy that every widget paints with.
#pragma once

#include "gui/wobject.h"

class Image;

class WObjectBitmap : public WObject {
 public:
  // A copy of the picture (converted to 24 bits when it has another format;
  // the caller's picture is left as it is). Status 2 before the library has
  // started; 1 for a null picture or when no bitmap can be made.
  explicit WObjectBitmap(Image* image);
  ~WObjectBitmap() override;

  // 0 when the picture's size is not the bitmap's (nothing changes);
  // otherwise the picture is converted to 24 bits in place when needed, its
  // pixels replace the bitmap's, and the answer is 1.
  int Update(gdi::Dc dc, Image* image);
  // Copies the bitmap into (x0, y0)-(x1, y1), repeated left to right and top
  // to bottom, the last column and row cut at x1 and y1.
  void TileBlit(gdi::Dc dc, int x0, int y0, int x1, int y1);

  gdi::Bitmap bitmap = nullptr;
  int width = 0;
  int height = 0;
};
