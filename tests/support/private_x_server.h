// A virtual X display (Xvfb) of a test's own. Xvfb picks a free display
// number itself (-displayfd) and tells it once it is ready, so tests running
// side by side, or in other checkouts on the same machine, never share or
// kill each other's display. The server ends with the object.
#pragma once

#include <sys/types.h>

#include <string>

class PrivateXServer {
 public:
  // "800x600x24" and the like. noReset keeps the server's state (the lock
  // keys, say) when its last client disconnects.
  explicit PrivateXServer(const char* screen = "800x600x24", bool noReset = false);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when the server did not come up (or Xvfb is missing).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The full path of a program on PATH, or empty.
std::string FindProgram(const char* name);
