// Small operating-system services: message box, console title, module path,
// clocks and run-time library loading.
#pragma once
#include <cstdint>
#include <string>

// A message box titled "Error" with one OK button. The text always goes to
// standard error as well; without a display (or with the offscreen or dummy
// video driver) it is only printed.
void ShowErrorBox(const char* text);
// True when a real display is available for windows and message boxes.
bool HaveDisplay();

// Sets the terminal's title with an escape sequence when standard output is a
// terminal; otherwise does nothing. Returns false only for a null title.
bool SetTerminalTitle(const char* title);

// Full path of the running executable (/proc/self/exe); empty on failure.
std::string ModulePath();
// The folder of the running executable, without a trailing slash.
std::string ModuleDir();

// Monotonic clock in nanoseconds (the "cycle counter").
uint64_t ReadCycleCounterNs();
// Monotonic clock in milliseconds, wrapping at 32 bits (the "tick count").
uint32_t ReadTickCountMs();

// Run-time libraries. LoadLibraryFile returns null on failure (and prints
// nothing); LibraryError gives the loader's last message.
void* LoadLibraryFile(const char* path);
void* LibrarySymbol(void* lib, const char* name);
void FreeLibraryFile(void* lib);
const char* LibraryError();
