// The mixer, tested on the samples it puts out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"

namespace {

// Renders small synthetic buffers through AudioMixer and checks the 16-bit stereo samples that
// come out. A test builds raw sample bytes, hands them to CreateBuffer with a format, adjusts
// volume, pan or frequency, starts the buffer with Play and pulls output with MixFrames. Time
// passes for a buffer as frames are mixed, not by a clock, so positions and playing times are
// exact frame counts. Output is interleaved: even indexes are left, odd ones right.
constexpr int kOut = 22050;

// A constant 16-bit mono signal: every output sample equals value x gains.
std::vector<uint8_t> Constant16(int frames, int16_t value) {
  std::vector<uint8_t> b;
  for (int i = 0; i < frames; ++i) {
    // Low byte first: 20000 is 0x4E20, so 0x20 is stored and then 0x4E. A frame takes two bytes,
    // which is why the callers pass twice the frame count as the size.
    b.push_back(uint8_t(value & 0xFF));
    b.push_back(uint8_t((value >> 8) & 0xFF));
  }
  return b;
}

AudioFormat Mono16(int rate) {
  AudioFormat f;
  f.channels = 1;
  f.sampleRate = rate;
  f.bitsPerSample = 16;
  return f;
}

std::vector<int16_t> MixFrames(AudioMixer& m, int frames) {
  // Two samples per frame. The filler is not zero, so frames that Mix failed to write could not
  // pass for silence.
  std::vector<int16_t> out(size_t(frames) * 2, 12345);
  m.Mix(out.data(), frames);
  return out;
}

// Output frames until the first silent one (the buffer has played out).
int PlayedFrames(AudioMixer& m, int limit) {
  // All the frames are mixed in one call, so the buffer advances by the whole limit even if
  // silence is found early. The signal itself must not contain zeros, or its first zero frame
  // would be taken for the end.
  std::vector<int16_t> out = MixFrames(m, limit);
  for (int f = 0; f < limit; ++f)
    if (out[2 * f] == 0 && out[2 * f + 1] == 0) return f;
  return limit;
}

TEST(AudioGainOfLevel, HundredthsOfADecibel) {
  // The gain is 10 to the power level / 2000: -600 gives 10^-0.3 = 0.501 and -2000 gives 0.1.
  EXPECT_FLOAT_EQ(AudioGainOfLevel(0), 1.0f);
  EXPECT_NEAR(AudioGainOfLevel(-600), 0.5f, 0.01f);
  EXPECT_NEAR(AudioGainOfLevel(-2000), 0.1f, 0.001f);
  // By the formula this would be 0.00001; the bottom of the range has to be exactly zero instead,
  // so that it is true silence.
  EXPECT_EQ(AudioGainOfLevel(-10000), 0.0f);
}

TEST(AudioMixer, VolumeMinus600IsAboutHalfAmplitude) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(1000, 20000).data(), 2000);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(m.Play(id, true));
  std::vector<int16_t> full = MixFrames(m, 10);
  // A mono buffer feeds both sides, and at full volume the samples pass through unchanged.
  EXPECT_EQ(full[0], 20000);
  EXPECT_EQ(full[1], 20000);
  ASSERT_TRUE(m.SetVolume(id, -600));
  std::vector<int16_t> half = MixFrames(m, 10);
  // Indexes 4 and 5 are the left and right of the third frame. The expected sample is about 20000
  // x 0.501 = 10024.
  EXPECT_NEAR(half[4] / 20000.0, 0.5, 0.01);
  EXPECT_NEAR(half[5] / 20000.0, 0.5, 0.01);
  ASSERT_TRUE(m.SetVolume(id, -10000));
  EXPECT_EQ(MixFrames(m, 10)[6], 0);
  // Volume can only attenuate: one step above 0 and one below -10000 are both refused.
  EXPECT_FALSE(m.SetVolume(id, 1));
  EXPECT_FALSE(m.SetVolume(id, -10001));
}

TEST(AudioMixer, FullPanSilencesOneSide) {
  struct Case {
    int pan;
    double left, right;
  };
  // Pan uses the same hundredths of a decibel, taken off the side panned away from: 600 leaves the
  // left at 0.501 and the right untouched.
  const Case cases[] = {{0, 1, 1}, {10000, 0, 1}, {-10000, 1, 0}, {600, 0.5, 1}, {-600, 1, 0.5}};
  for (const Case& c : cases) {
    AudioMixer m(kOut);
    int id = m.CreateBuffer(Mono16(kOut), Constant16(100, 16000).data(), 200);
    ASSERT_TRUE(m.SetPan(id, c.pan));
    ASSERT_TRUE(m.Play(id, true));
    std::vector<int16_t> out = MixFrames(m, 4);
    EXPECT_NEAR(out[2] / 16000.0, c.left, 0.01) << c.pan;
    EXPECT_NEAR(out[3] / 16000.0, c.right, 0.01) << c.pan;
  }
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(100, 16000).data(), 200);
  EXPECT_FALSE(m.SetPan(id, 10001));
}

