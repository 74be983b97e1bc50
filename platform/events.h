// The window-message pump the game's loops are written against.
//
// Messages come from SDL (once any SDL subsystem with events is running) and
// from PostAppMessage. Peek looks without removing, Get removes one message and
// returns false for the quit message, Dispatch runs the hooks (keyboard, mouse)
// over it. Closing the window posts the quit message once and raises a
// process-wide close request that stays set until cleared.
#pragma once
#include <cstdint>

union SDL_Event;

enum AppMessageType : int {
  kMsgNone = 0,
  kMsgQuit = 1,
  kMsgKeyDown = 2,
  kMsgKeyUp = 3,
  kMsgMouseMove = 4,
  kMsgMouseButtonDown = 5,
  kMsgMouseButtonUp = 6,
  kMsgWindow = 7,  // window events: expose, focus, resize
  kMsgOther = 8,
};

struct AppMessage {
  int type = kMsgNone;
  int scancode = 0;   // SDL scancode for key messages
  int keycode = 0;    // SDL keycode for key messages
  int modifiers = 0;  // SDL modifier state for key messages
  int repeat = 0;     // 1 for an auto-repeated key press
  int button = 0;     // 1 left, 2 middle, 3 right (SDL numbering) for button messages
  int x = 0, y = 0;   // window pixels for mouse messages
  uint32_t windowId = 0;
  int posted = 0;     // 1 when the program posted it itself (PostAppMessage), 0 when it came from the system
};

// True when a message is waiting; nothing is removed.
bool PeekAppMessage();
// Removes the next message (waiting for one when none is there). Returns false
// when it is the quit message.
bool GetAppMessage(AppMessage* msg);
// Removes the next message only when one is waiting; returns false when none is.
bool PollAppMessage(AppMessage* msg);
// Kept for the shape of the loops; there is nothing to translate here.
void TranslateAppMessage(const AppMessage& msg);
// Runs every installed hook over the message.
void DispatchAppMessage(const AppMessage& msg);

// Appends a message to the queue (tests and the quit path use it).
void PostAppMessage(const AppMessage& msg);
void PostQuitAppMessage();

// Raised when the window is closed (or a quit message is seen); the screen
// state machine treats it like its quit flag.
bool CloseRequested();
void SetCloseRequested(bool on);

// Hooks run at dispatch, in the order they were added. A hook that returns
// true swallows the message (later hooks do not see it).
using AppMessageHook = bool (*)(const AppMessage& msg, void* user);
void AddAppMessageHook(AppMessageHook hook, void* user);
void RemoveAppMessageHook(AppMessageHook hook, void* user);

// Presses of the key with that SDL scan code that have come from the system
// but have not been dispatched yet (in our queue or still in SDL's).
int CountPendingKeyPresses(int sdlScancode);

// SIGINT, SIGTERM and SIGHUP (the terminal the game was started from has
// closed) post the quit message, like closing the window, so the game ends
// through its teardown and keeps the career. A signal the game was started
// with ignored (nohup) stays ignored.
// Watchers run on every pump (peek, get, poll), on the main thread: services
// that wait on the outside world (the single-instance listener, the stand-in
// windows, the lobby's network) look in there.
using AppPumpWatcher = void (*)(void* user);
void AddAppPumpWatcher(AppPumpWatcher watcher, void* user);
void RemoveAppPumpWatcher(AppPumpWatcher watcher, void* user);

void InstallQuitSignalHandlers();

// Drops every queued message (tests).
void FlushAppMessages();
