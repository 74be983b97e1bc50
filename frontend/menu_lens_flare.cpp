/*
 * Draws a light's glow and a row of spots on the screen line from the light through the viewport's
 * centre. CreateElements builds the sprites from one of the two tables. On each frame Render
 * projects the node's origin, turns intensity into brightness and glow, and hands the screen point
 * to LayoutElements, which places and draws the sprites. The parallel arrays all have count
 * entries and are made and freed together.
 */
#include "frontend/menu_lens_flare.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"

// The glow record must stay at index 2 in both tables, because LayoutElements finds it by
// kFlareGlowElement and not by alwaysFull.
const MenuFlareElement gMenuHeadFlareElements[kMenuHeadFlareCount] = {
    {"vk.dat/menu/menucar/flare/01.tga", 22, 0.75f, 0.06f, 0},
    {"vk.dat/menu/menucar/flare/02.tga", 21, -0.725f, 0.1f, 0},
    {"vk.dat/menu/menucar/flare/glow.tga", 200, 1.0f, 0, 1},
    {"vk.dat/menu/menucar/flare/03.tga", 32, 0.4f, 0.06f, 0},
    {"vk.dat/menu/menucar/flare/04.tga", 23, 0.15f, 0.08f, 0},
    {"vk.dat/menu/menucar/flare/05.tga", 21, 0.05f, 0.12f, 0},
    {"vk.dat/menu/menucar/flare/06.tga", 23, -0.1f, 0.14f, 0},
    {"vk.dat/menu/menucar/flare/07.tga", 25, -0.65f, 0.12f, 0},
};

const MenuFlareElement gMenuRearFlareElements[kMenuRearFlareCount] = {
    {"vk.dat/menu/menucar/rflare/01.tga", 2, 0.75f, 0.06f, 0},
    {"vk.dat/menu/menucar/rflare/02.tga", 1, -0.725f, 0.1f, 0},
    {"vk.dat/menu/menucar/rflare/glow.tga", 140, 1.0f, 0, 1},
    {"vk.dat/menu/menucar/rflare/03.tga", 2, 0.4f, 0.06f, 0},
    {"vk.dat/menu/menucar/rflare/04.tga", 3, 0.15f, 0.08f, 0},
};

// Brightness is already full from an intensity of about 0.77, since 1.3 * 0.77 is just over 1.
void MenuFlareStrength(float intensity, float* brightness, float* glow) {
  if (intensity < 0) intensity = 0;
  *brightness = std::min(1.0f, 1.3f * intensity);
  const float g = std::min(1.0f, intensity * intensity);
  if (g < 0.998f) {
    *glow = 0.5f * g;
  } else {
    // k goes from 0 to 1 as g goes from 0.998 to 1, so the flash joins the plain curve without a
    // jump. An intensity of 0.9995 gives g = 0.999, k = 0.5 and a glow of about 0.75; at 1 it is
    // 0.5 + 1 = 1.5.
    const float k = (g - 0.998f) * 500.0f;
    *glow = 0.5f * g + k * k * (1.5f * g - 0.5f * g);
  }
}

MenuLensFlare::MenuLensFlare(Scene* owner_) : owner(owner_) { Reset(); }

MenuLensFlare::~MenuLensFlare() { FreeElements(); }

// The constructor can call this because the member initialisers have already set the arrays to
// null and count to 0. The intensity is left as it was.
void MenuLensFlare::Reset() {
  FreeElements();
  type = kNodeGlow;
  lightMask = 0;
  name.Set("LenseFlare");
  brightness = glow = 0;
  spread = 1.0f;
}

// Sprites go before the materials they point to, and materials before their textures. Clearing the
// pointers and count allows a repeated call.
void MenuLensFlare::FreeElements() {
  for (int i = 0; i < count; ++i) {
    if (sprites) delete sprites[i];
    if (materials_) delete materials_[i];
    if (textures_) delete textures_[i];
  }
  delete[] sprites;
  delete[] materials_;
  delete[] textures_;
  delete[] baseSize;
  delete[] axisPosition;
  delete[] sizeGrowth;
  delete[] alwaysFull;
  sprites = nullptr;
  materials_ = nullptr;
  textures_ = nullptr;
  baseSize = axisPosition = sizeGrowth = nullptr;
  alwaysFull = nullptr;
  count = 0;
}

