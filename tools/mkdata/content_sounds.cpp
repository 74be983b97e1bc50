// The demo sounds. Everything is synthesised here except the speech lines,
// which espeak-ng says when it is installed. Samples are 8-bit mono at
// 11025 Hz (the engine and siren loops are played at 10 to 30 kHz by the
// game), the music 16-bit mono at 22050 Hz; all short, as the whole data set
// is rebuilt by every build.
#include "tools/mkdata/content_sounds.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/mkdata/dataset.h"
#include "tools/mkdata/wav_writer.h"

namespace {

constexpr int kRate = 11025;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A xorshift generator: the same seed gives the same sequence, so the noise in the sounds repeats
// from build to build.
class Rng {
 public:
  // A state of zero would stay zero through all the shifts, so seed 0 is replaced by 1.
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
  // -1..1
  float Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // Takes the low 24 bits, which a float holds exactly: 0 gives -1 and the largest value gives
    // just under 1.
    return float(s_ & 0xFFFFFF) / float(0x800000) - 1.0f;
  }

 private:
  uint32_t s_;
};

// One-pole low-pass with a cut-off in Hz.
struct LowPass {
  // The share of the gap to the input that is closed with each sample. For 900 Hz at 11025 Hz it
  // is 1 - exp(-0.513), about 0.40; a higher cut-off brings it nearer 1.
  LowPass(double cutoff, int rate) : a(float(1.0 - std::exp(-2.0 * kPi * cutoff / rate))) {}
  // Keeps its last output in y, so each signal needs a filter of its own and samples must be fed
  // in order.
  float operator()(float x) { return y += a * (x - y); }
  float a;
  float y = 0;
};

// What the low-pass removes: the input minus its smoothed copy.
struct HighPass {
  HighPass(double cutoff, int rate) : lp(cutoff, rate) {}
  float operator()(float x) { return x - lp(x); }
  LowPass lp;
};

// Rounds down to whole samples, so 0.03 seconds become 330.
int Len(double seconds, int rate = kRate) { return int(seconds * rate); }

