/*
 * Runs a node tree's frame: UpdateTransforms computes world matrices, Cull sorts nodes into draw,
 * light and other lists by world position, and Draw walks the draw list, so they must run in that
 * order. The lists own nothing and run through each node's single listLink, so a node sits in at
 * most one of them. ForgetSubtree must drop a departing node before the next Draw. Lights and
 * bounds supply the radii that Cull tests.
 */
#include "engine/scene.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"

// ---- Transforms ----

namespace {
// aimFirst: the second pass turns a targeted node towards its target's
// position found by the first pass before computing its world matrix, so
// that it aims at this frame's position whether it comes before or after its
// target in the walk.
void UpdateNodeTransform(SceneNode* node, bool aimFirst) {
  if (aimFirst && node->target) node->LookAtNode(node->target);
  // Products apply left to right: pivot to the origin, local matrix, pivot back, then position and
  // the parent's world. A node without a parent gets no position.
  Matrix4 m = node->local;
  const Vec3& pivot = node->pivot;
  if (pivot.x != 0 || pivot.y != 0 || pivot.z != 0)
    m = Matrix4::Translation(pivot.Negated()).Multiply(m).Multiply(Matrix4::Translation(pivot));
  if (node->parent)
    node->world = m.Multiply(Matrix4::Translation(node->position)).Multiply(node->parent->world);
  else
    node->world = m;
  if (!aimFirst && node->target) node->LookAtNode(node->target);
}

void UpdateChain(SceneNode* first, bool aimFirst) {
  // Returning true makes the walk descend. Parents must come before their children, which multiply
  // by the parent's world.
  WalkChain<SceneNode>(first, [aimFirst](SceneNode* n) {
    UpdateNodeTransform(n, aimFirst);
    return true;
  });
}
}  // namespace

void UpdateSubtreeTransforms(SceneNode* first) { UpdateChain(first, false); }

namespace {

// The second pass over a chain. Between the two passes only the local
// matrices of targeted nodes have changed (they were turned at the end of
// the first), so only a targeted node and everything below it can get
// another world matrix: every other node would get the same one again and
// is passed by.
void UpdateChainAimingFirst(SceneNode* first) {
  if (!first) return;
  SceneNode* stop = first->parent;
  SceneNode* changed = nullptr;  // the highest node of the current path made again
  SceneNode* node = first;
  while (node) {
    // With A targeted and its child B and next sibling C untargeted, A and B are computed again;
    // leaving A clears changed, so C is skipped.
    if (changed || node->target) {
      UpdateNodeTransform(node, true);
      if (!changed) changed = node;
    }
    if (node->firstChild) {
      node = node->firstChild;
      continue;
    }
    // Leave the node's subtree, and that of every ancestor with no next sibling.
    for (;;) {
      if (node == changed) changed = nullptr;
      if (node->next) {
        node = node->next;
        break;
      }
      node = node->parent;
      if (node == stop || !node) return;
    }
  }
}
}  // namespace

void UpdateTargetedSubtrees(SceneNode* first) {
  for (SceneNode* n = first; n; n = n->next) {
    if (n->target) n->LookAtNode(n->target);
    UpdateChainAimingFirst(n->firstChild);
  }
}

// ---- Scene ----

Scene::Scene() {
  type = kNodeScene;
  root = this;
  name.Set("scene");
}

Scene::~Scene() {
  // The children leave while this scene is whole, so none keeps a root
  // pointer to it.
  while (firstChild) firstChild->Detach();
  drawList = lightList = otherList = nullptr;
  if (root == this) root = nullptr;
}

// The scene draws nothing itself: CollectVisible has no case for its type, so it stays out of the
// draw list.
int Scene::Render(RenderDevice*, Camera*) { return 1; }

int Scene::UpdateTransforms() {
  UpdateSubtreeTransforms(this);
  UpdateTargetedSubtrees(this);
  return 1;
}

