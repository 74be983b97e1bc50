/*
 * Holds the current road and race behind two pointers that are read through accessors. While a
 * pointer is null, the accessor returns a built-in flat road or stand-alone race, so callers get a
 * usable object in either case. The plugged-in objects are not deleted here.
 */
#include "race/car_world.h"

#include <cmath>

#include "media/sound.h"
#include "race/sound_list.h"

CarLimiter::~CarLimiter() = default;

RoadSurface::~RoadSurface() = default;

CarLimiter* RoadSurface::LimiterAt(int, int) { return nullptr; }

float FlatRoad::HeightAt(float, float) { return 0.0f; }

int FlatRoad::OffRoad() { return 0; }

namespace {
FlatRoad gFlatRoad;
RoadSurface* gRoadSurface = nullptr;
CarRace gStandAloneRace;
CarRace* gCarRace = nullptr;
}  // namespace

void SetRoadSurface(RoadSurface* road) { gRoadSurface = road; }

RoadSurface& CurrentRoadSurface() { return gRoadSurface ? *gRoadSurface : gFlatRoad; }

CarRace::~CarRace() = default;

int CarRace::CurrentCarSlot() { return currentSlot; }

Car* CarRace::PlayerCar() { return playerCar; }

float CarRace::NextRaceRandomFloat() {
  // From the initial state 2.52, x is about 4.3631, so the call returns about 0.3631.
  const double x = std::fmod(double(randomState), 100.0) * double(1.7313768f);
  randomState = float(x);
  return float(std::fmod(x, 1.0));
}

int CarRace::IsSoundPlaying(int slot) { return GetSoundSlot(slot)->IsPlaying(); }

void CarRace::PlaySound(int slot, float volume) {
  SoundSample* sample = GetSoundSlot(slot);
  sample->SetVolume(volume);
  sample->Play();
}

void SetCarRace(CarRace* race) { gCarRace = race; }

CarRace& CurrentCarRace() { return gCarRace ? *gCarRace : gStandAloneRace; }
