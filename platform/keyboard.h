// Keyboard services for the input hooks: SDL scan codes turned into the PC
// keyboard's set-1 scan codes and virtual keys, and a character translation
// for the US layout that works on the game's own key-state table.
#pragma once
#include <cstdint>

struct AppMessage;

// Virtual-key numbers of the key-state table (the PC's usual numbering).
enum VirtualKey : int {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,
  kVkReturn = 0x0D,
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0'..'9' are 0x30..0x39
  kVkA = 0x41,  // 'A'..'Z' are 0x41..0x5A
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkApps = 0x5D,
  kVkNumpad0 = 0x60,  // ..0x69
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,  // ..F12 0x7B
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkOem1 = 0xBA,       // ; :
  kVkOemPlus = 0xBB,    // = +
  kVkOemComma = 0xBC,   // , <
  kVkOemMinus = 0xBD,   // - _
  kVkOemPeriod = 0xBE,  // . >
  kVkOem2 = 0xBF,       // / ?
  kVkOem3 = 0xC0,       // ` ~
  kVkOem4 = 0xDB,       // [ {
  kVkOem5 = 0xDC,       // \ |
  kVkOem6 = 0xDD,       // ] }
  kVkOem7 = 0xDE,       // ' "
  kVkOem102 = 0xE2,     // the extra key beside the left Shift
};

// A key message as the keyboard hook sees it.
struct PcKeyEvent {
  int scan = 0;          // set-1 scan code, 1..0x7F; 0 for a key the PC has not
  int virtualKey = 0;    // 0 for a key the PC has not
  bool release = false;  // key up
  bool repeat = false;   // an auto-repeated press
};

// Set-1 scan code of an SDL scan code, 0 when the PC keyboard has no such key.
// Extended keys share the code of their keypad twin (the arrows are 0x48,
// 0x4B, 0x4D and 0x50, like keypad 8, 4, 6 and 2).
int PcScanCode(int sdlScancode);

// Virtual key of an SDL scan code. The keypad keys give their digit keys while
// Num Lock is on (bit 0 of keyState[kVkNumLock]) and their cursor keys
// otherwise; keyState may be null (Num Lock off).
int PcVirtualKey(int sdlScancode, const unsigned char* keyState);

// A key message for the key with that set-1 scan code (the main keys rather
// than their keypad twins): scripted input and tests.
AppMessage MakeKeyMessage(int pcScan, bool release, bool repeat = false);

// Fills *event from a key-down or key-up message; false for any other message.
bool TranslateKeyMessage(const AppMessage& msg, const unsigned char* keyState, PcKeyEvent* event);

// The character translation of the US layout. keyState is the 256-entry
// virtual-key table: bit 7 = held, bit 0 = toggled (Caps Lock, Num Lock).
// Writes the character into chars[0] and returns 1, or returns 0 when the key
// gives no character. Shift and Caps Lock pick the case of letters, Shift the
// upper row of the other keys, Control makes control codes of letters.
int ToAsciiStandIn(int virtualKey, int scan, const unsigned char* keyState, uint16_t* chars);

// Loads the toggles and held modifiers that the system knows (Caps Lock, Num
// Lock, Shift, Control, Alt) into a cleared 256-entry table. The locks come
// from the display server itself where it can be asked (X11), so they are
// right before the window has ever had the focus; lock presses that are
// still waiting to be dispatched are left out, as the hook counts them when
// it sees them. Returns false, with the table all zero, when there is no
// keyboard state to read (no video).
bool ReadSystemKeyState(unsigned char* keyState);
