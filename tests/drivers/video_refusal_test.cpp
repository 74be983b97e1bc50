// The plug-in refuses to draw where nobody could see it: with no display and
// SDL_VIDEODRIVER not set, SDL falls back on its offscreen driver by itself,
// and the plug-in then says it is not usable (so start-up shows "Unable to
// open video device."); asked for by name, the offscreen and dummy drivers
// are taken. Each case runs in a child process of its own, since SDL's video
// state lives for the process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render_device.h"
#include "engine/video_driver.h"

namespace {

// What a child saw: whether the loader took the plug-in, and its output.
struct Outcome {
  bool ran = false;
  bool usable = false;
  std::string output;
};

// Loads the real plug-in in a child with only the given video driver asked
// for (null: none) and no display.
Outcome LoadWithout(const char* videoDriver) {
  Outcome result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (videoDriver)
      setenv("SDL_VIDEODRIVER", videoDriver, 1);
    else
      unsetenv("SDL_VIDEODRIVER");
    VideoDriver driver((std::string(KR_BIN_DIR) + "/d3d.vd").c_str());
    std::fflush(stdout);
    _exit(driver.IsOpen() ? 10 : 11);
  }
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return result;
  result.ran = WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11;
  result.usable = WEXITSTATUS(status) == 10;
  return result;
}

TEST(VideoRefusal, NoDisplayAndNoDriverAskedForIsRefused) {
  Outcome o = LoadWithout(nullptr);
  ASSERT_TRUE(o.ran) << o.output;
  EXPECT_FALSE(o.usable) << o.output;
  EXPECT_NE(o.output.find("d3d.vd: no display"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("SDL_VIDEODRIVER"), std::string::npos) << o.output;
}

TEST(VideoRefusal, DriversThatShowNothingAreTakenWhenNamed) {
  for (const char* named : {"offscreen", "dummy", "OFFSCREEN", "x11,offscreen"}) {
    SCOPED_TRACE(named);
    Outcome o = LoadWithout(named);
    ASSERT_TRUE(o.ran) << o.output;
    EXPECT_TRUE(o.usable) << o.output;
    EXPECT_EQ(o.output.find("no display"), std::string::npos) << o.output;
  }
}

}  // namespace
