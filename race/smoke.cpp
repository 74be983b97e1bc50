/*
 * Animates and draws two kinds of particles. The smoke constructor fills the arrays that run
 * beside the sprite elements, and Reset staggers the ages; from then on Update ages, drifts, turns
 * and recycles the puffs in place. Its step length comes from gLastSmokeUpdateMs, one time stamp
 * for all smoke sets, which the constructor, Reset and Update renew. The air specks have no
 * separate update: Draw moves them, puts those too far from the player back near the road, and
 * sends them as vertices.
 */
#include "race/smoke.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "race/car.h"
#include "race/race_draw.h"
#include "race/race_resources.h"

int64_t gLastSmokeUpdateMs = 0;

ParticleSystem::ParticleSystem(int count) : GlowSpriteSet(count) {}
ParticleSystem::~ParticleSystem() = default;

SmokeParticles::SmokeParticles(const char* path, int count, RenderDevice*) : ParticleSystem(count) {
  texture = gRaceTextureFiles.Make(path, Argb4444, kTextureDeviceBit | kTextureMipmaps);
  gLastSmokeUpdateMs = gTimer.ElapsedMs();
  emitterLast = Vec3(0, 0, 0);
  const int n = elementCount;
  materials = new Material[size_t(n > 0 ? n : 1)];
  velocity = new Vec3[size_t(n > 0 ? n : 1)]();
  age = new float[size_t(n > 0 ? n : 1)]();
  life = new float[size_t(n > 0 ? n : 1)]();
  phase = new float[size_t(n > 0 ? n : 1)]();
  spin = new float[size_t(n > 0 ? n : 1)]();
  for (int i = 0; i < n; ++i) {
    Material& m = materials[i];
    m.texture = texture;
    m.flags |= kMaterialTwoSided;
    m.SetBlend(4, 5);
    m.SetShadeMode(1);
    m.SetTransparency(1);
    phase[i] = float(NextRuntimeRandom() & 255);
    spin[i] = float((NextRuntimeRandom() & 3) - 2);
    // The unit is a tenth of a second, as for dt in Update, so a puff lasts from 3 to 9.9 seconds.
    life[i] = float(NextRuntimeRandom() % 70 + 30);
    GlowElement& e = elements[i];
    e.material = &m;
    e.position = Vec3(0, 0, 0);
    e.sizeFactor = 1.0f;
    e.axisU = Vec2(-1, 0);
    e.axisV = Vec2(0, 1);
  }
  // Must follow the loop above, because Reset picks each starting age below the puff's life.
  Reset(1.0f);
  SetDepthBias(-0.05f);
  emitting = 0;
  table = new Vec2[256];
  for (int k = 0; k < 256; ++k) {
    const double a = double(k) * 2.0 * 3.14159265358979323846 / 256.0;
    table[k] = Vec2(float(std::cos(a)), float(std::sin(a)));
  }
}

SmokeParticles::~SmokeParticles() {
  delete texture;
  delete[] materials;
  delete[] velocity;
  delete[] age;
  delete[] life;
  delete[] phase;
  delete[] spin;
  delete[] table;
}

void SmokeParticles::Reset(float s) {
  intensity = s;
  gLastSmokeUpdateMs = gTimer.ElapsedMs();
  for (int i = 0; i < elementCount; ++i) {
    const int r1 = NextRuntimeRandom(), r2 = NextRuntimeRandom(), r3 = NextRuntimeRandom(),
              r4 = NextRuntimeRandom(), r5 = NextRuntimeRandom();
    const float k = float(r1 & 3) * 20.0f / 255.0f;
    for (float& e : materials[i].extra) e = k;
    velocity[i] = Vec3(float(r2 & 255) * 0.002f - 0.127f, float(r3 & 255) * 0.006f,
                       float(r4 & 255) * 0.002f - 0.127f)
                      .Scale(s);
    // Random ages keep the puffs from expiring together; the test avoids a remainder by zero.
    const int whole = int(life[i]);
    age[i] = whole > 0 ? float(r5 % whole) : 0.0f;
    elements[i].sizeFactor = s * 0.4f;
    elements[i].position = Vec3(0, 0, 0);
  }
}

