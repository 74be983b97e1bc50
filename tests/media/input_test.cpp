// Keyboard, mouse and joystick objects, fed through the message pump.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "media/input.h"
#include "platform/events.h"
#include "platform/joystick.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

// Feeds made-up events to the Keyboard, Mouse and Joystick objects and checks the state they
// report. Key and mouse messages go through DispatchAppMessage to the hooks these objects install;
// joystick input comes from a VirtualJoystick and is picked up when an axis is read. Key table,
// character callback and joystick state are globals shared by all objects of a kind: the first
// object sets them up and the last one takes them down. The order in which objects are created and
// destroyed therefore matters in many tests.
std::vector<std::pair<int, int>> gCalls;
// The callback is a plain function without a context argument, so it logs to a global.
void Record(int scanByte, int character) { gCalls.emplace_back(scanByte, character); }

void Key(int scan, bool release, bool repeat = false) { DispatchAppMessage(MakeKeyMessage(scan, release, repeat)); }

// A hook after ours: sees only what the input hooks let through.
int gSeen = 0;
// Returning false passes the message on. The count shows swallowing only if this hook is added
// after the keyboard or mouse exists.
bool Witness(const AppMessage&, void*) {
  ++gSeen;
  return false;
}

class InputTest : public ::testing::Test {
 protected:
  // The logs are globals, so without clearing them the counts of one test would carry over into
  // the next.
  void SetUp() override {
    gCalls.clear();
    gSeen = 0;
    FlushAppMessages();
  }
};

TEST_F(InputTest, PressAndReleaseOfACallsBackTwice) {
  Keyboard keyboard;
  EXPECT_EQ(keyboard.IsOk(), 1);
  EXPECT_EQ(keyboard.keyTable, gKeyDownTable);
  keyboard.SetCharCallback(Record);
  Key(0x1E, false);
  EXPECT_EQ(keyboard.keyTable[0x1E], 1);
  Key(0x1E, true);
  EXPECT_EQ(keyboard.keyTable[0x1E], 0);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0], std::make_pair(0x1E, int('a')));
  // A release is reported as the scan code with bit 7 set: 0x1E | 0x80 = 0x9E.
  EXPECT_EQ(gCalls[1].first, 0x9E);
  EXPECT_EQ(gCalls[1].second, 'a');  // the released key translates like the pressed one
}

TEST_F(InputTest, ShiftAndCapsLockPickTheCase) {
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  Key(0x2A, false);  // left Shift held
  Key(0x1E, false);
  Key(0x1E, true);
  Key(0x2A, true);
  // Caps Lock changes on the press and not on the release: after the first press and release B
  // gives 'B', after the second 'b'.
  Key(0x3A, false);  // Caps Lock on
  Key(0x3A, true);
  Key(0x30, false);  // B
  Key(0x3A, false);  // Caps Lock off again
  Key(0x3A, true);
  Key(0x30, false);
  Key(0x02, false);  // 1
  const std::vector<std::pair<int, int>> expected = {
      {0x2A, 0}, {0x1E, 'A'}, {0x9E, 'A'}, {0xAA, 0}, {0x3A, 0}, {0xBA, 0},
      {0x30, 'B'}, {0x3A, 0}, {0xBA, 0}, {0x30, 'b'}, {0x02, '1'},
  };
  EXPECT_EQ(gCalls, expected);
  // The keys are released only after the comparison, so these two calls are not in the expected
  // list.
  Key(0x30, true);
  Key(0x02, true);
}

TEST_F(InputTest, AutoRepeatKeepsTheKeyDownAndCallsEachTime) {
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  Key(0x39, false);
  Key(0x39, false, true);
  Key(0x39, false, true);
  EXPECT_EQ(keyboard.keyTable[57], 1);
  EXPECT_EQ(gCalls.size(), 3u);
  for (auto& c : gCalls) EXPECT_EQ(c, std::make_pair(0x39, int(' ')));
  Key(0x39, true);
  EXPECT_EQ(keyboard.keyTable[57], 0);
}

TEST_F(InputTest, CursorAndKeypadShareOneEntry) {
  Keyboard keyboard;
  AppMessage keypad8 = MakeKeyMessage(0x48, false);
  // Replaces the cursor key's scancode with the keypad's. Both lead to table entry 0x48, so
  // releasing either key clears it even if the other is still held.
  keypad8.scancode = 96;  // SDL's keypad 8
  DispatchAppMessage(keypad8);
  EXPECT_EQ(keyboard.keyTable[0x48], 1);
  Key(0x48, true);  // the cursor key's release clears it
  EXPECT_EQ(keyboard.keyTable[0x48], 0);
}

