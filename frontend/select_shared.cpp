/*
 * Keeps a sliding window of typed characters to compare with the unlock words, and saves
 * screenshots on a key press.
 */
#include "frontend/select_shared.h"

#include <cctype>
#include <cstring>

#include "engine/render_device.h"
#include "media/image.h"
#include "media/input.h"

char gTypedChars[kTypedLength + 1] = "testingtesting";

void TypedCharHook(int scanByte, int character) {
  if (scanByte & 0x80) return;  // a release
  if (character < 32 || character > 127) return;
  // Source and target overlap, hence memmove. The oldest character drops out and the last place
  // becomes free.
  std::memmove(gTypedChars, gTypedChars + 1, kTypedLength - 1);
  gTypedChars[kTypedLength - 1] = char(character);
  gTypedChars[kTypedLength] = 0;
}

void ResetTypedChars() { std::memcpy(gTypedChars, kTypedFiller, sizeof gTypedChars); }

bool TypedWordIs(const char* word) {
  // The terminator at index 14 is compared too, so a longer word does not match on its first 14
  // letters.
  for (int i = 0; i <= kTypedLength; ++i) {
    const int a = std::tolower(static_cast<unsigned char>(gTypedChars[i]));
    const int b = std::tolower(static_cast<unsigned char>(word[i]));
    if (a != b) return false;
    if (!a) return true;
  }
  return true;
}

bool SaveScreenshot(RenderDevice* device, const char* path) {
  if (!device) return false;
  Image* frame = device->GrabFrameBuffer(1);
  const bool saved = frame && frame->Save(path);
  device->ReleaseFrameBuffer();
  return saved;
}

bool ScreenshotKey::Poll(RenderDevice* device, const Keyboard* keyboard) {
  const bool down = keyboard && keyboard->keyTable[kScreenshotKey];
  const bool press = down && !held_;
  // Updated on every poll, whatever the save's outcome: a failed save is not tried again until the
  // key is let go and pressed anew.
  held_ = down;
  return press && SaveScreenshot(device, kScreenshotFile);
}