// Scales the loudest sample to peak. A silent or empty buffer is left alone, which avoids dividing
// by zero.
void Normalise(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Short fades at both ends of a one-shot sound, so it starts and stops clean.
void Fade(Samples& s, int in, int out) {
  int n = int(s.size());
  // The first and last samples become exactly 0. The checks against n keep sounds shorter than a
  // fade within their bounds; there the two ramps overlap.
  for (int i = 0; i < in && i < n; ++i) s[i] *= float(i) / in;
  for (int i = 0; i < out && i < n; ++i) s[n - 1 - i] *= float(i) / out;
}

// Noise that loops without a seam: filtered twice round so that the filter's
// state at the end meets the start.
Samples LoopedNoise(int n, double cutoff, uint32_t seed, int passes = 2) {
  Rng rng(seed);
  Samples white(n);
  for (float& v : white) v = rng.Next();
  Samples out(n);
  for (int p = 0; p < passes; ++p) {
    // The filters live across both rounds. In the first pass round one merely brings them to the
    // state they have at the end of the noise, and round two overwrites its output with the
    // settled result.
    LowPass lp1(cutoff, kRate), lp2(cutoff, kRate);
    for (int round = 0; round < 2; ++round)
      for (int i = 0; i < n; ++i) out[i] = lp2(lp1(p == 0 ? white[i] : out[i]));
  }
  return out;
}

// ---- loops ----

// The player's engine: a firing buzz on whole cycles of the loop.
Samples EngineLoop() {
  const int n = 5512;  // half a second
  Samples s(n);
  Samples rough = LoopedNoise(n, 900, 11);
  for (int i = 0; i < n; ++i) {
    // Time is counted in loops, not seconds, so any sine with a whole number of cycles per unit of
    // t closes at the seam. A change of n alters the pitch but not that property.
    double t = double(i) / n;  // one loop = 1
    double v = 0;
    const double amps[] = {1.0, 0.7, 0.55, 0.35, 0.25, 0.15};
    // Six harmonics of 30 cycles per loop, about 60 Hz when played at kRate. The phase offset h *
    // 0.7 keeps their peaks from all falling together.
    for (int h = 1; h <= 6; ++h) v += amps[h - 1] * std::sin(2 * kPi * 30 * h * t + h * 0.7);
    // Swells the volume between 0.5 and 1, 60 times per loop; also a whole number, for the seam.
    double firing = 0.75 + 0.25 * std::sin(2 * kPi * 60 * t);
    s[i] = float(v * firing + rough[i] * 1.2);
  }
  Normalise(s, 0.8f);
  return s;
}

// Tyres and wind at speed.
Samples HighSpeedLoop() {
  const int n = kRate;
  Samples s = LoopedNoise(n, 1800, 23);
  // A brighter layer, filtered in a single pass with a higher cut-off.
  Samples hiss = LoopedNoise(n, 4000, 29, 1);
  for (int i = 0; i < n; ++i) s[i] = s[i] + 0.3f * hiss[i];
  Normalise(s, 0.6f);
  return s;
}

// Idle rumble at low speed.
Samples LowSpeedLoop() {
  const int n = kRate;
  Samples s = LoopedNoise(n, 300, 31);
  // Dividing by n gives exactly 45 cycles per loop, so the rumble closes at the seam like the
  // noise under it.
  for (int i = 0; i < n; ++i) s[i] += 0.4f * float(std::sin(2 * kPi * 45 * i / double(n)));
  Normalise(s, 0.6f);
  return s;
}

// Two-tone sirens and wails of one second, each tone on whole cycles so the
// loop has no seam.
Samples SirenLoop(int variant) {
  // 11024 samples, which split into two halves of 5512.
  const int n = kRate - 1;  // even, so both halves are whole
  const int half = n / 2;
  Samples s(n);
  if (variant < 2) {
    // At half a second each, 225 and 300 cycles are about 450 and 600 Hz; variant 1 uses about 360
    // and 480 Hz.
    int k1 = variant == 0 ? 225 : 180;  // cycles per half second
    int k2 = variant == 0 ? 300 : 240;
    for (int i = 0; i < n; ++i) {
      int k = i < half ? k1 : k2;
      // The sample count restarts with the second tone, so both tones begin at phase zero and end
      // on a whole cycle; the change between them makes no jump.
      int j = i < half ? i : i - half;
      double x = std::sin(2 * kPi * k * j / double(half));
      s[i] = float(0.7 * x + 0.3 * x * x * x);
    }
  } else {
    // Wail: f = f0 + d sin(2 pi t), phase closes after one second.
    double f0 = variant == 2 ? 700 : 560, d = variant == 2 ? 250 : 180;
    for (int i = 0; i < n; ++i) {
      double t = double(i) / n;  // the loop is "one second"
      // The integral of the frequency above. At t = 1 the cosine term is back at zero and f0 whole
      // cycles have passed, so f0 must be a whole number; d may be any value.
      double phase = 2 * kPi * (f0 * t + d / (2 * kPi) * (1 - std::cos(2 * kPi * t)));
      double x = std::sin(phase);
      s[i] = float(0.8 * x + 0.2 * std::sin(2 * phase));
    }
  }
  Normalise(s, 0.7f);
  return s;
}

// ---- one-shot sounds ----

Samples Click() {
  Samples s(Len(0.03));
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    // The decay brings the tone down to about 0.005 of its start by the end of the 0.03 seconds.
    s[i] = float(std::sin(2 * kPi * 2200 * t) * std::exp(-t * 180));
  }
  Normalise(s, 0.8f);
  Fade(s, 4, 30);
  return s;
}

Samples MenuLeave() {
  Samples s(Len(0.3));
  double phase = 0;
  Rng rng(5);
  LowPass lp(2500, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double f = 1200 * std::exp(-t * 5);
    // The phase is summed step by step because the frequency changes: it falls from 1200 Hz to
    // about 268 Hz over the 0.3 seconds.
    phase += 2 * kPi * f / kRate;
    s[i] = float((std::sin(phase) * 0.7 + lp(rng.Next()) * 0.6) * std::exp(-t * 7));
  }
  Normalise(s, 0.7f);
  Fade(s, 40, 200);
  return s;
}

