/*
 * Pins down the vector and matrix conventions that the rest of the engine builds on. Points are
 * row vectors: row 3 of a matrix holds the translation, and in a product the left matrix acts
 * first. The tests also fix the edge rules, such as what normalising gives for zero, NaN and tiny
 * vectors, which functions leave row 3 alone, and the exact summing order of a matrix product.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math3d.h"

namespace {

void ExpectVec(const Vec3& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
}

bool IsIdentity(const Matrix4& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(m.m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-6f) return false;
  return true;
}

TEST(Vec3, NormalisingRules) {
  struct Case {
    Vec3 in;
    Vec3 inPlace, copy;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}, {0.6f, 0, 0.8f}},
      {{0, -2, 0}, {0, -1, 0}, {0, -1, 0}},
      {{NAN, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 v = c.in;
    v.Normalize();
    ExpectVec(v, c.inPlace.x, c.inPlace.y, c.inPlace.z);
    Vec3 w = Vec3::Normalized(c.in);
    ExpectVec(w, c.copy.x, c.copy.y, c.copy.z);
  }
}

TEST(Vec3, TinyVectorNormalisesToZeroInPlace) {
  // 1/L overflows single precision: the in-place rule gives zero.
  Vec3 v(1e-39f, 0, 0);
  // The reciprocal of 1e-39 is 1e39, above the largest float of about 3.4e38.
  v.Normalize();
  ExpectVec(v, 0, 0, 0, 0);
}

TEST(Vec3, CrossAndTransform) {
  ExpectVec(Vec3::Cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), 0, 0, 1);
  Matrix4 m = Matrix4::EulerRotation(0.3f, 0.2f, 0.1f);
  m.m[3][0] = 5;
  m.m[3][1] = 6;
  m.m[3][2] = 7;
  // The origin cancels the rotation part, so the result is row 3 alone.
  ExpectVec(Vec3(0, 0, 0).Transformed(m), 5, 6, 7);
  Vec3 p(1, 2, 3);
  p.TransformInPlace(Matrix4::TranslationXyz(1, 1, 1));
  ExpectVec(p, 2, 3, 4);
}

TEST(Matrix4, IdentityBuilders) {
  EXPECT_TRUE(IsIdentity(Matrix4::EulerRotation(0, 0, 0)));
  EXPECT_TRUE(IsIdentity(Matrix4::Scaling(1, 1, 1)));
  EXPECT_TRUE(IsIdentity(Matrix4::Translation(Vec3(0, 0, 0))));
}

TEST(Matrix4, RotationConventions) {
  const float h = float(M_PI / 2);
  // The two builders turn in opposite senses: a quarter turn about z takes x to +y with Euler
  // angles and to -y with axis and angle.
  ExpectVec(Vec3(1, 0, 0).Transformed(Matrix4::EulerRotation(0, 0, h)), 0, 1, 0);
  ExpectVec(Vec3(1, 0, 0).Transformed(Matrix4::AxisAngleRotation(Vec3(0, 0, 1), h)), 0, -1, 0);
  // The axis-angle turn about z equals Euler (0, 0, -a).
  Matrix4 a = Matrix4::AxisAngleRotation(Vec3(0, 0, 1), 0.7f);
  Matrix4 e = Matrix4::EulerRotation(0, 0, -0.7f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], e.m[i][j], 1e-6f);
  // Euler order: x first, then y, then z.
  Matrix4 xyz = Matrix4::EulerRotation(0.4f, 0.5f, 0.6f);
  Matrix4 prod = Matrix4::EulerRotation(0.4f, 0, 0)
                     .Multiply(Matrix4::EulerRotation(0, 0.5f, 0))
                     .Multiply(Matrix4::EulerRotation(0, 0, 0.6f));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(xyz.m[i][j], prod.m[i][j], 1e-6f);
}

TEST(Matrix4, ProductAppliesLeftFirst) {
  Matrix4 t = Matrix4::TranslationXyz(1, 0, 0);
  Matrix4 r = Matrix4::EulerRotation(0, 0, float(M_PI / 2));
  ExpectVec(Vec3(0, 0, 0).Transformed(t.Multiply(r)), 0, 1, 0);  // move, then turn
  ExpectVec(Vec3(0, 0, 0).Transformed(r.Multiply(t)), 1, 0, 0);  // turn, then move
}

// Despite its name the result is no full inverse. The upper 3x3 part is inverted, scale included,
// while row 3 is copied as it stands, so multiplying by it does not undo the translation.
TEST(Matrix4, InverseRotationKeepsTranslation) {
  Matrix4 m = Matrix4::EulerRotation(0.2f, 0.9f, -0.4f).Multiply(Matrix4::Scaling(2, 3, 4));
  m.m[3][0] = 5;
  m.m[3][1] = 6;
  m.m[3][2] = 7;
  Matrix4 inv = Matrix4::InverseRotation(m);
  EXPECT_FLOAT_EQ(inv.m[3][0], 5);
  EXPECT_FLOAT_EQ(inv.m[3][1], 6);
  EXPECT_FLOAT_EQ(inv.m[3][2], 7);
  EXPECT_FLOAT_EQ(inv.m[3][3], 1);
  Matrix4 id = m;
  id.MultiplyRotationPart(inv);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(id.m[3][0], 5);  // row 3 untouched
  EXPECT_NEAR(Matrix4::Scaling(2, 3, 4).RotationDeterminant(), 24.0f, 1e-5f);
  Matrix4 tr = Matrix4::TransposedRotation(Matrix4::EulerRotation(0, 0, 0.5f));
  // A turn about z by a positive angle has +sin at [0][1] and -sin at [1][0]; transposing swaps
  // them.
  EXPECT_NEAR(tr.m[0][1], -std::sin(0.5f), 1e-6f);
}

TEST(Matrix4, Orthonormalize) {
  Matrix4 m = Matrix4::Identity();
  m.SetRow(0, Vec3(2, 0, 0));
  // Not perpendicular to row 0: without its part along (1, 0, 0) it is (0, 3, 0), which has the
  // unit vector (0, 1, 0).
  m.SetRow(1, Vec3(1, 3, 0));
  m.SetRow(2, Vec3(9, 9, 9));
  m.Orthonormalize();
  ExpectVec(m.Row(0), 1, 0, 0);
  ExpectVec(m.Row(1), 0, 1, 0);
  ExpectVec(m.Row(2), 0, 0, 1);
}

TEST(LookAt, Basis) {
  Matrix4 m = Matrix4::Identity();
  m.m[3][0] = 42;
  // Row 0 is right, row 1 up and row 2 forward. With forward (0, 0, 1), row 1 comes out as (0, 1,
  // 0), opposite to the hint.
  LookAtBasis(&m, Vec3(0, 0, 0), Vec3(0, 0, 5), Vec3(0, -1, 0));
  ExpectVec(m.Row(0), 1, 0, 0);
  ExpectVec(m.Row(1), 0, 1, 0);
  ExpectVec(m.Row(2), 0, 0, 1);
  EXPECT_FLOAT_EQ(m.m[3][0], 42);  // row 3 untouched
  // Looking straight down the up hint: right falls back to (1, 0, 0).
  LookAtBasis(&m, Vec3(0, 0, 0), Vec3(0, -3, 0), Vec3(0, -1, 0));
  ExpectVec(m.Row(0), 1, 0, 0);
  ExpectVec(m.Row(2), 0, -1, 0);
  // Row 1 is forward cross right, here (0, 0, 1), so the basis stays orthonormal after the
  // fallback.
  Vec3 up = Vec3::Cross(Vec3(0, -1, 0), Vec3(1, 0, 0));
  ExpectVec(m.Row(1), up.x, up.y, up.z);
}

}  // namespace

TEST(Matrix4, ProductSumsEachElementInOrderOntoZero) {
  // Every element is ((((0 + a0 b0) + a1 b1) + a2 b2) + a3 b3), bit for bit,
  // signed zeros included.
  uint32_t state = 12345;
  // A fixed seed makes every run use the same numbers. The top 24 bits less 2^23, divided by 2^20,
  // give values from -8 up to just below 8, and a float holds them exactly.
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 20);
  };
  for (int round = 0; round < 200; ++round) {
    Matrix4 a, b;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        // Some rounds plant a column of negative zeros in a and a row of zeros in b, so that
        // products of both signs of zero enter the sums.
        a.m[i][j] = round % 5 == 0 && j == 1 ? -0.0f : next();
        b.m[i][j] = round % 7 == 0 && i == 2 ? 0.0f : next();
      }
    const Matrix4 r = a.Multiply(b);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
        // Comparing bytes tells -0 from +0, which == treats as equal. A sum that started from the
        // first product instead of +0 could end as -0.
        EXPECT_EQ(std::memcmp(&s, &r.m[i][j], sizeof s), 0) << round << " " << i << " " << j;
      }
  }
}
