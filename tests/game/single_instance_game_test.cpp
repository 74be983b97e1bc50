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
#include <vector>
#include <filesystem>
#include <fstream>
#include <utility>
#include <thread>

#include "menu/bitmap_font.h"
#include "race/road_tables.h"
#include "tests/support/private_x_server.h"
#include "tools/mkdata/image_writers.h"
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

// A copy of the program in a folder of its own with only the named data
// files beside it (another installation, so it does not meet the copy in the
// test folder). Runs it to its end and gives back what it wrote on standard
// error, and whether it left a career behind.
struct LoneRun {
  std::string err;
  bool careerMade = false;
};

LoneRun RunLoneCopy(const std::vector<std::string>& dataFiles,
                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& plainFiles = {}) {
  LoneRun run;
  std::string exe = std::string(KR_GAME_TEST_DIR) + "/kestrelrun";
  char folder[] = "/tmp/kestrel-nodata-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  std::string copy = std::string(folder) + "/kestrelrun";
  EXPECT_EQ(std::system(("cp " + exe + " " + copy).c_str()), 0);
  for (const std::string& file : dataFiles)
    EXPECT_EQ(std::system(("cp " + std::string(KR_GAME_TEST_DIR) + "/" + file + " " + folder).c_str()), 0);
  for (const auto& [name, bytes] : plainFiles) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string err = std::string(folder) + "/stderr.txt";
  char* argv[] = {copy.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, copy.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = WaitFor(pid, 15000);
  EXPECT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (FILE* f = std::fopen(err.c_str(), "rb")) {
    char text[4096] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    run.err.assign(text, n);
  }
  run.careerMade = access((std::string(folder) + "/racing.inf").c_str(), F_OK) == 0;
  std::system(("rm -rf " + std::string(folder)).c_str());
  return run;
}

// Without its pictures the game ends at the splash with the box, having made
// nothing else.
TEST(GameSplash, WithoutItsPicturesTheGameEndsWithTheBox) {
  LoneRun run = RunLoneCopy({});
  EXPECT_NE(run.err.find("Unable to access game data,\nplease reinstall."), std::string::npos) << run.err;
  EXPECT_FALSE(run.careerMade);
}

// With the splash's pictures and the race's light pictures as plain files
// but without a single race model the loading fails, and the game ends with
// the loading's own box (one line).
TEST(GamePreload, WithoutTheRaceModelsTheGameEndsWithTheBox) {
  Picture picture(16, 16);
  picture.Fill(200, 180, 120);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"zd.dat/orla.jpg", WriteJpeg(Picture(480, 300))},
                                                                     {"zd.dat/orlaa.jpg", WriteJpeg(Picture(480, 300))}};
  for (const char* path : kRaceLightTexturePaths) {
    const std::string name(path);
    const std::string ext = name.substr(name.size() - 3);
    files.emplace_back(name, ext == "jpg" ? WriteJpeg(picture) : ext == "bmp" ? WriteBmp24(picture) : WriteTga(picture, 24));
  }
  for (const char* path : kBillboardTexturePaths) files.emplace_back(path, WriteTga(picture, 32));
  LoneRun run = RunLoneCopy({}, files);
  EXPECT_NE(run.err.find("Unable to access game data, please reinstall."), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Unable to access game data,\nplease reinstall."), std::string::npos) << run.err;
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
  PrivateXServer server;
  const std::string display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not come up";
  // Whatever ends the test, the environment is put back and no copy of the
  // game (which would hold the instance name for the tests after this one)
  // or viewer is left running.
  struct Leftovers {
    std::string savedDriver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    pid_t game = 0, cover = 0;
    ~Leftovers() {
      if (cover > 0) {
        kill(cover, SIGTERM);
        waitpid(cover, nullptr, 0);
      }
      if (game > 0) Stop(game);
      if (savedDriver.empty()) unsetenv("SDL_VIDEODRIVER"); else setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
      if (savedDisplay.empty()) unsetenv("DISPLAY"); else setenv("DISPLAY", savedDisplay.c_str(), 1);
    }
  } leftovers;
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", display.c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  pid_t game = leftovers.game = Start(exe);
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
    leftovers.cover = cover;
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
  int last = Stop(game);
  leftovers.game = 0;
  EXPECT_TRUE(WIFEXITED(last) && WEXITSTATUS(last) == 0);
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
