/*
 * Builds small trees from nodes that mostly live on the stack and checks the links between them:
 * parent, firstChild, next, prev and root. Attach and Detach must keep all of these in step,
 * including the root of nodes deeper in a moved branch, and a destroyed node must leave no link to
 * itself behind. The last tests leave the tree aside and check the aiming functions and the axis
 * overlays, the latter through a device that records its calls.
 */
#include "engine/scene_node.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene.h"
#include "tests/engine/engine_test_device.h"

namespace {
// Follows next from firstChild, so the order of the result is the sibling order itself. The prev
// links are not covered here and are checked separately by the tests.
std::vector<const SceneNode*> Children(const SceneNode& n) {
  std::vector<const SceneNode*> out;
  for (const SceneNode* c = n.firstChild; c; c = c->next) out.push_back(c);
  return out;
}
}  // namespace

TEST(SceneNode, ConstructorDefaults) {
  SceneNode n;
  EXPECT_EQ(n.type, 0);
  EXPECT_EQ(n.flags, 0);
  EXPECT_EQ(n.root, nullptr);
  EXPECT_EQ(n.lightMask, -1);
  EXPECT_EQ(n.renderMode, 2);
  EXPECT_EQ(n.debugMask, 0);
  EXPECT_EQ(n.bounds.flags, 3);
  EXPECT_FLOAT_EQ(n.bounds.radius, 0);
  EXPECT_FLOAT_EQ(n.local.m[2][2], 1);
  EXPECT_FLOAT_EQ(n.world.m[3][3], 1);
  EXPECT_FLOAT_EQ(n.spare.m[0][0], 1);
  EXPECT_EQ(n.Update(), 0);
  EXPECT_EQ(n.Render(nullptr, nullptr), 0);
}

TEST(SceneNode, NewestChildComesFirst) {
  Scene scene;
  SceneNode a, b, c;
  ASSERT_EQ(a.Attach(&scene), 1);
  b.Attach(&scene);
  c.Attach(&scene);
  EXPECT_EQ(Children(scene), (std::vector<const SceneNode*>{&c, &b, &a}));
  EXPECT_EQ(c.prev, nullptr);
  EXPECT_EQ(a.prev, &b);
  EXPECT_EQ(a.root, &scene);
}

TEST(SceneNode, AttachMovesTheWholeSubtreeAndItsRoots) {
  Scene one, two;
  SceneNode branch, leaf, other;
  branch.Attach(&one);
  leaf.Attach(&branch);
  other.Attach(&one);
  EXPECT_EQ(leaf.root, &one);

  // At this point the children of one are other, then branch, so the branch is unlinked from the
  // tail. The leaf is not attached again itself; its root has to be changed through the branch.
  ASSERT_EQ(branch.Attach(&two), 1);
  EXPECT_EQ(Children(one), (std::vector<const SceneNode*>{&other}));
  EXPECT_EQ(other.prev, nullptr);
  EXPECT_EQ(branch.root, &two);
  EXPECT_EQ(leaf.root, &two);
  EXPECT_EQ(leaf.parent, &branch);
}

TEST(SceneNode, DetachLeavesChildrenOnTheNode) {
  Scene scene;
  SceneNode node, child, loose;
  EXPECT_EQ(loose.Detach(), 0);
  EXPECT_EQ(loose.parent, nullptr);
  node.Attach(&scene);
  child.Attach(&node);
  ASSERT_EQ(node.Detach(), 1);
  EXPECT_EQ(scene.firstChild, nullptr);
  EXPECT_EQ(node.root, nullptr);
  EXPECT_EQ(node.parent, nullptr);
  EXPECT_EQ(child.parent, &node);
  EXPECT_EQ(child.root, nullptr);
  EXPECT_EQ(node.Attach(nullptr), 0);
}

TEST(SceneNode, RefusesToHangBelowItself) {
  Scene scene;
  SceneNode top, middle, bottom;
  top.Attach(&scene);
  middle.Attach(&top);
  bottom.Attach(&middle);
  EXPECT_EQ(top.Attach(&top), 0);
  // bottom is two levels below top, so comparing direct parents would miss the loop. A refused
  // call must also leave the existing links as they were.
  EXPECT_EQ(top.Attach(&bottom), 0);
  EXPECT_EQ(top.parent, &scene);
  EXPECT_EQ(bottom.firstChild, nullptr);
}

