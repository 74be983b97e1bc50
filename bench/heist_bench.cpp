// How fast a heist runs headless: whole heists on autopilot through the
// recording device, timed on the wall clock against the virtual time they
// simulated. Prints simulated heist seconds per wall-clock second.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/heist_run.h"

int main() {
  // The race's own lines go to standard error; the figures to standard output.
  std::fflush(stdout);
  int out = dup(1);
  dup2(2, 1);
  FILE* figures = fdopen(out, "w");
  if (!PrepareHeists()) {
    std::printf("heist_bench: the race resources did not load\n");
    return 1;
  }
  const int cities[] = {0, 4, 9};
  double simulated = 0, wall = 0;
  long frames = 0, steps = 0;
  for (int city : cities) {
    HeistOptions o;
    o.city = city;
    o.car = 1;
    o.seed = 7;
    o.limitSeconds = 300;
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    HeistSummary s = RunHeist(o, {}, &error);
    double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!error.empty()) {
      std::printf("heist_bench: %s\n", error.c_str());
      return 1;
    }
    std::fprintf(stderr, "city %d: %s, %.1f s simulated in %.2f s\n", city, s.ending.c_str(), s.virtualSeconds, w);
    simulated += s.virtualSeconds;
    wall += w;
    frames += s.frames;
    steps += s.steps;
  }
  std::fprintf(figures,
               "heist (recording device): %.1f simulated heist seconds per wall-clock second "
               "(%.0f s in %.2f s; %ld frames, %ld physics steps)\n",
               simulated / wall, simulated, wall, frames, steps);
  std::fclose(figures);
  return 0;
}