TEST(AudioMixer, DoublingTheFrequencyHalvesThePlayingTime) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(11025), Constant16(1000, 10000).data(), 2000);
  ASSERT_TRUE(m.SetFrequency(id, kOut));  // one buffer frame per output frame
  ASSERT_TRUE(m.Play(id, false));
  int once = PlayedFrames(m, 4000);
  // The set frequency replaces the format's 11025: 22050 / 22050 is one buffer frame per output
  // frame, so 1000 frames last 1000.
  EXPECT_EQ(once, 1000);
  ASSERT_TRUE(m.SetFrequency(id, 2 * kOut));
  // PlayedFrames mixed 4000 frames, well past the end, so the one-shot has stopped and rewound and
  // this Play starts at frame 0.
  ASSERT_TRUE(m.Play(id, false));
  int twice = PlayedFrames(m, 4000);
  EXPECT_EQ(twice, 500);
  ASSERT_TRUE(m.SetFrequency(id, 11025));  // the file's own rate: twice as long
  ASSERT_TRUE(m.Play(id, false));
  // The step is now half a frame. The last output frame falls at 999.5, past the last stored
  // sample, and must still sound for the count to reach 2000.
  EXPECT_EQ(PlayedFrames(m, 4000), 2000);
  EXPECT_FALSE(m.SetFrequency(id, 99));
  EXPECT_FALSE(m.SetFrequency(id, 100001));
}

TEST(AudioMixer, FrequencyChangedWhilePlaying) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(1000, 10000).data(), 2000);
  ASSERT_TRUE(m.Play(id, false));
  MixFrames(m, 400);  // 400 frames at the normal rate
  ASSERT_TRUE(m.SetFrequency(id, 2 * kOut));
  // The position survives the change of rate: 1000 - 400 = 600 frames are left, and two per output
  // frame make 300.
  EXPECT_EQ(PlayedFrames(m, 4000), 300);  // the other 600 at twice the rate
}

TEST(AudioMixer, OneShotStopsAndRewindsAtItsEnd) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(100, 1000).data(), 200);
  ASSERT_TRUE(m.Play(id, false));
  int status = 0;
  ASSERT_TRUE(m.GetStatus(id, &status));
  EXPECT_EQ(status, kAudioStatusPlaying);
  // The request is longer than the buffer, so the end falls inside a single Mix call.
  MixFrames(m, 150);
  ASSERT_TRUE(m.GetStatus(id, &status));
  EXPECT_EQ(status, 0);
  // Starts at a value other than the expected one, so a GetPosition that wrote nothing would be
  // noticed.
  uint32_t pos = 99;
  ASSERT_TRUE(m.GetPosition(id, &pos));
  EXPECT_EQ(pos, 0u);
}

TEST(AudioMixer, LoopWrapsRound) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(100, 1000).data(), 200);
  ASSERT_TRUE(m.Play(id, true));
  MixFrames(m, 250);
  int status = 0;
  ASSERT_TRUE(m.GetStatus(id, &status));
  EXPECT_EQ(status, kAudioStatusPlaying | kAudioStatusLooping);
  uint32_t pos = 0;
  ASSERT_TRUE(m.GetPosition(id, &pos));
  // 250 frames in a loop of 100 leave 50 after two wraps, at two bytes each.
  EXPECT_EQ(pos, 50u * 2);  // bytes
}

TEST(AudioMixer, LoopSwitchedWhilePlayingKeepsThePosition) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(1000, 1000).data(), 2000);
  ASSERT_TRUE(m.Play(id, false));
  MixFrames(m, 300);
  // Play on a buffer that is already playing changes the loop flag without restarting it.
  ASSERT_TRUE(m.Play(id, true));
  uint32_t pos = 0;
  ASSERT_TRUE(m.GetPosition(id, &pos));
  EXPECT_EQ(pos, 300u * 2);
  MixFrames(m, 1000);  // past the end: it wraps instead of stopping
  int status = 0;
  ASSERT_TRUE(m.GetStatus(id, &status));
  EXPECT_EQ(status, kAudioStatusPlaying | kAudioStatusLooping);
  ASSERT_TRUE(m.GetPosition(id, &pos));
  // 300 + 1000 = 1300, less one buffer length of 1000, is 300 again.
  EXPECT_EQ(pos, 300u * 2);
}

