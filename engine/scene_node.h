// The base of everything that has a place in a scene.
#pragma once
#include "engine/math3d.h"
#include "engine/owned_string.h"

class RenderDevice;
class Camera;
class Scene;

enum BoundsFlags : int {
  kBoundsDefault = 1,
  kBoundsDistanceTest = 2,  // the node takes part in distance tests
};

// Box and radius of a node's geometry, in its local coordinates; the radius
// is measured from the node's origin.
struct Bounds {
  int flags;
  Vec3 min;
  Vec3 max;
  float radius;

  // Screen-box test with the node's world matrix already set on the device.
  bool IsVisible(RenderDevice* device, const Camera* camera) const;
  // Debug overlays: the box's twelve edges; three circles of the radius.
  void DrawBox(RenderDevice* device) const;
  void DrawCircles(RenderDevice* device) const;
};
static_assert(sizeof(Bounds) == 32, "Bounds layout");

enum NodeType : int {
  kNodePlain = 0,
  kNodeScene = 1,
  kNodeCamera = 2,
  kNodeLight = 3,
  kNodeMesh = 4,
  kNodeGlow = 5,
  kNodeOther = 6,
  kNodeCollision = 7,
};

enum NodeFlags : int {
  kNodeHidden = 1,     // the node itself is not drawn
  kNodeNoDescend = 2,  // the cull walk skips the children
};

// x86-64 byte offsets (read by the device through Light): vtable 0, type 8,
// flags 12, root 16, next 24, prev 32, parent 40, firstChild 48, target 56,
// name 64, listLink 72, lightMask 80, renderMode 84, debugMask 88, bounds 92,
// position 124, pivot 136, local 148, world 212, spare 276; 344 bytes in all.
class SceneNode {
 public:
  SceneNode();
  // Detaches the node; its children are detached from it too (they keep
  // their own subtrees), so none is left pointing at a destroyed parent.
  virtual ~SceneNode();
  SceneNode(const SceneNode&) = delete;
  SceneNode& operator=(const SceneNode&) = delete;

  virtual int Update();
  virtual int Render(RenderDevice* device, Camera* camera);

  // 0 for a null parent or a parent inside this node's own subtree;
  // otherwise the node becomes parent's first child, 1.
  int Attach(SceneNode* parent);
  // 0 when the node has no parent; otherwise unlinks it, 1.
  int Detach();
  static void SetRootInChain(SceneNode* first, Scene* root);
  void SetTarget(SceneNode* node) { target = node; }
  // Writes the look-at rows into the local matrix (shows after the next update).
  void LookAt(const Vec3& point, const Vec3& up);
  void LookAtPoint(const Vec3& point);
  void LookAtNode(const SceneNode* node);
  void DrawAxes(RenderDevice* device, float length) const;
  void DrawPivotAxes(RenderDevice* device, float length) const;

  // True when node is this node or one of its ancestors.
  bool IsSelfOrAncestor(const SceneNode* node) const;
  Vec3 WorldPosition() const { return world.Row(3); }

  int type = kNodePlain;
  int flags = 0;
  Scene* root = nullptr;
  SceneNode* next = nullptr;
  SceneNode* prev = nullptr;
  SceneNode* parent = nullptr;
  SceneNode* firstChild = nullptr;
  SceneNode* target = nullptr;
  OwnedString name;
  SceneNode* listLink = nullptr;  // the scene's per-frame lists
  int lightMask = -1;
  int renderMode = 2;  // 0 not drawn, 1 outline, 2 lit
  int debugMask = 0;
  Bounds bounds;
  Vec3 position;  // in the parent frame
  Vec3 pivot;     // the local rotation turns about it
  Matrix4 local;  // rows right, up, forward
  Matrix4 world;  // row 3 is the world position
  Matrix4 spare;
};
