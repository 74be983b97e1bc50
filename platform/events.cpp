/*
 * Gathers SDL events, quit signals and posted messages into one queue for the main loop. Peek,
 * poll and get all begin with PumpSdl, which checks the signal flag, runs the watchers and then
 * drains SDL; dispatching a message to the hooks is a separate step left to the caller. The queue,
 * hooks and watchers are statics without a lock, so they belong to one thread, and the signal
 * handler touches nothing but its flag.
 */
#include "platform/events.h"

#include <SDL.h>

#include <csignal>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

// Built on first use, so code running during static initialisation can already post messages or
// add hooks.
std::deque<AppMessage>& Queue() {
  static std::deque<AppMessage> queue;
  return queue;
}

std::vector<std::pair<AppMessageHook, void*>>& Hooks() {
  static std::vector<std::pair<AppMessageHook, void*>> hooks;
  return hooks;
}

std::vector<std::pair<AppPumpWatcher, void*>>& Watchers() {
  static std::vector<std::pair<AppPumpWatcher, void*>> watchers;
  return watchers;
}

bool gCloseRequested = false;
// The handler may do no more than set this flag: pushing to the queue allocates memory, which is
// not allowed inside a signal handler. PumpSdl picks it up.
volatile std::sig_atomic_t gQuitSignal = 0;

void OnQuitSignal(int) { gQuitSignal = 1; }

bool QuitQueued() {
  for (const AppMessage& m : Queue())
    if (m.type == kMsgQuit) return true;
  return false;
}

// The close request is raised even when a quit message is already waiting, since it may have been
// cleared in between.
void QueueQuit() {
  gCloseRequested = true;
  if (QuitQueued()) return;  // one close, one quit message
  AppMessage m;
  m.type = kMsgQuit;
  Queue().push_back(m);
}

// The message is reset first, so fields that an event does not fill stay zero. False means the
// event is dropped.
bool Translate(const SDL_Event& e, AppMessage* m) {
  *m = AppMessage();
  switch (e.type) {
    case SDL_QUIT:
      m->type = kMsgQuit;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      m->type = e.type == SDL_KEYDOWN ? kMsgKeyDown : kMsgKeyUp;
      m->scancode = e.key.keysym.scancode;
      m->keycode = e.key.keysym.sym;
      m->modifiers = e.key.keysym.mod;
      m->repeat = e.key.repeat;
      m->windowId = e.key.windowID;
      return true;
    case SDL_MOUSEMOTION:
      m->type = kMsgMouseMove;
      m->x = e.motion.x;
      m->y = e.motion.y;
      m->windowId = e.motion.windowID;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      m->type = e.type == SDL_MOUSEBUTTONDOWN ? kMsgMouseButtonDown : kMsgMouseButtonUp;
      m->button = e.button.button;
      m->x = e.button.x;
      m->y = e.button.y;
      m->windowId = e.button.windowID;
      return true;
    case SDL_WINDOWEVENT:
      m->type = kMsgWindow;
      m->windowId = e.window.windowID;
      return true;
    default:
      return false;  // joystick, audio and text events are read elsewhere
  }
}

// Moves whatever SDL has into our queue.
void PumpSdl() {
  if (gQuitSignal) {
    // Cleared before queueing, so a signal arriving after this point is noticed by the next pump.
    gQuitSignal = 0;
    QueueQuit();
  }
  static bool watching = false;  // a watcher that pumps does not run the watchers again
  if (!Watchers().empty() && !watching) {
    watching = true;
    std::vector<std::pair<AppPumpWatcher, void*>> watchers = Watchers();  // a watcher may remove itself
    // Each copied entry is looked up in the live list again, so a watcher removed by an earlier
    // one is not called with a stale user pointer. One added meanwhile waits for the next pump.
    for (auto& w : watchers)
      if (std::find(Watchers().begin(), Watchers().end(), w) != Watchers().end()) w.first(w.second);
    watching = false;
  }
  // Tested after the signal and the watchers, which therefore work before SDL's events are
  // running.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    AppMessage m;
    if (!Translate(e, &m)) continue;
    if (m.type == kMsgQuit)
      QueueQuit();
    else
      Queue().push_back(m);
  }
}

}  // namespace

bool PeekAppMessage() {
  PumpSdl();
  return !Queue().empty();
}

// Unlike GetAppMessage this returns true for the quit message too, so the caller must look at the
// type. When it returns false, msg is untouched.
bool PollAppMessage(AppMessage* msg) {
  if (!PeekAppMessage()) return false;
  *msg = Queue().front();
  Queue().pop_front();
  return true;
}

bool GetAppMessage(AppMessage* msg) {
  while (!PeekAppMessage()) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
      // Nothing can arrive from SDL: hand back an empty message.
      *msg = AppMessage();
      return true;
    }
    // The null pointer leaves the event in SDL's queue for PumpSdl. The 10 ms limit lets signals
    // and watchers be served while SDL stays quiet.
    SDL_WaitEventTimeout(nullptr, 10);
  }
  *msg = Queue().front();
  Queue().pop_front();
  return msg->type != kMsgQuit;
}

void TranslateAppMessage(const AppMessage&) {}

void DispatchAppMessage(const AppMessage& msg) {
  // Copy: a hook may add or remove hooks.
  std::vector<std::pair<AppMessageHook, void*>> hooks = Hooks();
  for (auto& h : hooks)
    if (h.first(msg, h.second)) return;
}

// A second quit is dropped while one is waiting. Unlike QueueQuit, this does not raise the close
// request.
void PostAppMessage(const AppMessage& msg) {
  if (msg.type == kMsgQuit) {
    if (QuitQueued()) return;
  }
  Queue().push_back(msg);
  Queue().back().posted = 1;
}

void PostQuitAppMessage() {
  AppMessage m;
  m.type = kMsgQuit;
  PostAppMessage(m);
}

bool CloseRequested() { return gCloseRequested; }
void SetCloseRequested(bool on) { gCloseRequested = on; }

void AddAppMessageHook(AppMessageHook hook, void* user) { Hooks().emplace_back(hook, user); }

void RemoveAppMessageHook(AppMessageHook hook, void* user) {
  auto& h = Hooks();
  // Function and user pointer must both match, so the same hook added with another user pointer
  // stays.
  h.erase(std::remove(h.begin(), h.end(), std::make_pair(hook, user)), h.end());
}

void AddAppPumpWatcher(AppPumpWatcher watcher, void* user) { Watchers().emplace_back(watcher, user); }

void RemoveAppPumpWatcher(AppPumpWatcher watcher, void* user) {
  auto& w = Watchers();
  w.erase(std::remove(w.begin(), w.end(), std::make_pair(watcher, user)), w.end());
}

void FlushAppMessages() {
  // Pumping first brings in what SDL still holds, so that is dropped too. A close request raised
  // by it stays set.
  PumpSdl();
  Queue().clear();
}

int CountPendingKeyPresses(int sdlScancode) {
  int count = 0;
  for (const AppMessage& m : Queue())
    if (m.type == kMsgKeyDown && m.scancode == sdlScancode && !m.posted) ++count;
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return count;
  SDL_Event events[64];
  // Peeking leaves the events in place, and at most 64 are looked at. PumpSdl takes events out of
  // SDL when it queues them, so none is counted twice.
  int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i)
    if (events[i].key.keysym.scancode == sdlScancode) ++count;
  return count;
}

void InstallQuitSignalHandlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}
