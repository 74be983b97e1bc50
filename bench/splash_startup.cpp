// How long the splash takes at start-up: reading its two pictures from the
// archive, blending the picture over the desktop and putting it on screen
// (on the in-memory screen; headless, no real window).
#include <chrono>
#include <cstdio>

#include "gui/wobject.h"
#include "gui/wobject_splash.h"
#include "media/data_path.h"
#include "media/image.h"

int main() {
  SetDataFolder(KR_BIN_DIR);
  WObjectModule module{"/tmp/kestrel-bench/splash/game"};
  WObjectLibrary library(&module, 0);
  if (library.Failed()) return 1;
  constexpr int kRuns = 20;
  double load = 0, build = 0, show = 0;
  int w = 0, h = 0;
  for (int i = 0; i < kRuns; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    Image picture("zd.dat/orla.jpg");
    Image mask("zd.dat/orlaa.jpg");
    auto t1 = std::chrono::steady_clock::now();
    WObjectSplash splash(&picture, &mask);
    auto t2 = std::chrono::steady_clock::now();
    splash.Show();
    splash.Hide();
    auto t3 = std::chrono::steady_clock::now();
    if (!splash.IsOk()) return 1;
    w = picture.width;
    h = picture.height;
    load += std::chrono::duration<double, std::milli>(t1 - t0).count();
    build += std::chrono::duration<double, std::milli>(t2 - t1).count();
    show += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  std::printf("splash %dx%d, %d runs\n", w, h, kRuns);
  std::printf("read both pictures: %.2f ms\n", load / kRuns);
  std::printf("capture and blend:  %.2f ms\n", build / kRuns);
  std::printf("show and hide:      %.2f ms\n", show / kRuns);
  return 0;
}
