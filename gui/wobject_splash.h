// WObjectSplash: the picture the game shows, centred on the screen, while it
// loads. Its soft edges come from an 8-bit mask: at construction the desktop
// under the window is captured and the picture blended over it, so the
// window itself is an ordinary opaque one. The blended picture is fixed then;
// the splash does not follow the desktop behind it.
#pragma once
#include <cstdint>

#include "gui/wobject.h"

class Image;
class WObjectBitmap;

class WObjectSplash : public WObject {
 public:
  // Both pictures are required and stay the caller's (they are converted in
  // place: the picture to 24 bits, the mask to gray and to the picture's size).
  WObjectSplash(Image* picture, Image* mask);
  ~WObjectSplash() override;

  void Show();
  void Hide();
  void Paint(gdi::Dc dc);

  gdi::Rect rect;
  WObjectBitmap* bitmap = nullptr;
  gdi::Window window = nullptr;
};

// The blend of the splash, over every pixel i of a w-pixel-wide picture of
// count pixels: out = (m p + (256 - m) d) >> 8 for each byte, then a small
// ordered dither e = (row & 1) + (i & 1) + (p & 3) is added unless that would
// pass 255. The result replaces the desktop bytes.
void BlendSplashPixels(const uint8_t* picture, const uint8_t* mask, uint8_t* desktop, int w, int count);

gdi::Lresult SplashWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