TEST(AudioMixer, StopKeepsThePositionAndSetPositionRewinds) {
  AudioMixer m(kOut);
  int id = m.CreateBuffer(Mono16(kOut), Constant16(1000, 1000).data(), 2000);
  ASSERT_TRUE(m.Play(id, false));
  MixFrames(m, 100);
  ASSERT_TRUE(m.Stop(id));
  EXPECT_EQ(MixFrames(m, 10)[0], 0);  // a stopped buffer is silent
  uint32_t pos = 0;
  ASSERT_TRUE(m.GetPosition(id, &pos));
  // 100 frames of two bytes. The ten frames mixed after Stop did not move it.
  EXPECT_EQ(pos, 200u);
  ASSERT_TRUE(m.SetPosition(id, 0));
  ASSERT_TRUE(m.GetPosition(id, &pos));
  EXPECT_EQ(pos, 0u);
}

TEST(AudioMixer, EightBitStereoAndSumsClipped) {
  AudioMixer m(kOut);
  AudioFormat f;
  f.channels = 2;
  f.bitsPerSample = 8;
  f.sampleRate = kOut;
  // left full positive, right full negative
  std::vector<uint8_t> data = {255, 0, 255, 0, 255, 0, 255, 0};
  int a = m.CreateBuffer(f, data.data(), data.size());
  int b = m.CreateBuffer(f, data.data(), data.size());
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  m.Play(a, true);
  std::vector<int16_t> one = MixFrames(m, 2);
  // 8-bit samples are unsigned around 128: 255 becomes 127 x 256 = 32512 and 0 becomes -32768.
  EXPECT_EQ(one[0], 127 * 256);
  EXPECT_EQ(one[1], -128 * 256);
  m.Play(b, true);
  std::vector<int16_t> two = MixFrames(m, 2);
  // Buffer a is still looping, so the sums are 65024 and -65536; they are held at the 16-bit
  // limits instead of wrapping round.
  EXPECT_EQ(two[0], 32767);
  EXPECT_EQ(two[1], -32768);
}

TEST(AudioMixer, LinearInterpolationBetweenFrames) {
  AudioMixer m(kOut);
  std::vector<uint8_t> data;
  for (int16_t v : {0, 10000, 0, 10000}) {
    data.push_back(uint8_t(v & 0xFF));
    data.push_back(uint8_t(v >> 8));
  }
  // At half the output rate the read positions are 0, 0.5, 1 and 1.5, so every second output frame
  // is the mean of two neighbours: (0 + 10000) / 2 = 5000.
  int id = m.CreateBuffer(Mono16(kOut / 2), data.data(), data.size());
  m.Play(id, false);
  std::vector<int16_t> out = MixFrames(m, 4);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], 5000);
  EXPECT_EQ(out[4], 10000);
  EXPECT_EQ(out[6], 5000);
}

TEST(AudioMixer, RefusesWhatItCannotPlay) {
  AudioMixer m(kOut);
  std::vector<uint8_t> data(64, 0);
  AudioFormat f = Mono16(kOut);
  f.channels = 3;
  EXPECT_EQ(m.CreateBuffer(f, data.data(), data.size()), 0);
  f = Mono16(kOut);
  f.bitsPerSample = 24;
  EXPECT_EQ(m.CreateBuffer(f, data.data(), data.size()), 0);
  f = Mono16(50);
  EXPECT_EQ(m.CreateBuffer(f, data.data(), data.size()), 0);
  EXPECT_EQ(m.CreateBuffer(Mono16(kOut), data.data(), 1), 0);  // no whole frame
  EXPECT_EQ(m.CreateBuffer(Mono16(kOut), nullptr, 8), 0);
  EXPECT_FALSE(m.Play(42, false));
  int s = 0;
  EXPECT_FALSE(m.GetStatus(42, &s));
  int id = m.CreateBuffer(Mono16(kOut), data.data(), 3);  // the odd byte is dropped
  ASSERT_GT(id, 0);
  m.DestroyBuffer(id);
  // Zero here also shows that the refused calls above left no buffer behind.
  EXPECT_EQ(m.BufferCount(), 0u);
  EXPECT_FALSE(m.Play(id, false));
}

}  // namespace