// Adds up several impacts, each a burst of filtered noise with a 70 Hz thud and, for metal, two
// ringing tones. They share one generator and one filter, so each impact gets fresh noise. impacts
// must be at least 1 for any sound to come out.
Samples Crash(double seconds, double cutoff, int impacts, uint32_t seed, bool metal) {
  Samples s(Len(seconds));
  Rng rng(seed);
  LowPass lp(cutoff, kRate);
  int n = int(s.size());
  for (int k = 0; k < impacts; ++k) {
    // Spreads the starts over the first half so the last impact has time to ring out: three
    // impacts begin at 0, n/6 and n/3.
    int start = k * n / (impacts * 2);
    // Later impacts are quieter, 1, 0.625 and about 0.45, and the decay below makes them shorter
    // too.
    double gain = 1.0 / (1 + k * 0.6);
    for (int i = start; i < n; ++i) {
      double t = double(i - start) / kRate;
      double e = std::exp(-t * (8 + 4 * k));
      double v = lp(rng.Next()) * 2.5 + std::sin(2 * kPi * 70 * t) * std::exp(-t * 25);
      if (metal) v += 0.3 * (std::sin(2 * kPi * 1370 * t) + std::sin(2 * kPi * 2150 * t)) * std::exp(-t * 5);
      s[i] += float(v * e * gain);
    }
  }
  Normalise(s, 0.9f);
  Fade(s, 8, Len(0.05));
  return s;
}

Samples HardLanding() {
  Samples s(Len(0.3));
  Rng rng(17);
  LowPass lp(500, kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    s[i] = float((std::sin(2 * kPi * 65 * t) + lp(rng.Next()) * 1.5) * std::exp(-t * 14));
  }
  Normalise(s, 0.9f);
  Fade(s, 8, 300);
  return s;
}

// Ambient sounds of the city.
Samples Ambient(int which) {
  Samples s;
  switch (which) {
    case 0: {  // a dog barking twice
      s.resize(Len(0.7));
      Rng rng(41);
      LowPass lp(1200, kRate);
      for (int bark = 0; bark < 2; ++bark) {
        // The second bark starts at 0.32 seconds and ends at 0.48, well inside the 0.7 second
        // buffer.
        int start = Len(0.32 * bark);
        for (int i = 0; i < Len(0.16); ++i) {
          double t = double(i) / kRate;
          double env = std::sin(kPi * t / 0.16);
          // f is multiplied by t in the sine, so the pitch heard falls twice as fast as f itself:
          // from 480 Hz to about 192 Hz at the end of a bark.
          double f = 480 - 900 * t;
          s[start + i] += float(env * (std::sin(2 * kPi * f * t) * 0.7 + lp(rng.Next()) * 0.8));
        }
      }
      break;
    }
    case 1: {  // a car horn far off
      s.resize(Len(0.5));
      LowPass lp(1500, kRate);
      for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        double x = std::sin(2 * kPi * 392 * t) + std::sin(2 * kPi * 494 * t);
        // The tanh flattens the two tones into a harsh horn sound; the low-pass then takes off the
        // top, as distance would.
        s[i] = lp(float(std::tanh(3 * x)));
      }
      break;
    }
    case 2: {  // bird chirps
      s.resize(Len(0.45));
      for (int c = 0; c < 3; ++c) {
        int start = Len(0.14 * c);
        double phase = 0;
        for (int i = 0; i < Len(0.07); ++i) {
          double t = double(i) / kRate;
          // Each chirp rises from 2600 to about 3580 Hz, below the 5512 Hz that this sample rate
          // can carry.
          phase += 2 * kPi * (2600 + 14000 * t) / kRate;
          s[start + i] += float(std::sin(phase) * std::sin(kPi * t / 0.07));
        }
      }
      break;
    }
    case 3: {  // a siren in the distance
      s.resize(Len(0.9));
      double phase = 0;
      LowPass lp(900, kRate);
      for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // The pitch swings between 450 and 850 Hz, about one full swing in the 0.9 seconds, while
        // the envelope below rises from silence and falls back.
        phase += 2 * kPi * (650 + 200 * std::sin(2 * kPi * 1.1 * t)) / kRate;
        s[i] = lp(float(std::sin(phase) * std::sin(kPi * t / 0.9)));
      }
      break;
    }
    default: {  // a metal clank
      s.resize(Len(0.5));
      const double partials[] = {523, 1311, 2037, 2890};
      for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        // The partials are not multiples of one another, which sounds like metal, and higher ones
        // die away faster: rates 6, 10, 14 and 18.
        for (int p = 0; p < 4; ++p) v += std::sin(2 * kPi * partials[p] * t) * std::exp(-t * (6 + 4 * p));
        s[i] = float(v);
      }
      break;
    }
  }
  Normalise(s, 0.7f);
  Fade(s, 20, 200);
  return s;
}

