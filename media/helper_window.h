// The media library's helper record. On this system there is no hidden
// window to own: the process keeps one record holding the fixed 256-colour
// palette and the dither flag that picture conversion reads, and its address
// stands in for the window handle that the sound and input services receive.
#pragma once
#include <cstdint>

struct HelperWindow {
  const uint8_t* fixedPalette;  // 768 bytes R, G, B
  int ditherFlag;
};

// The private messages the record answers.
constexpr unsigned kHelperGetPalette = 0x53D;  // result: the palette's address
constexpr unsigned kHelperDitherFlag = 0x53E;  // lParam non-zero sets the flag to wParam; result: the flag

// The process's record, the same on every call.
HelperWindow* GetHelperWindow();
// Handles one message to the record, like the window procedure would; other
// messages give 0.
intptr_t HelperWindowProc(unsigned message, intptr_t wParam, intptr_t lParam);

const uint8_t* GetFixedPalette();
int GetDitherFlag();
// Set by the race around the textures that want dithered 4-4-4-4 pixels.
void SetDitherFlag(int flag);

// The fixed palette itself (256 entries R, G, B).
extern const uint8_t gFixedPalette[768];
