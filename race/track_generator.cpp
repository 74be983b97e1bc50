#include "race/track_generator.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "media/input.h"
#include "platform/events.h"
#include "race/configs.h"
#include "race/lane_path.h"
#include "race/race_random.h"
#include "race/race_resources.h"
#include "race/road_geometry.h"
#include "race/road_tables.h"
#include "race/track_block.h"

namespace {

constexpr int kBlocks = kTrackBlockCount;
constexpr int kEscScanCode = 1;

void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

float Clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

bool InRange(int s, int lo, int hi) { return s >= lo && s <= hi; }

// How much a section follows the generator's bends (and slopes): towns and
// tunnels hardly at all, the narrow roads less than the open ones.
float BendFactor(int s) {
  if (s == 11 || s == 15) return 0.1f;
  if (InRange(s, 4, 7) || InRange(s, 30, 33) || InRange(s, 21, 26) || InRange(s, 37, 40)) return 0.4f;
  return 1.0f;
}
float SlopeFactor(int s) {
  if (s == 11 || s == 15) return 0.2f;
  if (InRange(s, 4, 7) || InRange(s, 30, 33) || InRange(s, 21, 26) || InRange(s, 37, 40)) return 0.4f;
  if (s == 43 || s == 46 || s == 47 || s == 49) return 1.5f;
  if (s == 42 || s == 44 || s == 45 || s == 48) return 2.0f;
  if (InRange(s, 50, 57)) return 0.5f;
  return 1.0f;
}

// The road of later cities winds and climbs more.
float Amplitude(int city) { return city >= 3 ? 0.5f + 0.05f * float(city - 2) : 0.5f; }

bool HasDirection(const TrackBlock* b) { return b->direction.x != 0.0f || b->direction.z != 0.0f; }

// The sections for free block i, or an empty list.
std::vector<int> Candidates(int cur, int w) {
  std::vector<int> list;
  auto pass = [&list](auto test) {
    for (int s = 0; s < kRoadSectionRows; ++s) {
      if (!test(gRoadSectionTable[s])) continue;
      // The rare pieces get in one time in ten (a draw each time they pass).
      if (IsRareSection(s) && NextRaceRandom() % 10 != 0) continue;
      list.push_back(s);
    }
  };
  if (w < -1) return list;  // a pinned section ahead that nothing leads into
  if (w >= 0 && cur == w) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] == w; });
  if (w >= 0 && cur != w && list.empty()) {
    pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] == w; });
    if (list.empty()) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur && r.lanes[1] != cur; });
  }
  if (w == -1 || list.empty()) pass([&](const RoadSectionInfo& r) { return r.lanes[0] == cur; });
  return list;
}

}  // namespace

bool RacePumpStep(void*) {
  if (!PeekAppMessage()) return true;
  AppMessage msg;
  if (!GetAppMessage(&msg)) return false;
  TranslateAppMessage(msg);
  DispatchAppMessage(msg);
  return true;
}

bool RaceEscHeld(void*) { return gKeyDownTable[kEscScanCode] != 0; }

void DeleteTrack() {
  for (TrackBlock*& b : gTrackBlocks) {
    delete b;
    b = nullptr;
  }
}

