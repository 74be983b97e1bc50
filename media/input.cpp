#include "media/input.h"

unsigned char gKeyDownTable[256];

namespace {
const char* const kKeyboardErrors[] = {"No errors have occured.", "Unable to initialize keyboard object."};
}

Keyboard::Keyboard() { keyTable = gKeyDownTable; }
Keyboard::~Keyboard() = default;

const char* Keyboard::GetErrorString() { return LookupErrorText(error, 200, kKeyboardErrors, 2); }
