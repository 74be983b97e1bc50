/*
 * Holds names as listening sockets and answers connections to them by raising this process's
 * windows. TakeInstanceName binds, listens, files the socket under a handle and registers Serve
 * with the message pump. AskInstanceToRaise connects to such a socket; the connection itself is
 * the request, and the bytes sent are read but not looked at. Serve notes each request in a
 * pending flag and tries RaiseWindows on every call until a window could be raised.
 */
#include "platform/single_instance.h"

#include <SDL.h>
#include <errno.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/events.h"

namespace {

struct Holder {
  int fd = -1;
};

// Allocated once and not freed, so the map can still be used while static objects are being
// destroyed at exit.
std::map<int, Holder>& Held() {
  static std::map<int, Holder>* held = new std::map<int, Holder>();
  return *held;
}

int gNextHandle = 1;
int gRequests = 0;
int gRaised = 0;
bool gRaisePending = false;
bool gWatching = false;

bool MakeAddress(const char* name, sockaddr_un* addr, socklen_t* len) {
  if (!name || !*name) return false;
  size_t n = std::strlen(name);
  if (n + 1 > sizeof(addr->sun_path)) return false;
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  addr->sun_path[0] = 0;  // the abstract namespace: no file, gone with the process
  // An abstract name has no terminator and its length is part of it, so the address length covers
  // just the leading zero and the name: a 4 letter name gives 2 + 1 + 4 = 7.
  std::memcpy(addr->sun_path + 1, name, n);
  *len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
  return true;
}

// Brings the shown windows forward, the game's own window last so that it
// ends on top. False when there is no window yet.
bool RaiseWindows() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_Window* shown[64];
  int count = 0;
  // Window ids are tried one by one, as SDL2 offers no list of its windows.
  for (Uint32 id = 1; id < 4096 && count < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && !(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN)) shown[count++] = w;
  }
  if (count == 0) return false;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < count; ++i) {
      bool game = (SDL_GetWindowFlags(shown[i]) & SDL_WINDOW_OPENGL) != 0;
      // The first pass takes the windows without OpenGL, the second those with it.
      if (game != (pass == 1)) continue;
      if (SDL_GetWindowFlags(shown[i]) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(shown[i]);
      SDL_RaiseWindow(shown[i]);
    }
  ++gRaised;
  return true;
}

void Serve(void*) {
  for (auto& [handle, holder] : Held()) {
    // A few connections per pump: a flood of them cannot hold the game up.
    for (int i = 0; i < 8; ++i) {
      int c = accept4(holder.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (c < 0) break;
      char buf[16];
      (void)!recv(c, buf, sizeof buf, MSG_DONTWAIT);
      close(c);
      ++gRequests;
      gRaisePending = true;
    }
  }
  // Several requests in one call lead to a single raise. The flag stays set while there is no
  // shown window.
  if (gRaisePending && RaiseWindows()) gRaisePending = false;
}

void SleepMs(int ms) {
  // The whole time goes into the nanosecond field, so ms must stay below 1000.
  timespec ts{0, long(ms) * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace

int TakeInstanceName(const char* name) {
  sockaddr_un addr;
  socklen_t len = 0;
  if (!MakeAddress(name, &addr, &len)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    // Saved first, because close may change errno.
    int e = errno;
    close(fd);
    return e == EADDRINUSE ? 0 : -1;
  }
  if (listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  int handle = gNextHandle++;
  Held()[handle].fd = fd;
  // Registered once and kept after the last name is released; Serve then finds an empty map.
  if (!gWatching) {
    gWatching = true;
    AddAppPumpWatcher(Serve, nullptr);
  }
  return handle;
}

void ReleaseInstanceName(int handle) {
  auto it = Held().find(handle);
  if (it == Held().end()) return;
  close(it->second.fd);
  Held().erase(it);
}

bool AskInstanceToRaise(const char* name) {
  sockaddr_un addr;
  socklen_t len = 0;
  if (!MakeAddress(name, &addr, &len)) return false;
  // The holder binds and then listens: a refusal in between is tried again,
  // for about a second at most.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      const char request[] = "raise\n";
      (void)!send(fd, request, sizeof request - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      return true;
    }
    int e = errno;
    close(fd);
    // A refusal also comes when nobody holds the name, so that case uses up all 50 tries of 20 ms
    // too. EAGAIN means that the holder's queue is full.
    if (e != ECONNREFUSED && e != EAGAIN) return false;
    SleepMs(20);
  }
  return false;
}

int InstanceRaiseRequests() { return gRequests; }
int InstanceRaisedWindows() { return gRaised; }