// ---- speech ----

// Runs espeak-ng and returns its WAV output, empty when it cannot run.
std::vector<uint8_t> RunEspeak(const std::string& text) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    // The pipe becomes the child's standard output; its two original descriptors are no longer
    // needed after that and are closed below.
    dup2(fds[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    close(fds[0]);
    close(fds[1]);
    // The text is passed as one argument without a shell, so its blanks, apostrophes and
    // exclamation marks need no quoting.
    const char* argv[] = {"espeak-ng", "--stdout", "-z", "-v", "en-gb", "-s", "165", "-p", "40", text.c_str(), nullptr};
    execvp(argv[0], const_cast<char* const*>(argv));
    // Reached when the program could not be started. _exit skips the exit handlers and output
    // buffers copied from the parent, which would otherwise run or be flushed twice.
    _exit(127);
  }
  // The parent must close its copy of the write end, or read would never report the end of the
  // output.
  close(fds[1]);
  std::vector<uint8_t> out;
  uint8_t buf[8192];
  for (;;) {
    ssize_t r = read(fds[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
    if (out.size() > (8u << 20)) break;  // no line of ours is that long
  }
  // Closed before the wait: after an early break the child may still be blocked on a full pipe,
  // and without this it would not end and neither would the wait.
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit status of 127 from the child lands here, as does an end by a signal.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out;
}

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// 16-bit mono PCM of a WAV file (chunks searched), resampled to kRate.
Samples DecodeSpeech(const std::vector<uint8_t>& wav) {
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0) return {};
  int rate = 0, channels = 0, bits = 0;
  size_t pos = 12;
  while (pos + 8 <= wav.size()) {
    uint32_t size = Le32(wav.data() + pos + 4);
    const uint8_t* body = wav.data() + pos + 8;
    size_t avail = wav.size() - pos - 8;
    if (std::memcmp(wav.data() + pos, "fmt ", 4) == 0 && avail >= 16) {
      // Format 1 is plain PCM; anything else is given up on.
      if (Le16(body) != 1) return {};
      channels = Le16(body + 2);
      rate = int(Le32(body + 4));
      bits = Le16(body + 14);
    } else if (std::memcmp(wav.data() + pos, "data", 4) == 0) {
      // bits is still 0 if no fmt chunk came before the data, so that case returns empty here as
      // well.
      if (bits != 16 || channels < 1 || rate <= 0) return {};
      size_t bytes = std::min<size_t>(size, avail);  // streamed output has no true size
      size_t frames = bytes / size_t(2 * channels);
      Samples in(frames);
      // Steps over whole frames and reads the first channel of each.
      for (size_t i = 0; i < frames; ++i) in[i] = int16_t(Le16(body + i * 2 * channels)) / 32768.0f;
      // Resample by linear interpolation through a low-pass at the new Nyquist.
      LowPass aa(kRate * 0.45, rate);
      for (float& v : in) v = aa(v);
      // The length changes with the ratio of the rates: 22050 frames at 22050 Hz become 11025.
      // With no frames the loop below does not run, so frames - 1 is not used, and the empty
      // result leads to Babble.
      size_t outFrames = size_t(double(frames) * kRate / rate);
      Samples out(outFrames);
      for (size_t i = 0; i < outFrames; ++i) {
        double x = double(i) * rate / kRate;
        size_t j = size_t(x);
        double t = x - j;
        // Both indices are held to the last frame, as the final output sample may have no
        // right-hand neighbour.
        float a = in[std::min(j, frames - 1)], b = in[std::min(j + 1, frames - 1)];
        out[i] = float(a + (b - a) * t);
      }
      return out;
    }
    // Chunks are padded to an even length, and the pad byte is not counted in size.
    pos += 8 + size_t(size) + (size & 1);
  }
  return {};
}

// One tone per syllable with a falling pitch: the stand-in when there is no
// speech synthesiser.
Samples Babble(const std::string& text) {
  int syllables = 0;
  bool inVowel = false;
  for (char c : text) {
    // strchr also finds the terminating zero of its list, hence the extra test of c.
    bool vowel = std::strchr("aeiouyAEIOUY", c) != nullptr && c != 0;
    // Counts runs of vowels rather than vowels, so "You" is one syllable and "Go, go, go!" makes
    // three.
    if (vowel && !inVowel) ++syllables;
    inVowel = vowel;
  }
  // At least one tone comes out even for a text without vowels, and long lines stop at 16.
  syllables = std::clamp(syllables, 1, 16);
  const int syl = Len(0.13), gap = Len(0.04);
  Samples s(size_t(syllables * (syl + gap)));
  double phase = 0;
  for (int k = 0; k < syllables; ++k) {
    // The pitch sinks along the line with every second syllable raised by 12 Hz: four syllables
    // give 150, 152, 130 and 132 Hz.
    double f0 = 150 - 40.0 * k / syllables + (k % 2 ? 12 : 0);
    for (int i = 0; i < syl; ++i) {
      double t = double(i) / syl;
      phase += 2 * kPi * f0 / kRate;
      double v = std::sin(phase) + 0.5 * std::sin(phase * 5.3) + 0.3 * std::sin(phase * 9.1);
      // The half sine brings each syllable up from silence and back; the gap after it keeps the
      // zeros the buffer was created with.
      s[size_t(k * (syl + gap) + i)] = float(v * std::sin(kPi * t));
    }
  }
  return s;
}

// Replaces s with a narrow-band, overdriven version between two noise clicks, so the result is
// about 0.1 seconds longer.
void RadioVoice(Samples& s) {
  HighPass hp(350, kRate);
  LowPass lp(2800, kRate);
  Rng rng(77);
  // The tanh limits loud speech to between -1 and 1, and a faint hiss is laid over it. Without the
  // high-pass first, low tones would dominate the distortion.
  for (float& v : s) v = float(std::tanh(2.5 * lp(hp(v)))) + 0.02f * rng.Next();
  // Squelch clicks before and after.
  Samples click(Len(0.05));
  // Noise fading in a straight line from 0.6 to nearly nothing; the same click is used at both
  // ends.
  for (size_t i = 0; i < click.size(); ++i) click[i] = rng.Next() * 0.6f * float(1.0 - double(i) / click.size());
  Samples out(click);
  out.insert(out.end(), s.begin(), s.end());
  out.insert(out.end(), click.begin(), click.end());
  s.swap(out);
}

// ---- music ----

// Two bars at 120 beats a minute: bass, kick, hats and a pad over four chords.
std::vector<uint8_t> MusicWav() {
  const int rate = 22050;
  const double beat = 0.5;
  const int n = int(8 * beat * rate);
  Samples s(n);
  const double roots[4] = {110.0, 87.31, 130.81, 98.0};  // A, F, C, G
  Rng rng(99);
  for (int i = 0; i < n; ++i) {
    double t = double(i) / rate;
    int b = int(t / beat);
    double tb = t - b * beat;                // time in the beat
    // A chord lasts two beats, one second, so the four roots fill the 8 beats once.
    double root = roots[(b / 2) % 4];
    double v = 0;
    // Bass on every half beat, decaying before the next.
    double th = std::fmod(t, beat / 2);
    // The decay restarts every quarter of a second and has dropped to about a tenth by then.
    v += 0.5 * std::sin(2 * kPi * root * t) * std::exp(-th * 9);
    // Kick on each beat.
    v += 0.8 * std::sin(2 * kPi * (50 + 120 * std::exp(-tb * 30)) * tb) * std::exp(-tb * 14);
    // Hats off the beat.
    double toff = std::fmod(t + beat / 2, beat);
    // toff is zero halfway through each beat, so the noise bursts fall between the kicks.
    v += 0.12 * rng.Next() * std::exp(-toff * 60);
    // Pad: the chord's fifth and octave, soft.
    double tc = std::fmod(t, 2 * beat);
    // Twice the root is its octave, and three times the root is the fifth above that.
    double pad = std::sin(2 * kPi * root * 2 * t) + std::sin(2 * kPi * root * 3 * t) * 0.6;
    // Fades the pad in and out over an eighth of a second at each chord, so the change of root is
    // not heard as a click in it.
    v += 0.12 * pad * std::min(1.0, tc * 8) * std::min(1.0, (2 * beat - tc) * 8);
    s[i] = float(v);
  }
  Normalise(s, 0.8f);
  WavSpec desc;
  desc.sampleRate = rate;
  desc.bitsPerSample = 16;
  return WriteWav(desc, s);
}

// Packs samples made at kRate as 8-bit WAV; used for everything but the music.
std::vector<uint8_t> Wav8(const Samples& s) {
  WavSpec desc;
  desc.sampleRate = kRate;
  desc.bitsPerSample = 8;
  return WriteWav(desc, s);
}

// key ties a line to its path in DemoSoundTable, and radio sends it through RadioVoice.
struct SpeechLine {
  const char* key;
  const char* text;
  bool radio;
};
const SpeechLine kSpeech[] = {
    {"SP", "Pick your wheels.", false},
    {"SQ", "Right then. Let's go to work.", false},
    {"SR", "Go, go, go!", false},
    {"SS", "Police! Pull over now!", true},
    {"ST", "You're nicked, sunshine.", true},
    {"SU", "Job done. Nice one.", false},
    {"VA", "All units, stolen vehicle heading for the county line.", true},
    {"VB", "Suspect is driving like a maniac.", true},
    {"VC", "Roadblock is in position.", true},
    {"VD", "Requesting back up, over.", true},
    {"VE", "Stay on him, do not lose him.", true},
    {"VF", "Air support is on the way.", true},
    {"VG", "He has gone through a red light.", true},
    {"VH", "Cheat accepted.", false},
};

}  // namespace