TEST(SceneNode, DestroyingANodeLeavesNothingPointingAtIt) {
  Scene scene;
  SceneNode child, grandchild, aiming;
  aiming.Attach(&scene);
  {
    // The inner scope ends the life of parent while its child, its scene and the node aiming at it
    // are all still alive.
    SceneNode parent;
    parent.Attach(&scene);
    child.Attach(&parent);
    grandchild.Attach(&child);
    aiming.SetTarget(&parent);
  }
  EXPECT_EQ(child.parent, nullptr);
  EXPECT_EQ(child.root, nullptr);
  EXPECT_EQ(grandchild.parent, &child);
  EXPECT_EQ(grandchild.root, nullptr);
  EXPECT_EQ(aiming.target, nullptr);
  EXPECT_EQ(Children(scene), (std::vector<const SceneNode*>{&aiming}));
}

TEST(SceneNode, DestroyingTheSceneDetachesItsChildren) {
  SceneNode child;
  {
    // The scene dies first here, so the child would otherwise keep a parent and a root that no
    // longer exist.
    Scene scene;
    child.Attach(&scene);
  }
  EXPECT_EQ(child.parent, nullptr);
  EXPECT_EQ(child.root, nullptr);
}

TEST(SceneNode, LookAtWritesTheLocalRowsOnly) {
  SceneNode n;
  n.world = Matrix4::TranslationXyz(1, 2, 3);
  // The eye point comes from the world translation (1, 2, 3), so the direction is (0, 0, 10),
  // which becomes the unit row (0, 0, 1).
  n.LookAtPoint(Vec3(1, 2, 13));
  EXPECT_NEAR(n.local.m[2][0], 0, 1e-6);
  EXPECT_NEAR(n.local.m[2][2], 1, 1e-6);
  EXPECT_FLOAT_EQ(n.world.m[3][2], 3);  // world untouched

  SceneNode up;
  // The cross product with the up hint is zero here, so the first row cannot be derived from it
  // and falls back to (1, 0, 0).
  up.LookAtPoint(Vec3(0, 10, 0));  // forward parallel to the up hint
  EXPECT_FLOAT_EQ(up.local.m[0][0], 1);
  EXPECT_FLOAT_EQ(up.local.m[0][1], 0);
  EXPECT_FLOAT_EQ(up.local.m[0][2], 0);

  SceneNode aimed, goal;
  // The world matrix is set by hand because no transform update runs in this test.
  goal.world = Matrix4::TranslationXyz(5, 0, 0);
  aimed.LookAtNode(&goal);
  EXPECT_NEAR(aimed.local.m[2][0], 1, 1e-6);
}

TEST(SceneNode, AxesOverlaysDrawThreeColouredSegments) {
  enginetest::TestDevice device;
  SceneNode n;
  n.pivot = Vec3(1, 1, 1);
  n.DrawAxes(&device, 2.0f);
  n.DrawPivotAxes(&device, 2.0f);
  auto lines = device.Find("DrawLines");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(device.Count("SetMaterial"), 2);
  const float tips[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  // The first three recorded segments come from DrawAxes and the next three from DrawPivotAxes,
  // hence the offset of 3. With pivot 1 and length 2 the pivoted x axis ends at 3.
  for (int i = 0; i < 3; ++i) {
    const auto& from = lines[size_t(i)]->vertices;
    const auto& pivoted = lines[size_t(i) + 3]->vertices;
    ASSERT_EQ(from.size(), 2u);
    EXPECT_FLOAT_EQ(from[0].position.x, 0);
    EXPECT_FLOAT_EQ(from[1].position.x, tips[i][0]);
    EXPECT_FLOAT_EQ(from[1].position.y, tips[i][1]);
    EXPECT_FLOAT_EQ(from[1].position.z, tips[i][2]);
    EXPECT_FLOAT_EQ(from[1].r, i == 0 ? 1 : 0);
    EXPECT_FLOAT_EQ(from[1].g, i == 1 ? 1 : 0);
    EXPECT_FLOAT_EQ(from[1].b, i == 2 ? 1 : 0);
    EXPECT_FLOAT_EQ(pivoted[0].position.x, 1);
    EXPECT_FLOAT_EQ(pivoted[1].position.x, 1 + tips[i][0]);
  }
}
