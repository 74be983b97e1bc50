// Keyboard, mouse and joystick objects.
#pragma once
#include "media/libobject.h"

// 1 while the key with that scan code (& 0x7F) is held down.
extern unsigned char gKeyDownTable[256];

class Keyboard : public LibObject {
 public:
  Keyboard();
  ~Keyboard() override;
  const char* GetErrorString() override;
  unsigned char* keyTable = gKeyDownTable;
};
