// The cars' lights: the lens flares of the head and brake lights, the
// indicator glows and the soft shadow under every car shown in detail.
//
// A LensFlare projects its light to the screen and draws a glow there and a
// row of rings and spots along the line from the light through the screen
// centre, brighter the straighter the light points at the viewer. Each flare
// sits in a LightFlare holder (a scene and a camera of its own) whose scene
// hangs under the car's body at the light. Once the car is in the race scene
// the flare is a glow node of that scene, so the race's own cull and draw
// render it with the visibility and spread the holder set last.
//
// The one thing to know: only the race's two template holders load and own
// element textures, materials and sprites; every car's holders share them
// (LensFlare::ShareElements), so building a car loads no flare picture. A
// sharing flare must not outlive the template it shares with.
#pragma once
#include <cstdint>

#include "engine/math3d.h"
#include "engine/scene_node.h"

class Camera;
class Car;
class RenderDevice;
class Scene;
class Texture;
class TextureList;
struct CarModelSet;
struct GlowElement;
struct Material;
struct Sprite;

// One element of a flare.
struct FlareElement {
  char path[32];       // texture file
  float baseSize;      // half size in pixels on the screen centre
  float axisPosition;  // 1 at the light, 0 at the centre, negative beyond it
  float sizeGrowth;    // half size added per pixel of viewport width, by distance from the centre
  int32_t alwaysFull;  // 1: not faded towards the screen edge
};

inline constexpr int kHeadFlareElementCount = 8;
inline constexpr int kRearFlareElementCount = 5;
// Element 2 of both tables is the glow at the light.
inline constexpr int kFlareGlowElement = 2;
extern const FlareElement gHeadFlareElements[kHeadFlareElementCount];
extern const FlareElement gRearFlareElements[kRearFlareElementCount];

class LensFlare : public SceneNode {
 public:
  explicit LensFlare(SceneNode* owner);
  // Frees the value arrays; a flare that made its elements also frees their
  // sprites, materials and textures (a sharing flare never does).
  ~LensFlare() override;

  void Reset();
  // count elements from the first count records of table, with textures,
  // materials and sprites of the flare's own.
  void CreateElements(const FlareElement* table, int count);
  // The other flare's sprites and materials, the values of table. Refused
  // (nothing shared) when the other flare has fewer than count elements.
  void ShareElements(LensFlare* other, const FlareElement* table, int count);
  void UploadTextures(RenderDevice* device);
  // 0 without device or camera, else 1.
  int Render(RenderDevice* device, Camera* camera) override;
  // Lays out and draws the element sprites for the light projected at p.
  void LayoutElements(RenderDevice* device, const Vec3& p, float depth);

  SceneNode* owner = nullptr;
  Sprite** sprites = nullptr;
  float* baseSize = nullptr;
  float* axisPosition = nullptr;
  float* sizeGrowth = nullptr;
  Material** materials = nullptr;
  int* alwaysFull = nullptr;
  int count = 0;
  float brightness = 0.0f;  // derived by each render, 0..1
  float glow = 0.0f;        // derived by each render, 0..1.2
  float visibility = 0.5f;  // how straight the light points at the viewer, 0..1
  float spread = 1.0f;      // factor on every element's axis offset but the glow's

 private:
  void FreeElements();
  int ownsElements_ = 0;  // the sprites, materials and textures are this flare's
};

class LightFlare {
 public:
  LightFlare() = default;
  // Deletes the flare, the camera and the scene (which leaves the car body).
  ~LightFlare();
  LightFlare(const LightFlare&) = delete;
  LightFlare& operator=(const LightFlare&) = delete;

  // The holder with the 8 head-light elements, shared from the template when
  // one is given.
  void InitHeadLight(SceneNode* owner, LightFlare* templateHolder);
  // The same with the 5 brake-light elements.
  void InitRearLight(SceneNode* owner, LightFlare* templateHolder);
  // The scene, camera and flare without elements: draws nothing.
  void InitWithoutElements(SceneNode* owner);
  void UploadTextures(RenderDevice* device);
  // visibility := 1 - min(|unit(light) - unit(view)| / 2, 1).
  void UpdateHeadIntensity(const Vec3& viewDirection, const Vec3& lightDirection);
  // The same, times 0.9.
  void UpdateRearIntensity(const Vec3& viewDirection, const Vec3& lightDirection);
  // Runs the holder's scene with the flare moved to the light under frameNode.
  void DrawHeadLight(RenderDevice* device, SceneNode* frameNode, Camera* camera, float unused, float spread);
  void DrawRearLight(RenderDevice* device, Camera* camera, float unused, float spread);

  Camera* camera = nullptr;
  Scene* scene = nullptr;
  LensFlare* flare = nullptr;

 private:
  void Init(SceneNode* owner, LightFlare* templateHolder, const FlareElement* table, int count);
  void MakeNodes(SceneNode* owner);
  void RunScene(RenderDevice* device, Camera* camera, float spread);
};

// Light groups of gDefaultLightPositions.
enum CarLightGroup : int {
  kLightGroupHead = 0,
  kLightGroupBrake = 1,
  kLightGroupSignalRight = 2,
  kLightGroupSignalLeft = 3,
};

// [vehicle type][group][side]: where the lights sit on a model without
// marker nodes, before the model set's scale.
extern const Vec3 gDefaultLightPositions[12][4][2];
// out := gDefaultLightPositions[type][group][side]; no range check.
void DefaultLightPosition(Vec3* out, int type, int group, int side);

// Fits a car built by BuildRaceCar with its four flares and its two
// indicator glow sets (registered with SetCarLightFitter). Without a
// template holder the car's holders get no elements: a car never loads
// flare pictures of its own.
void FitCarLights(Car* car, CarModelSet* set, LightFlare* headTemplate, LightFlare* rearTemplate,
                  GlowElement* signalGlow, int type);
// Deletes what FitCarLights gave the car (its four holders and its two glow
// sets; the indicator glow element stays its maker's) and clears the fields.
void ReleaseCarLights(Car* car);

// The shadow laid on the road under a car's wheels.
struct CarShadow {
  // Loads "vk.dat/shadow.tga" from the list and sets up the material.
  explicit CarShadow(TextureList* list);
  // Deletes the material; the texture stays the list's.
  ~CarShadow();
  CarShadow(const CarShadow&) = delete;
  CarShadow& operator=(const CarShadow&) = delete;

  // 0 when nothing was drawn (no texture, no car, a car without a parent,
  // no device or camera), else 1. The slot is not read.
  int Draw(RenderDevice* device, Car* car, int slot, Camera* camera);

  Texture* texture = nullptr;
  Material* material = nullptr;
};