int SmokeParticles::Update() {
  const int64_t now = gTimer.ElapsedMs();
  // Tenths of a second: 50 ms give 0.5. The floor keeps the step positive when the clock has not
  // advanced.
  float dt = float(now - gLastSmokeUpdateMs) * 0.01f;
  if (dt < 0.000001f) dt = 0.000001f;
  // Old position minus new, added to the node-relative puffs so that smoke stays behind in the
  // world. If the node goes from x = 10 to 13, a puff at 1 moves to -2, and both mean world x =
  // 11.
  const Vec3 moved = emitterLast.Subtract(position);
  for (int i = 0; i < elementCount; ++i) {
    GlowElement& e = elements[i];
    age[i] += dt;
    if (age[i] >= life[i]) {
      e.position = emitting ? Vec3(0, 0, 0) : Vec3(kParkedPuff, kParkedPuff, kParkedPuff);
      e.sizeFactor = intensity * 0.6f;
      age[i] = 0;
    }
    phase[i] += dt * spin[i];
    e.position.AddInPlace(velocity[i].Scale(dt));
    e.position.AddInPlace(moved);
    e.sizeFactor += dt * intensity * 0.9f;
    // The phase itself is not wrapped; the mask does that, also below zero (-1 becomes 255). 64
    // entries are a quarter turn, which keeps the two axes at right angles.
    const int p = int(phase[i]);
    e.axisU = table[p & 255];
    e.axisV = table[(p + 64) & 255];
    // Opacity holds at 0.5 for the first half of the life and then falls to 0: with a life of 60,
    // age 45 gives 0.25.
    materials[i].opacity = 1.0f - std::max(age[i] / life[i], 0.5f);
  }
  emitterLast = position;
  gLastSmokeUpdateMs = now;
  return 1;
}

void SmokeParticles::Upload(RenderDevice* device, int) {
  if (device && texture) texture->Upload(device);
}

// ---- Specks in the air ----

AmbientParticles::AmbientParticles() {
  for (int i = 0; i < kAmbientParticleCount; ++i) {
    // Far above the track, so that the distance test in Draw gives the speck its first real place.
    positions[i] = Vec3(0, 999999.0f, 0);
    phases[i] = 0;
  }
  material_ = new Material;
  material_->SetShadeMode(0);
}

AmbientParticles::~AmbientParticles() { delete material_; }

int AmbientParticles::Draw(RenderDevice* device, Camera* camera, Car* player, Scene*, float a) {
  if (!device || !camera || !player) return 0;
  RaceView& view = CurrentRaceView();
  device->SetFramePhase(1);
  device->SetViewMatrix(&camera->world);
  device->SetPerspective(camera->fieldOfView, 1.0f, camera->near, camera->far);
  // The specks are world points, drawn untextured whatever came before.
  const Matrix4 identity = Matrix4::Identity();
  device->SetWorldMatrix(&identity);
  device->SetMaterial(material_);
  device->BeginPrimitive(kPrimPoints);
  const float reach = float(view.ViewDistance()) * 20.0f;
  const int blocks = view.BlockCount();
  const int playerBlock = view.CarBlock(1);
  for (int i = 0; i < kAmbientParticleCount; ++i) {
    Vec3& x = positions[i];
    float& phi = phases[i];
    if (std::sqrt(Vec3::LengthSquared(x.Subtract(player->position))) > reach) {
      phi = 6.0f * view.NextRaceRandomFloat();
      // For random values from 0 up to 1 this picks from two blocks behind the player's block to
      // one after it; 0.5 gives one behind. The clamps keep k on the track at both ends.
      int k = playerBlock + int(3.9f * view.NextRaceRandomFloat()) - 2;
      k = std::min(k, blocks - 1);
      k = std::max(k, 0);
      x = view.RoadCentreAt(k, 100.0f * view.NextRaceRandomFloat(), nullptr);
      x.y += (3.5f * view.NextRaceRandomFloat() + 2.5f) * 20.0f;
      x.x += (view.NextRaceRandomFloat() - 0.5f) * 120.0f;
      x.z += (view.NextRaceRandomFloat() - 0.5f) * 120.0f;
    }
    const float fi = float(i);
    x.AddInPlace(Vec3(std::sin(1.0494f * phi + fi) * 0.1f, std::sin(1.994f * fi + 2.2494f * phi) * 0.05f,
                      std::sin(1.294f * fi + 1.5494f * phi) * 0.1f)
                     .Scale(0.5f));
    // The index term makes later specks shimmer slightly faster, so they do not pulse in step.
    phi += (0.0003f * fi + a) * 0.0001f;
    const float b = (std::sin(phi) + 1.0f) * 0.5f;
    RenderVertex v = MakeVertex(x, 0.25f * b, 0.23f * b, 0.2f * b);
    device->AddVertex(&v);
  }
  device->AddVertex(nullptr);
  device->SetFramePhase(1);
  return 1;
}
