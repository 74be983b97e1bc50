/*
 * Runs a scene through its frame steps in the order they depend on: UpdateTransforms makes the
 * world matrices, Cull sorts nodes into draw, light and other lists using those matrices, and Draw
 * sends the camera and the listed nodes to a recording device. The transform tests compare the
 * update with a plain two-pass version written here, bit for bit. Culling is probed with values
 * just inside and just outside its limits. The remaining tests cover light defaults and the
 * screen-box visibility test of bounds.
 */
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/camera.h"
#include "engine/glow_sprites.h"
#include "engine/mesh.h"
#include "tests/engine/engine_test_device.h"

namespace {
// Follows listLink, the chain Cull builds, which is separate from the next links of the tree.
std::vector<SceneNode*> List(SceneNode* first) {
  std::vector<SceneNode*> out;
  for (SceneNode* n = first; n; n = n->listLink) out.push_back(n);
  return out;
}

void ExpectPoint(const Vec3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-4);
  EXPECT_NEAR(p.y, y, 1e-4);
  EXPECT_NEAR(p.z, z, 1e-4);
}

// A mesh node of the given radius at a position.
struct Ball : MeshObject {
  // The box is a cube with half side equal to the radius. The position only reaches the world
  // matrix in UpdateTransforms, so each test has to call that before Cull.
  Ball(float radius, Vec3 at) {
    bounds.radius = radius;
    bounds.min = Vec3(-radius, -radius, -radius);
    bounds.max = Vec3(radius, radius, radius);
    position = at;
  }
};
}  // namespace

TEST(Scene, Defaults) {
  Scene s;
  EXPECT_EQ(s.type, 1);
  // A scene is its own root, while a plain node starts with a null root.
  EXPECT_EQ(s.root, &s);
  EXPECT_STREQ(s.name.Get(), "scene");
  EXPECT_FLOAT_EQ(s.fog.r, 0.5f);
  EXPECT_EQ(s.fog.enabled, 0);
  EXPECT_FLOAT_EQ(s.fog.start, 0.5f);
  EXPECT_FLOAT_EQ(s.fog.end, 1.0f);
  EXPECT_FLOAT_EQ(s.fog.density, 0.005f);
  EXPECT_FLOAT_EQ(s.ambient[2], 0.1f);
  EXPECT_EQ(s.debugMask, 0xFFFF);
  EXPECT_EQ(s.Render(nullptr, nullptr), 1);
}

TEST(Scene, TransformsApplyPivotPositionAndParent) {
  Scene scene;
  SceneNode parent, child;
  parent.Attach(&scene);
  child.Attach(&parent);
  parent.position = Vec3(10, 0, 0);
  child.position = Vec3(0, 5, 0);
  // A quarter turn about z, about the pivot (1, 0, 0).
  child.local = Matrix4::EulerRotation(0, 0, 1.5707964f);
  child.pivot = Vec3(1, 0, 0);
  scene.position = Vec3(100, 100, 100);  // a scene root stays at the origin
  scene.UpdateTransforms();
  ExpectPoint(scene.WorldPosition(), 0, 0, 0);
  ExpectPoint(parent.WorldPosition(), 10, 0, 0);
  // The child's origin: (0,0,0) - pivot, turned, + pivot, + position, + parent.
  const Vec3 turned = Vec3(-1, 0, 0).Transformed(Matrix4::EulerRotation(0, 0, 1.5707964f));
  // Using the rotation matrix for the expected value keeps the test independent of the direction
  // of the turn. In x the pivot 1 and the parent's 10 are added, in y the child's own 5.
  ExpectPoint(child.WorldPosition(), turned.x + 1 + 10, turned.y + 5, 0);
  // The pivot itself stays where it was.
  ExpectPoint(Vec3(1, 0, 0).Transformed(child.world), 11, 5, 0);
}

