// The lock keys the player left on before the game started: a keyboard made
// while Caps Lock (or Num Lock) is on types as the lock says from the first
// key. Runs against an X server of its own (Xvfb), with the lock pressed by
// xdotool as a player would; skipped when either program is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/input.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "tests/support/plugin_device.h"
#include "tests/support/private_x_server.h"

extern char** environ;

namespace {

// Runs a program to its end; true when it exited with 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SDL's scan code of the keypad's 7 (the USB usage number).
constexpr int kSdlKeypad7 = 95;

std::vector<std::pair<int, int>> gCalls;
void Record(int scanByte, int character) { gCalls.emplace_back(scanByte, character); }

class KeyboardLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = FindProgram("Xvfb");
    xdotool_ = FindProgram("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    gCalls.clear();
    FlushAppMessages();
    const char* display = std::getenv("DISPLAY");
    hadDisplay_ = display != nullptr;
    if (display) oldDisplay_ = display;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    hadDriver_ = driver != nullptr;
    if (driver) oldDriver_ = driver;
  }
  void TearDown() override {
    ClosePluginDevice();
    Restore("DISPLAY", hadDisplay_, oldDisplay_);
    Restore("SDL_VIDEODRIVER", hadDriver_, oldDriver_);
  }
  static void Restore(const char* name, bool had, const std::string& value) {
    if (had)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  }

  // The game's order: the player's keys (xdotool commands) before it starts,
  // the plug-in opens its window, then the keyboard object is made.
  bool StartServer() {
    server_ = std::make_unique<PrivateXServer>("800x600x24", true);
    if (server_->display().empty()) return false;
    setenv("DISPLAY", server_->display().c_str(), 1);
    return true;
  }
  bool Player(const std::vector<std::string>& command) {
    std::vector<std::string> args = {xdotool_};
    args.insert(args.end(), command.begin(), command.end());
    return RunProgram(args);
  }
  bool OpenGameWindow() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return OpenPluginDevice() != nullptr;
  }
  bool StartGameWindowWithLocks(const std::vector<std::string>& locks) {
    if (!StartServer()) return false;
    for (const std::string& key : locks)
      if (!Player({"key", key})) return false;
    return OpenGameWindow();
  }

  std::string xvfb_, xdotool_;
  // Goes after TearDown has closed the window on it.
  std::unique_ptr<PrivateXServer> server_;
  bool hadDisplay_ = false, hadDriver_ = false;
  std::string oldDisplay_, oldDriver_;
};

// What has come in so far, as a screen's message pump would dispatch it.
void DispatchWaitingMessages() {
  AppMessage msg;
  while (PollAppMessage(&msg)) DispatchAppMessage(msg);
  gCalls.clear();
}

void Type(int scan) {
  DispatchAppMessage(MakeKeyMessage(scan, false));
  DispatchAppMessage(MakeKeyMessage(scan, true));
}

TEST_F(KeyboardLocks, CapsLockOnAtStartTypesCapitals) {
  ASSERT_TRUE(StartGameWindowWithLocks({"Caps_Lock"}));
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  Type(0x1E);  // A
  Type(0x30);  // B
  DispatchAppMessage(MakeKeyMessage(0x2A, false));  // Shift inverts Caps Lock
  Type(0x2E);  // C
  DispatchAppMessage(MakeKeyMessage(0x2A, true));
  Type(0x3A);  // Caps Lock pressed again: off
  Type(0x20);  // D
  const std::vector<std::pair<int, int>> expected = {
      {0x1E, 'A'}, {0x9E, 'A'}, {0x30, 'B'}, {0xB0, 'B'}, {0x2A, 0},   {0x2E, 'c'},
      {0xAE, 'c'}, {0xAA, 0},   {0x3A, 0},   {0xBA, 0},   {0x20, 'd'}, {0xA0, 'd'},
  };
  EXPECT_EQ(gCalls, expected);
}

// The window is up but the focus is elsewhere (here the root window with the
// pointer away from the game, as when the player clicks into another window
// during start-up) when the player switches
// Caps Lock on: the game's window gets no key for it, and only the X server
// knows the lock is on.
TEST_F(KeyboardLocks, CapsLockSwitchedOnElsewhereDuringStartUp) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(OpenGameWindow());
  ASSERT_TRUE(Player({"search", "--maxdepth", "0", "--name", "", "windowfocus", "--sync", "%1"}));
  ASSERT_TRUE(Player({"mousemove", "0", "0"}));  // and the pointer away from the window
  ASSERT_TRUE(Player({"key", "Caps_Lock"}));
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  DispatchWaitingMessages();
  Type(0x1E);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0], std::make_pair(0x1E, int('A')));
}

// Caps Lock pressed in the game's window just before the keyboard object is
// made: its press is still waiting in the queue and switches the lock on
// when it is dispatched, once.
TEST_F(KeyboardLocks, CapsLockPressWaitingInTheQueueCountsOnce) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(OpenGameWindow());
  ASSERT_TRUE(Player({"key", "Caps_Lock"}));
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  DispatchWaitingMessages();  // the Caps Lock press and release among them
  Type(0x1E);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0], std::make_pair(0x1E, int('A')));
}

TEST_F(KeyboardLocks, NumLockOnAtStartGivesKeypadDigits) {
  ASSERT_TRUE(StartGameWindowWithLocks({"Num_Lock"}));
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  AppMessage keypad7 = MakeKeyMessage(0x47, false);
  keypad7.scancode = kSdlKeypad7;
  DispatchAppMessage(keypad7);
  Type(0x1E);  // Caps Lock was left off: a small letter
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0], std::make_pair(0x47, int('7')));
  EXPECT_EQ(gCalls[1], std::make_pair(0x1E, int('a')));
  keypad7.type = kMsgKeyUp;
  DispatchAppMessage(keypad7);
}

TEST_F(KeyboardLocks, NoLocksTypeSmallLetters) {
  ASSERT_TRUE(StartGameWindowWithLocks({}));
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  Type(0x1E);
  AppMessage keypad7 = MakeKeyMessage(0x47, false);
  keypad7.scancode = kSdlKeypad7;
  DispatchAppMessage(keypad7);
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0], std::make_pair(0x1E, int('a')));
  EXPECT_EQ(gCalls[2], std::make_pair(0x47, 0));  // Home: no character
  keypad7.type = kMsgKeyUp;
  DispatchAppMessage(keypad7);
}

}  // namespace
