/*
 * Checks the setup, size, depth handling and render state of glow sprites through the calls
 * recorded by a test device. The fixture replaces projection with a function that adds (320, 240)
 * and hands out the shared gDepth, so a test picks its depth through that global. Sets take the
 * prototype's material pointer without copying the material, and TearDown frees it once the test
 * body has destroyed the set.
 */
#include "engine/glow_sprites.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/material.h"
#include "tests/engine/engine_test_device.h"

namespace {
float gDepth = 100;  // the depth every projected point gets
Vec3 FixedDepth(const Vec3& p) { return Vec3(320 + p.x, 240 + p.y, gDepth); }

struct GlowFixture : testing::Test {
  void SetUp() override {
    GlowElement::Init(&prototype, nullptr);
    // This is the 1.0 factor in the size sum of QuadSizeShrinksWithDepth.
    camera.SetFieldOfView(1.0f);
    device.projectOverride = FixedDepth;
    // Tests change this global, so without the reset one test's depth would leak into the next.
    gDepth = 100;
  }
  void TearDown() override { delete prototype.material; }
  GlowElement prototype;
  Camera camera;
  enginetest::TestDevice device;
};
}  // namespace

TEST_F(GlowFixture, InitGivesAnUnlitTwoSidedMaterial) {
  Texture* texture = reinterpret_cast<Texture*>(0x10);
  GlowElement e;
  GlowElement::Init(&e, texture);
  EXPECT_EQ(e.material->texture, texture);
  EXPECT_EQ(e.material->shadeMode, 0);
  EXPECT_EQ(e.material->flags & kMaterialTwoSided, kMaterialTwoSided);
  EXPECT_FLOAT_EQ(e.sizeFactor, 1);
  EXPECT_FLOAT_EQ(e.axisU.x, 1);
  EXPECT_FLOAT_EQ(e.axisV.y, 1);
  EXPECT_FLOAT_EQ(e.depthBias, 0);
  delete e.material;
  // Zero rotation is not the state Init leaves: axisU.x goes from 1 to -1 while axisV.y stays 1.
  e.SetRotation(0);
  EXPECT_FLOAT_EQ(e.axisU.x, -1);
  EXPECT_FLOAT_EQ(e.axisU.y, 0);
  EXPECT_FLOAT_EQ(e.axisV.x, 0);
  EXPECT_FLOAT_EQ(e.axisV.y, 1);
}

TEST_F(GlowFixture, QuadSizeShrinksWithDepth) {
  prototype.sizeFactor = 10;
  GlowSpriteSet set(1, prototype);
  EXPECT_EQ(set.type, 5);
  EXPECT_EQ(set.lightMask, 0);
  EXPECT_EQ(set.elements[0].material, prototype.material);
  ASSERT_EQ(set.Render(&device, &camera), 1);
  auto quads = device.Find("BeginPrimitive");
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0]->ints[0], kPrimQuads);
  const auto& v = quads[0]->vertices;
  ASSERT_EQ(v.size(), 4u);
  // 480 * 1.0 * 0.5 / 100 = 2.4 per unit; factor 10: 24 each side.
  EXPECT_FLOAT_EQ(v[0].position.x - v[1].position.x, 48);
  EXPECT_FLOAT_EQ(v[2].position.y - v[1].position.y, 48);
  EXPECT_FLOAT_EQ(v[0].position.x, 344);
  EXPECT_FLOAT_EQ(v[0].position.y, 216);
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[size_t(i)].uv0.x, uv[i][0]);
    EXPECT_FLOAT_EQ(v[size_t(i)].uv0.y, uv[i][1]);
    EXPECT_FLOAT_EQ(v[size_t(i)].position.z, 100);
    EXPECT_FLOAT_EQ(v[size_t(i)].alpha, 1);
  }
  EXPECT_EQ(device.Count("SetMaterial"), 1);
}

TEST_F(GlowFixture, ElementsBehindOrBeyondFarAreNotDrawn) {
  GlowSpriteSet set(1, prototype);
  for (float depth : {-1.0f, 0.0f, 1200.0f, 1500.0f}) {
    gDepth = depth;
    device.calls.clear();
    set.Render(&device, &camera);
    EXPECT_EQ(device.Count("BeginPrimitive"), 0) << depth;
  }
  gDepth = 1199;
  set.Render(&device, &camera);
  // The log is not cleared after the loop; the count is still 1 because the last depth, 1500, left
  // no quad in it.
  EXPECT_EQ(device.Count("BeginPrimitive"), 1);
}

TEST_F(GlowFixture, DepthBiasPullsTheQuadForwardToZeroAtMost) {
  GlowSpriteSet set(2, prototype);
  set.SetDepthBias(30);
  // Set after the set-wide bias so that this element keeps its own value. The first quad lands at
  // 100 - 30 = 70, and the second would be at -400 but stops at 0.
  set.elements[1].depthBias = 500;
  set.Render(&device, &camera);
  auto quads = device.Find("BeginPrimitive");
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0]->vertices[0].position.z, 70);
  EXPECT_FLOAT_EQ(quads[1]->vertices[0].position.z, 0);
}

TEST_F(GlowFixture, RenderStateTwoIsRestored) {
  GlowSpriteSet set(1, prototype);
  // Runs with the transform bit clear and set. Both runs expect two SetState calls, the first
  // switching off, and the depth bit must survive too.
  for (int before : {0, int(kStateTransform)}) {
    device.renderState = before | kStateDepth;
    device.calls.clear();
    ASSERT_EQ(set.Render(&device, &camera), 1);
    EXPECT_EQ(device.renderState, before | kStateDepth);
    auto states = device.Find("SetState");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]->ints[1], 0);
  }
  EXPECT_EQ(set.Render(nullptr, &camera), 0);
  EXPECT_EQ(set.Render(&device, nullptr), 0);
}