TEST(Scene, TargetedNodesAimAtThisFramesPosition) {
  // Whether the target comes before or after the aiming node in the walk.
  for (bool targetFirst : {true, false}) {
    Scene scene;
    SceneNode eye, goal;
    // New children go to the front of the sibling list, so the node attached last is the first one
    // the walk meets.
    if (targetFirst) {
      eye.Attach(&scene);
      goal.Attach(&scene);
    } else {
      goal.Attach(&scene);
      eye.Attach(&scene);
    }
    goal.position = Vec3(10, 0, 10);
    eye.SetTarget(&goal);
    scene.UpdateTransforms();
    const float k = 1 / std::sqrt(2.0f);
    ExpectPoint(eye.world.Row(2), k, 0, k);
    // Only one update follows the move. Aiming at the world position left from the previous update
    // would still give the old diagonal direction.
    goal.position = Vec3(-10, 0, 0);
    scene.UpdateTransforms();
    ExpectPoint(eye.world.Row(2), -1, 0, 0);
  }
}

namespace {
// The transform update done the long way: every world matrix of the tree
// made in the first pass and all of them again in the second.
void ReferenceWorld(SceneNode* n) {
  Matrix4 m = n->local;
  // A zero pivot is skipped and not multiplied through: with an infinity in the local matrix even
  // a translation by zero gives NaN, since infinity times 0 is NaN, and the bitwise comparison
  // would fail.
  if (n->pivot.x != 0 || n->pivot.y != 0 || n->pivot.z != 0)
    m = Matrix4::Translation(n->pivot.Negated()).Multiply(m).Multiply(Matrix4::Translation(n->pivot));
  // Without a parent the position is left out, which is why a scene root stays at the origin.
  n->world = n->parent ? m.Multiply(Matrix4::Translation(n->position)).Multiply(n->parent->world) : m;
}
void ReferenceWalk(SceneNode* first, bool second) {
  // The first pass makes a node's world matrix and then aims it, so the new local rows only count
  // in the second pass. There the order is reversed: aim, then remake the world matrix. In both
  // passes a node is finished before its children, because they multiply by its world matrix.
  for (SceneNode* n = first; n; n = n->next) {
    if (second && n->target) n->LookAtNode(n->target);
    ReferenceWorld(n);
    if (!second && n->target) n->LookAtNode(n->target);
    ReferenceWalk(n->firstChild, second);
  }
}
void ReferenceUpdate(Scene* scene) {
  // The first pass begins at the scene itself, the second at its children. The scene is aimed once
  // more in between, but its own world matrix is not made again in this update.
  ReferenceWalk(scene, false);
  if (scene->target) scene->LookAtNode(scene->target);
  ReferenceWalk(scene->firstChild, true);
}
}  // namespace

TEST(Scene, TheSecondPassGivesWhatRedoingEveryNodeGives) {
  // Two copies of one tree: aiming nodes with children, aims at nodes below
  // other aiming nodes and at nodes met later in the walk, pivots, turns.
  struct Tree {
    Scene scene;
    SceneNode n[9];
    Tree() {
      // scene: 0 (1 (2, 3), 4 (5 (6))), 7 (8)
      n[0].Attach(&scene);
      // The newest child comes first, so the reference walk visits 7, 8, 0, 4, 5, 6, 1, 3, 2.
      // Targets thus lie both ahead of and behind the nodes that aim at them.
      n[7].Attach(&scene);
      n[1].Attach(&n[0]);
      n[4].Attach(&n[0]);
      n[2].Attach(&n[1]);
      n[3].Attach(&n[1]);
      n[5].Attach(&n[4]);
      n[6].Attach(&n[5]);
      n[8].Attach(&n[7]);
      for (int i = 0; i < 9; ++i) {
        n[i].position = Vec3(float(i) * 1.5f - 4, float(i % 3) - 0.7f, float(i * i) * 0.3f);
        n[i].local = Matrix4::EulerRotation(0.1f * float(i), -0.2f * float(i), 0.05f * float(i * i));
        // Nodes 1, 4 and 7 get a pivot. Two of them, 1 and 4, also aim, so turning about a pivot
        // is combined with aimed rows.
        if (i % 3 == 1) n[i].pivot = Vec3(0.5f, -1, 2);
      }
      n[1].SetTarget(&n[6]);  // aims at a node further on
      n[5].SetTarget(&n[2]);  // below another aiming node
      n[8].SetTarget(&n[1]);  // at an aiming node
      n[4].SetTarget(&n[3]);
    }
  };
  Tree fast, slow;
  // Aiming rewrites local matrices that the next frame starts from, so several frames are needed
  // to show a difference that is carried over. Node 6, a target, moves in each frame, and node 0
  // turns everything below it.
  for (int frame = 0; frame < 4; ++frame) {
    for (Tree* t : {&fast, &slow}) {
      t->n[6].position.x += 2.5f;
      t->n[0].local = Matrix4::EulerRotation(0.3f * float(frame), 0, 0.2f);
    }
    fast.scene.UpdateTransforms();
    ReferenceUpdate(&slow.scene);
    for (int i = 0; i < 9; ++i) {
      // Compared by bytes, with no tolerance: a faster update must give the same rounding as the
      // full products.
      EXPECT_EQ(std::memcmp(&fast.n[i].world, &slow.n[i].world, sizeof(Matrix4)), 0) << frame << " " << i;
      EXPECT_EQ(std::memcmp(&fast.n[i].local, &slow.n[i].local, sizeof(Matrix4)), 0) << frame << " " << i;
    }
  }
}