// The single list of keys and paths, built on the first call. The list file and AddSoundData both
// read it, so they agree on where each sample lies. Keys must be unique, and each path must begin
// with "zd.dat/", which AddSoundData cuts off by length.
const std::vector<DemoSound>& DemoSoundTable() {
  static const std::vector<DemoSound> table = {
      {"S1", "zd.dat/sound/engine.wav"},    {"S6", "zd.dat/sound/click.wav"},
      {"S7", "zd.dat/sound/menuout.wav"},   {"S8", "zd.dat/sound/fastroll.wav"},
      {"S9", "zd.dat/sound/slowroll.wav"},  {"SB", "zd.dat/sound/amb_dog.wav"},
      {"SC", "zd.dat/sound/amb_horn.wav"},  {"SD", "zd.dat/sound/amb_bird.wav"},
      {"SE", "zd.dat/sound/amb_siren.wav"}, {"SF", "zd.dat/sound/amb_clank.wav"},
      {"SG", "zd.dat/sound/landing.wav"},   {"SI", "zd.dat/sound/crash_l1.wav"},
      {"SJ", "zd.dat/sound/crash_m1.wav"},  {"SK", "zd.dat/sound/crash_m2.wav"},
      {"SL", "zd.dat/sound/crash_h.wav"},   {"SO", "zd.dat/sound/crash_l2.wav"},
      {"SP", "zd.dat/sound/sp_select.wav"}, {"SQ", "zd.dat/sound/sp_enter.wav"},
      {"SR", "zd.dat/sound/sp_go.wav"},     {"SS", "zd.dat/sound/sp_near.wav"},
      {"ST", "zd.dat/sound/sp_caught.wav"}, {"SU", "zd.dat/sound/sp_done.wav"},
      {"SW", "zd.dat/sound/siren1.wav"},    {"SX", "zd.dat/sound/siren2.wav"},
      {"SY", "zd.dat/sound/siren3.wav"},    {"SZ", "zd.dat/sound/siren4.wav"},
      {"VA", "zd.dat/sound/radio1.wav"},    {"VB", "zd.dat/sound/radio2.wav"},
      {"VC", "zd.dat/sound/radio3.wav"},    {"VD", "zd.dat/sound/radio4.wav"},
      {"VE", "zd.dat/sound/radio5.wav"},    {"VF", "zd.dat/sound/radio6.wav"},
      {"VG", "zd.dat/sound/radio7.wav"},    {"VH", "zd.dat/sound/cheat.wav"},
  };
  return table;
}

