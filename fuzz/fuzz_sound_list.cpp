// A sound list of arbitrary bytes, loaded as "zd.dat/esound.txt" is: every
// slot it names gets its sample (two real WAV files lie in the scratch
// folder as "s1.wav" and "s2.wav"), and every slot is asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "media/data_path.h"
#include "media/sound.h"
#include "race/sound_list.h"
#include "tools/mkdata/wav_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDataFolder(fuzz::Scratch());
    WavSpec mono;
    fuzz::WriteFile(fuzz::Scratch() + "/s1.wav", WriteWav(mono, {0.0f, 0.5f, -0.5f, 0.25f}));
    WavSpec stereo;
    stereo.channels = 2;
    stereo.bitsPerSample = 16;
    stereo.sampleRate = 22050;
    fuzz::WriteFile(fuzz::Scratch() + "/s2.wav", WriteWav(stereo, {0.1f, -0.1f, 0.2f, -0.2f}));
    return true;
  }();
  (void)ready;
  fuzz::WriteFile(fuzz::Scratch() + "/esound.txt", data, size);
  LoadSoundList("esound.txt");
  for (int slot = -1; slot <= SoundSlotCount; ++slot) GetSoundSlot(slot)->IsReady();
  StopAllSounds();
  return 0;
}
