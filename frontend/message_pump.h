// The message pump inside every screen's loop: the waiting window messages
// are handled in batches before a frame is drawn, and a quit message ends
// the screen (not the program) with its pending or default result.
#pragma once

// Handles up to maxCount waiting messages (get, translate, dispatch),
// stopping early when none waits. False when the quit message came.
bool PumpScreenMessages(int maxCount);
// True while a message waits; nothing is removed.
bool ScreenMessageWaiting();
