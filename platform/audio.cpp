/*
 * Turns static PCM buffers into one 16-bit stereo stream and feeds it to an SDL output device.
 * CreateBuffer widens samples to signed 16-bit once, the setters only store per-buffer state, and
 * Mix sums the playing buffers in a float scratch array before clamping. The AudioDevice calls
 * forward to a mixer it owns while holding the SDL device lock, because the callback reads and
 * advances the same buffers on another thread. Open must have succeeded before there is a device
 * to call.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// The divisor 2000 is 100 hundredths per decibel times 20 decibels per factor of ten, so -2000
// gives 0.1. The floor is tested first because the formula would still give 0.00001 at -10000
// instead of true silence. Levels above 0 are held at 1, so nothing is amplified.
float AudioGainOfLevel(int hundredthsDb) {
  if (hundredthsDb <= kAudioVolumeSilent) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return float(std::pow(10.0, hundredthsDb / 2000.0));
}

// A zero or negative rate falls back to 44100, since MixBuffer divides by it.
AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

AudioMixer::Buffer* AudioMixer::Find(int id) {
  auto it = buffers_.find(id);
  return it == buffers_.end() ? nullptr : &it->second;
}

const AudioMixer::Buffer* AudioMixer::Find(int id) const {
  auto it = buffers_.find(id);
  return it == buffers_.end() ? nullptr : &it->second;
}

// Every check comes before an id is taken, so a refused format leaves the mixer unchanged.
int AudioMixer::CreateBuffer(const AudioFormat& format, const uint8_t* data, size_t bytes) {
  if (format.channels != 1 && format.channels != 2) return 0;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return 0;
  if (format.sampleRate < kAudioFrequencyMin || format.sampleRate > kAudioFrequencyMax) return 0;
  if (!data) return 0;
  int bytesPerSample = format.bitsPerSample / 8;
  int blockAlign = bytesPerSample * format.channels;
  // Whole frames only: 10 bytes of 16-bit stereo at 4 bytes a frame give 2 frames, and the last 2
  // bytes are ignored.
  size_t frames = bytes / size_t(blockAlign);
  // The upper limit keeps the frame count within 31 bits, so shifting it left by 32 in MixBuffer
  // fits in 64 bits.
  if (frames == 0 || frames > 0x7FFFFFFFu) return 0;

  Buffer b;
  b.channels = format.channels;
  b.blockAlign = blockAlign;
  b.frames = uint32_t(frames);
  b.frequency = format.sampleRate;
  size_t count = frames * size_t(format.channels);
  b.samples.resize(count);
  if (bytesPerSample == 1) {
    // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    for (size_t i = 0; i < count; ++i) b.samples[i] = int16_t((int(data[i]) - 128) * 256);
  } else {
    // Joining the bytes by hand keeps this independent of the host's byte order: 0x34, 0x12 gives
    // 0x1234, and 0xFF, 0xFF gives -1.
    for (size_t i = 0; i < count; ++i) b.samples[i] = int16_t(uint16_t(data[2 * i] | (data[2 * i + 1] << 8)));
  }
  int id = nextId_++;
  if (nextId_ <= 0) nextId_ = 1;
  buffers_[id] = std::move(b);
  return id;
}

// An id that is not there is ignored. A buffer destroyed while playing is simply absent from the
// next Mix.
void AudioMixer::DestroyBuffer(int id) { buffers_.erase(id); }

bool AudioMixer::Play(int id, bool loop) {
  Buffer* b = Find(id);
  if (!b) return false;
  b->looping = loop;
  b->playing = true;
  return true;
}

bool AudioMixer::Stop(int id) {
  Buffer* b = Find(id);
  if (!b) return false;
  b->playing = false;
  return true;
}

bool AudioMixer::SetPosition(int id, uint32_t byteOffset) {
  Buffer* b = Find(id);
  if (!b) return false;
  // Offsets count bytes of the source format, not of the widened samples. For 8-bit stereo (2
  // bytes a frame) offset 7 is frame 3, and GetPosition then reports 6.
  uint32_t frame = byteOffset / uint32_t(b->blockAlign);
  // An offset at or past the end goes to the start instead of failing. MixBuffer relies on the
  // position lying inside the data.
  if (frame >= b->frames) frame = 0;
  b->position = uint64_t(frame) << 32;
  return true;
}

bool AudioMixer::GetPosition(int id, uint32_t* byteOffset) const {
  const Buffer* b = Find(id);
  if (!b || !byteOffset) return false;
  *byteOffset = uint32_t(b->position >> 32) * uint32_t(b->blockAlign);
  return true;
}

// The looping bit is reported only together with playing: a looping buffer gives 5 while it plays
// and 0 once stopped.
bool AudioMixer::GetStatus(int id, int* status) const {
  const Buffer* b = Find(id);
  if (!b || !status) return false;
  *status = b->playing ? (kAudioStatusPlaying | (b->looping ? kAudioStatusLooping : 0)) : 0;
  return true;
}

// Volume and pan are only stored here; MixBuffer works out the gains on each call, so a change is
// heard from the next mix.
bool AudioMixer::SetVolume(int id, int hundredthsDb) {
  Buffer* b = Find(id);
  if (!b || hundredthsDb < kAudioVolumeSilent || hundredthsDb > kAudioVolumeFull) return false;
  b->volume = hundredthsDb;
  return true;
}

bool AudioMixer::GetVolume(int id, int* hundredthsDb) const {
  const Buffer* b = Find(id);
  if (!b || !hundredthsDb) return false;
  *hundredthsDb = b->volume;
  return true;
}

bool AudioMixer::SetPan(int id, int pan) {
  Buffer* b = Find(id);
  if (!b || pan < kAudioPanLeft || pan > kAudioPanRight) return false;
  b->pan = pan;
  return true;
}

bool AudioMixer::GetPan(int id, int* pan) const {
  const Buffer* b = Find(id);
  if (!b || !pan) return false;
  *pan = b->pan;
  return true;
}

bool AudioMixer::SetFrequency(int id, int hz) {
  Buffer* b = Find(id);
  if (!b || hz < kAudioFrequencyMin || hz > kAudioFrequencyMax) return false;
  b->frequency = hz;
  return true;
}

bool AudioMixer::GetFrequency(int id, int* hz) const {
  const Buffer* b = Find(id);
  if (!b || !hz) return false;
  *hz = b->frequency;
  return true;
}

// Adds one buffer into acc, which Mix has cleared. The position must be below the end on entry,
// and the loop keeps it so.
void AudioMixer::MixBuffer(Buffer& b, float* acc, int frames) {
  float gain = AudioGainOfLevel(b.volume);
  // Pan lowers one side and leaves the other alone: pan 2000 multiplies the left by 0.1 and the
  // right by 1.
  float left = gain * (b.pan > 0 ? AudioGainOfLevel(-b.pan) : 1.0f);
  float right = gain * (b.pan < 0 ? AudioGainOfLevel(b.pan) : 1.0f);
  // Source frames per output frame in 32.32 fixed point: 22050 Hz on a 44100 output steps by half
  // a frame, 0x80000000.
  const uint64_t step = (uint64_t(uint32_t(b.frequency)) << 32) / uint64_t(outputRate_);
  const uint64_t end = uint64_t(b.frames) << 32;
  const int16_t* s = b.samples.data();
  for (int f = 0; f < frames; ++f) {
    uint32_t i = uint32_t(b.position >> 32);
    float t = float(uint32_t(b.position)) * (1.0f / 4294967296.0f);
    uint32_t j = i + 1;
    // The last frame has no successor. A loop blends towards frame 0 so the seam is smooth; a
    // one-shot holds its last sample.
    if (j >= b.frames) j = b.looping ? 0 : i;
    float l, r;
    if (b.channels == 1) {
      l = r = s[i] + (s[j] - s[i]) * t;
    } else {
      l = s[2 * i] + (s[2 * j] - s[2 * i]) * t;
      r = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * t;
    }
    acc[2 * f] += l * left;
    acc[2 * f + 1] += r * right;
    b.position += step;
    if (b.position >= end) {
      if (b.looping) {
        // A remainder is needed since a step can be longer than the buffer: one frame at 88200 Hz
        // on a 44100 output reaches 2, and subtracting the length once would leave 1, past the
        // data.
        b.position %= end;
      } else {
        // A one-shot buffer has played out: it stops and rewinds.
        b.playing = false;
        b.position = 0;
        return;
      }
    }
  }
}

void AudioMixer::Mix(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  // The scratch array grows and never shrinks, so callbacks of a steady size stop allocating after
  // the first.
  if (scratch_.size() < size_t(frames) * 2) scratch_.resize(size_t(frames) * 2);
  float* acc = scratch_.data();
  std::fill(acc, acc + size_t(frames) * 2, 0.0f);
  for (auto& entry : buffers_)
    if (entry.second.playing) MixBuffer(entry.second, acc, frames);
  // Clamping waits until the sum is complete, so loud buffers may cancel: 30000 + 10000 - 15000
  // comes out as 25000, not clipped on the way.
  for (int k = 0; k < frames * 2; ++k) out[k] = int16_t(std::clamp(std::lround(acc[k]), -32768L, 32767L));
}

// AudioDevice: the mixer in the SDL callback. SDL holds the device lock while
// the callback runs; every other use of the mixer takes it too.

class AudioDevice::Lock {
 public:
  explicit Lock(uint32_t id) : id_(id) {
    if (id_) SDL_LockAudioDevice(id_);
  }
  ~Lock() {
    if (id_) SDL_UnlockAudioDevice(id_);
  }
  // A copy would unlock the device a second time.
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  uint32_t id_;
};

void AudioDevice::Callback(void* self, uint8_t* stream, int len) {
  auto* device = static_cast<AudioDevice*>(self);
  int frames = len / int(2 * sizeof(int16_t));
  device->mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames);
  int used = frames * int(2 * sizeof(int16_t));
  // Bytes left over from an incomplete frame are zeroed, which is silence in signed 16-bit.
  if (used < len) std::memset(stream + used, 0, size_t(len - used));
}

AudioDevice* AudioDevice::Open() {
  static bool tried = false;
  static AudioDevice* device = nullptr;
  if (tried) return device;
  tried = true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  constexpr int kRate = 44100;
  // Never freed: the callback may run until the process ends.
  auto* d = new AudioDevice(0, kRate);
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // 1024 frames at 44100 Hz is about 23 ms per callback.
  want.samples = 1024;
  want.callback = Callback;
  want.userdata = d;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card takes.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    delete d;
    return nullptr;
  }
  // SDL opens a device paused, so the id is in place before the next line lets the callback start.
  d->id_ = id;
  SDL_PauseAudioDevice(id, 0);
  device = d;
  return device;
}

int AudioDevice::CreateBuffer(const AudioFormat& format, const uint8_t* data, size_t bytes) {
  Lock lock(id_);
  return mixer_.CreateBuffer(format, data, bytes);
}
void AudioDevice::DestroyBuffer(int id) {
  Lock lock(id_);
  mixer_.DestroyBuffer(id);
}
bool AudioDevice::Play(int id, bool loop) {
  Lock lock(id_);
  return mixer_.Play(id, loop);
}
bool AudioDevice::Stop(int id) {
  Lock lock(id_);
  return mixer_.Stop(id);
}
bool AudioDevice::SetPosition(int id, uint32_t byteOffset) {
  Lock lock(id_);
  return mixer_.SetPosition(id, byteOffset);
}
// Even reads take the lock, as the callback may be advancing the position at that moment.
bool AudioDevice::GetPosition(int id, uint32_t* byteOffset) {
  Lock lock(id_);
  return mixer_.GetPosition(id, byteOffset);
}
bool AudioDevice::GetStatus(int id, int* status) {
  Lock lock(id_);
  return mixer_.GetStatus(id, status);
}
bool AudioDevice::SetVolume(int id, int hundredthsDb) {
  Lock lock(id_);
  return mixer_.SetVolume(id, hundredthsDb);
}
bool AudioDevice::GetVolume(int id, int* hundredthsDb) {
  Lock lock(id_);
  return mixer_.GetVolume(id, hundredthsDb);
}
bool AudioDevice::SetPan(int id, int pan) {
  Lock lock(id_);
  return mixer_.SetPan(id, pan);
}
bool AudioDevice::GetPan(int id, int* pan) {
  Lock lock(id_);
  return mixer_.GetPan(id, pan);
}
bool AudioDevice::SetFrequency(int id, int hz) {
  Lock lock(id_);
  return mixer_.SetFrequency(id, hz);
}
bool AudioDevice::GetFrequency(int id, int* hz) {
  Lock lock(id_);
  return mixer_.GetFrequency(id, hz);
}

// Buffers keep their playing flags and positions while the device is held, because no callback
// advances them.
void AudioDevice::Pause(bool on) { SDL_PauseAudioDevice(id_, on ? 1 : 0); }

// This moves the same play positions the callback uses, so frames taken here are not played again
// by the device.
void AudioDevice::MixNow(int16_t* out, int frames) {
  Lock lock(id_);
  mixer_.Mix(out, frames);
}
