// The bench the menu screens' tests run them on: the demo data, the four
// fonts, a new career in a folder of its own, the pointer, the input
// tables, and a recording device that moves the virtual clock on by one
// frame each time a frame is presented and then lets the test act (move
// the mouse, hold a key) before the next one.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/timer.h"
#include "frontend/menu_sounds.h"
#include "media/data_path.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_pointer.h"
#include "menu/screen_base.h"
#include "platform/events.h"
#include "race/career.h"
#include "tests/support/recording_device.h"
#include "tests/support/virtual_clock.h"

// Presents move the clock on; only the frame drawn last is kept in the log.
class PacedDevice : public RecordingDevice {
 public:
  void SetFramePhase(int phase) override {
    RecordingDevice::SetFramePhase(phase);
    if (phase != 2) return;
    lastFrame.swap(calls);
    calls.clear();
    if (clock) clock->AdvanceMs(uint64_t(stepMs));
    ++frame;
    if (onFrame) onFrame(frame);
  }
  using RecordingDevice::Count;
  int Count(const std::vector<DeviceCall>& log, const std::string& op) const {
    int n = 0;
    for (const DeviceCall& c : log) n += c.op == op;
    return n;
  }

  VirtualClock* clock = nullptr;
  int stepMs = 20;
  int frame = 0;
  std::function<void(int frame)> onFrame;
  std::vector<DeviceCall> lastFrame;
};

struct MenuRig {
  MenuRig() : install(clock) {
    SetDataFolder(KR_BIN_DIR);
    FlushAppMessages();
    SetCloseRequested(false);
    gTimer.ResetBase();
    gTimer.ResetHistory();
    device.clock = &clock;
    device.logProjectPoint = false;
    folder = std::filesystem::temp_directory_path() / ("kr_menus_" + std::to_string(getpid()) + "_" +
                                                        std::to_string(serial++));
    std::filesystem::create_directories(folder);
    career = std::make_unique<CareerState>((folder / "kestrelrun").string().c_str());
    gCareerState = career.get();
    debug = MakeFont(kDebugFont);
    small = MakeFont(kSmallMenuFont);
    large = MakeFont(kLargeDisplayFont);
    techno = MakeFont(kTechnoFont);
    gDebugFont = debug.get();
    pointer.mouse = &mouse;
    gMouseX = gMouseY = 0;
    gMouseButtons = 0;
    std::fill(gKeyDownTable, gKeyDownTable + 256, 0);
    ResetMenuSoundPlays();
  }
  ~MenuRig() {
    gDebugFont = nullptr;
    gCareerState = nullptr;
    career.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    gMouseButtons = 0;
    std::fill(gKeyDownTable, gKeyDownTable + 256, 0);
    FlushAppMessages();
    SetDataFolder("");
  }

  static std::unique_ptr<BitmapFont> MakeFont(const FontFile& f) {
    return std::make_unique<BitmapFont>(f.path, f.chars, f.spaceWidth, f.spacing);
  }

  // Enter, Run and Leave as the screen loop does.
  int RunScreen(ScreenBase& screen, BitmapFont* font) {
    screen.pointer = &pointer;
    device.frame = 0;
    screen.Enter(&device);
    const int result = screen.Run(&device, font, small.get(), &keyboard);
    screen.Leave(&device);
    return result;
  }
  int Now() const { return int(gTimer.ElapsedMs()); }

  VirtualClock clock{1};
  VirtualClock::Install install;
  PacedDevice device;
  Keyboard keyboard;
  Mouse mouse;
  MenuPointer pointer;
  std::filesystem::path folder;
  std::unique_ptr<CareerState> career;
  std::unique_ptr<BitmapFont> debug, small, large, techno;
  static inline int serial = 0;
};
