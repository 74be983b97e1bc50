// The music that loops behind every screen at half volume, and the switch
// of the low-speed engine loop that the teardown stops.
//
// Every switch-on reloads "zd.dat/music.wav" and starts it from the top; a
// file that does not load leaves the game silent but running.
#pragma once

class SoundSample;

inline constexpr const char kGameMusicPath[] = "zd.dat/music.wav";

// The music sample; null while the music is off. A sample that did not load
// stays here until the next switch.
extern SoundSample* gGameMusic;

// On: 1 when the music plays, 0 when it could not be loaded. Off: stops and
// frees it; 1.
int SetGameMusic(int on);
// Starts (looping, half volume) or stops sound slot 8. 1.
int SetSlot8Loop(int on);
