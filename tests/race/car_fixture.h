// The small fixture car the physics and the collisions are checked with: a
// car whose wheels sit at (+-10, 10, +-30) in its frame, each with a tyre of
// diameter 20, a one-triangle body, and a tuning written in code, standing on
// the flat road. Any test (and any independent model of the physics step)
// can build it, drive it with Car::Step and read its speed, position and
// suspension after every step.
#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "engine/mesh.h"
#include "race/car.h"
#include "race/car_world.h"

namespace carfixture {

// A tyre whose bounding radius is 10 once Wheel::AttachTyre has welded it
// (the weld's grid takes 10.0005 to 10, three corners on the sphere).
inline MeshObject* NewTyre(float x, float y, float z) {
  MeshObject* t = MeshObject::MeshObjectWithSize(3, 1);
  t->mesh->vertices[0].position = Vec3(10.0005f, 0, 0);
  t->mesh->vertices[1].position = Vec3(0, 10.0005f, 0);
  t->mesh->vertices[2].position = Vec3(0, 0, 10.0005f);
  for (int c = 0; c < 3; ++c) t->mesh->polygons[0].vertices[c] = &t->mesh->vertices[c];
  t->mesh->ComputeNormals();
  t->position = Vec3(x, y, z);
  t->Update();
  return t;
}

// A body of one triangle across the car.
inline MeshObject* NewBody() {
  MeshObject* b = MeshObject::MeshObjectWithSize(3, 1);
  b->mesh->vertices[0].position = Vec3(-10, 5, -30);
  b->mesh->vertices[1].position = Vec3(10, 5, -30);
  b->mesh->vertices[2].position = Vec3(0, 5, 30);
  for (int c = 0; c < 3; ++c) b->mesh->polygons[0].vertices[c] = &b->mesh->vertices[c];
  b->mesh->ComputeNormals();
  b->Update();
  return b;
}

// A plain road tuning: A 2, B 0.8, E 0.035, F 20, G 0.08, H 1, I 30, J 0.15,
// K 4 (6 off the road), O 1 (front wheels driven), the slide curves of the
// demo cars and flat speed curves.
inline void FixtureTuning(CarTuning* t) {
  for (int s = 0; s < 2; ++s) {
    t->A[s] = s == 0 ? 2.0f : 1.0f;
    t->B[s] = 0.8f;
    t->E[s] = 0.035f;
    t->F[s] = 20.0f;
    t->G[s] = 0.08f;
    t->H[s] = 1.0f;
    t->I[s] = 30.0f;
    t->J[s] = 0.15f;
    t->K[s] = s == 0 ? 4.0f : 6.0f;
    t->O[s] = 1.0f;
    const float slipX[4] = {0.0f, 0.0f, 3.0f, 20.0f};
    const float longY[4] = {0.0f, 0.0f, 0.5f, 0.95f};
    const float latY[4] = {0.0f, 0.0f, 0.35f, 0.85f};
    for (int i = 0; i < 4; ++i) {
      t->P[s][i] = Vec2(slipX[i], longY[i]);
      t->S[s][i] = Vec2(slipX[i], latY[i]);
      t->C[s][i] = Vec2(float(i) * 10.0f, 0.5f);
      t->D[s][i] = Vec2(float(i) * 10.0f, 0.2f);
    }
  }
  t->notLoaded = 0;
}

struct FixtureCar {
  // The car stands on the flat road at the origin, looking along +z, at rest.
  FixtureCar() : tuning(nullptr) {
    FixtureTuning(&tuning);
    const float x[4] = {10, -10, 10, -10}, z[4] = {30, 30, -30, -30};
    for (int k = 0; k < 4; ++k) {
      tyres[k].reset(NewTyre(x[k], 10, z[k]));
      car.wheels[k].AttachTyre(tyres[k].get());
      car.wheels[k].Attach(&car);
    }
    body.reset(NewBody());
    car.AttachBody(body.get());
    car.SetTuning(&tuning);
    car.Place(Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(0, 0, 0));
  }

  CarTuning tuning;
  BasicCar car;
  // Declared after the car, so they go first and leave it on their way.
  std::unique_ptr<MeshObject> tyres[4];
  std::unique_ptr<MeshObject> body;
};

// What can be read of a car after a step.
struct StepRecord {
  Vec3 position, velocity;
  float speed;  // horizontal length of the velocity
  float suspension[4];
  float spin[4];
  int grounded[4];
};

inline StepRecord Record(const Car& car) {
  StepRecord r;
  r.position = car.position;
  r.velocity = car.velocity;
  r.speed = std::sqrt(car.velocity.x * car.velocity.x + car.velocity.z * car.velocity.z);
  for (int k = 0; k < 4; ++k) {
    r.suspension[k] = car.wheels[k].GetSuspensionHeight();
    r.spin[k] = car.wheels[k].spin;
    r.grounded[k] = car.wheels[k].IsGrounded();
  }
  return r;
}

// A race whose sounds are only noted, with a chosen slot and player car.
class QuietRace : public CarRace {
 public:
  struct Played {
    int slot;
    float volume;
  };
  int IsSoundPlaying(int slot) override {
    for (int s : playing)
      if (s == slot) return 1;
    return 0;
  }
  void PlaySound(int slot, float volume) override { played.push_back({slot, volume}); }

  std::vector<int> playing;
  std::vector<Played> played;
};

// Plugs a race in for the guard's life.
class RaceGuard {
 public:
  explicit RaceGuard(CarRace* race) { SetCarRace(race); }
  ~RaceGuard() { SetCarRace(nullptr); }
};

class RoadGuard {
 public:
  explicit RoadGuard(RoadSurface* road) { SetRoadSurface(road); }
  ~RoadGuard() { SetRoadSurface(nullptr); }
};

}  // namespace carfixture
