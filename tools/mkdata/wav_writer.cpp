/*
 * Builds PCM WAV files in memory: WriteWav converts float samples to bytes, and WriteWavBytes puts
 * the 44-byte header before them.
 */
#include "tools/mkdata/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters, without the terminating 0.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> WriteWavBytes(const WavSpec& desc, const std::vector<uint8_t>& data) {
  // Bytes for one sample of every channel: 16-bit stereo gives 4.
  uint32_t blockAlign = uint32_t(desc.channels * desc.bitsPerSample / 8);
  std::vector<uint8_t> out;
  out.reserve(44 + data.size());
  PutTag(out, "RIFF");
  // The size leaves out the first 8 bytes: 44 - 8 = 36.
  Put32(out, uint32_t(36 + data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, uint32_t(desc.channels));
  Put32(out, uint32_t(desc.sampleRate));
  Put32(out, uint32_t(desc.sampleRate) * blockAlign);
  Put16(out, blockAlign);
  Put16(out, uint32_t(desc.bitsPerSample));
  PutTag(out, "data");
  Put32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> WriteWav(const WavSpec& desc, const std::vector<float>& samples) {
  std::vector<uint8_t> data;
  data.reserve(samples.size() * size_t(desc.bitsPerSample / 8));
  for (float s : samples) {
    // NaN would pass through clamp, so non-finite samples become silence first.
    float c = std::clamp(std::isfinite(s) ? s : 0.0f, -1.0f, 1.0f);
    if (desc.bitsPerSample == 8) {
      // 8-bit samples are unsigned around 128: -1 gives 1, 1 gives 255.
      data.push_back(uint8_t(std::lround(c * 127.0f) + 128));
    } else {
      // Any other depth is written as signed 16-bit, low byte first.
      int v = int(std::lround(c * 32767.0f));
      data.push_back(uint8_t(v & 0xFF));
      data.push_back(uint8_t((v >> 8) & 0xFF));
    }
  }
  return WriteWavBytes(desc, data);
}
