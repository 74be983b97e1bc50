#include "platform/keyboard.h"

#include <SDL.h>

#include <cstring>

#include "platform/events.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#endif

namespace {

struct KeyEntry {
  SDL_Scancode sdl;
  unsigned char scan;
  unsigned char vk;
};

// Every key of the 102-key PC keyboard. The extended keys (cursor block,
// right-hand Control and Alt, keypad Enter and divide) report the scan code
// of the key they were added beside.
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, kVkEscape},
    {SDL_SCANCODE_1, 0x02, '1'},
    {SDL_SCANCODE_2, 0x03, '2'},
    {SDL_SCANCODE_3, 0x04, '3'},
    {SDL_SCANCODE_4, 0x05, '4'},
    {SDL_SCANCODE_5, 0x06, '5'},
    {SDL_SCANCODE_6, 0x07, '6'},
    {SDL_SCANCODE_7, 0x08, '7'},
    {SDL_SCANCODE_8, 0x09, '8'},
    {SDL_SCANCODE_9, 0x0A, '9'},
    {SDL_SCANCODE_0, 0x0B, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, kVkOemMinus},
    {SDL_SCANCODE_EQUALS, 0x0D, kVkOemPlus},
    {SDL_SCANCODE_BACKSPACE, 0x0E, kVkBack},
    {SDL_SCANCODE_TAB, 0x0F, kVkTab},
    {SDL_SCANCODE_Q, 0x10, 'Q'},
    {SDL_SCANCODE_W, 0x11, 'W'},
    {SDL_SCANCODE_E, 0x12, 'E'},
    {SDL_SCANCODE_R, 0x13, 'R'},
    {SDL_SCANCODE_T, 0x14, 'T'},
    {SDL_SCANCODE_Y, 0x15, 'Y'},
    {SDL_SCANCODE_U, 0x16, 'U'},
    {SDL_SCANCODE_I, 0x17, 'I'},
    {SDL_SCANCODE_O, 0x18, 'O'},
    {SDL_SCANCODE_P, 0x19, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, kVkOem4},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, kVkOem6},
    {SDL_SCANCODE_RETURN, 0x1C, kVkReturn},
    {SDL_SCANCODE_KP_ENTER, 0x1C, kVkReturn},
    {SDL_SCANCODE_LCTRL, 0x1D, kVkControl},
    {SDL_SCANCODE_RCTRL, 0x1D, kVkControl},
    {SDL_SCANCODE_A, 0x1E, 'A'},
    {SDL_SCANCODE_S, 0x1F, 'S'},
    {SDL_SCANCODE_D, 0x20, 'D'},
    {SDL_SCANCODE_F, 0x21, 'F'},
    {SDL_SCANCODE_G, 0x22, 'G'},
    {SDL_SCANCODE_H, 0x23, 'H'},
    {SDL_SCANCODE_J, 0x24, 'J'},
    {SDL_SCANCODE_K, 0x25, 'K'},
    {SDL_SCANCODE_L, 0x26, 'L'},
    {SDL_SCANCODE_SEMICOLON, 0x27, kVkOem1},
    {SDL_SCANCODE_APOSTROPHE, 0x28, kVkOem7},
    {SDL_SCANCODE_GRAVE, 0x29, kVkOem3},
    {SDL_SCANCODE_LSHIFT, 0x2A, kVkShift},
    {SDL_SCANCODE_BACKSLASH, 0x2B, kVkOem5},
    {SDL_SCANCODE_NONUSHASH, 0x2B, kVkOem5},
    {SDL_SCANCODE_Z, 0x2C, 'Z'},
    {SDL_SCANCODE_X, 0x2D, 'X'},
    {SDL_SCANCODE_C, 0x2E, 'C'},
    {SDL_SCANCODE_V, 0x2F, 'V'},
    {SDL_SCANCODE_B, 0x30, 'B'},
    {SDL_SCANCODE_N, 0x31, 'N'},
    {SDL_SCANCODE_M, 0x32, 'M'},
    {SDL_SCANCODE_COMMA, 0x33, kVkOemComma},
    {SDL_SCANCODE_PERIOD, 0x34, kVkOemPeriod},
    {SDL_SCANCODE_SLASH, 0x35, kVkOem2},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, kVkDivide},
    {SDL_SCANCODE_RSHIFT, 0x36, kVkShift},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, kVkMultiply},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, kVkSnapshot},
    {SDL_SCANCODE_LALT, 0x38, kVkMenu},
    {SDL_SCANCODE_RALT, 0x38, kVkMenu},
    {SDL_SCANCODE_SPACE, 0x39, kVkSpace},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, kVkCapital},
    {SDL_SCANCODE_F1, 0x3B, kVkF1 + 0},
    {SDL_SCANCODE_F2, 0x3C, kVkF1 + 1},
    {SDL_SCANCODE_F3, 0x3D, kVkF1 + 2},
    {SDL_SCANCODE_F4, 0x3E, kVkF1 + 3},
    {SDL_SCANCODE_F5, 0x3F, kVkF1 + 4},
    {SDL_SCANCODE_F6, 0x40, kVkF1 + 5},
    {SDL_SCANCODE_F7, 0x41, kVkF1 + 6},
    {SDL_SCANCODE_F8, 0x42, kVkF1 + 7},
    {SDL_SCANCODE_F9, 0x43, kVkF1 + 8},
    {SDL_SCANCODE_F10, 0x44, kVkF1 + 9},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, kVkNumLock},
    {SDL_SCANCODE_PAUSE, 0x45, kVkPause},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, kVkScroll},
    {SDL_SCANCODE_KP_7, 0x47, kVkHome},
    {SDL_SCANCODE_HOME, 0x47, kVkHome},
    {SDL_SCANCODE_KP_8, 0x48, kVkUp},
    {SDL_SCANCODE_UP, 0x48, kVkUp},
    {SDL_SCANCODE_KP_9, 0x49, kVkPrior},
    {SDL_SCANCODE_PAGEUP, 0x49, kVkPrior},
    {SDL_SCANCODE_KP_MINUS, 0x4A, kVkSubtract},
    {SDL_SCANCODE_KP_4, 0x4B, kVkLeft},
    {SDL_SCANCODE_LEFT, 0x4B, kVkLeft},
    {SDL_SCANCODE_KP_5, 0x4C, kVkClear},
    {SDL_SCANCODE_KP_6, 0x4D, kVkRight},
    {SDL_SCANCODE_RIGHT, 0x4D, kVkRight},
    {SDL_SCANCODE_KP_PLUS, 0x4E, kVkAdd},
    {SDL_SCANCODE_KP_1, 0x4F, kVkEnd},
    {SDL_SCANCODE_END, 0x4F, kVkEnd},
    {SDL_SCANCODE_KP_2, 0x50, kVkDown},
    {SDL_SCANCODE_DOWN, 0x50, kVkDown},
    {SDL_SCANCODE_KP_3, 0x51, kVkNext},
    {SDL_SCANCODE_PAGEDOWN, 0x51, kVkNext},
    {SDL_SCANCODE_KP_0, 0x52, kVkInsert},
    {SDL_SCANCODE_INSERT, 0x52, kVkInsert},
    {SDL_SCANCODE_KP_PERIOD, 0x53, kVkDelete},
    {SDL_SCANCODE_DELETE, 0x53, kVkDelete},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, kVkOem102},
    {SDL_SCANCODE_F11, 0x57, kVkF1 + 10},
    {SDL_SCANCODE_F12, 0x58, kVkF1 + 11},
    {SDL_SCANCODE_LGUI, 0x5B, kVkLeftWin},
    {SDL_SCANCODE_RGUI, 0x5C, kVkRightWin},
    {SDL_SCANCODE_APPLICATION, 0x5D, kVkApps},
};

