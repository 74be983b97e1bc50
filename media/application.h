// The application object that the program entry builds first.
#pragma once

class Application {
 public:
  // Fills the system fields; argc, argv and hInstance start at 0.
  Application();

  // The game's run method (front end): start-up, screens, teardown.
  // Its result is the process's exit code.
  int Main();

  int argc = 0;
  char** argv = nullptr;
  void* hInstance = nullptr;
  int osType = 0;       // 0 unknown, 2 Win32s, 3 Windows 95 family, 4 NT family
  int cpuType = 7;      // 0 386 ... 3 Pentium with MMX, 7 unknown
  int dxVersion = 0;    // installed DirectX level, 0 when there is none
  const char* osName = nullptr;
  int osVersion = 0;    // (major & 0xFF) << 8 | (minor & 0xFF)
};

// Splits a command line at blanks (0x20 only; no quoting, no escapes).
// argv[0] is the module path; there is no null entry after the last argument.
// Returns null (with *argc 0) when memory or the module path cannot be had.
char** SplitCommandLine(int* argc, const char* commandLine);
// Offset of the next argument in s: past the current word and the blanks after it.
int NextArgumentOffset(const char* s);

// 1 when the processor reports MMX.
int HasMmx();
// The DirectX level; this system has none, so always 0.
int ProbeDirectXVersion(int osType, int osVersion);
// Sets the console title; 0 for a null title, otherwise 1.
int SetAppConsoleTitle(const char* title);