// Keys the PC keyboard has not (SDL's F13 and Mute, USB usages 104 and 127)
// still reach the callback, as scan code 0 with no character, and are
// swallowed like the others.
TEST_F(InputTest, AKeyWithoutAPcScanCodeStillCallsBack) {
  Keyboard keyboard;
  keyboard.SetCharCallback(Record);
  AddAppMessageHook(Witness, nullptr);
  for (int sdlScancode : {104, 127}) {
    AppMessage key;
    key.type = kMsgKeyDown;
    key.scancode = sdlScancode;
    DispatchAppMessage(key);
    // All such keys share entry 0, and their release is reported as 0 | 0x80 = 0x80.
    EXPECT_EQ(keyboard.keyTable[0], 1) << sdlScancode;
    key.type = kMsgKeyUp;
    DispatchAppMessage(key);
    EXPECT_EQ(keyboard.keyTable[0], 0) << sdlScancode;
  }
  RemoveAppMessageHook(Witness, nullptr);
  EXPECT_EQ(gSeen, 0);
  const std::vector<std::pair<int, int>> expected = {{0x00, 0}, {0x80, 0}, {0x00, 0}, {0x80, 0}};
  EXPECT_EQ(gCalls, expected);
  // The keys the game reads are untouched by them.
  for (int i = 1; i < 256; ++i) EXPECT_EQ(keyboard.keyTable[i], 0) << i;
}

TEST_F(InputTest, KeysAreSwallowedWhileAKeyboardExists) {
  AddAppMessageHook(Witness, nullptr);
  Key(0x1E, false);
  EXPECT_EQ(gSeen, 1);  // no keyboard yet: the message goes on
  // Taken off and added again below, so that it comes after the keyboard's own hook.
  RemoveAppMessageHook(Witness, nullptr);
  {
    Keyboard keyboard;
    AddAppMessageHook(Witness, nullptr);
    Key(0x1E, true);
    EXPECT_EQ(gSeen, 1);
    RemoveAppMessageHook(Witness, nullptr);
  }
}

TEST_F(InputTest, ASecondKeyboardSharesTheHook) {
  auto first = std::make_unique<Keyboard>();
  first->SetCharCallback(Record);
  {
    Keyboard second;
    EXPECT_EQ(second.keyTable, first->keyTable);
    Key(0x10, false);  // Q
    // Two hooks would have logged this press twice.
    EXPECT_EQ(gCalls.size(), 1u);  // one hook: one call
  }
  // Destroying the second left the hook and the callback of the first.
  Key(0x10, true);
  EXPECT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(first->keyTable[0x10], 0);
  first.reset();
  // The last keyboard took the hook and the callback with it.
  Key(0x10, false);
  EXPECT_EQ(gCalls.size(), 2u);
  // With the hook gone, the press just dispatched no longer reaches the table.
  EXPECT_EQ(gKeyDownTable[0x10], 0);
  EXPECT_EQ(gCharCallback, nullptr);
}

TEST_F(InputTest, ANewFirstKeyboardStartsClean) {
  {
    Keyboard k;
    Key(0x1F, false);  // S left down
    k.SetCharCallback(Record);
  }
  Keyboard k;
  // S was never released, so only the setup of a new first keyboard can have cleared its entry.
  EXPECT_EQ(k.keyTable[0x1F], 0);
  EXPECT_EQ(gCharCallback, nullptr);
}

AppMessage Button(int sdlButton, bool down, int x, int y) {
  AppMessage m;
  m.type = down ? kMsgMouseButtonDown : kMsgMouseButtonUp;
  m.button = sdlButton;
  m.x = x;
  m.y = y;
  return m;
}

TEST_F(InputTest, MouseButtonsAndPosition) {
  Mouse mouse;
  EXPECT_EQ(mouse.IsOk(), 1);
  DispatchAppMessage(Button(kSdlButtonLeft, true, 10, 20));
  DispatchAppMessage(Button(kSdlButtonRight, true, 11, 21));
  // Left is bit 0, right bit 1 and middle bit 2: 1 + 2 = 3 here, 2 once left is released, and 2 +
  // 4 = 6 with middle down.
  EXPECT_EQ(mouse.GetButtons(), 3);
  DispatchAppMessage(Button(kSdlButtonLeft, false, 12, 22));
  EXPECT_EQ(mouse.GetButtons(), 2);
  DispatchAppMessage(Button(kSdlButtonMiddle, true, 12, 22));
  EXPECT_EQ(mouse.GetButtons(), 6);
  AppMessage move;
  move.type = kMsgMouseMove;
  move.x = 300;
  move.y = 400;
  AddAppMessageHook(Witness, nullptr);
  DispatchAppMessage(move);
  RemoveAppMessageHook(Witness, nullptr);
  EXPECT_EQ(gSeen, 0);  // swallowed
  EXPECT_EQ(mouse.GetX(), 300);
  EXPECT_EQ(mouse.GetY(), 400);
  EXPECT_EQ(mouse.GetButtons(), 6);  // moves change no buttons
  DispatchAppMessage(Button(kSdlButtonRight, false, 0, 0));
  DispatchAppMessage(Button(kSdlButtonMiddle, false, 0, 0));
  EXPECT_EQ(mouse.GetButtons(), 0);
}

