// Sound samples: the WAV reader, the worked values of volume, pan and
// frequency, and what playing does to the buffer (with the device held, the
// tests mix by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/sound.h"
#include "platform/audio.h"
#include "tools/mkdata/wav_writer.h"

namespace {

// Builds small WAV images in memory, checks the reader on them directly, and writes others to disk
// so that a SoundSample can load them by path. The sample tests compare two views of one sound:
// the values kept in the sample's voice and what the audio device reports for the voice's buffer.
// Playback moves on only when a test mixes, so positions and end-of-sound come out as exact
// numbers. The device is shared by the tests and must be paused before a sample plays. The last
// test checks the writer's bytes, on which the other tests rest.
std::string FixturePath(const std::string& name) { return std::string(KR_TEST_DIR) + "/sound_" + name; }

// Returns the path even when the file can't be opened, so the trouble shows in the caller as a
// sample that is not ready. Opening with "wb" empties a file left by an earlier run, and empty
// input gives a file of length 0.
std::string WriteFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = FixturePath(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// A constant level of 0.5 is enough, as the tests look at positions and states and not at the
// sound. Tone(100) has 100 frames of 2 bytes, so 200 data bytes after the 44-byte header.
std::vector<uint8_t> Tone(int frames, int rate = 22050, int bits = 16, int channels = 1) {
  WavSpec desc;
  desc.sampleRate = rate;
  desc.bitsPerSample = bits;
  desc.channels = channels;
  std::vector<float> s(size_t(frames * channels), 0.5f);
  return WriteWav(desc, s);
}

// Low byte first, as WAV fields are stored. The vector must already reach past the field, since
// nothing is resized here.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already chosen in the environment. This has to come
    // before the device is first asked for, because SDL reads the variable when it starts audio.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    device = GetSoundDevice()->audio;
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use the device
    // without checking it.
    ASSERT_NE(device, nullptr) << "no sound device (dummy driver)";
    device->Pause(true);
  }
  // Byte offset in the sample's buffer, not frames. The start value keeps a query that writes
  // nothing from passing as position 0.
  uint32_t Position(SoundSample& s) {
    uint32_t pos = 0xFFFFFFFF;
    device->GetPosition(s.voice->buffer, &pos);
    return pos;
  }
  // Takes output frames, each of two 16-bit values. The mixed sound is thrown away; only the
  // movement of the playing buffers matters.
  void Mix(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    device->MixNow(out.data(), frames);
  }
  AudioDevice* device = nullptr;
};

TEST(ParseWav, CanonicalHeaderOnly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool ok;
    int channels;
    uint32_t length;
  };
  std::vector<uint8_t> good = Tone(100);
  std::vector<uint8_t> capitals = good;
  std::memcpy(capitals.data() + 36, "DATA", 4);
  std::vector<uint8_t> extraChunk(good.begin(), good.begin() + 36);
  const uint8_t list[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  // The 12 bytes of this chunk push the data tag from offset 36 to 48. Such a file is proper RIFF,
  // yet the reader is expected to refuse it.
  extraChunk.insert(extraChunk.end(), list, list + sizeof list);
  extraChunk.insert(extraChunk.end(), good.begin() + 36, good.end());
  std::vector<uint8_t> threeChannels = Tone(100, 22050, 16, 3);
  std::vector<uint8_t> zeroChannels = good;
  Put16(zeroChannels, 22, 0);
  std::vector<uint8_t> floatData = good;
  Put16(floatData, 20, 3);
  std::vector<uint8_t> bits24 = good;
  Put16(bits24, 34, 24);
  std::vector<uint8_t> tooLong = good;
  // Claims 1000000 bytes where 200 follow the header, so the length expected in the table is 200.
  Put32(tooLong, 40, 1000000);
  std::vector<uint8_t> noData = good;
  // The length field still says 200 here, but no data byte is left.
  noData.resize(44);
  std::vector<uint8_t> rate0 = good;
  Put32(rate0, 24, 0);
  // 100 frames of 2 channels at 1 byte each make 200 bytes again.
  std::vector<uint8_t> stereo8 = Tone(100, 11025, 8, 2);
  const Case cases[] = {
      {"canonical", good, true, 1, 200},
      {"tag in capitals", capitals, true, 1, 200},
      {"a chunk before the data", extraChunk, false, 0, 0},
      {"three channels", threeChannels, false, 0, 0},
      {"no channels: mono", zeroChannels, true, 1, 200},
      {"not PCM", floatData, false, 0, 0},
      {"24 bits", bits24, false, 0, 0},
      {"length past the file", tooLong, true, 1, 200},
      {"header only", noData, false, 0, 0},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 43), false, 0, 0},
      {"rate 0", rate0, false, 0, 0},
      {"8-bit stereo", stereo8, true, 2, 200},
  };
  for (const Case& c : cases) {
    WavInfo info;
    const char* why = nullptr;
    bool ok = ParseWav(c.file.data(), c.file.size(), &info, &why);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok) {
      EXPECT_EQ(why, nullptr) << c.what;
      EXPECT_EQ(info.channels, c.channels) << c.what;
      EXPECT_EQ(info.dataLength, c.length) << c.what;
    } else {
      EXPECT_NE(why, nullptr) << c.what;
    }
  }
  WavInfo info;
  // The reason pointer may be null, here and for a refused file.
  ASSERT_TRUE(ParseWav(tooLong.data(), tooLong.size(), &info, nullptr));
  EXPECT_TRUE(info.clamped);
  EXPECT_FALSE(ParseWav(nullptr, 100, &info, nullptr));
}

