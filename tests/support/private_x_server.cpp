/*
 * Starts an Xvfb process with a pipe as its -displayfd, waits for the display number on that pipe
 * and stops the process in the destructor. If a step fails, display_ stays empty.
 */
#include "tests/support/private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

PrivateXServer::PrivateXServer(const char* screen, bool noReset) {
  std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                   screen};
  if (noReset) args.push_back("-noreset");
  std::vector<char*> argv;
  // These pointers refer into args, so args must be complete before this loop; growing it later
  // could move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, the server's exit ends the pipe and read returns 0 instead
  // of leaving poll to time out.
  close(fds[1]);
  // The number comes once the server is ready; a server that fails closes
  // the pipe. Ten seconds at most either way.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (pid_ && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  // A pid of 0 means nothing was started, and kill(0, ...) would signal the test's own process
  // group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waits for the exit, so no zombie is left and the server is gone when the destructor returns.
  waitpid(pid_, &status, 0);
}
