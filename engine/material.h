// Materials (how the device shades, textures and blends what follows) and
// screen sprites. Both are plain records the render device reads by layout.
#pragma once
#include <cstddef>

#include "engine/math3d.h"
#include "engine/owned_string.h"

class Texture;

enum MaterialFlags : int {
  kMaterialBlended = 1,    // derived by UpdateBlendFlag
  kMaterialTwoSided = 2,
  kMaterialSecondMap = 16,
};

struct Material {
  Material();
  ~Material();
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  void SetShadeMode(int mode) { shadeMode = mode; }
  void SetTransparency(int t);
  void SetSourceBlend(int code);
  void SetDestBlend(int code);
  void SetBlend(int src, int dst);
  // Copies every field; the name as a new heap copy, the textures shared.
  void CopyFrom(const Material& other);
  void UpdateBlendFlag();

  int shadeMode = 2;     // 0 unlit, 1 flat, 2 smooth
  int transparency = 0;  // 0 none; 1 and 2 are the device's
  int srcBlend = 1;
  int dstBlend = 0;
  OwnedString name;      // the 3DS material name
  Texture* texture = nullptr;   // first map
  Texture* texture2 = nullptr;  // second map (flags bit 4)
  int reserved = 1;      // 1, or 2 on materials given a second map by the menus
  float r = 0.5f, g = 0.5f, b = 0.6f;
  float opacity = 1.0f;
  float extra[3] = {0, 0, 0};  // set by the menus; their meaning is the device's
  int flags = 0;
};
static_assert(offsetof(Material, name) == 16 && offsetof(Material, texture) == 24 &&
                  offsetof(Material, texture2) == 32 && offsetof(Material, reserved) == 40 &&
                  offsetof(Material, r) == 44 && offsetof(Material, opacity) == 56 &&
                  offsetof(Material, extra) == 60 && offsetof(Material, flags) == 72 &&
                  sizeof(Material) == 80,
              "Material layout");

// One screen rectangle with its material.
struct Sprite {
  explicit Sprite(Material* material);

  Material* material;     // not owned
  RenderVertex corner0;   // first corner
  RenderVertex corner1;   // opposite corner
  float scale = 1.0f;     // set by the lens flares; its use is the device's
  int reserved = 0;
};
static_assert(offsetof(Sprite, corner0) == 8 && offsetof(Sprite, corner1) == 64 &&
                  offsetof(Sprite, scale) == 120 && offsetof(Sprite, reserved) == 124 &&
                  sizeof(Sprite) == 128,
              "Sprite layout");