TEST(Scene, WorldMatricesOfOddNumbersAreTheFullProducts) {
  // Signed zeros, tiny and huge numbers, infinities and NaN in the local
  // matrices and positions: the world matrices are still bit for bit those
  // of the full products.
  const float inf = std::numeric_limits<float>::infinity();
  // 1e-42f is a subnormal number, and 3e38f is close enough to the largest float that doubling it
  // overflows to infinity.
  const float odd[] = {-0.0f, 0.0f, 1.0f, -1.0f, 1e-42f, -3e38f, 3e38f, 0.5f, inf, -inf, std::nanf("")};
  const int n = int(sizeof odd / sizeof odd[0]);
  for (int round = 0; round < 60; ++round) {
    Scene fast, slow;
    SceneNode a[2], b[2];
    SceneNode* parents[2] = {&a[0], &b[0]};
    SceneNode* children[2] = {&a[1], &b[1]};
    Scene* scenes[2] = {&fast, &slow};
    for (int t = 0; t < 2; ++t) {
      parents[t]->Attach(scenes[t]);
      children[t]->Attach(parents[t]);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          // Picks the odd number by position and round. In round 1, row 0, column 3 gives (7 + 0 +
          // 9) % 11 = 5, which is -3e38f, and it is used because 1 + 0 + 3 is divisible by 4.
          const int k = (round * 7 + i * 5 + j * 3) % n;
          // Mostly ordinary numbers, a few odd ones.
          children[t]->local.m[i][j] = (round + i + j) % 4 == 0 ? odd[k] : float(i - j) * 0.25f + 0.1f * float(round);
          // The parent's matrix is the identity except in every third round, when the places off
          // the diagonal take odd numbers too. Both plain and awkward parents are therefore
          // covered.
          parents[t]->local.m[i][j] = i == j ? 1.0f : (round % 3 == 0 ? odd[(k + 1) % n] : 0.0f);
        }
      children[t]->position = Vec3(odd[round % n], 2.0f, odd[(round + 3) % n]);
      parents[t]->position = Vec3(1.0f, odd[(round + 5) % n], -4.0f);
    }
    fast.UpdateTransforms();
    ReferenceUpdate(&slow);
    // A float comparison would not do: NaN is unequal to itself, and -0.0 equals 0.0 although the
    // bits differ.
    EXPECT_EQ(std::memcmp(&a[0].world, &b[0].world, sizeof(Matrix4)), 0) << round;
    EXPECT_EQ(std::memcmp(&a[1].world, &b[1].world, sizeof(Matrix4)), 0) << round;
  }
}

