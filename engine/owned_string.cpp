/*
 * Holds an owned heap copy of a string, replaced whole and freed on destruction, and ends the
 * program with a formatted message.
 */
#include "engine/owned_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

OwnedString::~OwnedString() { Clear(); }

void OwnedString::Clear() {
  std::free(text_);
  text_ = nullptr;
}

void OwnedString::Set(const char* text) {
  // Copy first: text may point into the string being replaced.
  char* copy = text ? strdup(text) : nullptr;
  Clear();
  text_ = copy;
}

const char* OwnedString::Get() const { return text_ ? text_ : "NULL"; }

void OwnedString::CopyFrom(const OwnedString& other) {
  if (&other == this) return;
  Set(other.text_);
}

void FatalError(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // At most 255 characters and the terminator fit; the newline is written separately, so even a
  // cut line ends with one.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::exit(1);
}
