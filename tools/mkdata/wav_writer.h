// WAV files in the canonical 44-byte form the game reads: "RIFF", "WAVE", a
// 16-byte "fmt " chunk with PCM data, then "data" at offset 36 and nothing
// else.
#pragma once
#include <cstdint>
#include <vector>

struct WavSpec {
  int channels = 1;        // 1 or 2
  int sampleRate = 11025;  // Hz
  int bitsPerSample = 8;   // 8 (unsigned) or 16 (signed)
};

// Samples in -1..1 (interleaved when stereo), clipped and quantised.
std::vector<uint8_t> WriteWav(const WavSpec& desc, const std::vector<float>& samples);
// Sample bytes that are already in the file's format.
std::vector<uint8_t> WriteWavBytes(const WavSpec& desc, const std::vector<uint8_t>& data);