TEST(Scene, CullTestsByTypeAndKeepsTheListOrders) {
  Scene scene;
  Camera camera;
  camera.Attach(&scene);
  Ball a(1, Vec3(0, 0, 10)), b(1, Vec3(0, 0, 20));
  GlowSpriteSet glow(1);
  SceneNode other;
  other.type = kNodeOther;
  PointLight l1, l2;
  a.Attach(&scene);
  b.Attach(&scene);
  glow.Attach(&scene);
  other.Attach(&scene);
  l1.Attach(&scene);
  l2.Attach(&scene);  // walk order: l2, l1, other, glow, b, a
  scene.UpdateTransforms();
  ASSERT_EQ(scene.Cull(&camera), 1);
  // The draw list is the walk order reversed, while the light list keeps the walk order. The
  // camera ends up on none of the three lists.
  EXPECT_EQ(List(scene.drawList), (std::vector<SceneNode*>{&a, &b, &glow}));
  EXPECT_EQ(List(scene.lightList), (std::vector<SceneNode*>{&l2, &l1}));
  EXPECT_EQ(List(scene.otherList), (std::vector<SceneNode*>{&other}));
}

TEST(Scene, CullDistanceAndDepthAgainstTheCamera) {
  // With radius 5 and far 1200, a ball at 1204 begins at 1199 and is kept, while one at 1206
  // begins at 1201 and is dropped. Behind the camera, -4 still reaches 1 unit in front of it and
  // -6 ends 1 unit short.
  struct Case {
    float z;
    bool listed;
  } cases[] = {{1204, true}, {1206, false}, {-6, false}, {-4, true}, {0, true}};
  for (const Case& c : cases) {
    Scene scene;
    Camera camera;  // at the origin looking along +z, far 1200
    camera.Attach(&scene);
    Ball ball(5, Vec3(0, 0, c.z));
    ball.Attach(&scene);
    scene.UpdateTransforms();
    scene.Cull(&camera);
    EXPECT_EQ(scene.drawList == &ball, c.listed) << "z " << c.z;
  }
}

TEST(Scene, CullSkipsTestsWithoutTheBoundsFlagAndKeepsGlowsUntested) {
  Scene scene;
  Camera camera;
  camera.Attach(&scene);
  Ball behind(1, Vec3(0, 0, -50));
  // Leaves only the lowest flag bit set. At z -50 with radius 1 the ball lies wholly behind the
  // camera, so it can only be listed if the test is not made.
  behind.bounds.flags = 1;
  GlowSpriteSet glow(1);
  glow.position = Vec3(0, 0, -5000);
  behind.Attach(&scene);
  glow.Attach(&scene);
  scene.UpdateTransforms();
  scene.Cull(&camera);
  EXPECT_EQ(List(scene.drawList).size(), 2u);
}

TEST(Scene, HiddenNodesAreNotListedButTheirChildrenAre) {
  Scene scene;
  Camera camera;
  camera.Attach(&scene);
  // The nodes below a parent have positions relative to it: child ends at z 15 and below at z 11,
  // both well in view. If below is missing from the list, its place cannot be the reason.
  Ball hidden(1, Vec3(0, 0, 10)), child(1, Vec3(0, 0, 5)), blocked(1, Vec3(0, 0, 10)), below(1, Vec3(0, 0, 1));
  hidden.flags = kNodeHidden;
  hidden.Attach(&scene);
  child.Attach(&hidden);
  blocked.flags = kNodeNoDescend;
  blocked.Attach(&scene);
  below.Attach(&blocked);
  scene.UpdateTransforms();
  scene.Cull(&camera);
  EXPECT_EQ(List(scene.drawList), (std::vector<SceneNode*>{&child, &blocked}));
}

TEST(Scene, LightReachDependsOnTheLargestDrawnRadius) {
  // The lamp is 600 away. Camera radius 400, lamp range 100 and mesh radius 50 add up to 550,
  // which falls short; with a mesh radius of 101 the sum is 601 and the light can reach a drawn
  // mesh.
  struct Case {
    float cameraRadius;  // through far with fieldOfView 1
    float meshRadius;
    bool kept;
  } cases[] = {{400, 50, false}, {400, 101, true}};
  for (const Case& c : cases) {
    Scene scene;
    Camera camera;
    camera.SetFieldOfView(1e30f);  // radius = far
    camera.SetFar(c.cameraRadius);
    camera.Attach(&scene);
    Ball ball(c.meshRadius, Vec3(0, 0, 10));
    ball.Attach(&scene);
    PointLight lamp;  // range 100 at distance 600
    lamp.position = Vec3(0, 600, 0);
    lamp.Attach(&scene);
    DirectionalLight sun;
    // Far outside any reach in this test, yet kept, because a directional light does not carry the
    // distance test flag.
    sun.position = Vec3(0, 100000, 0);
    sun.Attach(&scene);
    scene.UpdateTransforms();
    scene.Cull(&camera);
    auto lights = List(scene.lightList);
    EXPECT_EQ(std::find(lights.begin(), lights.end(), &lamp) != lights.end(), c.kept) << c.meshRadius;
    EXPECT_NE(std::find(lights.begin(), lights.end(), &sun), lights.end());
  }
}

