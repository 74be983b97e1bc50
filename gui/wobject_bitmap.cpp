/*
 * Copies a picture into a display-compatible bitmap, which can then be refreshed from another
 * picture of the same size and tiled over rectangles. Refreshing and tiling both depend on the
 * status set at construction, and pixels reach the bitmap only in the 24-bit format. The object
 * owns the bitmap and deletes it in its destructor.
 */
#include "gui/wobject_bitmap.h"

#include <algorithm>

#include "media/image.h"

WObjectBitmap::WObjectBitmap(Image* image) {
  status = kWObjectFailed;
  if (!GetWObjectInstance()) {
    status = kWObjectNotStarted;
    return;
  }
  if (!image) return;
  Image* source = image;
  Image* clone = nullptr;
  if (image->format != Rgb24) {
    clone = image->Clone();
    if (!clone) return;
    clone->Convert(Rgb24);
    if (clone->error || clone->format != Rgb24) {
      delete clone;
      return;
    }
    source = clone;
  }
  width = source->width;
  height = source->height;
  gdi::Dc display = gdi::CreateDisplayDc();
  if (display) bitmap = gdi::CreateCompatibleBitmap(display, width, height);
  if (display && bitmap && source->pixels) {
    gdi::SetBitmapPixels(bitmap, source->pixels, source->bytesPerRow);
    status = kWObjectOk;
  }
  gdi::DeleteDc(display);
  delete clone;
}

WObjectBitmap::~WObjectBitmap() {
  if (bitmap) gdi::DeleteBitmap(bitmap);
}

int WObjectBitmap::Update(gdi::Dc, Image* image) {
  if (status != kWObjectOk || !bitmap || !image) return 0;
  // Sizes are compared before any conversion, so a picture that does not fit is refused untouched.
  if (image->width != width || image->height != height) return 0;
  if (image->format != Rgb24) {
    image->Convert(Rgb24);
    if (image->error || image->format != Rgb24) return 0;
  }
  if (!image->pixels) return 0;
  gdi::SetBitmapPixels(bitmap, image->pixels, image->bytesPerRow);
  return 1;
}

void WObjectBitmap::TileBlit(gdi::Dc dc, int x0, int y0, int x1, int y1) {
  // A zero width or height would keep the loops from advancing. With width 32, a span from 0 to
  // 100 gets copies at 0, 32, 64 and 96, the last one 4 wide.
  if (status != kWObjectOk || !dc || x1 <= x0 || y1 <= y0 || width <= 0 || height <= 0) return;
  gdi::Dc memory = gdi::CreateCompatibleDc(dc);
  gdi::Bitmap old = gdi::SelectBitmap(memory, bitmap);
  for (int y = y0; y < y1; y += height)
    for (int x = x0; x < x1; x += width)
      gdi::BitBlt(dc, x, y, std::min(width, x1 - x), std::min(height, y1 - y), memory, 0, 0, gdi::kSrcCopy);
  gdi::SelectBitmap(memory, old);
  gdi::DeleteDc(memory);
}
