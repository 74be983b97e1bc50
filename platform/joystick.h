// The first joystick, wheel or pad over SDL, read the way the game expects:
// axes in a raw range of -8192..8192 with a dead zone of a tenth of the range
// around the centre, rescaled so that the edge of the dead zone reads 0.
#pragma once

constexpr int kJoystickRange = 8192;
constexpr int kJoystickDeadZone = 1000;  // in ten-thousandths of the range
constexpr int kJoystickAxes = 6;
constexpr int kJoystickButtons = 32;

// Scales one SDL axis value (-32768..32767) to the raw range with the dead zone.
int ScaleJoystickAxis(int sdlValue);

class PlatformJoystick {
 public:
  PlatformJoystick() = default;
  ~PlatformJoystick();
  PlatformJoystick(const PlatformJoystick&) = delete;
  PlatformJoystick& operator=(const PlatformJoystick&) = delete;

  // Opens the first attached joystick that has at least two axes and four
  // buttons. False when the joystick service cannot start or none fits.
  bool Open();
  // Gives the device back (the joystick service keeps running).
  void Close();
  bool IsOpen() const { return open_; }
  // Reads the device: axes[0] X and axes[1] Y in the raw range (the others 0),
  // buttons[i] 0x80 while button i is held. False (nothing written) when the
  // device is not open or has been unplugged.
  bool Poll(int axes[kJoystickAxes], int buttons[kJoystickButtons]);

  int buttonCount = 0;
  int forceFeedback = 0;  // 1 when the device can rumble

 private:
  bool open_ = false;
  int instance_ = -1;  // SDL joystick instance id
};

// A joystick that exists only in software (scripted input and tests): it is
// attached while the object lives and is found by PlatformJoystick like a
// real one.
class VirtualJoystick {
 public:
  explicit VirtualJoystick(int axes = 2, int buttons = 4);
  ~VirtualJoystick();
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;
  bool IsAttached() const { return handle_ != nullptr; }
  // An SDL axis value, -32768..32767; read at the next poll.
  void SetAxis(int axis, int value);
  void SetButton(int button, bool down);

 private:
  void* handle_ = nullptr;  // SDL_Joystick
  int index_ = -1;
};