TEST(Scene, DrawSendsFogViewProjectionThenEachNode) {
  Scene scene;
  Camera camera;
  camera.Attach(&scene);
  camera.position = Vec3(0, 0, -10);
  Ball ball(1, Vec3(0, 0, 10));
  ball.Attach(&scene);
  scene.ambient[0] = 0.3f;
  scene.UpdateTransforms();
  scene.Cull(&camera);
  enginetest::TestDevice device;
  ASSERT_EQ(scene.Draw(&device, &camera), 1);
  auto names = device.Names();
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"SetFog", "SetViewMatrix", "SetPerspective", "SetWorldMatrix"}));
  EXPECT_EQ(device.calls[0].object, &scene.fog);
  EXPECT_FLOAT_EQ(device.ambient[0], 0.3f);
  // The device is given the camera's own world translation. An inverted view matrix would hold +10
  // here.
  EXPECT_FLOAT_EQ(device.calls[1].matrix.m[3][2], -10);
  // The angle is in radians, a right angle, followed by 1, the near distance 1 and the far
  // distance 1200.
  EXPECT_FLOAT_EQ(device.calls[2].values[0], 1.5707964f);
  EXPECT_FLOAT_EQ(device.calls[2].values[1], 1.0f);
  EXPECT_FLOAT_EQ(device.calls[2].values[2], 1.0f);
  EXPECT_FLOAT_EQ(device.calls[2].values[3], 1200.0f);
  EXPECT_EQ(scene.drawnCount, 1);

  // Drops the calls of the perspective draw, so that the next search sees only the second one.
  device.calls.clear();
  camera.SetProjectionMode(kOrthographic);
  scene.Draw(&device, &camera);
  auto ortho = device.Find("SetOrthographic");
  ASSERT_EQ(ortho.size(), 1u);
  EXPECT_FLOAT_EQ(ortho[0]->values[0], -100);  // left, top, right, bottom
  EXPECT_FLOAT_EQ(ortho[0]->values[1], 100);
  EXPECT_FLOAT_EQ(ortho[0]->values[2], 100);
  EXPECT_FLOAT_EQ(ortho[0]->values[3], -100);
}

TEST(Scene, DrawRefusesAForeignCamera) {
  Scene scene, other;
  Camera camera;
  camera.Attach(&other);
  enginetest::TestDevice device;
  // Each refusal must come before the first device call, as the empty call list at the end shows.
  EXPECT_EQ(scene.Draw(&device, &camera), 0);
  EXPECT_EQ(scene.Draw(nullptr, &camera), 0);
  EXPECT_EQ(other.Draw(&device, nullptr), 0);
  EXPECT_TRUE(device.calls.empty());
}

TEST(Scene, ANodeDestroyedAfterTheCullIsNotDrawn) {
  Scene scene;
  Camera camera;
  camera.Attach(&scene);
  // Made on the heap so that it can be destroyed between the cull and the check. Attached first,
  // it is walked last and so heads the draw list, which means that its removal has to move the
  // list head.
  auto* ball = new Ball(1, Vec3(0, 0, 10));
  ball->Attach(&scene);
  Ball kept(1, Vec3(0, 0, 20));
  kept.Attach(&scene);
  scene.UpdateTransforms();
  scene.Cull(&camera);
  delete ball;
  EXPECT_EQ(List(scene.drawList), (std::vector<SceneNode*>{&kept}));
}

