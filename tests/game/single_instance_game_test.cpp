// The game started twice: one copy runs, the other brings it forward and
// ends with 0; and the splash is up during start-up and gone before the
// first screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "menu/bitmap_font.h"
#include "media/application.h"
#include "media/data_path.h"
#include "platform/events.h"
#include "platform/splash_surface.h"

extern char** environ;

namespace {

int WaitFor(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

pid_t Start(const std::string& exe) {
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Ends a copy that still runs, the orderly way; its exit status.
int Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = WaitFor(pid, 10000);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  return status;
}

TEST(GameTwice, TwoStartsAtOnceLeaveOneRunningAndTheOtherEndsWithZero) {
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  pid_t a = Start(exe);
  pid_t b = Start(exe);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // One of them ends by itself, at once and with 0.
  pid_t ended = 0, running = 0;
  int status = 0;
  for (int waited = 0; waited < 15000 && !ended; waited += 20) {
    if (waitpid(a, &status, WNOHANG) == a) {
      ended = a;
      running = b;
    } else if (waitpid(b, &status, WNOHANG) == b) {
      ended = b;
      running = a;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_NE(ended, 0) << "neither copy gave way";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The other one keeps running its screens...
  EXPECT_EQ(WaitFor(running, 1500), -1);
  // ...until it is closed, and a third start meanwhile gives way too.
  pid_t c = Start(exe);
  int third = WaitFor(c, 15000);
  ASSERT_NE(third, -1);
  EXPECT_TRUE(WIFEXITED(third) && WEXITSTATUS(third) == 0);
  EXPECT_EQ(WaitFor(running, 100), -1);
  int last = Stop(running);
  ASSERT_TRUE(WIFEXITED(last));
  EXPECT_EQ(WEXITSTATUS(last), 0);
}

// A copy of the program in a folder of its own, without the data: it does
// not meet the copy in the test folder (another installation), and it ends
// at the splash with the box, having made nothing else.
TEST(GameSplash, WithoutItsPicturesTheGameEndsWithTheBox) {
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  char folder[] = "/tmp/kestrel-nodata-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string copy = std::string(folder) + "/kestrelrun";
  ASSERT_EQ(std::system(("cp " + exe + " " + copy).c_str()), 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string err = std::string(folder) + "/stderr.txt";
  char* argv[] = {copy.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, copy.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = WaitFor(pid, 15000);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  FILE* f = std::fopen(err.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char text[4096] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_NE(std::string(text, n).find("Unable to access game data,\nplease reinstall."), std::string::npos)
      << std::string(text, n);
  EXPECT_NE(access((std::string(folder) + "/racing.inf").c_str(), F_OK), 0);  // no career was made
  std::system(("rm -rf " + std::string(folder)).c_str());
}

bool Have(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The X window ids of the root's children, bottom of the stack first.
std::string Stacking(const std::string& display) {
  return Shell("DISPLAY=" + display + " xwininfo -root -children 2>/dev/null | grep -E '^ +0x' | awk '{print $1}'");
}

// Under a virtual X display: the copy that runs is covered by another
// window; a second start brings it back on top. Each wait is bounded.
TEST(GameTwice, TheSecondStartRaisesTheFirstCopysWindow) {
  if (!Have("Xvfb") || !Have("xwininfo") || !Have("xdotool") || !Have("display"))
    GTEST_SKIP() << "needs xvfb, x11-utils, xdotool and imagemagick";
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  int n = 90 + getpid() % 9;
  std::string display = ":" + std::to_string(n);
  pid_t x = 0;
  {
    std::string xvfb = Shell("command -v Xvfb");
    xvfb.erase(xvfb.find_last_not_of("\n") + 1);
    std::string d = display;
    char* argv[] = {const_cast<char*>(xvfb.c_str()), const_cast<char*>(d.c_str()), const_cast<char*>("-screen"),
                    const_cast<char*>("0"), const_cast<char*>("800x600x24"), const_cast<char*>("-nolisten"),
                    const_cast<char*>("tcp"), nullptr};
    ASSERT_EQ(posix_spawn(&x, xvfb.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    up = Shell("DISPLAY=" + display + " xwininfo -root 2>/dev/null").find("Width") != std::string::npos;
  }
  ASSERT_TRUE(up) << "Xvfb did not come up";
  std::string savedDriver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
  std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", display.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  pid_t game = Start(exe);
  ASSERT_GT(game, 0);
  std::string gameWindow;
  for (int i = 0; i < 200 && gameWindow.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gameWindow = Shell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Kestrel Run$' 2>/dev/null | head -1");
  }
  ASSERT_FALSE(gameWindow.empty()) << "the game's window did not show";
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(gameWindow));
  // A picture viewer covers it.
  pid_t cover = 0;
  {
    char* argv[] = {const_cast<char*>("display"), const_cast<char*>("-geometry"), const_cast<char*>("+0+0"),
                    const_cast<char*>("-size"), const_cast<char*>("800x600"), const_cast<char*>("xc:red"), nullptr};
    ASSERT_EQ(posix_spawnp(&cover, "display", nullptr, nullptr, argv, environ), 0);
  }
  // xwininfo lists the root's children from the top of the stack down.
  std::string coverWindow;
  auto gameAboveCover = [&] {
    if (coverWindow.empty()) {
      std::string id = Shell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^ImageMagick' 2>/dev/null | head -1");
      if (id.empty()) return false;
      char c[32];
      std::snprintf(c, sizeof c, "0x%lx", std::stoul(id));
      coverWindow = c;
    }
    std::string order = Stacking(display);
    size_t g = order.find(std::string(hex) + "\n"), k = order.find(coverWindow + "\n");
    return g != std::string::npos && k != std::string::npos && g < k;
  };
  bool covered = false;
  for (int i = 0; i < 200 && !covered; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    covered = !gameAboveCover() && !coverWindow.empty();
  }
  ASSERT_TRUE(covered) << "the cover did not come over the game";
  pid_t second = Start(exe);
  int status = WaitFor(second, 15000);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  bool raised = false;
  for (int i = 0; i < 100 && !raised; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    raised = gameAboveCover();
  }
  EXPECT_TRUE(raised) << "the running copy's window was not raised: " << Stacking(display);
  kill(cover, SIGTERM);
  waitpid(cover, nullptr, 0);
  int last = Stop(game);
  EXPECT_TRUE(WIFEXITED(last) && WEXITSTATUS(last) == 0);
  kill(x, SIGTERM);
  waitpid(x, nullptr, 0);
  if (savedDriver.empty()) unsetenv("SDL_VIDEODRIVER"); else setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
  if (savedDisplay.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", savedDisplay.c_str(), 1);
}

struct SplashSeen {
  int calls = 0;
  int shows = 0;
  bool onScreen = true;
};
SplashSeen gSplashSeen;
constexpr int kSplashProbe = 5150;

bool SplashProbe(const AppMessage& msg, void*) {
  if (msg.type != kMsgOther || msg.x != kSplashProbe) return false;
  // Start-up pumps messages while it loads the race: the probe waits on the
  // queue until the fonts are built, which comes after the splash.
  if (!gDebugFont) {
    PostAppMessage(msg);
    return true;
  }
  PostQuitAppMessage();
  ++gSplashSeen.calls;
  gSplashSeen.shows = SplashSurfaceShows();
  gSplashSeen.onScreen = SplashSurfaceOnScreen();
  return true;
}

TEST(GameSplash, ShownDuringStartUpAndGoneBeforeTheFirstScreen) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SetDataFolder(KR_BIN_DIR);
  FlushAppMessages();
  SetCloseRequested(false);
  AddAppMessageHook(SplashProbe, nullptr);
  AppMessage probe;
  probe.type = kMsgOther;
  probe.x = kSplashProbe;
  PostAppMessage(probe);
  int before = SplashSurfaceShows();
  Application app;
  app.argv = SplitCommandLine(&app.argc, "");
  EXPECT_EQ(app.Main(), 0);
  RemoveAppMessageHook(SplashProbe, nullptr);
  ASSERT_EQ(gSplashSeen.calls, 1);
  EXPECT_EQ(gSplashSeen.shows, before + 1);  // it was shown once...
  EXPECT_FALSE(gSplashSeen.onScreen);        // ...and is gone when the screens run
  FlushAppMessages();
  SetCloseRequested(false);
  SetDataFolder("");
}

}  // namespace