int BuildTrack(const TrackConfig& track, int city, Scene* scene, const TrackBuildHooks* hooks) {
  TrackBuildHooks h = hooks ? *hooks : TrackBuildHooks{};
  if (!h.pump) h.pump = RacePumpStep;
  if (!h.escHeld) h.escHeld = RaceEscHeld;
  gBlockCount = kBlocks;
  SetOffRoadProfileEnabled(0);
  ResetRoadHeightCache();

  for (int i = 0; i < kBlocks; ++i) {
    const int s = track.blocks[i].section;
    if (s < -1 || s >= kRoadSectionRows) {
      WriteLine("Track block " + std::to_string(i) + " names road section " + std::to_string(s) +
                ", which does not exist.");
      return kTrackFailed;
    }
  }

  // 1. The section of every block.
  int chosen[kBlocks];
  int cur = 3;
  for (int i = 0; i < kBlocks; ++i) {
    int s = track.blocks[i].section;
    if (s < 0) {
      int w = -1;
      for (int j = i + 1; j <= i + 4 && j < kBlocks; ++j)
        if (track.blocks[j].section >= 0) {
          w = gRoadSectionTable[track.blocks[j].section].lanes[0];
          break;
        }
      const std::vector<int> list = Candidates(cur, w);
      if (list.empty()) {
        WriteLine("Track block " + std::to_string(i) + ": no road section continues lane profile " +
                  std::to_string(cur) + ".");
        return kTrackFailed;
      }
      s = list[size_t(NextRaceRandom()) % list.size()];
    }
    const RoadSectionInfo& row = gRoadSectionTable[s];
    if (row.lanes[0] != cur) {
      WriteLine("Warning: Position " + std::to_string(i) + " (gblock " + std::to_string(s) +
                ") has a lane mismatch.");
      WriteLine("curlanes: " + std::to_string(cur) + " !=  block.lanes[0]: " + std::to_string(row.lanes[0]));
    }
    cur = row.lanes[1];
    chosen[i] = s;
  }

  // 2. The blocks, chained and turned.
  const float a = Amplitude(city);
  float bend = 0.0f;
  for (int i = 0; i < kBlocks; ++i) {
    if (!h.pump(h.user) || h.escHeld(h.user)) return kTrackAbandoned;
    const int s = chosen[i];
    const RoadSectionInfo& row = gRoadSectionTable[s];
    TrackBlock* block = new TrackBlock;
    gTrackBlocks[i] = block;
    block->Open(&gBlockTemplates[s], s, i, (s == 8 || s == 58) ? gStreetLightGlow2Texture : gTrafficLightGlowTexture);
    if (block->OpenFailed()) return kTrackFailed;
    if (row.plain) {
      const float r1 = NextRaceRandomFloat();
      const float r2 = NextRaceRandomFloat();
      float r = Clamp(((r1 + r2) * 0.5f - 0.5f) * a, -1.0f, 1.0f) * BendFactor(s);
      if (track.blocks[i].section >= 0) r = track.blocks[i].curve;
      r = Clamp(r, -0.35f, 0.35f);
      // The road never winds round on itself.
      if ((bend < -1.0f && r < 0.0f) || (bend > 1.0f && r > 0.0f)) r = -r;
      block->direction = Vec3::Normalized(Vec3(0.2f, 0.0f, r));
      bend += block->direction.z;
    }
    block->sideType = row.sideType;
    if (scene) block->Attach(scene);
    block->attached = 1;
    if (i > 0) block->AttachAfter(gTrackBlocks[i - 1]);
  }

  // 3., 4. The track file's border and start are the race's; then the sky.
  if (!h.pump(h.user)) return kTrackAbandoned;
  if (h.loadSky) h.loadSky(h.user);
  if (!h.pump(h.user)) return kTrackAbandoned;

  // 5. Heights, from the far end back to the start.
  float height = 0.0f;
  for (int i = kBlocks - 1; i >= 0; --i) {
    TrackBlock* block = gTrackBlocks[i];
    if (!HasDirection(block)) {
      block->Raise(height);
      continue;
    }
    float s = Clamp((2.0f * NextRaceRandomFloat() - 1.0f) * a, -0.35f, 0.35f);
    if (track.blocks[i].section >= 0) s = track.blocks[i].slope;
    s = Clamp(s, -0.7f, 0.7f) * SlopeFactor(block->section);
    // The start stays level with block 3.
    const float next = i <= 2 ? height : height + 1000.0f * s;
    block->Orient(block->direction, next, height);
    block->Raise(next);
    height = next;
  }
  if (!h.pump(h.user)) return kTrackAbandoned;

  // 6.-8. Bend, lay on the ground, weld. Every turned block that has one
  // after it is bent, the last but one too: left straight it would reach
  // only half way to the last block, whose start its turn has moved on by
  // a whole leg, and leave a hole in the road (and a jump in the lanes)
  // just past the border. The last seam is not welded: beyond it lies the
  // far-field ground, which no weld can meet.
  for (int i = 0; i <= kBlocks - 2; ++i)
    if (HasDirection(gTrackBlocks[i])) TrackBlock::Bend(i);
  for (int i = kBlocks - 1; i >= 0; --i) TrackBlock::ConformToRoad(i);
  for (int i = 0; i <= kBlocks - 3; ++i) WeldBlocks(gTrackBlocks[i], gTrackBlocks[i + 1]);
  if (!h.pump(h.user)) return kTrackAbandoned;

  // 9. Limiters to world space, once.
  for (int i = 0; i < kBlocks; ++i) {
    TrackBlock* block = gTrackBlocks[i];
    for (Limiter* l : block->limiters) {
      if (!l || !l->points) continue;
      for (int k = 0; k < l->count; ++k) {
        Vec3& p = l->points[k];
        if (!IsLimiterMarker(p)) p = p.Transformed(block->local).Add(block->position);
      }
    }
  }

  // 10. The frame loop attaches the blocks near the player.
  for (int i = 7; i < kBlocks; ++i) {
    gTrackBlocks[i]->Detach();
    gTrackBlocks[i]->attached = 0;
  }

  // 11. From now on the ground beside the road counts.
  SetOffRoadProfileEnabled(1);
  BuildLanePath();
  return kTrackBuilt;
}
