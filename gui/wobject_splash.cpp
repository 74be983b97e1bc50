/*
 * Prepares the splash once, in the constructor: it checks and converts the pictures, creates the
 * window hidden, grabs the desktop behind it, blends the picture in and keeps the result as a
 * bitmap. When the window's background is erased, SplashWindowProc calls Paint, which tiles that
 * bitmap. Show, Hide and Paint do nothing unless the constructor got to its end.
 */
#include "gui/wobject_splash.h"

#include "gui/wobject_bitmap.h"
#include "media/image.h"
#include "platform/splash_surface.h"

void BlendSplashPixels(const uint8_t* picture, const uint8_t* mask, uint8_t* desktop, int w, int count) {
  if (w <= 0) return;
  const float step = 1.0f / float(w);
  for (int i = 0; i < count; ++i) {
    int m = mask[i];
    // The row number i / w, taken in float; integer division might round differently at the start
    // of a row and so change the dither.
    int row = int(float(i) * step);
    for (int c = 0; c < 3; ++c) {
      int p = picture[size_t(i) * 3 + size_t(c)];
      int d = desktop[size_t(i) * 3 + size_t(c)];
      // The weights add up to 256, so the result fits a byte: m = 128, p = 200, d = 100 gives
      // 38400 >> 8 = 150. In row 0 at i = 1 the dither then makes it 151.
      int out = (m * p + (256 - m) * d) >> 8;
      int e = (row & 1) + (i & 1) + (p & 3);
      if (out + e <= 255) out += e;
      desktop[size_t(i) * 3 + size_t(c)] = uint8_t(out);
    }
  }
}

WObjectSplash::WObjectSplash(Image* picture, Image* mask) {
  status = kWObjectFailed;
  if (!GetWObjectInstance()) {
    status = kWObjectNotStarted;
    return;
  }
  if (!picture || !mask || picture->error || mask->error || !picture->valid || !mask->valid) return;
  if (picture->format != Rgb24) picture->Convert(Rgb24);
  if (mask->format != Gray8) mask->Convert(Gray8);
  if (!picture->error && !mask->error && (mask->width != picture->width || mask->height != picture->height))
    mask->Resize(picture->width, picture->height);
  // Converting and resizing can fail, so errors and formats are tested again.
  if (picture->error || mask->error || picture->format != Rgb24 || mask->format != Gray8) return;
  const int w = picture->width, h = picture->height;
  if (w <= 0 || h <= 0 || !picture->pixels || !mask->pixels || mask->width != w || mask->height != h) return;

  gdi::Rect work = gdi::GetWorkArea();
  int cx = work.Width(), cy = work.Height();
  rect.left = cx / 2 - w / 2;
  rect.top = cy / 2 - h / 2;
  rect.right = rect.left + w;
  rect.bottom = rect.top + h;

  Image* capture = new Image(w, h, Rgb24);
  if (capture->error || !capture->pixels) {
    delete capture;
    return;
  }
  // Created without the visible style, so the window is not in the desktop picture taken below.
  window = gdi::CreateWindow(0, kSplashClass, "", gdi::kStylePopup | gdi::kStyleChild, rect.left, rect.top, w, h,
                             GetWObjectHiddenWindow(), 0, GetWObjectInstance());
  if (!window) {
    delete capture;
    return;
  }
  gdi::SetUserData(window, this);
  AttachSplashSurface(window);

  // The desktop under the window, before the window shows.
  gdi::Dc display = gdi::CreateDisplayDc();
  gdi::Dc memory = gdi::CreateCompatibleDc(display);
  gdi::Bitmap grab = gdi::CreateCompatibleBitmap(display, w, h);
  bool read = false;
  if (display && memory && grab) {
    gdi::Bitmap old = gdi::SelectBitmap(memory, grab);
    gdi::BitBlt(memory, 0, 0, w, h, display, rect.left, rect.top, gdi::kSrcCopy);
    // The bitmap leaves the context first, as GDI requires before its pixels are read.
    gdi::SelectBitmap(memory, old);
    read = gdi::GetBitmapPixels(grab, capture->pixels, capture->bytesPerRow) == h;
  }
  gdi::DeleteBitmap(grab);
  gdi::DeleteDc(memory);
  gdi::DeleteDc(display);
  // The window stays with the object for the destructor to destroy, and the status remains failed.
  if (!read) {
    delete capture;
    return;
  }

  BlendSplashPixels(picture->pixels, mask->pixels, capture->pixels, w, w * h);

  bitmap = new WObjectBitmap(capture);
  delete capture;
  if (bitmap->IsOk()) status = kWObjectOk;
}

WObjectSplash::~WObjectSplash() {
  // The window goes before the bitmap, since its user data still leads here and an erase would
  // paint with that bitmap.
  if (window && gdi::IsWindow(window)) gdi::DestroyWindow(window);
  window = nullptr;
  delete bitmap;
}

void WObjectSplash::Show() {
  if (status != kWObjectOk) return;
  gdi::ShowWindow(window, gdi::kShowNormal);
  gdi::MoveWindow(window, rect.left, rect.top, rect.Width(), rect.Height(), true);
}

void WObjectSplash::Hide() {
  if (status != kWObjectOk) return;
  gdi::ShowWindow(window, gdi::kShowHide);
}

void WObjectSplash::Paint(gdi::Dc dc) {
  if (status != kWObjectOk || !bitmap) return;
  bitmap->TileBlit(dc, 0, 0, rect.Width(), rect.Height());
}

gdi::Lresult SplashWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam) {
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
      WObjectSplash* splash = static_cast<WObjectSplash*>(gdi::GetUserData(window));
      if (!splash) return 0;
      splash->Paint(reinterpret_cast<gdi::Dc>(wparam));
      return 1;
    }
    default:
      break;
  }
  return gdi::DefWindowProc(window, message, wparam, lparam);
}
