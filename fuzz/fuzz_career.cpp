// A save file "racing.inf" of arbitrary bytes, loaded by the career as the
// game loads it at start-up: from beside a program whose path lies in the
// scratch folder. The career is then queried and a race result entered; it
// is not saved again (the loading is what is under test).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "race/career.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile(fuzz::Scratch() + "/racing.inf", data, size);
  const std::string program = fuzz::Scratch() + "/kestrelrun";
  CareerState* career = new CareerState(program.c_str());
  career->GetController();
  career->GetDetail();
  career->GetMusicOff();
  career->GetUnlockFlags();
  career->GetSpeechOn();
  volatile size_t length = 0;
  for (const char* c = career->GetPlayerName(); *c; ++c) length = length + 1;
  for (int group = -1; group <= kHallOfFameGroups; ++group)
    for (int place = -1; place <= kHallOfFamePlaces; ++place) career->HallOfFameEntryAt(group, place);
  career->InsertHallOfFame(2, 3, 42.5f, career->GetPlayerName());
  uint8_t image[kCareerSaveSize];
  career->WriteImage(image);
  career->notInitialised = 1;  // no save on the way out
  delete career;
  return 0;
}
