// A race frame's cost: one heist of the race's 32 car slots (Liverpool, the
// busiest city: eight police cars and eight of traffic on the road) played
// by the heist runner through the OpenGL plug-in offscreen at 640 x 480, on
// Mesa's software renderer when headless, with the camera behind the car.
// Prints the median and the 5th-percentile frames per second of the drawn
// frames after the start's fade-in, and the process's peak memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "race/race_resources.h"
#include "tests/support/heist_run.h"
#include "tests/support/heist_script.h"
#include "tests/support/plugin_device.h"

namespace {

// Peak resident memory in MB (VmHWM of /proc/self/status).
double PeakMemoryMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

}  // namespace

int main() {
  if (!getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<double> frames;
  HeistOptions options;
  options.city = 9;
  options.seed = 11;
  options.glDevice = true;
  options.cameraMode = 2;
  options.limitSeconds = 60;
  options.frameSeconds = &frames;
  std::string error;
  // The game's own lines would drown the figures.
  std::fflush(stdout);
  FILE* quiet = std::freopen("/dev/null", "w", stdout);
  HeistSummary summary = RunHeist(options, {}, &error);
  ReleaseRaceResources();
  ClosePluginDevice();
  if (quiet) quiet = std::freopen("/dev/tty", "w", stdout);
  if (!error.empty()) {
    std::fprintf(stderr, "race_frame_bench: %s\n", error.c_str());
    return 1;
  }
  // The set-up's frame and the fade-in (165 frames) are not the race.
  const size_t skip = 200;
  if (frames.size() <= skip + 10) {
    std::fprintf(stderr, "race_frame_bench: only %zu frames\n", frames.size());
    return 1;
  }
  std::vector<double> race(frames.begin() + long(skip), frames.end());
  std::sort(race.begin(), race.end());
  const double median = race[race.size() / 2];
  const double slow = race[std::min(race.size() - 1, size_t(double(race.size()) * 0.95))];
  std::fprintf(stderr, "race frames: %zu (%s, %.0f virtual seconds)\n", race.size(), summary.ending.c_str(),
               summary.virtualSeconds);
  std::fprintf(stderr, "median: %.1f frames/s (%.2f ms)\n", 1.0 / median, median * 1000.0);
  std::fprintf(stderr, "5th percentile: %.1f frames/s (%.2f ms)\n", 1.0 / slow, slow * 1000.0);
  std::fprintf(stderr, "peak memory: %.0f MB\n", PeakMemoryMb());
  return 0;
}
