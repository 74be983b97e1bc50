// The three configuration readers (car tuning, track, track AI) on the same
// arbitrary text, and every value they answer with afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "race/configs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Scratch() + "/config.txt";
  fuzz::WriteFile(path, data, size);
  volatile float sum = 0;

  CarTuning car(path.c_str());
  for (int set = -1; set <= 2; ++set)
    for (int point = -1; point <= 4; ++point) {
      sum = sum + car.LongitudinalSlidePoint(set, point).x + car.LateralSlidePoint(set, point).y +
            car.SteeringPoint(set, point).x + car.AccelerationPoint(set, point).y;
    }

  TrackConfig track(path.c_str());
  sum = sum + float(track.StartBlock() + track.BorderBlock());

  TrackAiConfig ai(path.c_str());
  for (int block = -1; block <= kTrackTableSize; ++block) sum = sum + ai.SpeedFactorAt(block);
  return 0;
}