const KeyEntry* FindKey(int sdlScancode) {
  for (const KeyEntry& k : kKeys)
    if (k.sdl == sdlScancode) return &k;
  return nullptr;
}

// The keypad's digits while Num Lock is on.
int NumpadDigitKey(int sdlScancode) {
  switch (sdlScancode) {
    case SDL_SCANCODE_KP_0: return kVkNumpad0 + 0;
    case SDL_SCANCODE_KP_1: return kVkNumpad0 + 1;
    case SDL_SCANCODE_KP_2: return kVkNumpad0 + 2;
    case SDL_SCANCODE_KP_3: return kVkNumpad0 + 3;
    case SDL_SCANCODE_KP_4: return kVkNumpad0 + 4;
    case SDL_SCANCODE_KP_5: return kVkNumpad0 + 5;
    case SDL_SCANCODE_KP_6: return kVkNumpad0 + 6;
    case SDL_SCANCODE_KP_7: return kVkNumpad0 + 7;
    case SDL_SCANCODE_KP_8: return kVkNumpad0 + 8;
    case SDL_SCANCODE_KP_9: return kVkNumpad0 + 9;
    case SDL_SCANCODE_KP_PERIOD: return kVkDecimal;
    default: return 0;
  }
}

bool Held(const unsigned char* keyState, int vk) { return keyState && (keyState[vk] & 0x80) != 0; }
bool Toggled(const unsigned char* keyState, int vk) { return keyState && (keyState[vk] & 0x01) != 0; }

