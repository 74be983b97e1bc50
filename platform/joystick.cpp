/*
 * Reads one physical or virtual joystick through SDL and can also create a virtual one. The reader
 * keeps an instance id rather than a pointer and resolves it again whenever it needs the device,
 * so Open must succeed before Poll can. The virtual joystick holds its own SDL handle, and values
 * set on it reach a reader through SDL's next update.
 */
#include "platform/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

int ScaleJoystickAxis(int sdlValue) {
  // SDL's range is lopsided, so -32768 is clamped to -1.0.
  double n = std::clamp(sdlValue / 32767.0, -1.0, 1.0);
  double dead = kJoystickDeadZone / 10000.0;
  double m = std::fabs(n);
  if (m <= dead) return 0;
  // Stretches what lies beyond the dead zone over the full range: 16384 is about 0.5, (0.5 - 0.1)
  // / 0.9 * 8192 gives 3641, and 32767 gives 8192.
  double v = (m - dead) / (1.0 - dead) * kJoystickRange;
  int raw = int(std::lround(v));
  return n < 0 ? -raw : raw;
}

PlatformJoystick::~PlatformJoystick() { Close(); }

bool PlatformJoystick::Open() {
  // Reopening drops the earlier device first, so a failed Open leaves the object closed.
  Close();
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  SDL_JoystickUpdate();
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) continue;
    if (SDL_JoystickNumAxes(j) >= 2 && SDL_JoystickNumButtons(j) >= 4) {
      instance_ = SDL_JoystickInstanceID(j);
      open_ = true;
      buttonCount = SDL_JoystickNumButtons(j);
      forceFeedback = SDL_JoystickHasRumble(j) ? 1 : 0;
      return true;
    }
    SDL_JoystickClose(j);
  }
  return false;
}

// The device is looked up by its instance id each time, so a joystick that SDL
// has already let go of (unplugged, or the service shut down) is never touched.
static SDL_Joystick* OpenDevice(bool open, int instance) {
  if (!open || SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return nullptr;
  return SDL_JoystickFromInstanceID(instance);
}

void PlatformJoystick::Close() {
  // The lookup depends on open_ and instance_, so it must come before they are reset. A second
  // Close finds nothing and does no harm.
  if (SDL_Joystick* j = OpenDevice(open_, instance_)) SDL_JoystickClose(j);
  open_ = false;
  instance_ = -1;
  buttonCount = 0;
  forceFeedback = 0;
}

bool PlatformJoystick::Poll(int axes[kJoystickAxes], int buttons[kJoystickButtons]) {
  SDL_Joystick* j = OpenDevice(open_, instance_);
  if (!j) return false;
  SDL_JoystickUpdate();
  // The update may have changed which devices exist, so the lookup is repeated, and the output
  // arrays are written only after this check.
  j = OpenDevice(open_, instance_);
  if (!j || !SDL_JoystickGetAttached(j)) return false;
  for (int i = 0; i < kJoystickAxes; ++i) axes[i] = 0;
  axes[0] = ScaleJoystickAxis(SDL_JoystickGetAxis(j, 0));
  axes[1] = ScaleJoystickAxis(SDL_JoystickGetAxis(j, 1));
  int n = SDL_JoystickNumButtons(j);
  for (int i = 0; i < kJoystickButtons; ++i) buttons[i] = (i < n && SDL_JoystickGetButton(j, i)) ? 0x80 : 0;
  return true;
}

VirtualJoystick::VirtualJoystick(int axes, int buttons) {
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
  if (index_ < 0) return;
  handle_ = SDL_JoystickOpen(index_);
  // If opening fails the device is detached again; handle_ stays null, which turns the setters and
  // the destructor into no-ops.
  if (!handle_) {
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
}

VirtualJoystick::~VirtualJoystick() {
  if (!handle_ || SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
  SDL_Joystick* j = static_cast<SDL_Joystick*>(handle_);
  // The id must be read before the close, after which the pointer is no longer valid.
  int instance = SDL_JoystickInstanceID(j);
  SDL_JoystickClose(j);
  // The index may have moved since: find the device by its instance.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
}

void VirtualJoystick::SetAxis(int axis, int value) {
  // Clamping comes before the narrowing: 40000 becomes 32767 rather than wrapping to -25536.
  if (handle_) SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(handle_), axis, Sint16(std::clamp(value, -32768, 32767)));
}

void VirtualJoystick::SetButton(int button, bool down) {
  if (handle_) SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(handle_), button, down ? 1 : 0);
}
