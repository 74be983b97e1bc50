// Small pictures and a clock for the menu library's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/timer.h"
#include "media/image.h"
#include "tests/support/virtual_clock.h"

namespace menutest {

// An Argb32 glyph strip: one clear column, then each glyph as a run of
// white columns of the given alpha followed by a column of the separator's
// alpha (clear unless given).
inline std::unique_ptr<Image> Strip(std::initializer_list<int> widths, int height, int alpha = 255,
                                    int separator = 0, bool closeLast = true) {
  int total = 1;
  for (int w : widths) total += w + 1;
  if (!closeLast) total -= 1;
  auto image = std::make_unique<Image>(total, height, Argb32);
  int x = 1;
  for (int w : widths) {
    for (int i = 0; i < w; ++i, ++x)
      for (int y = 0; y < height; ++y) {
        uint8_t* p = image->pixels + (size_t(y) * size_t(total) + size_t(x)) * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = uint8_t(alpha);
      }
    if (x < total) {
      for (int y = 0; y < height; ++y) image->pixels[(size_t(y) * size_t(total) + size_t(x)) * 4 + 3] = uint8_t(separator);
      ++x;
    }
  }
  return image;
}

// A picture of the given size and format with distinct bytes.
inline std::unique_ptr<Image> TestPicture(int width, int height, int format = Rgb24) {
  auto image = std::make_unique<Image>(width, height, format);
  for (int i = 0; i < image->pixelCount * image->bytesPerPixel; ++i) image->pixels[i] = uint8_t(i * 7);
  return image;
}

// gTimer on a clock the test moves; Now() starts at 0.
class Clock {
 public:
  Clock() : install_(clock_) { gTimer.ResetBase(); }
  void Advance(int ms) { clock_.AdvanceMs(uint64_t(ms)); }
  int Now() const { return int(gTimer.ElapsedMs()); }

 private:
  VirtualClock clock_;
  VirtualClock::Install install_;
};

}  // namespace menutest
