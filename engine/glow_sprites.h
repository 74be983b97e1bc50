// Screen-facing textured squares drawn at points of a node's frame: lamp and
// indicator glows, the sky, and (through derived classes) particles.
#pragma once
#include "engine/scene_node.h"

struct Material;
class Texture;

struct GlowElement {
  // A new material (two-sided, unlit, first map texture) becomes the
  // element's; the caller owns it (the set never deletes materials).
  static void Init(GlowElement* element, Texture* texture);
  void SetRotation(float angle);
  // One screen quad around point (x, y in pixels, z the depth).
  void Draw(RenderDevice* device, const Vec3& point, float size) const;

  Material* material;  // not owned
  Vec3 position;       // in the set's frame
  float sizeFactor;
  Vec2 axisU;
  Vec2 axisV;
  float depthBias;
};

class GlowSpriteSet : public SceneNode {
 public:
  // count elements, zeroed, for the caller to fill.
  explicit GlowSpriteSet(int count);
  // count copies of the prototype, all sharing its material.
  GlowSpriteSet(int count, const GlowElement& prototype);
  ~GlowSpriteSet() override;

  int Render(RenderDevice* device, Camera* camera) override;
  void SetDepthBias(float v);

  int elementCount = 0;
  GlowElement* elements = nullptr;
};
