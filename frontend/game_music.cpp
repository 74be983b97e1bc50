/*
 * Keeps at most one music sample alive by deleting the old one before each load, and switches one
 * engine loop by its sound slot.
 */
#include "frontend/game_music.h"

#include <new>

#include "media/sound.h"
#include "race/sound_list.h"

SoundSample* gGameMusic = nullptr;

int SetGameMusic(int on) {
  if (on) {
    // Deleting null does nothing, so the first switch-on needs no check.
    delete gGameMusic;
    gGameMusic = new (std::nothrow) SoundSample(kGameMusicPath);
    if (!gGameMusic || !gGameMusic->IsReady()) return 0;
    gGameMusic->SetLoop(1);
    gGameMusic->SetVolume(0.5f);
    gGameMusic->Play();
    return 1;
  }
  if (gGameMusic) {
    gGameMusic->Stop();
    delete gGameMusic;
    gGameMusic = nullptr;
  }
  return 1;
}

int SetSlot8Loop(int on) {
  SoundSample* loop = GetSoundSlot(SlotLowSpeedLoop);
  if (on) {
    loop->SetLoop(1);
    loop->Play();
    loop->SetVolume(0.5f);
  } else {
    loop->Stop();
  }
  return 1;
}