TEST(ParseWav, CorruptHeadersNeverReadPastTheFile) {
  std::vector<uint8_t> good = Tone(20);
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 59, each used 50 times, so files end before, at and after the 44-byte
    // header.
    size_t size = round % 60;
    std::vector<uint8_t> f(good.begin(), good.begin() + std::min(size, good.size()));
    for (uint8_t& b : f) {
      seed = seed * 1103515245 + 12345;
      // About one byte in four is replaced. The fixed seed makes a failing round repeatable, and
      // the upper bits are used because the low bits of such a generator repeat quickly.
      if ((seed >> 16) % 4 == 0) b = uint8_t(seed >> 24);
    }
    // An exact-size copy on the heap, so any overrun is caught.
    std::vector<uint8_t> exact(f);
    WavInfo info;
    if (ParseWav(exact.data(), exact.size(), &info, nullptr)) {
      // Widened before the addition, so a huge length can't wrap round to a small sum and pass.
      EXPECT_LE(size_t(info.dataLength) + 44, exact.size());
    }
  }
}

// The expected levels fit -10000 * (1 - v)^4 with v held to 0..1. For 0.25 that is 0.75^4 =
// 0.3164, hence -3164; for 0.5 it is 0.0625, hence -625.
TEST(SoundVolumeLevel, TheLaw) {
  struct Case {
    float v;
    int level;
  };
  const Case cases[] = {{1.0f, 0}, {0.5f, -625}, {0.0f, -10000}, {0.9f, -1}, {0.25f, -3164}, {1.5f, 0}, {-1.0f, -10000}};
  for (const Case& c : cases) EXPECT_EQ(SoundVolumeLevel(c.v), c.level) << c.v;
}

TEST_F(SoundTest, LoadsACanonicalFile) {
  SoundSample s(WriteFixture("tone.wav", Tone(2000)).c_str());
  ASSERT_EQ(s.IsReady(), 1);
  EXPECT_EQ(s.voice->frequency, 22050);
  EXPECT_EQ(s.voice->volume, 1.0f);
  EXPECT_EQ(s.voice->pan, 0.0f);
  EXPECT_EQ(s.voice->loop, 0);
  EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundTest, WorkedValues) {
  SoundSample s(WriteFixture("values.wav", Tone(2000)).c_str());
  ASSERT_EQ(s.IsReady(), 1);
  int buffer = s.voice->buffer;
  struct FrequencyCase {
    int hz, stored;
  };
  // Frequencies are held to 100..100000, and the device must get the held value, not the one asked
  // for.
  for (FrequencyCase c : {FrequencyCase{50, 100}, {200000, 100000}, {22050, 22050}, {100, 100}}) {
    s.SetFrequency(c.hz);
    EXPECT_EQ(s.voice->frequency, c.stored) << c.hz;
    int set = 0;
    ASSERT_TRUE(device->GetFrequency(buffer, &set));
    EXPECT_EQ(set, c.stored) << c.hz;
  }
  struct PanCase {
    float pan, stored;
    int set;
  };
  // Pan is held to -1..1 and reaches the device times 10000, so -0.25 becomes -2500.
  for (PanCase c : {PanCase{2.0f, 1.0f, 10000}, {-0.25f, -0.25f, -2500}, {-3.0f, -1.0f, -10000}, {0.0f, 0.0f, 0}}) {
    s.SetPan(c.pan);
    EXPECT_EQ(s.voice->pan, c.stored) << c.pan;
    // Starts at 1, which no case expects, so a query that leaves it unwritten fails the test.
    int set = 1;
    ASSERT_TRUE(device->GetPan(buffer, &set));
    EXPECT_EQ(set, c.set) << c.pan;
  }
  struct VolumeCase {
    float volume, stored;
    int set;
  };
  for (VolumeCase c : {VolumeCase{0.5f, 0.5f, -625}, {1.5f, 1.0f, 0}, {0.0f, 0.0f, -10000}, {-2.0f, 0.0f, -10000}}) {
    s.SetVolume(c.volume);
    EXPECT_EQ(s.voice->volume, c.stored) << c.volume;
    int set = 1;
    ASSERT_TRUE(device->GetVolume(buffer, &set));
    EXPECT_EQ(set, c.set) << c.volume;
  }
}

