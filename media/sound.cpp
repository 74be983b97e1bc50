/*
 * Loads canonical WAV files into device buffers and plays them. A sample's constructor gets the
 * shared device, copies the file name and has LoadWav read, check and upload the data; only then
 * is the voice marked ready. The playback methods test that mark first and reach the device
 * through DeviceOf, which gives null for a failed one. Volume, pan and loop are kept in the voice,
 * so Play can apply them again at each start.
 */
#include "media/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "media/sound_data.h"
#include "platform/audio.h"

SoundDevice* gSoundDevice = nullptr;

// The object is kept even when opening fails, so later calls return the same failed device instead
// of opening again.
SoundDevice* GetSoundDevice() {
  if (!gSoundDevice) {
    gSoundDevice = new SoundDevice();
    gSoundDevice->audio = AudioDevice::Open();
    gSoundDevice->failed = gSoundDevice->audio ? 0 : 1;
  }
  return gSoundDevice;
}

namespace {

constexpr size_t kWavHeaderSize = 44;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; p[3] << 24 as a plain int could run into the sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The constructor clears notReady only after a successful load, so a usable voice also has a
// non-zero buffer.
bool Usable(const SoundVoice* v) { return v && v->notReady == 0; }

AudioDevice* DeviceOf(const SoundVoice* v) {
  return v && v->device && v->device->failed == 0 ? v->device->audio : nullptr;
}

// Clamps that also turn a NaN into the lower bound, so no level is ever undefined.
float ClampValue(float x, float lo, float hi) { return x >= lo ? (x <= hi ? x : hi) : lo; }

// Pan -0.5 gives -5000; values beyond the ends stop at -10000 and 10000.
int ClampedPanLevel(float pan) { return int(ClampValue(pan, -1.0f, 1.0f) * 10000.0f); }

void Diagnostic(const char* file, const char* why) {
  std::printf("Sound: %s: %s\n", file, why);
  std::fflush(stdout);
}

}  // namespace

bool ParseWav(const uint8_t* file, size_t size, WavInfo* info, const char** why) {
  const char* reason = nullptr;
  WavInfo w;
  if (!file || size < kWavHeaderSize) {
    reason = "shorter than a WAV header";
  } else {
    static const char kData[] = "data";
    bool dataTag = true;
    for (int i = 0; i < 4; ++i)
      if ((file[36 + i] | 0x20) != kData[i]) dataTag = false;
    int formatTag = Le16(file + 20);
    int channels = Le16(file + 22);
    // Capped before the conversion so a huge rate cannot turn negative; the range test below then
    // refuses it.
    w.sampleRate = int(std::min<uint32_t>(Le32(file + 24), 0x7FFFFFFF));
    w.bitsPerSample = Le16(file + 34);
    uint32_t length = Le32(file + 40);
    if (!dataTag) {
      reason = "no data chunk at offset 36";
    } else if (formatTag != 1) {
      reason = "not PCM";
    } else if (channels > 2) {
      reason = "more than two channels";
    } else if (w.bitsPerSample != 8 && w.bitsPerSample != 16) {
      reason = "not 8 or 16 bits";
    } else if (w.sampleRate < 100 || w.sampleRate > 100000) {
      reason = "sample rate outside 100..100000 Hz";
    } else {
      w.channels = channels < 1 ? 1 : channels;
      // Worked out from channels and bits, not read from the header: 16-bit stereo gives 2 * 16 /
      // 8 = 4.
      w.blockAlign = w.channels * w.bitsPerSample / 8;
      size_t available = size - kWavHeaderSize;
      // A 1044-byte file that claims 5000 bytes of samples has 1000 available, so dataLength
      // becomes 1000 and clamped is set.
      if (length > available) {
        w.clamped = true;
        length = uint32_t(std::min<size_t>(available, 0xFFFFFFFFu));
      }
      w.dataLength = length;
      if (length < uint32_t(w.blockAlign)) reason = "no sample data";
    }
  }
  // On success *why becomes null; on refusal *info is left untouched.
  if (why) *why = reason;
  if (reason) return false;
  if (info) *info = w;
  return true;
}

int SoundVolumeLevel(float volume) {
  float v = ClampValue(volume, 0.0f, 1.0f);
  double d = 1.0 - double(v);
  // The fourth power keeps the level near 0 for most of the upper range: 0.75 gives -39. The
  // conversion truncates towards zero.
  return int(-10000.0 * d * d * d * d);
}

int SoundVoice::LoadWav() {
  AudioDevice* audio = DeviceOf(this);
  if (!audio || !fileName) return 0;
  std::vector<uint8_t> file;
  if (!ReadSoundData(fileName, &file)) return 0;  // a missing sound is silent
  WavInfo info;
  const char* why = nullptr;
  if (!ParseWav(file.data(), file.size(), &info, &why)) {
    Diagnostic(fileName, why);
    return 0;
  }
  const uint8_t* data = file.data() + kWavHeaderSize;
  size_t length = info.dataLength;
  std::vector<uint8_t> padded;
  if (info.clamped) {
    Diagnostic(fileName, "data length past the end of the file, cut short");
    if (length % size_t(info.blockAlign) != 0) {
      // The last frame is incomplete: the rest of it is silence.
      padded.assign(data, data + length);
      // Rounds up to a whole frame: 1001 bytes at 4 a frame become (250 + 1) * 4 = 1004. Silence
      // is 0x80 for 8-bit samples, which are unsigned in WAV, and 0 for 16-bit ones.
      padded.resize((length / info.blockAlign + 1) * info.blockAlign, info.bitsPerSample == 8 ? 0x80 : 0);
      data = padded.data();
      length = padded.size();
    }
  }
  AudioFormat format;
  format.channels = info.channels;
  format.sampleRate = info.sampleRate;
  format.bitsPerSample = info.bitsPerSample;
  buffer = audio->CreateBuffer(format, data, length);
  if (buffer == 0) {
    Diagnostic(fileName, "no sound buffer for it");
    return 0;
  }
  frequency = info.sampleRate;
  return 1;
}

