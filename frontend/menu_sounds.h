// The menus' short sounds: every one plays through here, so that the
// screens' tests can count which slot was played how often.
#pragma once

// Plays sound slot `slot` (a slot without a sample is
// silent) and counts it.
void PlayMenuSound(int slot);
// Plays per slot since the start or the last reset.
extern int gMenuSoundPlays[48];
void ResetMenuSoundPlays();