TEST_F(SoundTest, PlaySetsTheStoredVolumeAndPan) {
  SoundSample s(WriteFixture("play.wav", Tone(2000)).c_str());
  s.SetVolume(0.5f);
  s.SetPan(-0.5f);
  ASSERT_EQ(s.Play(), 1);
  EXPECT_EQ(s.IsPlaying(), 1);
  int level = 1, pan = 1, status = 0;
  device->GetVolume(s.voice->buffer, &level);
  device->GetPan(s.voice->buffer, &pan);
  device->GetStatus(s.voice->buffer, &status);
  EXPECT_EQ(level, -625);
  EXPECT_EQ(pan, -5000);
  EXPECT_EQ(status, kAudioStatusPlaying);
  EXPECT_EQ(s.Stop(), 1);
  EXPECT_EQ(s.IsPlaying(), 0);
  device->GetStatus(s.voice->buffer, &status);
  EXPECT_EQ(status, 0);
}

TEST_F(SoundTest, PlayingTwiceRestartsFromTheBeginning) {
  SoundSample s(WriteFixture("twice.wav", Tone(20000)).c_str());
  ASSERT_EQ(s.Play(), 1);
  Mix(1000);  // 44.1 kHz out, 22.05 kHz in: 500 frames of 2 bytes
  EXPECT_EQ(Position(s), 1000u);
  // There is no Stop in between: a second Play on a sounding sample rewinds it.
  ASSERT_EQ(s.Play(), 1);
  EXPECT_EQ(Position(s), 0u);
  EXPECT_EQ(s.IsPlaying(), 1);
}

TEST_F(SoundTest, LoopSwitchedOnWhilePlayingGoesOnFromWhereItIs) {
  SoundSample s(WriteFixture("loop.wav", Tone(1000)).c_str());
  ASSERT_EQ(s.Play(), 1);
  Mix(600);  // 300 of 1000 frames
  s.SetLoop(1);
  EXPECT_EQ(Position(s), 600u);
  int status = 0;
  device->GetStatus(s.voice->buffer, &status);
  EXPECT_EQ(status, kAudioStatusPlaying | kAudioStatusLooping);
  // 2000 output frames are 1000 source frames, one whole turn of the loop, so the position comes
  // back to byte 600.
  Mix(2000);  // past the end: it wraps
  EXPECT_EQ(s.IsPlaying(), 1);
  EXPECT_EQ(Position(s), 600u);
  s.SetLoop(0);
  // From frame 300 there are 700 left, or 1400 output frames, so this runs past the end.
  Mix(2000);
  EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundTest, AFinishedOneShotCountsAsPlayingUntilAsked) {
  SoundSample s(WriteFixture("oneshot.wav", Tone(100)).c_str());
  ASSERT_EQ(s.Play(), 1);
  Mix(1000);  // played out
  // Mixing to the end doesn't clear the voice's flag; IsPlaying does, when it finds the buffer
  // finished. Code that reads the flag directly can see a stale 1.
  EXPECT_EQ(s.voice->playing, 1);
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.voice->playing, 0);
  ASSERT_EQ(s.Play(), 1);  // starts from the start again
  EXPECT_EQ(Position(s), 0u);
  EXPECT_EQ(s.IsPlaying(), 1);
  Mix(1000);
  EXPECT_EQ(s.Stop(), 1);  // Stop on a played-out sample
  EXPECT_EQ(s.voice->playing, 0);
}

