// Prints how long it takes to build a city's road (140 blocks: sections
// chosen, opened, turned, raised, bent, laid on the ground, welded, the lane
// path laid) and how long one ground-height query takes, on the demo data.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "media/data_path.h"
#include "race/configs.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/road_geometry.h"
#include "race/track_block.h"
#include "race/track_generator.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  SetDataFolder(KR_BIN_DIR);
  // The "Open block" lines of 140 blocks a road would drown the figures.
  std::fflush(stdout);
  const int savedOut = dup(1), null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 1);
  const int preload = PreloadRoadSections();
  if (preload != 1) {
    std::fprintf(stderr, "road_bench: the road sections of %s did not load\n", KR_BIN_DIR);
    return 1;
  }
  TrackBuildHooks hooks;
  hooks.pump = [](void*) { return true; };
  hooks.escHeld = [](void*) { return false; };

  constexpr int kRuns = 5;
  double total = 0, worst = 0;
  for (int city = 0; city < kCityCount; ++city) {
    TrackConfig track(TrackConfigPath(city));
    for (int run = 0; run < kRuns; ++run) {
      DeleteTrack();
      SeedRaceRandomFromTrack(track.seed);
      const auto t0 = std::chrono::steady_clock::now();
      const int built = BuildTrack(track, city, nullptr, &hooks);
      const double s = Seconds(std::chrono::steady_clock::now() - t0);
      if (built != kTrackBuilt) return 1;
      total += s;
      if (s > worst) worst = s;
    }
  }

  // Height queries along the road of the last city, each at a new point
  // (the one-entry cache never answers), on the block under the point.
  constexpr int kQueries = 2000000;
  double sum = 0;
  const auto q0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kQueries; ++i) {
    const int block = (i / 1000) % 138;
    const TrackBlock* b = gTrackBlocks[block];
    const float x = b->position.x + float(i % 1000) * 0.7f, z = b->position.z + float(i % 37) * 11.0f - 200.0f;
    sum += RoadHeightAtBlock(block, x, z);
  }
  const double q = Seconds(std::chrono::steady_clock::now() - q0);
  DeleteTrack();
  ReleaseRaceResources();

  std::fflush(stdout);
  if (savedOut >= 0) dup2(savedOut, 1);
  std::printf("road_bench: building a city's road (140 blocks): %.1f ms on average, %.1f ms at worst (%d runs)\n",
               total / (kCityCount * kRuns) * 1000.0, worst * 1000.0, kCityCount * kRuns);
  std::printf("road_bench: one road-height query: %.1f ns (%d queries, checksum %.0f)\n", q / kQueries * 1e9,
               kQueries, sum);
  return 0;
}
