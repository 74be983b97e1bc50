// The game's short sounds live in 48 numbered slots. The sound list
// "zd.dat/esound.txt" names the WAV file of each slot; it is loaded once at
// start-up and every part of the game asks for its sounds by slot number. An
// empty slot, a slot number out of range and a speech slot while speech is
// switched off all give one shared silent sample, so callers never test for a
// missing sound.
#pragma once

class SoundSample;

enum SoundSlot : int {
  SlotEngine = 0,
  SlotMenuClick = 5,
  SlotMenuLeave = 6,
  SlotHighSpeedLoop = 7,
  SlotLowSpeedLoop = 8,
  SlotAmbient1 = 11,
  SlotAmbient2 = 12,
  SlotAmbient3 = 13,
  SlotAmbient4 = 14,
  SlotAmbient5 = 15,
  SlotHardLanding = 16,
  SlotCrashLightA = 18,
  SlotCrashMediumA = 19,
  SlotCrashMediumB = 20,
  SlotCrashHeavy = 21,
  SlotCrashLightB = 24,
  SlotCarSelectSpeech = 25,
  SlotRaceEnter = 26,
  SlotRaceGo = 28,
  SlotPoliceNear = 29,
  SlotCaught = 30,
  SlotJobDone = 31,
  SlotRaceLoop1 = 33,
  SlotRaceLoop2 = 34,
  SlotRaceLoop3 = 35,
  SlotRaceLoop4 = 36,
  SlotPoliceLine1 = 37,
  SlotPoliceLine2 = 38,
  SlotPoliceLine3 = 39,
  SlotPoliceLine4 = 40,
  SlotPoliceLine5 = 41,
  SlotPoliceLine6 = 42,
  SlotPoliceLine7 = 43,
  SlotCheatAccepted = 44,
  SoundSlotCount = 48
};

constexpr int kSoundSlotNameSize = 48;  // at most 47 characters

extern SoundSample* gSoundSlots[SoundSlotCount];
extern char gSoundSlotNames[SoundSlotCount][kSoundSlotNameSize];
// The six -F numbers of the sound list (read, not used).
extern int gSoundListValues[6];
// Has no sound buffer: playing, stopping and volumes do nothing and it never
// counts as playing.
extern SoundSample gSilentSample;
// 1 while the samples of the sound list exist.
extern int gSoundsLoaded;

// Slot of a sound-list key: type 'S' with '1'..'9', '0', 'A'..'Z' or type 'V'
// with 'A'..'H'; -1 for any other key.
int SoundSlotOfKey(char type, char key);
// 1 for the speech slots (silent while speech is off).
int IsSpeechSlot(int slot);
// The career's speech switch: 1 while there is no career.
int SpeechSwitchOn();

// Reads a sound list and makes the sample of every slot it names. A list that
// cannot be opened changes nothing.
void LoadSoundList(const char* path);
SoundSample* GetSoundSlot(int slot);
// 1 loads "zd.dat/esound.txt" unless it is loaded; 0 stops and deletes every
// slot's sample.
void SetSoundsEnabled(int on);
// Stops every slot whose sample is playing.
void StopAllSounds();
