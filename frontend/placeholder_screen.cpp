/*
 * Shows black frames until the time is up, or until a quit message or a close request comes; the
 * caller gets nextId_ each way and cannot tell them apart.
 */
#include "frontend/placeholder_screen.h"

#include "engine/timer.h"
#include "frontend/state_machine.h"
#include "platform/events.h"

int PlaceholderScreen::Run(RenderDevice* device, BitmapFont*, BitmapFont*, Keyboard*) {
  ++runs;
  int start = int(gTimer.ElapsedMs());
  for (;;) {
    if (PeekAppMessage()) {
      AppMessage msg;
      if (!GetAppMessage(&msg)) return nextId_;  // quit message: leave with the default
      TranslateAppMessage(msg);
      DispatchAppMessage(msg);
      // The queue is emptied before the clock is looked at or a frame is drawn.
      continue;
    }
    if (CloseRequested()) return nextId_;
    if (int(gTimer.ElapsedMs()) - start >= durationMs_) return nextId_;
    PresentBlackFrame(device);
  }
}