SoundSample::SoundSample() {
  voice = new (std::nothrow) SoundVoice();
  if (voice) voice->owner = this;
}

// Each early return leaves notReady at 1, so a half-built sample can still be destroyed but does
// not play.
SoundSample::SoundSample(const char* fileName) {
  SoundDevice* device = GetSoundDevice();
  voice = new (std::nothrow) SoundVoice();
  if (!voice) return;
  voice->owner = this;
  voice->device = device;
  if (!fileName || device->failed) return;
  size_t n = std::strlen(fileName);
  voice->fileName = new (std::nothrow) char[n + 1];
  if (!voice->fileName) return;
  std::memcpy(voice->fileName, fileName, n + 1);
  if (voice->LoadWav()) {
    voice->loop = 0;
    voice->volume = 1.0f;
    voice->pan = 0.0f;
    voice->notReady = 0;
  }
}

SoundSample::~SoundSample() {
  if (!voice) return;
  // The buffer goes first, because DeviceOf needs the voice to find the device.
  if (voice->buffer) {
    if (AudioDevice* audio = DeviceOf(voice)) audio->DestroyBuffer(voice->buffer);
  }
  delete[] voice->fileName;
  delete voice;
  voice = nullptr;
}

int SoundSample::IsReady() { return Usable(voice) ? 1 : 0; }

int SoundSample::Play() {
  if (!Usable(voice)) return 0;
  AudioDevice* audio = DeviceOf(voice);
  if (!audio) return 0;
  SoundVoice& v = *voice;
  // Playing again means stopping and rewinding first. The flag is cleared beforehand, so a failure
  // further down leaves the sample marked as stopped.
  if (v.playing) {
    v.playing = 0;
    if (audio->Stop(v.buffer)) audio->SetPosition(v.buffer, 0);
  }
  int status = 0;
  if (!audio->GetStatus(v.buffer, &status)) status = 0;
  if (status & kAudioStatusPlaying) return 0;  // one buffer, and it is busy
  v.pan = ClampValue(v.pan, -1.0f, 1.0f);
  audio->SetPan(v.buffer, ClampedPanLevel(v.pan));
  // Starts silent, so nothing is heard at an old level before the steps below raise it.
  audio->SetVolume(v.buffer, kAudioVolumeSilent);
  if (!audio->Play(v.buffer, v.loop != 0)) return 0;
  // Up to the stored volume in eleven steps.
  for (int j = 0; j <= 10; ++j) audio->SetVolume(v.buffer, SoundVolumeLevel(j == 10 ? v.volume : j * v.volume * 0.1f));
  v.playing = 1;
  return 1;
}

int SoundSample::Stop() {
  if (!Usable(voice)) return 0;
  if (!voice->playing) return 1;
  voice->playing = 0;
  AudioDevice* audio = DeviceOf(voice);
  if (!audio) return 0;
  if (!audio->Stop(voice->buffer)) return 0;
  // Play rewinds only while playing is set, and that was just cleared, so the rewind has to happen
  // here.
  if (!audio->SetPosition(voice->buffer, 0)) return 0;
  return 1;
}

void SoundSample::SetVolume(float volume) {
  if (!Usable(voice)) return;
  float v = ClampValue(volume, 0.0f, 1.0f);
  if (AudioDevice* audio = DeviceOf(voice)) audio->SetVolume(voice->buffer, SoundVolumeLevel(v));
  // Kept even if the device refuses the change; the next Play steps up to this value.
  voice->volume = v;
}

void SoundSample::SetLoop(int loop) {
  if (!Usable(voice)) return;
  voice->loop = loop;
  if (voice->playing) {
    // Play again on the playing buffer: it goes on from where it is.
    if (AudioDevice* audio = DeviceOf(voice)) audio->Play(voice->buffer, loop != 0);
  }
}

void SoundSample::SetPan(float pan) {
  if (!Usable(voice)) return;
  voice->pan = ClampValue(pan, -1.0f, 1.0f);
  if (AudioDevice* audio = DeviceOf(voice)) audio->SetPan(voice->buffer, ClampedPanLevel(voice->pan));
}

void SoundSample::SetFrequency(int hz) {
  if (!Usable(voice)) return;
  voice->frequency = std::clamp(hz, kAudioFrequencyMin, kAudioFrequencyMax);
  if (AudioDevice* audio = DeviceOf(voice)) audio->SetFrequency(voice->buffer, voice->frequency);
}

int SoundSample::IsPlaying() {
  if (!Usable(voice) || !voice->playing) return 0;
  AudioDevice* audio = DeviceOf(voice);
  int status = 0;
  if (audio && audio->GetStatus(voice->buffer, &status) && (status & kAudioStatusPlaying)) return 1;
  // A sample that ran out by itself is noticed here, and the flag is brought in line with the
  // device.
  voice->playing = 0;
  return 0;
}