// Plain and shifted characters of the US layout's punctuation keys.
struct PunctEntry {
  unsigned char vk;
  char plain;
  char shifted;
};
const PunctEntry kPunct[] = {
    {kVkOemMinus, '-', '_'},  {kVkOemPlus, '=', '+'},   {kVkOem4, '[', '{'},   {kVkOem6, ']', '}'},
    {kVkOem1, ';', ':'},      {kVkOem7, '\'', '"'},     {kVkOem3, '`', '~'},   {kVkOem5, '\\', '|'},
    {kVkOemComma, ',', '<'},  {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},   {kVkOem102, '\\', '|'},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

int PcScanCode(int sdlScancode) {
  const KeyEntry* k = FindKey(sdlScancode);
  return k ? k->scan : 0;
}

int PcVirtualKey(int sdlScancode, const unsigned char* keyState) {
  if (Toggled(keyState, kVkNumLock)) {
    int digit = NumpadDigitKey(sdlScancode);
    if (digit) return digit;
  }
  const KeyEntry* k = FindKey(sdlScancode);
  return k ? k->vk : 0;
}

AppMessage MakeKeyMessage(int pcScan, bool release, bool repeat) {
  AppMessage m;
  m.type = release ? kMsgKeyUp : kMsgKeyDown;
  m.repeat = repeat ? 1 : 0;
  const KeyEntry* found = nullptr;
  for (const KeyEntry& k : kKeys) {
    if (k.scan != pcScan) continue;
    bool keypad = k.sdl >= SDL_SCANCODE_KP_DIVIDE && k.sdl <= SDL_SCANCODE_KP_PERIOD;
    if (!found || !keypad) found = &k;
    if (!keypad) break;
  }
  if (found) {
    m.scancode = found->sdl;
    m.keycode = SDL_GetKeyFromScancode(found->sdl);
  }
  return m;
}

bool TranslateKeyMessage(const AppMessage& msg, const unsigned char* keyState, PcKeyEvent* event) {
  if (msg.type != kMsgKeyDown && msg.type != kMsgKeyUp) return false;
  PcKeyEvent e;
  e.scan = PcScanCode(msg.scancode);
  e.virtualKey = PcVirtualKey(msg.scancode, keyState);
  e.release = msg.type == kMsgKeyUp;
  e.repeat = msg.repeat != 0;
  *event = e;
  return true;
}

int ToAsciiStandIn(int virtualKey, int scan, const unsigned char* keyState, uint16_t* chars) {
  (void)scan;  // the US layout is fixed: the virtual key is enough
  if (!chars) return 0;
  bool shift = Held(keyState, kVkShift);
  bool control = Held(keyState, kVkControl);
  bool alt = Held(keyState, kVkMenu);
  int c = 0;
  if (virtualKey >= kVkA && virtualKey <= kVkA + 25) {
    if (control && !alt) {
      c = virtualKey - kVkA + 1;
    } else {
      bool upper = shift != Toggled(keyState, kVkCapital);
      c = upper ? virtualKey : virtualKey - kVkA + 'a';
    }
  } else if (control && !alt) {
    // Control with anything but a letter: only the keys that keep their code.
    switch (virtualKey) {
      case kVkBack: c = 0x7F; break;
      case kVkReturn: c = '\n'; break;
      case kVkEscape: c = 0x1B; break;
      case kVkSpace: c = ' '; break;
      default: break;
    }
  } else if (virtualKey >= kVk0 && virtualKey <= kVk0 + 9) {
    c = shift ? kShiftedDigits[virtualKey - kVk0] : virtualKey;
  } else if (virtualKey >= kVkNumpad0 && virtualKey <= kVkNumpad0 + 9) {
    c = '0' + (virtualKey - kVkNumpad0);
  } else {
    switch (virtualKey) {
      case kVkBack: c = 0x08; break;
      case kVkTab: c = 0x09; break;
      case kVkReturn: c = 0x0D; break;
      case kVkEscape: c = 0x1B; break;
      case kVkSpace: c = ' '; break;
      case kVkMultiply: c = '*'; break;
      case kVkAdd: c = '+'; break;
      case kVkSubtract: c = '-'; break;
      case kVkDecimal: c = '.'; break;
      case kVkDivide: c = '/'; break;
      default:
        for (const PunctEntry& p : kPunct)
          if (p.vk == virtualKey) c = shift ? p.shifted : p.plain;
        break;
    }
  }
  if (c == 0) return 0;
  chars[0] = uint16_t(c);
  return 1;
}

namespace {

// The lock keys as the X server has them. SDL learns them only from focus
// and keymap notices, which do not come while the window has no focus (a
// lock switched in another window during start-up, an X server without a
// window manager), so the server is asked itself, over a short connection
// of our own. libX11 is already loaded by SDL's X11 driver; nothing is
// linked in for it.
bool ReadX11Locks(bool* caps, bool* num) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return false;
  using OpenDisplayFn = Display* (*)(const char*);
  using CloseDisplayFn = int (*)(Display*);
  using GetStateFn = Status (*)(Display*, unsigned int, XkbStatePtr);
  using KeysymToModifiersFn = unsigned int (*)(Display*, KeySym);
  auto openDisplay = reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay"));
  auto closeDisplay = reinterpret_cast<CloseDisplayFn>(dlsym(x11, "XCloseDisplay"));
  auto getState = reinterpret_cast<GetStateFn>(dlsym(x11, "XkbGetState"));
  auto keysymToModifiers = reinterpret_cast<KeysymToModifiersFn>(dlsym(x11, "XkbKeysymToModifiers"));
  bool ok = false;
  if (openDisplay && closeDisplay && getState && keysymToModifiers) {
    if (Display* display = openDisplay(nullptr)) {
      XkbStateRec state;
      std::memset(&state, 0, sizeof state);
      if (getState(display, XkbUseCoreKbd, &state) == Success) {
        // Num Lock is whichever modifier the keymap binds it to.
        unsigned int numMask = keysymToModifiers(display, XK_Num_Lock);
        *caps = (state.locked_mods & LockMask) != 0;
        *num = numMask != 0 && (state.locked_mods & numMask) != 0;
        ok = true;
      }
      closeDisplay(display);
    }
  }
  dlclose(x11);
  return ok;
#else
  (void)caps;
  (void)num;
  return false;
#endif
}

}  // namespace

