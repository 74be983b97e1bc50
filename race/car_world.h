// What a car asks of the world around it while it moves and crashes: the
// road under its wheels and the limiters beside it (RoadSurface), and the race
// it takes part in (CarRace: which car slot is being processed, the player's
// car, the race's random numbers and the crash and landing sounds).
//
// The road and the race plug their own objects in with SetRoadSurface and
// SetCarRace. Until they do, a car drives on a flat road (height 0
// everywhere, never off the road, no limiters) as the player's car of a race
// of its own, so the cars can be built, driven and crashed by themselves.
#pragma once
#include "engine/math3d.h"

class Car;

// One limiter of a track block as a car's collision rectangle meets it.
class CarLimiter {
 public:
  virtual ~CarLimiter();
  // Notes which side of the limiter the car is on.
  virtual void UpdateSide(Car* car) = 0;
  // 1 while the limiter takes part in collisions.
  virtual int IsActive() = 0;
  // How far a point (x, z) must move to leave the limiter: (0, 0, 0) when it
  // does not touch it.
  virtual Vec3 PushOut(float x, float z) = 0;
};

inline constexpr int kLimiterSlotsPerBlock = 8;

// The ground the wheels stand on. Heights are asked for the car slot that is
// being processed (CarRace::CurrentCarSlot).
class RoadSurface {
 public:
  virtual ~RoadSurface();
  // The ground height at (x, z).
  virtual float HeightAt(float x, float z) = 0;
  // 1 when the last HeightAt found its point off the road, else 0.
  virtual int OffRoad() = 0;
  // The limiter in slot 0..7 of a track block; null for an empty slot or a
  // block that does not exist.
  virtual CarLimiter* LimiterAt(int block, int slot);
};

// Height 0 everywhere and always on the road.
class FlatRoad : public RoadSurface {
 public:
  float HeightAt(float x, float z) override;
  int OffRoad() override;
};

// Null puts the flat road back.
void SetRoadSurface(RoadSurface* road);
RoadSurface& CurrentRoadSurface();

inline constexpr int kPlayerCarSlot = 1;

// The race the cars take part in.
class CarRace {
 public:
  virtual ~CarRace();
  // The car slot being processed; the player's is kPlayerCarSlot.
  virtual int CurrentCarSlot();
  // The player's car (slot 1), or null when there is none.
  virtual Car* PlayerCar();
  // The race's chaotic generator: x = fmod(state, 100) x 1.7313768, the
  // state becomes x as a float, the result is fmod(x, 1) from x at full
  // precision.
  virtual float NextRaceRandomFloat();
  // The sound slots (see race/sound_list.h).
  virtual int IsSoundPlaying(int slot);
  virtual void PlaySound(int slot, float volume);

  int currentSlot = kPlayerCarSlot;
  Car* playerCar = nullptr;
  float randomState = 2.52f;
};

// Null puts the stand-alone race back.
void SetCarRace(CarRace* race);
CarRace& CurrentCarRace();
