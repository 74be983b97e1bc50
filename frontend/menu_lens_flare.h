// The showroom's lens flares: a glow on each head and brake light of the
// car in car selection and a row of coloured rings and spots along the line
// from the light through the centre of the screen. A flare is a scene node
// drawn by the showroom scene; its holder sets its intensity and spread
// before each frame.
//
// The one thing to know: intensity 1 gives the full glow of 1.5 and 0.99
// only about 0.49, so the glow flashes as a light turns straight to the
// camera; a negative intensity (the holders pass sines) draws nothing.
#pragma once
#include "engine/scene_node.h"

class Scene;
class Texture;
struct Material;
struct Sprite;

struct MenuFlareElement {
  char texturePath[48];
  float baseSize;
  float axisPosition;  // 1 at the light, 0 at the screen's centre, negative beyond it
  float sizeGrowth;
  int alwaysFull;      // 1: ignores the fade towards the edges
};

inline constexpr int kMenuHeadFlareCount = 8;
inline constexpr int kMenuRearFlareCount = 5;
extern const MenuFlareElement gMenuHeadFlareElements[kMenuHeadFlareCount];
extern const MenuFlareElement gMenuRearFlareElements[kMenuRearFlareCount];
// Element 2 of each table is the glow; its size follows the glow value.
inline constexpr int kFlareGlowElement = 2;

class MenuLensFlare : public SceneNode {
 public:
  explicit MenuLensFlare(Scene* owner);
  ~MenuLensFlare() override;

  // Type 5, light mask 0, "LenseFlare", no elements, spread 1.
  void Reset();
  // One sprite, material and texture per record, the textures uploaded now.
  void CreateElements(const MenuFlareElement* table, int count, RenderDevice* device);
  // 0 without a device or a camera.
  int Render(RenderDevice* device, Camera* camera) override;
  // The element sprites along the axis through the projected light.
  void LayoutElements(RenderDevice* device, const Vec3& light);

  Scene* owner = nullptr;  // kept, not drawn with
  Sprite** sprites = nullptr;
  float* baseSize = nullptr;
  float* axisPosition = nullptr;
  float* sizeGrowth = nullptr;
  int* alwaysFull = nullptr;
  int count = 0;
  float brightness = 0;
  float glow = 0;
  float intensity = 0;
  float spread = 1.0f;

 private:
  void FreeElements();
  Material** materials_ = nullptr;
  Texture** textures_ = nullptr;
};

// Brightness and glow of an intensity.
void MenuFlareStrength(float intensity, float* brightness, float* glow);
