// The showroom of car selection: the chosen model as a 3D car on a slowly
// turning platform in a dark hall, with a stone floor, a stack of tyres, a
// ring of 64 street lamps, one warm point light, a camera that sways and
// swings in, lens flares on the car's head and brake lights and three
// translucent corner triangles over the picture.
//
// The one thing to know: the seven showroom cars are the race's demo
// vehicles loaded again at showroom scale, each with its paint variants; a
// change of model only re-parents nodes and swaps paint textures, nothing
// is loaded after the build.
#pragma once
#include <vector>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/scene_node.h"

class GlowSpriteSet;
class MenuLensFlare;
class Texture;
class ThreeDSModel;

class MenuWheelNode : public SceneNode {
 public:
  MeshObject* tyre = nullptr;  // the model's; not owned
};

class MenuCarNode : public SceneNode {
 public:
  ~MenuCarNode() override;
  // Front right, front left, rear right, rear left.
  MenuWheelNode wheels[4];
};

// Axis flags of LoadMenuCar.
enum MenuCarFlags : int {
  kMenuCarTurn = 1,            // positions (x, y, z) become (y, -z, -x)
  kMenuCarMirror = 2,          // positions: x and z negated
  kMenuCarMirrorVertices = 4,  // every vertex: x and z negated
  kMenuCarLower = 8,           // wheels and model lowered
};

class MenuCar {
 public:
  MenuCar() = default;
  ~MenuCar();
  MenuCar(const MenuCar&) = delete;
  MenuCar& operator=(const MenuCar&) = delete;

  // Variant 0 or 1: the materials named "tx1", "tx2" and "tx3" of the body
  // get that variant's textures. Nothing without a "tx1" texture.
  void SetPaint(int variant);
  MeshObject* Body() const;

  ThreeDSModel* model = nullptr;
  Texture* paint1[2] = {};  // "tx1"; [0] is the model's own, [1] owned by the showroom
  Texture* paint2[2] = {};
  Texture* paint3[2] = {};
  MenuCarNode node;
};

// Loads one showroom car at scale x 0.65 with the environment map on its
// body. Writes "NO BODY!" or "Could not find wheel k" and gives up early
// when the model lacks them. Answers 0.
int LoadMenuCar(MenuCar* car, Texture* environment, const char* path, const char* folder, int flags, float scale);
// The pivot moved into the mesh's vertices.
void RecentreMeshPivot(MeshObject* mesh);

// A scene of its own with a flare in it, hung under the shown car at one of
// its lights.
class MenuLightFlare {
 public:
  MenuLightFlare() = default;
  ~MenuLightFlare();
  MenuLightFlare(const MenuLightFlare&) = delete;
  MenuLightFlare& operator=(const MenuLightFlare&) = delete;

  void InitHeadLight(RenderDevice* device, Scene* owner);
  void InitRearLight(RenderDevice* device, Scene* owner);
  void DrawHeadLight(RenderDevice* device, Camera* mainCamera, float intensity, float spread);
  // The brake lights shine at 0.55 of the head lights.
  void DrawRearLight(RenderDevice* device, Camera* mainCamera, float intensity, float spread);

  Camera* camera = nullptr;
  Scene* scene = nullptr;
  MenuLensFlare* flare = nullptr;

 private:
  void Init(RenderDevice* device, Scene* owner, bool head);
  void Draw(RenderDevice* device, Camera* mainCamera, float intensity, float spread);
};

// The showroom cars and the displays of them.
inline constexpr int kShowroomCars = 7;
inline constexpr int kShowroomDisplays = 10;
struct ShowroomCarFile {
  const char* model;
  const char* folder;
  int flags;
  float scale;
  const char* paint;  // the "tx1" texture of paint 1, or null
};
extern const ShowroomCarFile kShowroomCarFiles[kShowroomCars];
struct ShowroomDisplay {
  int car;
  int paint;
  Vec3 lights[4];  // head right, head left, brake right, brake left
};
// Row d - 1 for display d.
extern const ShowroomDisplay gShowroomDisplays[kShowroomDisplays];
const ShowroomDisplay& ShowroomDisplayOf(int display);

class CarShowroom {
 public:
  CarShowroom() = default;
  ~CarShowroom();
  CarShowroom(const CarShowroom&) = delete;
  CarShowroom& operator=(const CarShowroom&) = delete;

  // False when the tyre stack, the lamp or the street light is missing;
  // what was built is released then.
  bool Build(RenderDevice* device);
  // Display 1..10.
  void ShowDisplay(int display);
  // One frame of the turning car; e is 0.15 x the frame's milliseconds.
  void DrawFrame(RenderDevice* device, float e, int locked, Texture* edge);
  void Release(RenderDevice* device);

  MenuCar* cars[kShowroomCars] = {};
  Scene* scene = nullptr;
  Camera* camera = nullptr;
  PointLight* light = nullptr;
  SceneNode* platform = nullptr;
  ThreeDSModel* tyres = nullptr;
  ThreeDSModel* lamp = nullptr;
  Texture* streetLight = nullptr;
  Texture* chrome = nullptr;
  Texture* stone = nullptr;
  Material* floor = nullptr;
  RenderVertex floorVertices[4] = {};
  MenuLightFlare* flares[4] = {};  // head right, head left, brake right, brake left
  int shownCar = 2;
  MeshObject* body = nullptr;
  float angle = 2.0707965f;
  float zoom = 1.0f;
  float climb = 0.0f;
  float lightLevel = 0.0f;

 private:
  std::vector<MeshObject*> lamps_;
  std::vector<GlowSpriteSet*> glows_;
  Material* glowMaterial_ = nullptr;
  Texture* paintTextures_[kShowroomCars] = {};
};

// The three corner triangles: the translucent wedge under the data sheet
// (left out while hideWedge is set) and the two edges.
void DrawCarSelectOverlay(RenderDevice* device, Texture* edge, int hideWedge, float edgeBrightness, float fade);
