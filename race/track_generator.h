// Building a race's road: 140 blocks from the city's track file, the road
// section table and the race's seeded generators.
//
// A track file may pin a block to a section with its own curve and slope;
// every other block is drawn at random among the sections whose lane
// profile continues the road and that can reach the next pinned section.
// The same seed (and file) gives the same road: only NextRaceRandom and
// NextRaceRandomFloat are drawn, in a fixed order. The caller seeds them
// (SeedRaceRandomFromTrack) and owns the blocks afterwards (DeleteTrack).
#pragma once

class Scene;
class TrackConfig;

enum TrackBuildResult : int {
  kTrackFailed = 0,     // no section fits, a block did not open, a bad section
  kTrackBuilt = 1,
  kTrackAbandoned = 2,  // Esc held, or a quit message, while building
};

struct TrackBuildHooks {
  // One pump step; false when it took the quit message.
  bool (*pump)(void* user) = nullptr;
  // True while the player holds Esc.
  bool (*escHeld)(void* user) = nullptr;
  // Loads the sky dome, between laying the blocks and raising them.
  void (*loadSky)(void* user) = nullptr;
  void* user = nullptr;
};

// The window-message pump step of the race set-up, and the Esc key of the
// keyboard table: what BuildTrack uses when the hooks leave them unset.
bool RacePumpStep(void* user);
bool RaceEscHeld(void* user);

// Fills gTrackBlocks[0..139] (gBlockCount = 140), hangs the blocks in scene
// (blocks 7.. detached again at the end, for the frame loop to attach),
// moves the limiters to world space and lays the lane path. city 0..9 sets
// how much the road bends and climbs. Writes one "Open block" line a block.
// Whatever the result, the blocks made so far stay in gTrackBlocks for the
// caller's teardown (DeleteTrack); on kTrackAbandoned the race ends as on Esc.
int BuildTrack(const TrackConfig& track, int city, Scene* scene, const TrackBuildHooks* hooks = nullptr);
// Deletes the blocks of gTrackBlocks and empties it.
void DeleteTrack();