void MenuLensFlare::CreateElements(const MenuFlareElement* table, int n, RenderDevice* device) {
  FreeElements();
  if (!table || n <= 0) return;
  // The pointer arrays start out null, so FreeElements can also clear a table that was filled only
  // in part.
  sprites = new Sprite*[size_t(n)]();
  materials_ = new Material*[size_t(n)]();
  textures_ = new Texture*[size_t(n)]();
  baseSize = new float[size_t(n)];
  axisPosition = new float[size_t(n)];
  sizeGrowth = new float[size_t(n)];
  alwaysFull = new int[size_t(n)];
  count = n;
  for (int i = 0; i < n; ++i) {
    textures_[i] = new Texture(table[i].texturePath, 16, 3);
    textures_[i]->Upload(device);
    materials_[i] = new Material;
    materials_[i]->texture = textures_[i];
    materials_[i]->SetBlend(1, 1);
    sprites[i] = new Sprite(materials_[i]);
    baseSize[i] = table[i].baseSize;
    axisPosition[i] = table[i].axisPosition;
    sizeGrowth[i] = table[i].sizeGrowth;
    alwaysFull[i] = table[i].alwaysFull;
  }
}

int MenuLensFlare::Render(RenderDevice* device, Camera* camera) {
  if (!device || !camera) return 0;
  // With the node's matrix set, projecting the point (0, 0, 0) gives the light's own place on the
  // screen.
  device->SetWorldMatrix(&world);
  const float far = camera->far;
  const Viewport vp = RenderDevice::GetViewport(device);
  const Vec3 origin(0, 0, 0);
  Vec3 p;
  device->ProjectPoint(&p, &origin);
  if (!(p.z > 0 && p.z < far)) return 1;
  MenuFlareStrength(intensity, &brightness, &glow);
  if (intensity < 0) intensity = 0;
  // The whole flare goes out once the light reaches the viewport's edge, even if some spots would
  // still be in view.
  if (brightness != 0 && glow != 0 && float(vp.x) < p.x && p.x < float(vp.x + vp.width) && float(vp.y) < p.y &&
      p.y < float(vp.y + vp.height))
    LayoutElements(device, p);
  return 1;
}

// In a 640 by 480 viewport at the origin, a light at (480, 240) gives d = (160, 0) and alpha = 1 -
// 160 / 240 * 0.15 = 0.9. Head element 0 then lies at x = 320 + 0.75 * 160 = 440 with spread 1,
// and its size is 0.3 * 640 * 0.06 + 22 = 33.5.
void MenuLensFlare::LayoutElements(RenderDevice* device, const Vec3& light) {
  if (count <= 0 || !sprites) return;
  const Viewport vp = RenderDevice::GetViewport(device);
  const float w = float(vp.width), h = float(vp.height);
  const Vec3 centre(float(vp.x) + w / 2, float(vp.y) + h / 2, 0);
  const float halfDiagonal = std::sqrt((w * w + h * h) / 4);
  const Vec3 p(light.x, light.y, 0);
  const Vec3 d = p.Subtract(centre);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  const float alpha = std::clamp(1.0f - length / (h / 2) * 0.15f, 0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    Vec3 v = d.Scale(axisPosition[i]);
    // Spread stretches or squeezes the row of spots, but the glow must stay on the light.
    if (i != kFlareGlowElement) v = v.Scale(spread);
    const float r = std::sqrt(v.x * v.x + v.y * v.y) / halfDiagonal;
    const Vec3 q = v.Add(centre);
    float size = r * w * sizeGrowth[i] + baseSize[i];
    if (i == kFlareGlowElement) size *= glow;
    Sprite* s = sprites[i];
    s->scale = 0.1f;
    // The size is taken off and added on both sides, so the sprite is twice that wide.
    s->corner0.position = q.Subtract(Vec3(size, size, 0));
    s->corner0.uv0 = s->corner0.uv1 = Vec2(0, 0);
    s->corner1.position = q.Add(Vec3(size, size, 0));
    s->corner1.uv0 = s->corner1.uv1 = Vec2(1, 1);
    Material* m = s->material;
    m->opacity = (alwaysFull[i] ? 1.0f : alpha) * brightness;
    m->SetTransparency(1);
    // Replaces the blend that CreateElements set.
    m->SetBlend(4, 1);
    device->SetMaterial(m);
    device->DrawSprite(s);
  }
}
