#include "media/input.h"

#include <cstring>

#include "platform/events.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

unsigned char gKeyDownTable[256];
unsigned char gKeyState[256];
CharCallback gCharCallback = nullptr;
int gMouseButtons = 0;
int gMouseX = 0;
int gMouseY = 0;
JoystickDevice* gJoystickDevice = nullptr;
JoystickState* gJoystickState = nullptr;

namespace {

const char* const kKeyboardErrors[] = {"No errors have occured.", "Unable to initialize keyboard object."};
const char* const kMouseErrors[] = {"No errors have occured.", "Unable to initialize mouse handler."};
const char* const kJoystickErrors[] = {"No errors have occured.", "Unable to initialize joystick object."};

int gKeyboardCount = 0;
bool gKeyboardHooked = false;
int gMouseCount = 0;
bool gMouseHooked = false;
int gJoystickCount = 0;

// Takes every key message: the tables first, then the callback.
bool KeyboardHookProc(const AppMessage& msg, void*) {
  PcKeyEvent key;
  if (!TranslateKeyMessage(msg, gKeyState, &key)) return false;
  // A key the PC keyboard has not (a media key, a thirteenth function key)
  // has scan code 0 and no virtual key: it goes through like any other, so
  // the callback hears of it (scan byte 0 or 0x80, no character) and entry
  // 0, which no reader looks at, holds it.
  int scan = key.scan & 0x7F;
  int vk = key.virtualKey & 0xFF;
  if (key.release) {
    gKeyDownTable[scan] = 0;
    gKeyState[vk] &= 0x7F;
  } else {
    gKeyState[vk] = (gKeyState[vk] ^ 1) | 0x80;
    gKeyDownTable[scan] = 1;
  }
  if (gCharCallback) {
    uint16_t chars[2] = {0, 0};
    int n = ToAsciiStandIn(vk, scan, gKeyState, chars);
    int character = n == 1 ? chars[0] : n == 2 ? chars[1] : 0;
    gCharCallback(scan | (key.release ? 0x80 : 0), character);
  }
  return true;
}

bool MouseHookProc(const AppMessage& msg, void*) {
  switch (msg.type) {
    case kMsgMouseMove:
      MouseMessagePosition(msg, &gMouseX, &gMouseY);
      return true;
    case kMsgMouseButtonDown:
      MouseMessagePosition(msg, &gMouseX, &gMouseY);
      gMouseButtons |= MouseButtonBit(msg.button);
      return true;
    case kMsgMouseButtonUp:
      MouseMessagePosition(msg, &gMouseX, &gMouseY);
      gMouseButtons &= ~MouseButtonBit(msg.button);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Keyboard

Keyboard::Keyboard() {
  ++gKeyboardCount;
  keyTable = gKeyDownTable;
  if (!gKeyboardHooked && gKeyboardCount == 1) {
    gCharCallback = nullptr;
    std::memset(gKeyDownTable, 0, sizeof gKeyDownTable);
    ReadSystemKeyState(gKeyState);  // all zero when there is none
    AddAppMessageHook(KeyboardHookProc, nullptr);
    gKeyboardHooked = true;
  }
}

Keyboard::~Keyboard() {
  if (gKeyboardCount > 0) --gKeyboardCount;
  if (gKeyboardCount == 0 && gKeyboardHooked) {
    RemoveAppMessageHook(KeyboardHookProc, nullptr);
    gKeyboardHooked = false;
    gCharCallback = nullptr;
  }
}

const char* Keyboard::GetErrorString() { return LookupErrorText(error, 200, kKeyboardErrors, 2); }

void Keyboard::SetCharCallback(CharCallback callback) { gCharCallback = callback; }

// Mouse

Mouse::Mouse() {
  ++gMouseCount;
  error = 501;
  if (!gMouseHooked && gMouseCount == 1) {
    AddAppMessageHook(MouseHookProc, nullptr);
    gMouseHooked = true;
  }
  error = 0;
}

Mouse::~Mouse() {
  if (gMouseCount > 0) --gMouseCount;
  if (gMouseCount == 0 && gMouseHooked) {
    RemoveAppMessageHook(MouseHookProc, nullptr);
    gMouseHooked = false;
    ReleaseMouseClip();
  }
}

const char* Mouse::GetErrorString() { return LookupErrorText(error, 500, kMouseErrors, 2); }
int Mouse::GetButtons() { return gMouseButtons; }
int Mouse::GetX() { return gMouseX; }
int Mouse::GetY() { return gMouseY; }

// Joystick

int JoystickDevice::Open() {
  openFailed = 1;
  if (!device.Open()) return 0;
  buttonCount = device.buttonCount;
  forceFeedback = device.forceFeedback;
  std::memset(rawAxis, 0, sizeof rawAxis);
  std::memset(rawButtons, 0, sizeof rawButtons);
  openFailed = 0;
  return 1;
}

void JoystickDevice::Poll() {
  if (!device.IsOpen() || openFailed) return;
  int axes[kJoystickAxes];
  int buttons[kJoystickButtons];
  if (!device.Poll(axes, buttons)) {
    // The joystick has gone (unplugged): centred and released, so a wheel
    // pulled out at full lock does not go on steering the car.
    std::memset(rawAxis, 0, sizeof rawAxis);
    std::memset(rawButtons, 0, sizeof rawButtons);
    return;
  }
  std::memcpy(rawAxis, axes, sizeof rawAxis);
  std::memcpy(rawButtons, buttons, sizeof rawButtons);
}

void JoystickDevice::Release() {
  device.Close();
  openFailed = 1;
}

JoystickState::JoystickState() {
  if (!gJoystickDevice) gJoystickDevice = new JoystickDevice();
  if (gJoystickDevice->Open()) errorFlag = 0;
  buttonCount = gJoystickDevice->buttonCount;
  forceFeedback = gJoystickDevice->forceFeedback;
}

void JoystickState::Update() {
  if (gJoystickDevice && errorFlag == 0) {
    gJoystickDevice->Poll();
    buttonBits = 0;
    for (int i = 0; i < kJoystickButtons; ++i)
      if (gJoystickDevice->rawButtons[i] & 0x80) buttonBits |= 1u << i;
    for (int i = 0; i < kJoystickAxes; ++i) axis[i] = gJoystickDevice->rawAxis[i] / float(kJoystickRange);
  } else {
    for (float& a : axis) a = 0.0f;
    buttonBits = 0;
  }
}

Joystick::Joystick() {
  error = 601;
  ++gJoystickCount;
  if (!gJoystickState) gJoystickState = new JoystickState();
  if (gJoystickState->errorFlag == 0) error = 0;
}

// The state is shared: only the last Joystick gives the device back and frees
// it, so the others keep reading.
Joystick::~Joystick() {
  if (gJoystickCount > 0) --gJoystickCount;
  if (gJoystickCount == 0) {
    if (gJoystickDevice) gJoystickDevice->Release();
    delete gJoystickState;
    gJoystickState = nullptr;
  }
}

const char* Joystick::GetErrorString() { return LookupErrorText(error, 600, kJoystickErrors, 2); }

int Joystick::IsAvailable() { return gJoystickState && error == 0 ? 1 : 0; }

float Joystick::GetX() {
  if (!IsAvailable()) return 0.0f;
  gJoystickState->Update();
  return gJoystickState->axis[0];
}

float Joystick::GetY() {
  if (!IsAvailable()) return 0.0f;
  gJoystickState->Update();
  return gJoystickState->axis[1];
}
