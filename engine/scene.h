// The scene root, the lights, and the per-frame cull and draw of a tree.
#pragma once
#include <cstddef>

#include "engine/scene_node.h"

// The device reads it by layout.
struct FogSettings {
  float r = 0.5f, g = 0.5f, b = 0.5f;
  int enabled = 0;
  // 0.5, 1.0 and 0.005, never changed by the game; their meaning is the device's.
  float start = 0.5f;
  float end = 1.0f;
  float density = 0.005f;
};
static_assert(sizeof(FogSettings) == 28 && offsetof(FogSettings, enabled) == 12 &&
                  offsetof(FogSettings, start) == 16,
              "FogSettings layout");

class Scene : public SceneNode {
 public:
  Scene();
  ~Scene() override;

  int Render(RenderDevice* device, Camera* camera) override;

  int UpdateTransforms();
  int Cull(Camera* camera);
  // 0 when device or camera is null or the camera hangs in another scene.
  int Draw(RenderDevice* device, Camera* camera);
  void CollectVisible(SceneNode* first);
  // Drops node and its descendants from the per-frame lists (a node leaving
  // the tree or being destroyed between a cull and a draw).
  void ForgetSubtree(const SceneNode* node);

  FogSettings fog;
  float ambient[3] = {0.1f, 0.1f, 0.1f};
  int debugMask = 0xFFFF;  // ANDed with each node's debugMask
  SceneNode* drawList = nullptr;
  SceneNode* lightList = nullptr;
  SceneNode* otherList = nullptr;  // nodes of type 6
  int drawnCount = 0;              // meshes drawn in the last Draw
};

// The two passes of Scene::UpdateTransforms. The second expects the first
// to have run just before it on the same chain: it makes again only what the
// aims found by the first can have changed.
void UpdateSubtreeTransforms(SceneNode* first);
void UpdateTargetedSubtrees(SceneNode* first);

enum LightKind : int {
  kLightDirectional = 0,
  kLightPoint = 1,
};

// The device reads lights by layout. Position and direction are the world matrix.
// x86-64 offsets (derived fields start at 340, in the node's tail padding):
// kind 340, innerRange 344, range 348, intensity 352, falloff 356, unused 360,
// r, g, b 364; 376 bytes in all.
class Light : public SceneNode {
 public:
  Light();
  ~Light() override;

  void SetInnerRange(float v) { innerRange = v; }
  // range := bounds radius := v; falloff := intensity / v.
  void SetRange(float v);
  // falloff := v / range.
  void SetIntensity(float v);

  int kind = kLightPoint;
  float innerRange = 10.0f;
  float range = 100.0f;  // always the bounds radius
  float intensity = 1.0f;
  float falloff = 0.01f;
  float unused = 0.0f;
  float r = 1.0f, g = 1.0f, b = 1.0f;
};

// Never range-tested (bounds flag bit 1 clear).
class DirectionalLight : public Light {
 public:
  DirectionalLight();
};

class PointLight : public Light {
 public:
  PointLight();
};
