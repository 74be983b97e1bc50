// The plug-in's matrix helpers and the placing of the 640 by 480 picture in
// a window of another size.
#include "drivers/gl/gl_math.h"

#include <gtest/gtest.h>

namespace {

TEST(FitPicture, KeepsTheAspectAndCentres) {
  struct Case {
    int dw, dh;
    gldev::FitRect expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},     // the game's own size
      {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}},  // tall: bars above and below
      {1280, 960, {0, 0, 1280, 960}},   // twice the size
      {320, 480, {0, 120, 320, 240}},   // smaller than the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dw << " x " << c.dh);
    gldev::FitRect r = gldev::FitPicture(c.dw, c.dh, 640, 480);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
  // A drawable without a size shows the picture as it is.
  gldev::FitRect r = gldev::FitPicture(0, 0, 640, 480);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
}

TEST(GlMath, InverseOfACameraUndoesIt) {
  Matrix4 camera = gldev::Identity();
  // Turned a quarter round y, then moved to (10, 2, -5).
  camera.m[0][0] = 0;
  camera.m[0][2] = -1;
  camera.m[2][0] = 1;
  camera.m[2][2] = 0;
  camera.m[3][0] = 10;
  camera.m[3][1] = 2;
  camera.m[3][2] = -5;
  Matrix4 both = gldev::Mul(camera, gldev::InverseAffine(camera));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(both.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << "," << j;
}

}  // namespace
