// Set-1 scan codes, virtual keys and the US-layout character translation.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/events.h"
#include "platform/keyboard.h"

namespace {

// SDL scan codes are the USB keyboard usage numbers.
struct ScanCase {
  const char* key;
  int usb;
  // Not unique: the cursor keys share their codes with the keypad digits, and both Enter keys give
  // 0x1C, so a code alone does not identify the key.
  int pc;
};

TEST(PcScanCode, KeysTheGameReads) {
  const ScanCase cases[] = {
      {"Esc", 41, 0x01},        {"Backspace", 42, 0x0E}, {"P", 19, 0x19},         {"Return", 40, 0x1C},
      {"Left Shift", 225, 0x2A}, {"Space", 44, 0x39},    {"A", 4, 0x1E},          {"Z", 29, 0x2C},
      {"1", 30, 0x02},          {"0", 39, 0x0B},         {"F1", 58, 0x3B},        {"F10", 67, 0x44},
      {"Up", 82, 0x48},         {"Left", 80, 0x4B},      {"Right", 79, 0x4D},     {"Down", 81, 0x50},
      {"Keypad 8", 96, 0x48},   {"Keypad 4", 92, 0x4B},  {"Keypad 6", 94, 0x4D},  {"Keypad 2", 90, 0x50},
      {"Right Ctrl", 228, 0x1D}, {"Keypad Enter", 88, 0x1C},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(PcScanCode(c.usb), c.pc) << c.key;
  // Both ends outside the known keys, 0 and a number past them, give 0, which stands for no scan
  // code.
  EXPECT_EQ(PcScanCode(0), 0);
  EXPECT_EQ(PcScanCode(500), 0);
}

TEST(PcScanCode, MakeKeyMessageRoundTrips) {
  for (int scan : {0x01, 0x0E, 0x19, 0x1C, 0x1E, 0x2A, 0x39, 0x3B, 0x44, 0x48, 0x4B, 0x4D, 0x50}) {
    // The second argument is the release flag, so true makes a key-up message.
    AppMessage m = MakeKeyMessage(scan, true);
    EXPECT_EQ(m.type, kMsgKeyUp);
    PcKeyEvent e;
    ASSERT_TRUE(TranslateKeyMessage(m, nullptr, &e));
    EXPECT_EQ(e.scan, scan);
    EXPECT_TRUE(e.release);
  }
  // Named after the cursor key, not the direction of travel: false makes this a press.
  AppMessage up = MakeKeyMessage(0x48, false);
  PcKeyEvent e;
  ASSERT_TRUE(TranslateKeyMessage(up, nullptr, &e));
  // Code 0x48 belongs to two keys, and the way back from it has to settle on the cursor key.
  EXPECT_EQ(e.virtualKey, kVkUp);  // the cursor key, not keypad 8
  AppMessage move;
  move.type = kMsgMouseMove;
  // A message that is not about a key is refused.
  EXPECT_FALSE(TranslateKeyMessage(move, nullptr, &e));
}

TEST(PcVirtualKey, KeypadFollowsNumLock) {
  unsigned char state[256] = {};
  EXPECT_EQ(PcVirtualKey(96, state), kVkUp);
  // The low bit is the toggle, on or off; the high bit, 0x80, would mean the key is held down.
  state[kVkNumLock] = 0x01;
  // Usage 96 is keypad 8: a digit with Num Lock on, the Up key with it off.
  EXPECT_EQ(PcVirtualKey(96, state), kVkNumpad0 + 8);
  EXPECT_EQ(PcVirtualKey(82, state), kVkUp);  // the cursor key never changes
}

struct CharCase {
  const char* what;
  int vk;
  bool shift, caps, control;
  int expected;  // 0: no character
};

TEST(ToAsciiStandIn, UsLayout) {
  // Shift and Caps Lock cancel out on letters, and Caps Lock leaves digits alone. Control turns a
  // letter into its place in the alphabet, so A gives 1.
  const CharCase cases[] = {
      {"a", 'A', false, false, false, 'a'},
      {"Shift A", 'A', true, false, false, 'A'},
      {"Caps A", 'A', false, true, false, 'A'},
      {"Shift Caps A", 'A', true, true, false, 'a'},
      {"Ctrl A", 'A', false, false, true, 1},
      {"1", '1', false, false, false, '1'},
      {"Shift 1", '1', true, false, false, '!'},
      {"Caps 1", '1', false, true, false, '1'},
      {"Shift 0", '0', true, false, false, ')'},
      {"Return", kVkReturn, false, false, false, 0x0D},
      {"Backspace", kVkBack, false, false, false, 0x08},
      {"Escape", kVkEscape, false, false, false, 0x1B},
      {"Space", kVkSpace, false, false, false, ' '},
      {"minus", kVkOemMinus, false, false, false, '-'},
      {"Shift minus", kVkOemMinus, true, false, false, '_'},
      {"Shift apostrophe", kVkOem7, true, false, false, '"'},
      {"keypad 7", kVkNumpad0 + 7, false, false, false, '7'},
      {"Shift", kVkShift, true, false, false, 0},
      {"F1", kVkF1, false, false, false, 0},
      {"Up", kVkUp, false, false, false, 0},
  };
  for (const CharCase& c : cases) {
    // Fresh for every case, so no modifier carries over into the next one.
    unsigned char state[256] = {};
    if (c.shift) state[kVkShift] = 0x80;
    if (c.caps) state[kVkCapital] = 0x01;
    if (c.control) state[kVkControl] = 0x80;
    // Filled with a value no case expects, so a character that was not written cannot match by
    // chance.
    uint16_t chars[2] = {0xFFFF, 0xFFFF};
    int n = ToAsciiStandIn(c.vk, 0, state, chars);
    if (c.expected == 0) {
      EXPECT_EQ(n, 0) << c.what;
    } else {
      // The character is compared only once exactly one has been reported.
      ASSERT_EQ(n, 1) << c.what;
      EXPECT_EQ(chars[0], c.expected) << c.what;
    }
  }
}

TEST(ReadSystemKeyState, WithoutVideoAllZero) {
  unsigned char state[256];
  // The call must clear the whole table even though it returns false; starting from zeros would
  // hide a call that left it alone.
  std::memset(state, 0xAA, sizeof state);
  EXPECT_FALSE(ReadSystemKeyState(state));
  for (unsigned char b : state) ASSERT_EQ(b, 0);
}

// Only presses that came from the system are waiting to be counted again:
// one the program posted itself (scripted input) is in no system state.
TEST(CountPendingKeyPresses, CountsOnlyWhatTheSystemSent) {
  // The queue is shared by the process, and a leftover message would be polled in place of the one
  // posted here.
  FlushAppMessages();
  const int sdlCapsLock = 57;
  AppMessage press = MakeKeyMessage(0x3A, false);
  // The message stores the SDL code, converted back from set-1 code 0x3A; the count below is asked
  // for by that SDL code.
  ASSERT_EQ(press.scancode, sdlCapsLock);
  PostAppMessage(press);
  EXPECT_EQ(CountPendingKeyPresses(sdlCapsLock), 0);
  AppMessage msg;
  // The press was waiting in the queue all along, so the zero above comes from its posted mark and
  // not from an empty queue.
  ASSERT_TRUE(PollAppMessage(&msg));
  EXPECT_EQ(msg.posted, 1);
  EXPECT_EQ(msg.scancode, sdlCapsLock);
  FlushAppMessages();
}

}  // namespace
