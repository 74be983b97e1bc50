// The sky behind the race: a textured dome with drifting clouds and a moon
// glow, drawn first in every frame with its own camera that turns with the
// race camera but never moves, so the sky is always infinitely far away.
//
// The dome is "vk.dat/sky/sky.3ds" (mesh 0). Its first map becomes the sky
// picture, whose coordinates drift with the phase, and its second map the
// cloud picture, added on top with the coordinates the model gave.
#pragma once
#include <vector>

#include "engine/math3d.h"

class Camera;
class GlowSpriteSet;
class Light;
class RenderDevice;
class Scene;
class Texture;
class ThreeDSModel;
struct Material;
struct MeshData;
class MeshObject;

class SkyDome {
 public:
  SkyDome() = default;
  // Release.
  ~SkyDome();
  SkyDome(const SkyDome&) = delete;
  SkyDome& operator=(const SkyDome&) = delete;

  // Loads the dome model and the three pictures (the moon may be null). A
  // dome model that does not load leaves the dome empty: it draws nothing.
  void Load(const char* skyPath, const char* cloudPath, const char* moonPath, const Vec3& moonDirection);
  void Upload(RenderDevice* device);
  // Drifts the clouds by phase, turns the dome camera like camera and draws
  // the dome without the depth test. 0 for an empty dome, else 1.
  int Draw(RenderDevice* device, Camera* camera, float phase, int day);
  // Frees everything the dome holds (model, pictures, camera, moon glow, the
  // untouched copy of the mesh); with a device, its textures leave the
  // device's store first. The dome is empty afterwards.
  void Release(RenderDevice* device = nullptr);

  MeshObject* DomeMesh() const;

  ThreeDSModel* model = nullptr;
  Camera* camera = nullptr;
  Scene* root = nullptr;
  Texture* sky = nullptr;
  Texture* cloud = nullptr;
  Texture* moon = nullptr;
  MeshData* base = nullptr;  // the dome mesh as loaded, before any drift

 private:
  GlowSpriteSet* moonGlow_ = nullptr;
  Material* moonMaterial_ = nullptr;
  // Each dome vertex's drift in the frame being drawn.
  std::vector<Vec2> drift_;
  std::vector<unsigned char> driftDone_;
};
