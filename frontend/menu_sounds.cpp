/*
 * Plays menu sounds by slot and counts the plays; a slot outside 0..47 is passed on uncounted.
 */
#include "frontend/menu_sounds.h"

#include <cstring>

#include "media/sound.h"
#include "race/sound_list.h"

int gMenuSoundPlays[48] = {};

void PlayMenuSound(int slot) {
  if (slot >= 0 && slot < 48) ++gMenuSoundPlays[slot];
  GetSoundSlot(slot)->Play();
}

void ResetMenuSoundPlays() { std::memset(gMenuSoundPlays, 0, sizeof gMenuSoundPlays); }