std::string DemoSoundListText() {
  std::string text =
      "Kestrel Run sound list\r\n"
      "Only lines that start with a dash count: -S<key> or -V<key>, a blank,\r\n"
      "then the sample's path from the fifth character on.\r\n";
  // With a two-character key, the dash, key and blank take four characters, so the path starts at
  // the fifth as the header demands. A longer key would shift it.
  for (const DemoSound& d : DemoSoundTable()) text += "-" + d.key + " " + d.path + "\r\n";
  for (int i = 1; i <= 6; ++i) text += "-F" + std::to_string(i) + " " + std::to_string(i * 10) + "\r\n";
  return text;
}

std::vector<uint8_t> SpeechWav(const std::string& text, bool radio, bool allowEspeak) {
  Samples s;
  // When the environment variable is set, or allowEspeak is false, no process is started and the
  // line is babbled, whatever is installed.
  if (allowEspeak && !std::getenv("KR_MKDATA_NO_SPEECH")) s = DecodeSpeech(RunEspeak(text));
  if (s.empty()) s = Babble(text);
  // Must come before the next two steps: it adds clicks and changes the level, so scaling and
  // fades have to work on the finished sound.
  if (radio) RadioVoice(s);
  Normalise(s, 0.85f);
  Fade(s, 30, 100);
  return Wav8(s);
}