bool ReadSystemKeyState(unsigned char* keyState) {
  if (!keyState) return false;
  std::memset(keyState, 0, 256);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // SDL keeps the modifiers from what the display server has sent; take in
  // what is waiting (on Wayland the focus with its modifiers), then ask the
  // server itself where we can.
  SDL_PumpEvents();
  SDL_Keymod mod = SDL_GetModState();
  bool caps = (mod & KMOD_CAPS) != 0;
  bool num = (mod & KMOD_NUM) != 0;
  ReadX11Locks(&caps, &num);
  // A lock press that has come in but not been dispatched is in the state
  // already and will toggle the table again when the hook sees it: the
  // table starts from the state before it.
  if (CountPendingKeyPresses(SDL_SCANCODE_CAPSLOCK) & 1) caps = !caps;
  if (CountPendingKeyPresses(SDL_SCANCODE_NUMLOCKCLEAR) & 1) num = !num;
  if (caps) keyState[kVkCapital] |= 0x01;
  if (num) keyState[kVkNumLock] |= 0x01;
  if (mod & KMOD_SHIFT) keyState[kVkShift] |= 0x80;
  if (mod & KMOD_CTRL) keyState[kVkControl] |= 0x80;
  if (mod & KMOD_ALT) keyState[kVkMenu] |= 0x80;
  return true;
}
