// Small helpers the engine's debug overlays and screen quads share.
#pragma once
#include "engine/math3d.h"

inline RenderVertex MakeVertex(const Vec3& position, float r, float g, float b, float alpha = 1.0f) {
  RenderVertex v{};
  v.position = position;
  v.normal = Vec3(0, 0, 0);
  v.r = r;
  v.g = g;
  v.b = b;
  v.alpha = alpha;
  v.uv0 = Vec2(0, 0);
  v.uv1 = Vec2(0, 0);
  return v;
}

// A vertex at (x, y, z) with both texture-coordinate sets at (u, v) and no
// normal: the corners of the menus' screen quads, logos and showroom.
inline RenderVertex MakeTexturedVertex(float x, float y, float z, float r, float g, float b, float alpha, float u,
                                       float v) {
  RenderVertex out{};
  out.position = Vec3(x, y, z);
  out.r = r;
  out.g = g;
  out.b = b;
  out.alpha = alpha;
  out.uv0 = out.uv1 = Vec2(u, v);
  return out;
}

// Visits the sibling chain from first and every descendant, each node before
// its children, without recursion (a loaded tree may be very deep). visit
// returns whether to enter the node's children.
template <typename Node, typename Visit>
void WalkChain(Node* first, Visit visit) {
  if (!first) return;
  Node* stop = first->parent;
  Node* node = first;
  while (node) {
    bool descend = visit(node);
    if (descend && node->firstChild) {
      node = node->firstChild;
      continue;
    }
    while (node && !node->next) {
      node = node->parent;
      if (node == stop) return;
    }
    if (node) node = node->next;
  }
}