TEST_F(SoundTest, RefusedFilesStaySilent) {
  std::vector<uint8_t> extra = Tone(100);
  std::memcpy(extra.data() + 36, "LIST", 4);
  std::vector<uint8_t> three = Tone(100, 22050, 16, 3);
  const std::string paths[] = {
      WriteFixture("extra.wav", extra),
      WriteFixture("three.wav", three),
      WriteFixture("empty.wav", {}),
      FixturePath("missing.wav"),
  };
  for (const std::string& p : paths) {
    // A refused sample still has a voice with its default values, which is why the checks below
    // can read through it.
    SoundSample s(p.c_str());
    EXPECT_EQ(s.IsReady(), 0) << p;
    EXPECT_EQ(s.Play(), 0) << p;
    EXPECT_EQ(s.IsPlaying(), 0) << p;
    EXPECT_EQ(s.Stop(), 0) << p;
    s.SetVolume(0.5f);
    s.SetPan(1.0f);
    s.SetFrequency(1000);
    s.SetLoop(1);
    EXPECT_EQ(s.voice->volume, 1.0f) << p;  // nothing was taken
    EXPECT_EQ(s.voice->loop, 0) << p;
  }
  SoundSample none(nullptr);
  EXPECT_EQ(none.IsReady(), 0);
}

TEST_F(SoundTest, DataPastTheFileIsCutShortAndTheLastFramePadded) {
  std::vector<uint8_t> f = Tone(100);
  f.pop_back();  // half of the last frame gone
  // 199 data bytes are left while the header claims 5000.
  Put32(f, 40, 5000);
  SoundSample s(WriteFixture("short.wav", f).c_str());
  ASSERT_EQ(s.IsReady(), 1);
  ASSERT_EQ(s.Play(), 1);
  // Had the half frame been dropped, 99 frames would end after 198 output frames and the next
  // check would fail.
  Mix(199);
  EXPECT_EQ(s.IsPlaying(), 1);
  Mix(2);  // 100 frames at half rate: done after 200
  EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundTest, EmptySampleDoesNothing) {
  SoundSample s;
  EXPECT_EQ(s.IsReady(), 0);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.IsPlaying(), 0);
  EXPECT_EQ(s.Stop(), 0);
  s.SetVolume(0.1f);
  EXPECT_EQ(s.voice->volume, 1.0f);
}

TEST_F(SoundTest, TheDeviceIsMadeOnce) {
  SoundDevice* d = GetSoundDevice();
  SoundSample a(WriteFixture("a.wav", Tone(10)).c_str());
  SoundSample b(WriteFixture("b.wav", Tone(10)).c_str());
  EXPECT_EQ(GetSoundDevice(), d);
  EXPECT_EQ(a.voice->device, d);
  EXPECT_EQ(b.voice->device, d);
  EXPECT_NE(a.voice->buffer, b.voice->buffer);
}

TEST(WavWriter, CanonicalHeader) {
  WavSpec desc;
  desc.channels = 2;
  desc.sampleRate = 11025;
  desc.bitsPerSample = 16;
  std::vector<uint8_t> w = WriteWav(desc, {0.0f, 1.0f, -1.0f, 0.5f});
  ASSERT_EQ(w.size(), 44u + 8u);
  EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0);
  // The RIFF size leaves out the first 8 bytes: 52 - 8 = 44.
  EXPECT_EQ(w[4], 44u);  // 36 + 8
  EXPECT_EQ(std::memcmp(w.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(w[16], 16u);
  EXPECT_EQ(w[20], 1u);  // PCM
  EXPECT_EQ(w[22], 2u);
  EXPECT_EQ(w[24] | w[25] << 8, 11025);
  // 11025 frames of 2 channels at 2 bytes each.
  EXPECT_EQ(w[28] | w[29] << 8 | w[30] << 16, 44100);  // bytes per second
  EXPECT_EQ(w[32], 4u);                                // block align
  EXPECT_EQ(w[34], 16u);
  EXPECT_EQ(std::memcmp(w.data() + 36, "data", 4), 0);
  EXPECT_EQ(w[40], 8u);
  EXPECT_EQ(int16_t(w[46] | w[47] << 8), 32767);
  // Full scale is the same both ways, so -1.0 gives -32767 and not -32768.
  EXPECT_EQ(int16_t(w[48] | w[49] << 8), -32767);
  desc.channels = 1;
  desc.bitsPerSample = 8;
  std::vector<uint8_t> e = WriteWav(desc, {0.0f, 1.0f, -1.0f});
  // 44 + 3: an odd data length gets no padding byte.
  ASSERT_EQ(e.size(), 47u);
  // 8-bit samples are unsigned around 128, so 1.0 and -1.0 become 128 + 127 and 128 - 127.
  EXPECT_EQ(e[44], 128u);
  EXPECT_EQ(e[45], 255u);
  EXPECT_EQ(e[46], 1u);
  WavInfo info;
  EXPECT_TRUE(ParseWav(e.data(), e.size(), &info, nullptr));
}

}  // namespace
