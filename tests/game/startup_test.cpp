// The whole program: start-up, the screen loop and an orderly end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/application.h"
#include "menu/screen_id.h"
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

// With KR_TRACE naming a file, the game marks each start-up step there, in
// order, each line with a clock that does not go back and the peak memory,
// and the title screen's start last of all; the benchmark reads it.
TEST(Game, TracesItsStartUpStepsWhenAsked) {
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  const std::string trace = std::string(KR_GAME_TEST_DIR) + "/startup_trace.txt";
  std::remove(trace.c_str());
  std::vector<std::string> env = {"KR_TRACE=" + trace, "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KR_TRACE=", 9) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 &&
        std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
      env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  struct Line {
    unsigned long long ns;
    long peakKib;
    std::string what;
  };
  const std::string title = "screen " + std::to_string(ScreenTitle);
  std::vector<Line> lines;
  for (int i = 0; i < 1500 && (lines.empty() || lines.back().what != title); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lines.clear();
    std::ifstream in(trace);
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream fields(text);
      Line l{};
      fields >> l.ns >> l.peakKib;
      std::getline(fields >> std::ws, l.what);
      lines.push_back(l);
    }
  }
  kill(pid, SIGTERM);
  int status = WaitFor(pid, 10000);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::remove(trace.c_str());

  const std::vector<std::string> expected = {"main",
                                             "gui library",
                                             "splash",
                                             "career",
                                             "preload light textures",
                                             "preload cars",
                                             "preload road sections",
                                             "preload scenery",
                                             "preload brake lights",
                                             "preload",
                                             "video driver",
                                             "fonts",
                                             "pointer",
                                             "sounds",
                                             "input",
                                             "music",
                                             "screens",
                                             title};
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].what, expected[i]) << "line " << i;
    EXPECT_GT(lines[i].peakKib, 0) << lines[i].what;
    if (i > 0) {
      EXPECT_GE(lines[i].ns, lines[i - 1].ns) << lines[i].what;
      EXPECT_GE(lines[i].peakKib, lines[i - 1].peakKib) << lines[i].what;
    }
  }
}

}  // namespace
