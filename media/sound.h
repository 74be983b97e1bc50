// Sound samples: one WAV file held in a static sound buffer, played once or
// looped, stopped, and given a volume, a stereo pan and a playback frequency
// while it plays. The first sample loaded opens the one sound device of the
// process.
#pragma once
#include <cstddef>
#include <cstdint>

class AudioDevice;
class SoundSample;

// The process's sound device: made once, never retried after a failure,
// never freed.
struct SoundDevice {
  int failed = 1;  // 1 until the device is usable
  AudioDevice* audio = nullptr;
};
extern SoundDevice* gSoundDevice;
// Makes gSoundDevice when there is none and returns it.
SoundDevice* GetSoundDevice();

// What the sample takes from a WAV file. Only the canonical 44-byte header is
// understood: "data" (any letter case) at offset 36, its length at 40, the
// samples from 44.
struct WavInfo {
  int channels = 0;       // 1 or 2
  int sampleRate = 0;     // Hz
  int bitsPerSample = 0;  // 8 or 16
  int blockAlign = 0;     // bytes per frame
  uint32_t dataLength = 0;  // bytes of sample data actually in the file
  bool clamped = false;     // the header claimed more data than the file holds
};

// Checks a whole WAV file. Refused (false, with *why set to the reason): files
// shorter than the header, no "data" at offset 36 (another chunk first),
// compressed (non-PCM) data, more than two channels, other than 8 or 16 bits,
// a rate outside 100..100000 Hz, or no whole sample frame. A file that claims
// more data than it holds is taken up to its end. A channel count of 0 is
// played as mono.
bool ParseWav(const uint8_t* file, size_t size, WavInfo* info, const char** why);

// The volume law: hundredths of a decibel truncate(-10000 (1 - v)^4) for v in
// 0..1: 1 gives 0, 0.5 gives -625, 0 gives -10000.
int SoundVolumeLevel(float volume);

struct SoundVoice {
  int notReady = 1;  // every operation but destruction does nothing while set
  int bufferCount = 1;
  int currentBuffer = 0;
  char* fileName = nullptr;  // owned copy
  SoundDevice* device = nullptr;
  int buffer = 0;  // the static buffer's id on the device, 0 for none
  int playing = 0;
  int loop = 0;
  float volume = 1.0f;
  float pan = 0.0f;
  int frequency = 0;
  SoundSample* owner = nullptr;

  // Reads fileName into a new buffer; 1 on success.
  int LoadWav();
};

class SoundSample {
 public:
  // An empty sample that never becomes ready: all its operations do nothing
  // (it needs no device, so it does not open one).
  SoundSample();
  // Opens the device when there is none and loads the file; the sample stays
  // not ready when the file is missing, is no canonical WAV or has no device.
  explicit SoundSample(const char* fileName);
  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  int IsReady();
  // Starts the sample from its start (again, when it was playing), looping
  // when the loop flag is set. 1 on success.
  int Play();
  int Stop();
  void SetVolume(float volume);
  void SetLoop(int loop);
  void SetPan(float pan);
  void SetFrequency(int hz);
  int IsPlaying();

  SoundVoice* voice = nullptr;  // owned; null when it could not be made
};
