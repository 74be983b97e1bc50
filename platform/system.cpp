/*
 * Wraps the C library, SDL and the dynamic loader in small functions that keep no state of their
 * own.
 */
#include "platform/system.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool HaveDisplay() {
  // Judged from the environment alone, without connecting to a display; the two windowless drivers
  // win over a named display.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return false;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void ShowErrorBox(const char* text) {
  // Printed and flushed first, since the box holds the program until it is closed.
  std::fprintf(stderr, "Error: %s\n", text ? text : "");
  std::fflush(stderr);
  if (HaveDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text ? text : "", nullptr);
}

bool SetTerminalTitle(const char* title) {
  if (!title) return false;
  if (isatty(STDOUT_FILENO)) {
    std::printf("\033]0;%s\007", title);
    std::fflush(stdout);
  }
  return true;
}

std::string ModulePath() {
  char buf[4096];
  // readlink adds no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  buf[n] = 0;
  return std::string(buf);
}

std::string ModuleDir() {
  std::string p = ModulePath();
  size_t slash = p.rfind('/');
  // An empty path gives ".", "/run" gives "/" and "/opt/run" gives "/opt".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

uint64_t ReadCycleCounterNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// Wraps after about 49.7 days; unsigned differences stay right across one wrap.
uint32_t ReadTickCountMs() { return uint32_t(ReadCycleCounterNs() / 1000000ull); }

void* LoadLibraryFile(const char* path) {
  if (!path) return nullptr;
  // RTLD_NOW makes a missing symbol fail here, not at a later call.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib, name);
}

void FreeLibraryFile(void* lib) {
  if (lib) dlclose(lib);
}

const char* LibraryError() {
  // Reading the message clears it, so a second call gives an empty string.
  const char* e = dlerror();
  return e ? e : "";
}