namespace {
// One cull at a time: the walk's camera and largest radius.
Camera* gCullCamera = nullptr;
float gCullMaxRadius = 0;

// Tests the node's sphere for distance in any direction, then for lying wholly behind the eye or
// beyond the far plane. With radius 5, depth -4 passes the second test and -6 fails it.
bool OutsideCameraReach(const SceneNode* node, const Camera* camera) {
  Vec3 d = node->WorldPosition().Subtract(camera->WorldPosition());
  float r = node->bounds.radius;
  if (std::sqrt(Vec3::LengthSquared(d)) > camera->bounds.radius + r) return true;
  float depth = Vec3::Dot(d, camera->world.Row(2));
  return depth < -r || depth > camera->far + r;
}

// Overwrites listLink, so a caller walking a list must read the next node first. Lists end up in
// reverse walk order.
void Prepend(SceneNode** list, SceneNode* node) {
  node->listLink = *list;
  *list = node;
}

// Keeps the survivors' order. A kept node's link is rewritten only after the loop has stepped past
// it. The ancestor test needs the descendants still attached to gone.
SceneNode* RemoveFromList(SceneNode* list, const SceneNode* gone) {
  SceneNode* head = nullptr;
  SceneNode** tail = &head;
  for (SceneNode* n = list; n; n = n->listLink) {
    if (n->IsSelfOrAncestor(gone)) continue;
    *tail = n;
    tail = &n->listLink;
  }
  *tail = nullptr;
  return head;
}
}  // namespace

// A hidden node's children are still walked; only kNodeNoDescend stops that. Lights and kNodeOther
// nodes are collected even when hidden.
void Scene::CollectVisible(SceneNode* first) {
  WalkChain<SceneNode>(first, [this](SceneNode* n) {
    const bool hidden = n->flags & kNodeHidden;
    switch (n->type) {
      case kNodeLight:
        Prepend(&lightList, n);
        break;
      case kNodeOther:
        Prepend(&otherList, n);
        break;
      case kNodeGlow:
        if (!hidden) {
          if (n->bounds.radius > gCullMaxRadius) gCullMaxRadius = n->bounds.radius;
          Prepend(&drawList, n);
        }
        break;
      case kNodeCamera:
      case kNodeMesh:
      case kNodeCollision:
        if (!hidden) {
          if ((n->bounds.flags & kBoundsDistanceTest) && gCullCamera && OutsideCameraReach(n, gCullCamera))
            break;
          if (n->bounds.radius > gCullMaxRadius) gCullMaxRadius = n->bounds.radius;
          Prepend(&drawList, n);
        }
        break;
      default:
        break;
    }
    return !(n->flags & kNodeNoDescend);
  });
}

int Scene::Cull(Camera* camera) {
  drawList = lightList = otherList = nullptr;
  gCullCamera = camera;
  gCullMaxRadius = 0;
  CollectVisible(this);
  const float cameraRadius = camera ? camera->bounds.radius : 0.0f;
  // Lights wait until here because reach needs the largest radius of the finished walk. With
  // largest radius 10 and camera radius 100, a range-tested node's centre lies within 110 of the
  // eye and its far side within 120, so a light of radius 20 is kept below distance 140.
  const float reach = 2 * gCullMaxRadius + cameraRadius;
  const Vec3 eye = camera ? camera->WorldPosition() : Vec3(0, 0, 0);
  SceneNode* lights = lightList;
  lightList = nullptr;
  while (lights) {
    SceneNode* next = lights->listLink;
    bool keep = true;
    if (camera && (lights->bounds.flags & kBoundsDistanceTest)) {
      float distance = std::sqrt(Vec3::LengthSquared(lights->WorldPosition().Subtract(eye)));
      keep = reach + lights->bounds.radius > distance;
    }
    if (keep) Prepend(&lightList, lights);
    lights = next;
  }
  gCullCamera = nullptr;
  return 1;
}

int Scene::Draw(RenderDevice* device, Camera* camera) {
  if (!device || !camera || camera->root != this) return 0;
  device->SetFog(&fog);
  for (int i = 0; i < 3; ++i) device->ambient[i] = ambient[i];
  device->SetViewMatrix(&camera->world);
  if (camera->projectionMode == kPerspective)
    device->SetPerspective(camera->fieldOfView, 1.0f, camera->near, camera->far);
  else
    device->SetOrthographic(camera->left, camera->top, camera->right, camera->bottom, camera->near, camera->far);
  drawnCount = 0;
  for (SceneNode* n = drawList; n; n = n->listLink) n->Render(device, camera);
  return 1;
}

