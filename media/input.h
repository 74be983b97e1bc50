// Keyboard, mouse and joystick objects.
//
// Keyboard and Mouse put hooks into the message pump that take every key and
// mouse message at dispatch (no window sees them) and record the state in
// process-wide tables: the keys held down by scan code, a character callback
// for text entry, the mouse position in 640 by 480 pixels and the buttons.
// Joystick reads the first joystick, wheel or pad: two axes in -1..1.
#pragma once
#include <cstdint>

#include "media/libobject.h"
#include "platform/joystick.h"

// 1 while the key with that scan code (& 0x7F) is held down; 128..255 stay 0.
extern unsigned char gKeyDownTable[256];
// Virtual-key state for the character translation: bit 7 held, bit 0 toggled
// on each press.
extern unsigned char gKeyState[256];

// Called for every key press and release while set: scanByte holds the scan
// code with bit 7 set for a release; character is 0 when the key gives none.
using CharCallback = void (*)(int scanByte, int character);
extern CharCallback gCharCallback;

// Bit 0 left, bit 1 right, bit 2 middle: 1 while held.
extern int gMouseButtons;
// Position of the last mouse message, in the 640 by 480 screen.
extern int gMouseX;
extern int gMouseY;

class Keyboard : public LibObject {
 public:
  // The first keyboard clears the callback and the key table, loads the key
  // state from the system and installs the hook.
  Keyboard();
  // The last keyboard removes the hook and clears the callback.
  ~Keyboard() override;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  const char* GetErrorString() override;
  // Any keyboard sets the one callback (null stops it).
  void SetCharCallback(CharCallback callback);

  unsigned char* keyTable = gKeyDownTable;
};

class Mouse : public LibObject {
 public:
  Mouse();
  // The last mouse removes the hook and lets the pointer leave the window.
  ~Mouse() override;
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;
  const char* GetErrorString() override;
  int GetButtons();
  int GetX();
  int GetY();
};

// The joystick device: made by the first Joystick that needs it and kept
// until the process ends; its connection to the hardware is given back when
// the last Joystick goes.
struct JoystickDevice {
  PlatformJoystick device;
  int rawAxis[kJoystickAxes] = {};
  int rawButtons[kJoystickButtons] = {};
  int openFailed = 1;
  int buttonCount = 0;
  int forceFeedback = 0;

  // 1 when a joystick with X, Y and four buttons was opened.
  int Open();
  // Reads the axes and buttons; a joystick that has gone reads centred with
  // no button held.
  void Poll();
  // Gives the hardware back.
  void Release();
};

// The polled state, shared by every Joystick.
struct JoystickState {
  JoystickState();
  // Polls the device and turns the raw values into -1..1 (all 0 without one).
  void Update();

  float axis[kJoystickAxes] = {};
  uint32_t buttonBits = 0;
  int errorFlag = 1;  // 1 until the device opened
  int buttonCount = 0;
  int forceFeedback = 0;
};

extern JoystickDevice* gJoystickDevice;
extern JoystickState* gJoystickState;

class Joystick : public LibObject {
 public:
  // Error 601 when no usable joystick is attached.
  Joystick();
  // The last Joystick gives the device back and frees the shared state.
  ~Joystick() override;
  Joystick(const Joystick&) = delete;
  Joystick& operator=(const Joystick&) = delete;
  const char* GetErrorString() override;
  // 1 when the state exists and the device opened.
  int IsAvailable();
  // Polls and returns the axis in -1..1; 0.0 when not available.
  float GetX();
  float GetY();
};
