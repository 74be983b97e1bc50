/*
 * Feeds waiting window messages to their handlers in limited batches, so that a flood of them
 * cannot starve drawing.
 */
#include "frontend/message_pump.h"

#include "platform/events.h"

bool ScreenMessageWaiting() { return PeekAppMessage(); }

bool PumpScreenMessages(int maxCount) {
  for (int i = 0; i < maxCount; ++i) {
    AppMessage msg;
    if (!GetAppMessage(&msg)) return false;
    TranslateAppMessage(msg);
    DispatchAppMessage(msg);
    if (!PeekAppMessage()) break;
  }
  return true;
}
