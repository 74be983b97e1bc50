#include "race/race_world.h"

#include <vector>

#include "engine/timer.h"
#include "media/sound.h"
#include "race/car_driver.h"
#include "race/car_world.h"
#include "race/limiter.h"
#include "race/race_globals.h"
#include "race/road_geometry.h"
#include "race/sound_list.h"
#include "race/track_block.h"

namespace {

// One limiter of a block as a car meets it: which half of a divider counts
// depends on the side of the road the car being processed is on.
class BlockLimiter : public CarLimiter {
 public:
  Limiter* limiter = nullptr;
  void UpdateSide(Car*) override {
    CarDriver* d = GetCarDriver(gCurrentCarSlot);
    limiter->UpdateSide(d ? d->sideSign : 1.0f);
  }
  int IsActive() override { return limiter->active; }
  Vec3 PushOut(float x, float z) override { return limiter->PushOut(x, z); }
};

class RaceRoad : public RoadSurface {
 public:
  float HeightAt(float x, float z) override { return RoadHeightAt(x, z); }
  int OffRoad() override { return IsOffRoad(); }
  CarLimiter* LimiterAt(int block, int slot) override {
    if (block < 0 || block >= gBlockCount || slot < 0 || slot >= kLimiterSlotsPerBlock) return nullptr;
    TrackBlock* b = gTrackBlocks[block];
    if (!b || slot >= kBlockLimiterSlots || !b->limiters[slot] || !b->limiters[slot]->points) return nullptr;
    BlockLimiter& adapter = adapters_[size_t(block) * kLimiterSlotsPerBlock + size_t(slot)];
    adapter.limiter = b->limiters[slot];
    return &adapter;
  }

 private:
  std::vector<BlockLimiter> adapters_ = std::vector<BlockLimiter>(size_t(kMaxTrackBlocks) * kLimiterSlotsPerBlock);
};

// How long a crash counts as sounding when the game has no sample to play
// (no sound device, or the slot is empty): the crashes' damage is paced by
// their sounds, and a silent machine must not wreck cars faster.
constexpr int64_t kSilentCrashMs = 600;

class RaceOfCars : public CarRace {
 public:
  int CurrentCarSlot() override { return gCurrentCarSlot; }
  Car* PlayerCar() override { return gRaceCars[kPlayerSlot]; }
  float NextRaceRandomFloat() override { return ::NextRaceRandomFloat(); }
  int IsSoundPlaying(int slot) override {
    SoundSample* s = GetSoundSlot(slot);
    if (s->IsReady()) return s->IsPlaying();
    if (slot < 0 || slot >= SoundSlotCount) return 0;
    int64_t now = gTimer.ElapsedMs();
    return started[slot] >= 0 && now >= started[slot] && now - started[slot] < kSilentCrashMs ? 1 : 0;
  }
  void PlaySound(int slot, float volume) override {
    SoundSample* s = GetSoundSlot(slot);
    s->SetVolume(volume);
    s->Play();
    if (slot >= 0 && slot < SoundSlotCount) started[slot] = gTimer.ElapsedMs();
  }
  void Reset() {
    for (int64_t& t : started) t = -1;
  }
  int64_t started[SoundSlotCount];
};

RaceRoad* gRoad = nullptr;
RaceOfCars* gRace = nullptr;

}  // namespace

void ConnectRaceWorld() {
  if (!gRoad) gRoad = new RaceRoad();
  if (!gRace) gRace = new RaceOfCars();
  gRace->Reset();
  SetRoadSurface(gRoad);
  SetCarRace(gRace);
}

void DisconnectRaceWorld() {
  SetRoadSurface(nullptr);
  SetCarRace(nullptr);
}