void AddSoundData(DataSet& data) {
  data.AddText("zd.dat", "esound.txt", DemoSoundListText());
  auto add = [&](const std::string& key, std::vector<uint8_t> wav) {
    for (const DemoSound& d : DemoSoundTable())
      if (d.key == key) data.Add("zd.dat", d.path.substr(std::strlen("zd.dat/")), std::move(wav));
  };
  add("S1", Wav8(EngineLoop()));
  add("S6", Wav8(Click()));
  add("S7", Wav8(MenuLeave()));
  add("S8", Wav8(HighSpeedLoop()));
  add("S9", Wav8(LowSpeedLoop()));
  const char* ambient[] = {"SB", "SC", "SD", "SE", "SF"};
  // The position in the list is the number Ambient switches on, so the order of the keys decides
  // which sound each one gets.
  for (int i = 0; i < 5; ++i) add(ambient[i], Wav8(Ambient(i)));
  add("SG", Wav8(HardLanding()));
  add("SI", Wav8(Crash(0.35, 2500, 1, 101, false)));
  add("SJ", Wav8(Crash(0.55, 1800, 2, 102, true)));
  add("SK", Wav8(Crash(0.6, 1400, 2, 103, false)));
  add("SL", Wav8(Crash(0.9, 1200, 3, 104, true)));
  add("SO", Wav8(Crash(0.3, 3200, 1, 105, true)));
  // Counts up from 'W', giving SW, SX, SY and SZ for siren variants 0 to 3.
  for (int i = 0; i < 4; ++i) add(std::string("S") + char('W' + i), Wav8(SirenLoop(i)));
  for (const SpeechLine& line : kSpeech) add(line.key, SpeechWav(line.text, line.radio));
  // Added directly, since the music has no key in the table and does not appear in the sound list.
  data.Add("zd.dat", "music.wav", MusicWav());
}