TEST(Light, Defaults) {
  PointLight p;
  DirectionalLight d;
  EXPECT_EQ(p.type, 3);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(d.kind, 0);
  EXPECT_FLOAT_EQ(p.innerRange, 10);
  EXPECT_FLOAT_EQ(p.range, 100);
  EXPECT_FLOAT_EQ(p.bounds.radius, 100);
  // Falloff is intensity divided by range: 1 / 100 = 0.01 here, 1 / 50 = 0.02 after SetRange, and
  // 2 / 50 = 0.04 after SetIntensity. The bounds radius follows the range.
  EXPECT_FLOAT_EQ(p.falloff, 0.01f);
  EXPECT_FLOAT_EQ(p.r, 1);
  EXPECT_EQ(p.bounds.flags & kBoundsDistanceTest, kBoundsDistanceTest);
  EXPECT_EQ(d.bounds.flags & kBoundsDistanceTest, 0);
  p.SetRange(50);
  EXPECT_FLOAT_EQ(p.bounds.radius, 50);
  EXPECT_FLOAT_EQ(p.falloff, 0.02f);
  p.SetIntensity(2);
  EXPECT_FLOAT_EQ(p.falloff, 0.04f);
  p.SetInnerRange(3);
  EXPECT_FLOAT_EQ(p.innerRange, 3);
}

namespace {
// Every corner straight behind the eye: negative depth.
Vec3 BehindProjection(const Vec3& p) { return Vec3(100 + p.x, 100 + p.y, -5 + p.z); }
// The box corners are at most 1 from its centre, so x stays between -51 and -49, left of the
// screen, while depth 10 is inside the camera's range. Only the screen test can reject it.
Vec3 OffLeftProjection(const Vec3& p) { return Vec3(-50 + p.x, 100 + p.y, 10); }
}  // namespace

TEST(Bounds, IsVisibleUsesTheScreenBoxAndDepthRange) {
  enginetest::TestDevice device;
  Camera camera;
  Bounds box{3, Vec3(-1, -1, -1), Vec3(1, 1, 1), 1.7f};
  // Replaces the device's projection, so that the corners get known screen positions whatever the
  // matrices are. Depth comes out between -6 and -4.
  device.projectOverride = BehindProjection;
  EXPECT_FALSE(box.IsVisible(&device, &camera));  // behind: below near
  device.projectOverride = OffLeftProjection;
  EXPECT_FALSE(box.IsVisible(&device, &camera));
  // The real projection: in front of the camera at the origin.
  device.projectOverride = nullptr;
  Matrix4 view = Matrix4::Identity();
  device.SetViewMatrix(&view);
  device.SetPerspective(1.0f, 1.0f, 1.0f, 1200.0f);
  // The box spans depths 9 to 11 here and 1299 to 1301 further down, against a range of 1 to 1200.
  Matrix4 world = Matrix4::TranslationXyz(0, 0, 10);
  device.SetWorldMatrix(&world);
  EXPECT_TRUE(box.IsVisible(&device, &camera));
  world = Matrix4::TranslationXyz(0, 0, 1300);
  device.SetWorldMatrix(&world);
  EXPECT_FALSE(box.IsVisible(&device, &camera));  // beyond far
}

TEST(Bounds, CornersBehindTheEyeAreMirrored) {
  // A box behind the eye whose projected points lie left of the screen
  // would be off screen; mirrored about the viewport they are on it, and
  // only the depth range decides.
  enginetest::TestDevice device;
  Camera camera;
  // The front corners get depth 0.5, which the default near distance of 1 would reject. With near
  // at 0 they count as in range.
  camera.SetNear(0);
  Bounds box{3, Vec3(0, 0, 0), Vec3(1, 1, 1), 1};
  // Corners with z 0 get depth -0.5 and are mirrored; those with z 1 get 0.5 and are not. The box
  // therefore has corners on both sides of the eye.
  device.projectOverride = [](const Vec3& p) { return Vec3(-100 + p.x, -100 + p.y, p.z - 0.5f); };
  EXPECT_TRUE(box.IsVisible(&device, &camera));
}
