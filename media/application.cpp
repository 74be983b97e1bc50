/*
 * Splits a command line into an argv array and reports facts about the machine. SplitCommandLine
 * walks its own copy of the text with NextArgumentOffset twice, once to count the arguments and
 * once to store their pointers. The Application constructor fills its fields from constants,
 * HasMmx and ProbeDirectXVersion.
 */
#include "media/application.h"

#include <cstdlib>
#include <cstring>

#include "platform/system.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
char gModulePathBuffer[260];
}

// The length of the word at s plus the spaces after it: 3 for "ab cd", 2 for "cd", 0 at the end of
// the text. Quotes have no special meaning.
int NextArgumentOffset(const char* s) {
  int len = int(std::strlen(s));
  int i = 0;
  while (i < len && s[i] != ' ') ++i;
  while (i < len && s[i] == ' ') ++i;
  return i;
}

char** SplitCommandLine(int* argc, const char* commandLine) {
  *argc = 0;
  char* copy = nullptr;
  int count = 0;
  if (commandLine && *commandLine) {
    size_t len = std::strlen(commandLine);
    copy = static_cast<char*>(std::malloc(len + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, commandLine, len + 1);
    for (const char* p = copy;;) {
      int step = NextArgumentOffset(p);
      if (step == 0) break;
      ++count;
      p += step;
    }
  }
  // There is no slot for a closing null pointer, so callers must go by argc.
  char** argv = static_cast<char**>(std::malloc(sizeof(char*) * size_t(count + 1)));
  if (!argv) {
    std::free(copy);
    return nullptr;
  }
  std::string path = ModulePath();
  if (path.empty()) {
    std::free(argv);
    std::free(copy);
    return nullptr;
  }
  // The buffer keeps the original's 260 bytes; longer paths are cut, never overrun.
  std::strncpy(gModulePathBuffer, path.c_str(), sizeof gModulePathBuffer - 1);
  // strncpy writes no terminator when it cuts the path.
  gModulePathBuffer[sizeof gModulePathBuffer - 1] = 0;
  argv[0] = gModulePathBuffer;
  if (copy) {
    char* p = copy;
    for (int i = 1; i <= count; ++i) {
      argv[i] = p;
      p += NextArgumentOffset(p);
    }
    // Done last, because the offsets above are found by the spaces.
    for (char* q = copy; *q; ++q)
      if (*q == ' ') *q = 0;
  }
  *argc = count + 1;
  // The arguments point into the copy, and argv[0] into a static buffer that the next call
  // overwrites.
  return argv;
}

int HasMmx() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  // Bit 23 of EDX from CPUID leaf 1 is the MMX flag.
  return (d >> 23) & 1;
#else
  return 0;
#endif
}

int ProbeDirectXVersion(int, int) { return 0; }

int SetAppConsoleTitle(const char* title) { return SetTerminalTitle(title) ? 1 : 0; }

Application::Application() {
  // There is no Windows version to report here: unknown system, and the
  // processor is a Pentium-class one when it reports MMX.
  osType = 0;
  osName = nullptr;
  osVersion = 0;
  cpuType = 7;
  if (HasMmx()) cpuType = 3;
  dxVersion = ProbeDirectXVersion(osType, osVersion);
}
