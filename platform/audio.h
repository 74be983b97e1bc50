// The sound output: static buffers of PCM samples, each with its own play
// position, loop flag, volume, pan and playback frequency, mixed into one
// stereo stream. AudioMixer is the mixing itself (no device, so it can be
// tested on its output); AudioDevice runs one in the SDL audio callback and
// takes the device lock around every call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Levels are in hundredths of a decibel.
constexpr int kAudioVolumeSilent = -10000;
constexpr int kAudioVolumeFull = 0;
constexpr int kAudioPanLeft = -10000;   // right side silent
constexpr int kAudioPanRight = 10000;   // left side silent
constexpr int kAudioFrequencyMin = 100;
constexpr int kAudioFrequencyMax = 100000;

// GetStatus bits.
constexpr int kAudioStatusPlaying = 1;
constexpr int kAudioStatusLooping = 4;

struct AudioFormat {
  int channels = 1;        // 1 or 2
  int sampleRate = 22050;  // Hz, kAudioFrequencyMin..kAudioFrequencyMax
  int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
};

// Amplitude factor of a level: 0 gives 1, -600 about one half, -10000 (or
// less) exactly 0.
float AudioGainOfLevel(int hundredthsDb);

class AudioMixer {
 public:
  explicit AudioMixer(int outputRate = 44100);

  int outputRate() const { return outputRate_; }

  // A stopped buffer at position 0 holding the given PCM bytes (a trailing
  // part of a frame is dropped), its frequency the format's sample rate, full
  // volume, centred. Returns its id (> 0), or 0 for a format it cannot play
  // or no whole frame.
  int CreateBuffer(const AudioFormat& format, const uint8_t* data, size_t bytes);
  void DestroyBuffer(int id);
  size_t BufferCount() const { return buffers_.size(); }

  // Every call below returns false for an unknown id or a value out of range,
  // and then changes nothing.
  // Starts the buffer from its position; on a playing buffer only the loop
  // flag changes and the sound goes on from where it is.
  bool Play(int id, bool loop);
  // Stops where it is; the position is kept.
  bool Stop(int id);
  // Position in bytes of the buffer's PCM data (rounded down to a frame).
  bool SetPosition(int id, uint32_t byteOffset);
  bool GetPosition(int id, uint32_t* byteOffset) const;
  bool GetStatus(int id, int* status) const;
  bool SetVolume(int id, int hundredthsDb);  // kAudioVolumeSilent..kAudioVolumeFull
  bool GetVolume(int id, int* hundredthsDb) const;
  bool SetPan(int id, int pan);  // kAudioPanLeft..kAudioPanRight: the far side is attenuated by |pan|
  bool GetPan(int id, int* pan) const;
  bool SetFrequency(int id, int hz);  // kAudioFrequencyMin..kAudioFrequencyMax, taken at once while playing
  bool GetFrequency(int id, int* hz) const;

  // Overwrites out with `frames` stereo frames (left, right interleaved): the
  // sum of every playing buffer, resampled from its frequency with linear
  // interpolation. A buffer that is not looping stops at its end and goes back
  // to position 0; a looping one wraps round.
  void Mix(int16_t* out, int frames);

 private:
  struct Buffer {
    std::vector<int16_t> samples;  // interleaved, `channels` per frame
    int channels = 1;
    int blockAlign = 2;  // bytes per frame of the source format
    uint32_t frames = 0;
    uint64_t position = 0;  // frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    int volume = 0;
    int pan = 0;
    int frequency = 22050;
  };
  Buffer* Find(int id);
  const Buffer* Find(int id) const;
  void MixBuffer(Buffer& b, float* acc, int frames);

  int outputRate_;
  int nextId_ = 1;
  std::map<int, Buffer> buffers_;
  std::vector<float> scratch_;
};

// The process's sound device. Open makes it once: later calls return the same
// device, or null again when the first attempt failed (it is never retried).
// It lives until the process ends.
class AudioDevice {
 public:
  static AudioDevice* Open();

  int CreateBuffer(const AudioFormat& format, const uint8_t* data, size_t bytes);
  void DestroyBuffer(int id);
  bool Play(int id, bool loop);
  bool Stop(int id);
  bool SetPosition(int id, uint32_t byteOffset);
  bool GetPosition(int id, uint32_t* byteOffset);
  bool GetStatus(int id, int* status);
  bool SetVolume(int id, int hundredthsDb);
  bool GetVolume(int id, int* hundredthsDb);
  bool SetPan(int id, int pan);
  bool GetPan(int id, int* pan);
  bool SetFrequency(int id, int hz);
  bool GetFrequency(int id, int* hz);
  int outputRate() const { return mixer_.outputRate(); }

  // Holds the device's own playback (true) or lets it run (false).
  void Pause(bool on);
  // Mixes frames by hand under the lock, as the callback would (tests, with
  // the device paused).
  void MixNow(int16_t* out, int frames);

 private:
  AudioDevice(uint32_t id, int rate) : id_(id), mixer_(rate) {}
  static void Callback(void* self, uint8_t* stream, int len);
  class Lock;

  uint32_t id_;
  AudioMixer mixer_;
};