void Scene::ForgetSubtree(const SceneNode* node) {
  drawList = RemoveFromList(drawList, node);
  lightList = RemoveFromList(lightList, node);
  otherList = RemoveFromList(otherList, node);
}

// ---- Lights ----

Light::Light() {
  type = kNodeLight;
  bounds.radius = range;
}

Light::~Light() = default;

// Both setters keep falloff at intensity / range, whichever is called last: range 50 with
// intensity 1 gives 0.02. Range must not be 0.
void Light::SetRange(float v) {
  range = v;
  bounds.radius = v;
  falloff = intensity / v;
}

void Light::SetIntensity(float v) {
  intensity = v;
  falloff = v / range;
}

DirectionalLight::DirectionalLight() {
  kind = kLightDirectional;
  bounds.flags &= ~kBoundsDistanceTest;
}

PointLight::PointLight() { kind = kLightPoint; }

// ---- Bounds ----

namespace {
// Corners 0 to 3 go round the low z face and 4 to 7 repeat them at high z; DrawBox's edge table
// depends on this numbering. Corner 5 is max x, min y, max z.
Vec3 BoxCorner(const Bounds& b, int i) {
  const bool hx = i == 1 || i == 2 || i == 5 || i == 6;
  const bool hy = i == 2 || i == 3 || i == 6 || i == 7;
  const bool hz = i >= 4;
  return Vec3(hx ? b.max.x : b.min.x, hy ? b.max.y : b.min.y, hz ? b.max.z : b.min.z);
}
}  // namespace

// Tests the screen rectangle around the projected corners, so a box can count as visible when only
// that rectangle overlaps the viewport. A null camera skips the depth test.
bool Bounds::IsVisible(RenderDevice* device, const Camera* camera) const {
  if (!device) return false;
  const Viewport vp = RenderDevice::GetViewport(device);
  const float right = float(vp.x + vp.width), bottom = float(vp.y + vp.height);
  Vec3 lo(1000000, 1000000, 1000000), hi(-1000000, -1000000, -1000000);
  for (int i = 0; i < 8; ++i) {
    Vec3 corner = BoxCorner(*this, i);
    Vec3 p(0, 0, 0);
    device->ProjectPoint(&p, &corner);
    // A point behind the eye projects mirrored through the viewport centre; this mirrors it back.
    // With x = 0 and width 640, 700 becomes -60.
    if (p.z < 0) {
      p.x = right + float(vp.x) - p.x;
      p.y = bottom + float(vp.y) - p.y;
    }
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  if (lo.x > right || hi.x < float(vp.x) || lo.y > bottom || hi.y < float(vp.y)) return false;
  if (camera && (lo.z > camera->far || hi.z < camera->near)) return false;
  return true;
}

void Bounds::DrawBox(RenderDevice* device) const {
  static Material material;
  if (!device) return;
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  device->SetMaterial(&material);
  for (const auto& e : kEdges) {
    RenderVertex segment[2] = {MakeVertex(BoxCorner(*this, e[0]), 1, 1, 1),
                               MakeVertex(BoxCorner(*this, e[1]), 1, 1, 1)};
    device->DrawLines(segment, 2);
  }
}

void Bounds::DrawCircles(RenderDevice* device) const {
  static Material material;
  if (!device) return;
  device->SetMaterial(&material);
  const float r = radius;
  for (int circle = 0; circle < 3; ++circle) {
    device->BeginPrimitive(kPrimLineStrip);
    // Takes 33 points at steps of pi/16: the last, at 2 pi, repeats the first and closes the
    // circle.
    for (int i = 0; i <= 32; ++i) {
      const float a = float(i) * 3.14159265f / 16.0f;
      const float s = r * std::sin(a), c = r * std::cos(a);
      Vec3 p = circle == 0 ? Vec3(s, c, 0) : circle == 1 ? Vec3(s, 0, c) : Vec3(0, s, c);
      RenderVertex v = MakeVertex(p, 0.5f, 0.5f, 0.6f);
      device->AddVertex(&v);
    }
    device->AddVertex(nullptr);
  }
}