TEST(InputErrors, Texts) {
  Keyboard k;
  Mouse m;
  EXPECT_STREQ(k.GetErrorString(), "No errors have occured.");
  k.error = 201;
  EXPECT_STREQ(k.GetErrorString(), "Unable to initialize keyboard object.");
  m.error = 501;
  EXPECT_STREQ(m.GetErrorString(), "Unable to initialize mouse handler.");
  Joystick j;
  j.error = 601;
  EXPECT_STREQ(j.GetErrorString(), "Unable to initialize joystick object.");
  k.error = 0;
  m.error = 0;
}

TEST(JoystickObject, NoJoystickGivesErrorAndZero) {
  // No virtual joystick is attached here, so the test counts on the machine having no real one.
  Joystick j;
  EXPECT_EQ(j.error, 601);
  EXPECT_EQ(j.IsAvailable(), 0);
  EXPECT_EQ(j.GetX(), 0.0f);
  EXPECT_EQ(j.GetY(), 0.0f);
}

TEST(JoystickObject, FullLeftAndDeadZone) {
  // Attached before the Joystick is constructed, because construction is where a missing device
  // sets error 601.
  VirtualJoystick pad;
  ASSERT_TRUE(pad.IsAttached());
  Joystick j;
  ASSERT_EQ(j.error, 0);
  EXPECT_EQ(j.IsAvailable(), 1);
  struct Case {
    int sdl;
    float expected;
  };
  // The ends of the range give exactly -1 and 1, while 2000 and -3000 fall in the dead zone and
  // read as 0.
  const Case cases[] = {{-32768, -1.0f}, {32767, 1.0f}, {0, 0.0f}, {2000, 0.0f}, {-3000, 0.0f}};
  for (const Case& c : cases) {
    pad.SetAxis(0, c.sdl);
    pad.SetAxis(1, -c.sdl);
    EXPECT_FLOAT_EQ(j.GetX(), c.expected) << c.sdl;
    EXPECT_FLOAT_EQ(j.GetY(), c.expected == 0 ? 0.0f : -c.expected) << c.sdl;
  }
  pad.SetButton(3, true);
  // Called for its side effect: reading an axis also refreshes buttonBits. Button 3 is 1 << 3 = 8.
  j.GetX();
  EXPECT_EQ(gJoystickState->buttonBits, 8u);
}

TEST(JoystickObject, DestroyingOneLeavesTheOtherWorking) {
  VirtualJoystick pad;
  ASSERT_TRUE(pad.IsAttached());
  auto first = std::make_unique<Joystick>();
  Joystick second;
  ASSERT_EQ(second.IsAvailable(), 1);
  first.reset();
  // The axis moves after the first object is gone, so the value read next must be fresh and not
  // left over.
  pad.SetAxis(0, -32768);
  EXPECT_FLOAT_EQ(second.GetX(), -1.0f);
  EXPECT_NE(gJoystickState, nullptr);
}

TEST(JoystickObject, AnUnpluggedJoystickReadsCentred) {
  // Declared outside the block so that the joystick object outlives the virtual device.
  Joystick* j = nullptr;
  {
    VirtualJoystick pad;
    ASSERT_TRUE(pad.IsAttached());
    j = new Joystick();
    ASSERT_EQ(j->IsAvailable(), 1);
    pad.SetAxis(0, -32768);
    pad.SetAxis(1, 32767);
    pad.SetButton(0, true);
    EXPECT_FLOAT_EQ(j->GetX(), -1.0f);
    EXPECT_FLOAT_EQ(j->GetY(), 1.0f);
    EXPECT_EQ(gJoystickState->buttonBits, 1u);
  }  // pulled out at full lock
  EXPECT_FLOAT_EQ(j->GetX(), 0.0f);
  EXPECT_FLOAT_EQ(j->GetY(), 0.0f);
  // Relies on the axis reads just above, which notice the loss and clear the buttons too.
  EXPECT_EQ(gJoystickState->buttonBits, 0u);
  delete j;
}

TEST(JoystickObject, TheLastOneFreesTheState) {
  VirtualJoystick pad;
  {
    Joystick j;
    EXPECT_NE(gJoystickState, nullptr);
  }
  EXPECT_EQ(gJoystickState, nullptr);
  EXPECT_NE(gJoystickDevice, nullptr);  // the device record stays
  // The device record survived the last object, and a new one must still get a working joystick
  // from it.
  Joystick again;  // and opens the hardware again
  EXPECT_EQ(again.IsAvailable(), 1);
}

}  // namespace
