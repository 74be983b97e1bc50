// A WAV sample of arbitrary bytes: parsed in memory, then loaded as the game
// loads its sounds (read through the sound data path, parsed and handed to
// the mixer's dummy device), started and stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "media/sound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavInfo info;
  const char* why = nullptr;
  ParseWav(data, size, &info, &why);

  const std::string path = fuzz::Scratch() + "/sample.wav";
  fuzz::WriteFile(path, data, size);
  SoundSample sample(path.c_str());
  if (sample.IsReady()) {
    sample.SetVolume(0.5f);
    sample.Play();
    sample.SetFrequency(22050);
    sample.Stop();
  }
  return 0;
}
