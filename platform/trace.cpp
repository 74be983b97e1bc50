/*
 * Appends a line for each mark to the file named by KR_TRACE, with the nanosecond clock, the peak
 * resident memory and the text.
 */
#include "platform/trace.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system.h"

namespace {

// Opened at the first mark; null when no trace was asked for.
FILE* TraceFile() {
  // Decided once, so later changes to the variable have no effect.
  static FILE* file = [] {
    const char* path = std::getenv("KR_TRACE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

void Write(FILE* file, const char* what, const char* number) {
  const unsigned long long now = ReadCycleCounterNs();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(file, "%llu %ld %s%s\n", now, long(usage.ru_maxrss), what ? what : "", number);
  // Flushed at each mark, so written lines survive a crash.
  std::fflush(file);
}

}  // namespace

void TraceMark(const char* what) {
  if (FILE* file = TraceFile()) Write(file, what, "");
}

void TraceMark(const char* what, int number) {
  if (FILE* file = TraceFile()) {
    // The longest number, " -2147483648", takes 13 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, " %d", number);
    Write(file, what, text);
  }
}
