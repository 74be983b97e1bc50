// The engine's name holder and its way to stop on a missing file.
#pragma once

// One pointer to a heap copy of a NUL-terminated string, or null when empty.
// Records that the render device reads by layout embed it, so it is exactly
// one pointer wide.
class OwnedString {
 public:
  OwnedString() = default;
  explicit OwnedString(const char* text) { Set(text); }
  ~OwnedString();
  OwnedString(const OwnedString&) = delete;
  OwnedString& operator=(const OwnedString&) = delete;

  // Frees the held string and holds a heap copy of text (null: empty).
  void Set(const char* text);
  // The string, or "NULL" when empty.
  const char* Get() const;
  // Replaces the held string by a heap copy of other's (empty when other is).
  void CopyFrom(const OwnedString& other);
  void Clear();
  bool IsEmpty() const { return text_ == nullptr; }
  // The held string or null.
  const char* Raw() const { return text_; }

 private:
  char* text_ = nullptr;
};
static_assert(sizeof(OwnedString) == sizeof(void*), "OwnedString layout");

// Formats printf-style into 256 characters (cut to fit), writes the line to
// standard output, flushes and ends the program with exit code 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
