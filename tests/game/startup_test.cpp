// The whole program: start-up, the screen loop and an orderly end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "media/application.h"
#include "platform/events.h"

extern char** environ;

namespace {

// Waits up to timeoutMs for the child; returns its wait status or -1.
int WaitFor(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

TEST(Game, QuitMessageAtStartEndsWithExitCodeZero) {
  FlushAppMessages();
  SetCloseRequested(false);
  Application app;
  app.argv = SplitCommandLine(&app.argc, "");
  PostQuitAppMessage();
  EXPECT_EQ(app.Main(), 0);
  FlushAppMessages();
  SetCloseRequested(false);
}

TEST(Game, RunsItsScreenLoopUntilClosed) {
  // The copy beside this test, so that its career is kept here.
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  // Still running its screens after a while...
  EXPECT_EQ(WaitFor(pid, 1500), -1);
  // ...and a close request ends it through the normal teardown.
  kill(pid, SIGTERM);
  int status = WaitFor(pid, 10000);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the game did not end after SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The teardown saved the career beside the program.
  std::ifstream save(std::string(KR_GAME_TEST_DIR) + "/racing.inf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 2747u);
  EXPECT_EQ(bytes.substr(2743), std::string("\xE9\x84\x0D\x00", 4));
}

}  // namespace
