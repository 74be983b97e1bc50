/*
 * Checks a camera's starting values, the limits its setters enforce, the bounding radius that
 * follows its projection, and the drawing of its view volume. Each test builds its own cameras, so
 * no state carries over. The drawing test passes Render a TestDevice and reads the log back, first
 * as a whole list of names, then entry by entry.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/material.h"
#include "tests/engine/engine_test_device.h"

TEST(Camera, Defaults) {
  Camera c;
  EXPECT_EQ(c.type, 2);
  EXPECT_EQ(c.flags & kNodeHidden, kNodeHidden);
  EXPECT_FLOAT_EQ(c.near, 1.0f);
  EXPECT_FLOAT_EQ(c.far, 1200.0f);
  EXPECT_EQ(c.projectionMode, 1);
  EXPECT_FLOAT_EQ(c.left, -100);
  EXPECT_FLOAT_EQ(c.right, 100);
  EXPECT_FLOAT_EQ(c.top, 100);
  EXPECT_FLOAT_EQ(c.bottom, -100);
  EXPECT_FLOAT_EQ(c.fieldOfView, 1.5707964f);
  // Half the far plane's height is far / fieldOfView, here about 763.9, and the radius reaches
  // from the eye to a corner of that square plane.
  const float h = 1200.0f / 1.5707964f;
  EXPECT_FLOAT_EQ(c.bounds.radius, std::sqrt(1200.0f * 1200.0f + 2 * h * h));
}

// Near is held between 0 and far, with NaN becoming 0, and far cannot drop below near: asking for
// 0.5 yields 1, the default near. The field of view stops at 0.
TEST(Camera, SettersClamp) {
  struct Case {
    const char* what;
    void (*apply)(Camera&);
    float near, far, fieldOfView;
  } cases[] = {
      {"near -5", [](Camera& c) { c.SetNear(-5); }, 0, 1200, 1.5707964f},
      {"near NaN", [](Camera& c) { c.SetNear(NAN); }, 0, 1200, 1.5707964f},
      {"near 5000", [](Camera& c) { c.SetNear(5000); }, 1200, 1200, 1.5707964f},
      {"far 0.5", [](Camera& c) { c.SetFar(0.5f); }, 1, 1, 1.5707964f},
      {"far 300", [](Camera& c) { c.SetFar(300); }, 1, 300, 1.5707964f},
      {"fov -1", [](Camera& c) { c.SetFieldOfView(-1); }, 1, 1200, 0},
      {"fov 2", [](Camera& c) { c.SetFieldOfView(2); }, 1, 1200, 2},
  };
  for (const Case& k : cases) {
    Camera c;
    k.apply(c);
    EXPECT_FLOAT_EQ(c.near, k.near) << k.what;
    EXPECT_FLOAT_EQ(c.far, k.far) << k.what;
    EXPECT_FLOAT_EQ(c.fieldOfView, k.fieldOfView) << k.what;
  }
}

TEST(Camera, RadiusFollowsTheProjection) {
  Camera c;
  // The -1 is stored as 0, and dividing far by it makes the radius infinite.
  c.SetFieldOfView(-1);
  EXPECT_TRUE(std::isinf(c.bounds.radius));
  c.SetFieldOfView(1);
  c.SetFar(100);
  EXPECT_FLOAT_EQ(c.bounds.radius, std::sqrt(100.0f * 100 + 2 * 100 * 100));
  c.SetProjectionMode(kOrthographic);
  c.SetTop(30);
  c.SetBottom(-40);
  c.SetLeft(-10);
  c.SetRight(5);
  // The larger magnitude of each opposite pair counts: 40 from 30 and -40, 10 from -10 and 5.
  EXPECT_FLOAT_EQ(c.bounds.radius, std::sqrt(100.0f * 100 + 40 * 40 + 10 * 10));
}

TEST(Camera, RenderDrawsTheViewVolume) {
  enginetest::TestDevice device;
  Camera drawn, viewer;
  drawn.SetFieldOfView(1);
  drawn.SetFar(100);
  drawn.SetNear(10);
  // A camera does not draw itself when it is the viewer; had this call logged anything, the full
  // list of names below would not match.
  EXPECT_EQ(drawn.Render(&device, &drawn), 0);
  EXPECT_EQ(drawn.Render(nullptr, &viewer), 0);
  ASSERT_EQ(drawn.Render(&device, &viewer), 1);
  auto names = device.Names();
  std::vector<std::string> expected{"SetWorldMatrix", "SetMaterial"};
  for (int i = 0; i < 4; ++i) expected.push_back("DrawLines");
  expected.push_back("SetMaterial");
  for (int i = 0; i < 5; ++i) expected.push_back("DrawPolygon");
  EXPECT_EQ(names, expected);
  // Entry 6 is the second SetMaterial; the polygons follow as entries 7 to 11.
  EXPECT_EQ(device.calls[6].object, FrustumMaterial());
  const Material* frustum = FrustumMaterial();
  EXPECT_EQ(frustum->shadeMode, 0);
  EXPECT_EQ(frustum->transparency, 1);
  EXPECT_EQ(frustum->srcBlend, 4);
  EXPECT_EQ(frustum->dstBlend, 5);
  EXPECT_EQ(frustum->flags & kMaterialTwoSided, kMaterialTwoSided);
  EXPECT_FLOAT_EQ(frustum->opacity, 0.2f);

  // Viewport 640 x 480: h = 100, w = 133.33; n = 10, m = 13.33.
  const auto& firstLine = device.calls[2].vertices;
  EXPECT_FLOAT_EQ(firstLine[1].position.x, -100.0f * 640 / 480);
  EXPECT_FLOAT_EQ(firstLine[1].position.y, -100);
  EXPECT_FLOAT_EQ(firstLine[1].position.z, 100);
  const auto& nearQuad = device.calls[7].vertices;
  EXPECT_FLOAT_EQ(nearQuad[0].position.x, -10.0f * 640 / 480);
  EXPECT_FLOAT_EQ(nearQuad[0].position.y, 10);
  EXPECT_FLOAT_EQ(nearQuad[0].position.z, 10);
  EXPECT_FLOAT_EQ(nearQuad[0].r, 0.1f);
  const auto& topQuad = device.calls[10].vertices;
  EXPECT_FLOAT_EQ(topQuad[2].position.x, 100.0f * 640 / 480);
  EXPECT_FLOAT_EQ(topQuad[2].g, 1.0f);
}
