// The splash on a real X display (a virtual one): the desktop behind it is
// captured from the root window and shows through the soft edges. The
// screenshot is left in the frames folder to look at.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gui/wobject_splash.h"
#include "media/data_path.h"
#include "platform/events.h"
#include "platform/splash_surface.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/frame_png.h"
#include "tests/support/private_x_server.h"

extern char** environ;

namespace {

using namespace guitest;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

int ShowSplashAndLook(const std::string& display, const std::string& shot) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("SDL_VIDEODRIVER");
  SetDataFolder(KR_BIN_DIR);
  WObjectModule module{"/tmp/kestrel-gui-test/x11/game"};
  WObjectLibrary library(&module, 0);
  Image picture("zd.dat/orla.jpg");
  Image mask("zd.dat/orlaa.jpg");
  WObjectSplash splash(&picture, &mask);
  if (!splash.IsOk() || !SplashSurfaceHasWindow()) return (2);
  splash.Show();
  for (int i = 0; i < 20; ++i) {
    PeekAppMessage();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (std::system(("DISPLAY=" + display + " import -window root " + shot).c_str()) != 0) return (3);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!ReadPngRgb(shot, &w, &h, &rgb) || w != 800 || h != 600) return (4);
  // Centred on the 800 x 600 screen; the middle is the picture itself,
  // the corner of the window the desktop's own pixel.
  const gdi::Rect r = splash.rect;
  auto at = [&](int px, int py) { return &rgb[(size_t(py) * 800 + px) * 3]; };
  bool centred = r.left == 400 - picture.width / 2 && r.top == 300 - picture.height / 2;
  const uint8_t* mid = at(400, 300);
  const uint8_t* pic = picture.pixels + size_t(300 - r.top) * picture.bytesPerRow + size_t(400 - r.left) * 3;
  bool middle = std::abs(mid[0] - pic[2]) <= 6 && std::abs(mid[1] - pic[1]) <= 6 && std::abs(mid[2] - pic[0]) <= 6;
  const uint8_t* corner = at(r.left, r.top);
  const uint8_t* outside = at(r.left - 1, r.top);  // the desktop just beside it
  bool soft = std::abs(corner[0] - outside[0]) <= 8 && std::abs(corner[1] - outside[1]) <= 8;
  splash.Hide();
  return centred && middle && soft ? 0 : 5;
}

TEST(SplashOnX11, ShowsThePictureBlendedOverTheDesktop) {
  if (!Have("Xvfb") || !Have("import") || !Have("xwininfo")) GTEST_SKIP() << "needs xvfb, imagemagick and x11-utils";
  // The desktop is read once, when the library first paints: this needs a
  // process of its own (ctest gives every test one).
  if (GetWObjectInstance()) GTEST_SKIP() << "the library has started on another desktop in this process";
  PrivateXServer server;
  const std::string display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not come up";
  const std::string shot = FrameDir() + "/splash_x11.png";
  std::remove(shot.c_str());
  EXPECT_EXIT(std::exit(ShowSplashAndLook(display, shot)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
