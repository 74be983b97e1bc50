// What city selection and car selection share: the last characters the
// player typed with the two unlock words they are compared with, and the
// screenshot key.
#pragma once
#include <cstdint>

class Keyboard;
class RenderDevice;

// The unlock words, 14 lower-case letters each; typing one (in any letter
// case) on its screen opens every car or every city.
inline constexpr const char kCarUnlockWord[] = "hotwirethemall";
inline constexpr const char kCityUnlockWord[] = "allferriesopen";

// The filler the typed characters start from on every visit.
inline constexpr const char kTypedFiller[] = "testingtesting";
inline constexpr int kTypedLength = 14;

// The last 14 printable characters typed, oldest first, NUL-terminated.
extern char gTypedChars[kTypedLength + 1];

// The keyboard's character callback of both screens: a key press whose
// character lies in 32..127 moves the others up and takes the last place.
void TypedCharHook(int scanByte, int character);
// gTypedChars := the filler.
void ResetTypedChars();
// True when the typed characters spell word, ignoring letter case.
bool TypedWordIs(const char* word);

// Scan code of the screenshot key (P).
inline constexpr int kScreenshotKey = 25;
inline constexpr const char kScreenshotFile[] = "snap.jpg";

// One "snap.jpg" per press of the screenshot key: the frame is grabbed on
// the first frame the key is down, not again until it has been let go.
class ScreenshotKey {
 public:
  // Returns true when a picture was saved.
  bool Poll(RenderDevice* device, const Keyboard* keyboard);

 private:
  bool held_ = false;
};

// Grabs the back buffer and saves it as path; the frame buffer is released
// whether or not a picture came back. True when one was saved.
bool SaveScreenshot(RenderDevice* device, const char* path);
