/*
 * Draws each element as a quad in screen space, its size shrinking with depth. Render projects the
 * element's position through the set's world matrix, then sends corners in pixels with the
 * transform state at 0. The set owns the element array but not the materials.
 */
#include "engine/glow_sprites.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"

// The old material pointer is overwritten unread, so an element may be uninitialised here; a
// caller that calls this again must keep the earlier material itself.
void GlowElement::Init(GlowElement* e, Texture* texture) {
  if (!e) return;
  Material* m = new Material;
  m->flags |= kMaterialTwoSided;
  m->SetShadeMode(0);
  m->texture = texture;
  e->material = m;
  e->position = Vec3(0, 0, 0);
  e->sizeFactor = 1.0f;
  e->axisU = Vec2(1, 0);
  e->axisV = Vec2(0, 1);
  e->depthBias = 0;
}

// Angle 0 gives axisU = (-1, 0), the mirror image of what Init sets.
void GlowElement::SetRotation(float a) {
  axisU = Vec2(-std::cos(a), -std::sin(a));
  axisV = Vec2(-std::sin(a), std::cos(a));
}

void GlowElement::Draw(RenderDevice* device, const Vec3& p, float size) const {
  // e is half the edge: at p = (100, 100) with e = 10 and Init's axes, texture corner (0, 0) lands
  // on (110, 90).
  const float e = size * sizeFactor;
  float z = p.z - depthBias;
  if (z < 0) z = 0;
  const float ux = e * axisU.x, uy = e * axisU.y, vx = e * axisV.x, vy = e * axisV.y;
  const float corners[4][4] = {{p.x + ux - vx, p.y + uy - vy, 0, 0},
                               {p.x - ux - vx, p.y - uy - vy, 1, 0},
                               {p.x - ux + vx, p.y - uy + vy, 1, 1},
                               {p.x + ux + vx, p.y + uy + vy, 0, 1}};
  device->BeginPrimitive(kPrimQuads);
  for (const auto& c : corners) {
    RenderVertex v = MakeVertex(Vec3(c[0], c[1], z), 1, 1, 1, 1);
    v.uv0 = Vec2(c[2], c[3]);
    device->AddVertex(&v);
  }
  device->AddVertex(nullptr);
}

GlowSpriteSet::GlowSpriteSet(int count) {
  type = kNodeGlow;
  lightMask = 0;
  elementCount = count > 0 ? count : 0;
  // The parentheses zero the elements, so each has a null material and size 0 until filled.
  if (elementCount) elements = new GlowElement[size_t(elementCount)]();
}

GlowSpriteSet::GlowSpriteSet(int count, const GlowElement& prototype) : GlowSpriteSet(count) {
  for (int i = 0; i < elementCount; ++i) elements[i] = prototype;
}

GlowSpriteSet::~GlowSpriteSet() { delete[] elements; }

void GlowSpriteSet::SetDepthBias(float v) {
  for (int i = 0; i < elementCount; ++i) elements[i].depthBias = v;
}

int GlowSpriteSet::Render(RenderDevice* device, Camera* camera) {
  if (!device || !camera) return 0;
  const int saved = RenderDevice::GetState(device, kStateTransform);
  device->SetState(kStateTransform, 0);
  device->SetWorldMatrix(&world);
  // Pixels per unit at depth 1: a height of 480 and fieldOfView 1.5707964 give 377, so at depth 10
  // an element of sizeFactor 1 reaches 37.7 pixels from its centre.
  const float scale = float(RenderDevice::GetViewport(device).height) * camera->fieldOfView * 0.5f;
  for (int i = 0; i < elementCount; ++i) {
    const GlowElement& e = elements[i];
    Vec3 out(0, 0, 0);
    device->ProjectPoint(&out, &e.position);
    // The lower bound also keeps the division below away from zero.
    if (out.z > 0 && out.z < camera->far) {
      device->SetMaterial(e.material);
      e.Draw(device, out, scale / out.z);
    }
  }
  device->SetState(kStateTransform, saved);
  return 1;
}
