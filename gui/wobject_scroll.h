// WObjectScrollV: a picture-skinned vertical scroll bar of three child
// windows: a frame holding an up and a down button, a scroll area between
// them tiled with a background picture, and a thumb inside the area painted
// with a three-part bar. The thumb is dragged with the left button, jumps a
// page when the area above or below it is clicked, and moves on while a
// button is held: step pixels at once, then after ten ticks of 10 ms, step
// pixels every tick until it reaches an end. Its position stays within the
// travel, and it is never less than a pixel tall.
#pragma once

#include "gui/wobject.h"

class Image;
class WObjectBitmap;
class WObjectIcon;
class WObjectVerticalBar;

constexpr unsigned kScrollUpMessage = 1025;    // from the up button
constexpr unsigned kScrollDownMessage = 1026;  // from the down button
constexpr unsigned kScrollStepMessage = 1027;  // move the thumb a pixel in the current direction
constexpr uintptr_t kScrollTimerId = 1;

class WObjectScrollV : public WObject {
 public:
  // up and down: four pictures each (normal, hover, pressed, disabled);
  // thumb: four triples (top, middle, bottom) for the thumb states.
  WObjectScrollV(Image* const up[4], Image* const down[4], Image* const thumb[4][3], Image* background,
                 gdi::Window parent, void* value, int x0, int y0, int x1, int y1, int minimum, int maximum, int page,
                 int step);
  ~WObjectScrollV() override;

  int SetRange(int minimum, int maximum, int page, int step);
  void Move(int x0, int y0, int x1, int y1);
  void DragThumb(int y);
  void SetThumbState(int s);
  int GetThumbState() const;
  void SetDragging(int flag);
  int IsDragging() const;

  WObjectIcon* upButton = nullptr;
  WObjectIcon* downButton = nullptr;
  WObjectVerticalBar* thumbPainters[4] = {nullptr, nullptr, nullptr, nullptr};
  WObjectBitmap* background = nullptr;
  int minimum = 0, maximum = 0, page = 0, step = 0;
  int thumbY = 0;
  int travel = 0;
  int thumbHeight = 1;
  int thumbWidth = 0;
  int thumbState = 0;
  int dragging = 0;
  int anchorY = 0;
  void* value = nullptr;
  gdi::Rect rect;
  gdi::Window areaWindow = nullptr;
  gdi::Window thumbWindow = nullptr;
  gdi::Window frameWindow = nullptr;
  int timerRunning = 0;
  int tickCount = 0;
  int direction = 1;

  // Recomputes the thumb's height from the range and keeps it in the travel.
  void UpdateThumb();
  // Posts the step message n times to the frame, no more than the travel needs.
  void PostSteps(int n);
};

gdi::Lresult ScrollFrameWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
gdi::Lresult ScrollAreaWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
gdi::Lresult ScrollThumbWindowProc(gdi::Window window, unsigned message, gdi::Wparam wparam, gdi::Lparam lparam);
