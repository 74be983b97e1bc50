// The demo sounds: the sound list, its samples and the menu music.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DemoSound {
  std::string key;   // sound-list key, "S1" ... "SZ", "VA" ... "VH"
  std::string path;  // "zd.dat/sound/....wav"
};

// Every slot the game plays, with the sample it gets.
const std::vector<DemoSound>& DemoSoundTable();
// The text of "zd.dat/esound.txt".
std::string DemoSoundListText();

// A spoken line as an 8-bit 11025 Hz WAV: said by espeak-ng when it is
// installed (and KR_MKDATA_NO_SPEECH is not set), otherwise a synthesised
// babble of one tone per syllable. A radio line is band-limited and framed by
// squelch clicks.
std::vector<uint8_t> SpeechWav(const std::string& text, bool radio, bool allowEspeak = true);
