/*
 * Links scene nodes into a tree: a parent holds its first child, siblings form a doubly linked
 * chain, and a node keeps in root the scene it belongs to. Attach and Detach rewrite those links
 * and hand the new root on to the children through SetRootInChain. The look-at calls turn world
 * positions into the local matrix, and the axis calls send coloured line pairs to the device.
 */
#include "engine/scene_node.h"

#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/scene.h"

SceneNode::SceneNode()
    : bounds{kBoundsDefault | kBoundsDistanceTest, Vec3(0, 0, 0), Vec3(0, 0, 0), 0.0f},
      position(0, 0, 0),
      pivot(0, 0, 0),
      local(Matrix4::Identity()),
      world(Matrix4::Identity()),
      spare(Matrix4::Identity()) {}

SceneNode::~SceneNode() {
  // Nothing that stays behind may keep pointing at this node: nodes of the
  // same tree aiming at it, the scene's per-frame lists (Detach) and the
  // children.
  if (root && root != this) {
    WalkChain<SceneNode>(root, [this](SceneNode* n) {
      if (n->target == this) n->target = nullptr;
      return true;
    });
  }
  // Detach clears root, so the target walk above has to come first. The loop below ends because
  // each Detach moves firstChild on to the next sibling.
  Detach();
  while (firstChild) firstChild->Detach();
}

int SceneNode::Update() { return 0; }

int SceneNode::Render(RenderDevice*, Camera*) { return 0; }

bool SceneNode::IsSelfOrAncestor(const SceneNode* node) const {
  for (const SceneNode* n = this; n; n = n->parent)
    if (n == node) return true;
  return false;
}

int SceneNode::Attach(SceneNode* newParent) {
  if (!newParent) return 0;
  // A node cannot hang below itself.
  if (newParent->IsSelfOrAncestor(this)) return 0;
  // Unlink from the old place first: next and prev are overwritten below, and the old siblings and
  // parent would go on pointing here.
  if (parent || next || prev) Detach();
  next = newParent->firstChild;
  if (next) next->prev = this;
  newParent->firstChild = this;
  prev = nullptr;
  parent = newParent;
  root = newParent->root;
  SetRootInChain(firstChild, root);
  return 1;
}

int SceneNode::Detach() {
  if (!parent) return 0;
  // Has to run while root is still set; the assignments below wipe the links.
  if (root) root->ForgetSubtree(this);
  SetRootInChain(firstChild, nullptr);
  // A first child has no prev to patch, so the parent's head pointer moves on instead.
  if (parent->firstChild == this) parent->firstChild = next;
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  root = nullptr;
  parent = nullptr;
  next = nullptr;
  prev = nullptr;
  return 1;
}

void SceneNode::SetRootInChain(SceneNode* first, Scene* newRoot) {
  WalkChain<SceneNode>(first, [newRoot](SceneNode* n) {
    n->root = newRoot;
    return true;
  });
}

void SceneNode::LookAt(const Vec3& point, const Vec3& up) {
  LookAtBasis(&local, WorldPosition(), point, up);
}

void SceneNode::LookAtPoint(const Vec3& point) { LookAt(point, Vec3(0, -1, 0)); }

void SceneNode::LookAtNode(const SceneNode* node) {
  if (node) LookAt(node->WorldPosition(), Vec3(0, -1, 0));
}

namespace {
void DrawAxesFrom(RenderDevice* device, const Material* material, const Vec3& from, float length) {
  device->SetMaterial(material);
  const Vec3 tips[3] = {from.Add(Vec3(length, 0, 0)), from.Add(Vec3(0, length, 0)),
                        from.Add(Vec3(0, 0, length))};
  const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    RenderVertex segment[2] = {MakeVertex(from, colours[i][0], colours[i][1], colours[i][2]),
                               MakeVertex(tips[i], colours[i][0], colours[i][1], colours[i][2])};
    device->DrawLines(segment, 2);
  }
}
}  // namespace

void SceneNode::DrawAxes(RenderDevice* device, float length) const {
  static Material material;
  if (device) DrawAxesFrom(device, &material, Vec3(0, 0, 0), length);
}

void SceneNode::DrawPivotAxes(RenderDevice* device, float length) const {
  static Material material;
  if (device) DrawAxesFrom(device, &material, pivot, length);
}
