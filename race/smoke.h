// The race's particles: the smoke that pours from a badly damaged car and
// the faint specks floating in the night air around the player.
//
// SmokeParticles is a glow sprite set of camera-facing puffs, one element a
// puff, whose positions are relative to the node: the race moves the node to
// the damaged car nearest the camera and lets it emit, and parks it out of
// sight when no car smokes. Puffs grow, drift, turn and fade, and an expired
// puff starts again at the emitter (or is parked while nothing emits).
// AmbientParticles are 64 points drawn round the player that come back near
// the road ahead whenever they drift out of view.
#pragma once
#include <cstdint>

#include "engine/glow_sprites.h"
#include "engine/math3d.h"

class Car;
class Camera;
class RenderDevice;
class Scene;
class Texture;
struct Material;

// A glow set with one element a particle.
class ParticleSystem : public GlowSpriteSet {
 public:
  explicit ParticleSystem(int count);
  ~ParticleSystem() override;

  virtual void Reset(float intensity) = 0;
  // One step of every particle.
  int Update() override = 0;
};

// Where an expired puff waits while nothing emits.
inline constexpr float kParkedPuff = 31337.0f;

class SmokeParticles : public ParticleSystem {
 public:
  // Loads the puff picture (Argb4444, mip chain) and sets every puff going.
  SmokeParticles(const char* path, int count, RenderDevice* device);
  ~SmokeParticles() override;

  void Reset(float intensity) override;
  int Update() override;
  void Upload(RenderDevice* device, int unused);

  float intensity = 1.0f;
  Vec3 emitterLast{0, 0, 0};  // the node's position at the previous update
  Texture* texture = nullptr;
  Material* materials = nullptr;  // one a puff
  Vec3* velocity = nullptr;
  float* age = nullptr;
  float* life = nullptr;
  float* phase = nullptr;  // 0..255, an index into the table
  float* spin = nullptr;
  Vec2* table = nullptr;   // cos, sin of k x 2 pi / 256
  int emitting = 0;
};

// The time of the last smoke update, in milliseconds of gTimer.
extern int64_t gLastSmokeUpdateMs;

inline constexpr int kAmbientParticleCount = 64;

class AmbientParticles {
 public:
  AmbientParticles();
  ~AmbientParticles();
  AmbientParticles(const AmbientParticles&) = delete;
  AmbientParticles& operator=(const AmbientParticles&) = delete;

  // One point primitive of 64 specks round player; step drifts their shimmer
  // (the race passes the frame's milliseconds x 0.1).
  int Draw(RenderDevice* device, Camera* camera, Car* player, Scene* scene, float step);

  Vec3 positions[kAmbientParticleCount];
  float phases[kAmbientParticleCount];

 private:
  Material* material_ = nullptr;
};
