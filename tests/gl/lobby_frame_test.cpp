// The network lobby's waiting screen drawn through the OpenGL plug-in on the
// demo data, as a player would see it once everything has flown in and the
// player's name has come up: left as build/tests/frames/lobby_waiting.png
// and checked for a picture that is neither blank nor flat. The lobby makes
// its session on this machine's loopback only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/texture.h"
#include "engine/timer.h"
#include "frontend/lobby_net.h"
#include "frontend/lobby_screen.h"
#include "media/data_path.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_pointer.h"
#include "platform/events.h"
#include "race/career.h"
#include "tests/support/frame_png.h"
#include "tests/support/grabbing_device.h"
#include "tests/support/plugin_device.h"
#include "tests/support/virtual_clock.h"

namespace {

// Stands in for the computer's own name, so the picture shows the same text on every machine. A
// longer name would be cut to n - 1 characters and still be terminated.
bool Driver(char* b, int n) {
  std::snprintf(b, size_t(n), "Nightdriver");
  return true;
}

TEST(LobbyOnScreen, TheWaitingScreenWithThePlayersName) {
  RenderDevice* inner = OpenPluginDevice();
  if (!inner) GTEST_SKIP() << "the OpenGL plug-in did not open (SDL_VIDEODRIVER=offscreen)";
  SetDataFolder(KR_BIN_DIR);
  // These are process-wide, so leftovers from an earlier test could otherwise disturb the run.
  FlushAppMessages();
  SetCloseRequested(false);
  VirtualClock clock{1};
  VirtualClock::Install install(clock);
  gTimer.ResetBase();
  GrabbingDevice device(inner);
  device.clock = &clock;
  const std::string folder = std::string(KR_TEST_DIR) + "/lobby_frame_career";
  std::filesystem::create_directories(folder);
  // The folder outlives the test run; removing the file keeps an earlier run's career out of this
  // one.
  std::filesystem::remove(folder + "/racing.inf");
  CareerState career((folder + "/kestrelrun").c_str());
  career.city = 2;
  gCareerState = &career;
  auto font = [&](const FontFile& f) {
    auto made = std::make_unique<BitmapFont>(f.path, f.chars, f.spaceWidth, f.spacing);
    EXPECT_FALSE(made->IsInvalid()) << f.path;
    made->texture->Upload(inner);
    return made;
  };
  auto small = font(kSmallMenuFont);
  auto techno = font(kTechnoFont);
  MenuPointer pointer;
  Mouse mouse;
  Keyboard keyboard;
  pointer.Upload(inner);
  pointer.mouse = &mouse;
  gMouseX = 600;
  gMouseY = 300;
  gMouseButtons = 0;
  std::fill(gKeyDownTable, gKeyDownTable + 256, 0);
  // The port is derived from the process id, so test processes running side by side rarely
  // collide. It stays within 30000..49999, which fits 16 bits: process 1000 gives 7029, hence port
  // 37029.
  SetLobbyNetwork(LoopbackLobby(uint16_t(30000 + (getpid() * 7 + 29) % 20000)));
  SetComputerNameSource(Driver);

  constexpr int kGrabAt = 400;  // eight seconds in: every text and picture is in
  NetworkLobbyScreen screen;
  screen.pointer = &pointer;
  device.wantGrab = [](int frame) { return frame == kGrabAt; };
  // The key goes down from frame 401 on, after the grab, and is what lets Run return.
  device.afterFrame = [](int frame) { gKeyDownTable[1] = frame > kGrabAt; };
  screen.Enter(&device);
  EXPECT_EQ(screen.Run(&device, techno.get(), small.get(), &keyboard), 2);
  screen.Leave(&device);
  gKeyDownTable[1] = 0;
  EXPECT_GT(screen.nameFrames, 0);
  // Fatal, because the picture is dereferenced from here on.
  ASSERT_TRUE(device.grabbed);
  EXPECT_TRUE(SaveFramePng(device.grabbed.get(), FrameDir() + "/lobby_waiting.png"));
  double sum = 0, sum2 = 0;
  int n = 0;
  const Image* frame = device.grabbed.get();
  // Every third pixel of every third row is enough for the statistics. Averaging the three
  // channels makes their byte order irrelevant.
  for (int y = 0; y < frame->height; y += 3)
    for (int x = 0; x < frame->width; x += 3) {
      const uint8_t* p = frame->pixels + size_t(y) * size_t(frame->bytesPerRow) + size_t(x) * 3;
      const double v = (p[0] + p[1] + p[2]) / 3.0;
      sum += v;
      sum2 += v * v;
      ++n;
    }
  // Spread is the standard deviation: the mean of the squares less the square of the mean. Half 0
  // and half 200 gives 20000 - 10000, so 100; a single flat colour gives 0. Rounding can push that
  // difference just below zero, hence the max before the root.
  const double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  EXPECT_GT(mean, 12.0) << "too dark";
  EXPECT_LT(mean, 235.0) << "washed out";
  EXPECT_GT(spread, 12.0) << "flat";

  SetComputerNameSource(nullptr);
  SetLobbyNetwork(LoopbackLobby(kLobbyDiscoveryPort));
  // The global points at a local of this test and must not outlive it.
  gCareerState = nullptr;
  if (inner->textureManager) inner->textureManager->ReleaseAll();
  SetDataFolder("");
}

}  // namespace
