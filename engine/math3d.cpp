/*
 * Supplies the larger vector and matrix operations: normalising, rotation builders, and edits
 * confined to the upper 3x3. Those edits leave row 3 alone, so inverting or transposing here does
 * not undo a translation. Zero-length vectors normalise to zero instead of dividing by zero, and
 * LookAtBasis swaps in a fixed axis before that can happen to its directions.
 */
#include "engine/math3d.h"

#include <cmath>

Vec3 Vec3::Normalized(const Vec3& v) {
  float len = std::sqrt(LengthSquared(v));
  if (len == 0.0f || std::isnan(len)) return Vec3(0, 0, 0);
  float k = float(1.0f / len);
  return Vec3(v.x * k, v.y * k, v.z * k);
}

void Vec3::Normalize() {
  float len = std::sqrt(LengthSquared(*this));
  if (len == 0.0f || std::isnan(len)) {
    Set(0, 0, 0);
    return;
  }
  float k = float(1.0f / len);
  ScaleInPlace(k);
  // Measured again because the reciprocal can fail: an infinite component gives k = 0, infinity
  // times 0 is NaN, and the negated test catches it.
  float after = std::sqrt(LengthSquared(*this));
  if (!(after > 0.0f) || after > 2.0f) Set(0, 0, 0);
}

Vec3 Vec3::Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

Vec3 Vec3::Transformed(const Matrix4& M) const {
  const auto& m = M.m;
  return Vec3(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
              x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
              x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
}

Matrix4 Matrix4::Scaling(float x, float y, float z) {
  Matrix4 r = Identity();
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

Matrix4 Matrix4::EulerRotation(float ax, float ay, float az) {
  float cx = std::cos(ax), sx = std::sin(ax);
  float cy = std::cos(ay), sy = std::sin(ay);
  float cz = std::cos(az), sz = std::sin(az);
  Matrix4 r = Identity();
  r.m[0][0] = cy * cz;
  r.m[0][1] = cy * sz;
  r.m[0][2] = -sy;
  r.m[1][0] = sx * sy * cz - cx * sz;
  r.m[1][1] = sx * sy * sz + cx * cz;
  r.m[1][2] = sx * cy;
  r.m[2][0] = cx * sy * cz + sx * sz;
  r.m[2][1] = cx * sy * sz - sx * cz;
  r.m[2][2] = cx * cy;
  return r;
}

// With axis (0, 0, 1) and a quarter turn, row 0 is (0, -1, 0), whereas EulerRotation gives (0, 1,
// 0) for the same angle about z. The axis must have length 1 for the result to be a pure rotation.
Matrix4 Matrix4::AxisAngleRotation(const Vec3& axis, float a) {
  float c = std::cos(a), s = std::sin(a), t = 1.0f - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Matrix4 r = Identity();
  r.m[0][0] = c + x * x * t;
  r.m[0][1] = x * y * t - z * s;
  r.m[0][2] = x * z * t + y * s;
  r.m[1][0] = x * y * t + z * s;
  r.m[1][1] = c + y * y * t;
  r.m[1][2] = y * z * t - x * s;
  r.m[2][0] = x * z * t - y * s;
  r.m[2][1] = y * z * t + x * s;
  r.m[2][2] = c + z * z * t;
  return r;
}

void Matrix4::MultiplyRotationPart(const Matrix4& o) {
  // Collected apart so that no element is overwritten while still needed, even when o is this
  // matrix.
  float r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
}

// Row 0 keeps its direction, row 1 loses its part along row 0, and row 2 is rebuilt from both.
// Scale is lost, and so is any mirroring, since the old row 2 is never read.
void Matrix4::Orthonormalize() {
  Vec3 r0 = Row(0);
  r0.Normalize();
  Vec3 r1 = Row(1);
  r1 = r1.Subtract(r0.Scale(Vec3::Dot(r1, r0)));
  r1.Normalize();
  Vec3 r2 = Vec3::Cross(r0, r1);
  SetRow(0, r0);
  SetRow(1, r1);
  SetRow(2, r2);
}

float Matrix4::RotationDeterminant() const {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void Matrix4::InvertRotation() {
  float d = RotationDeterminant();
  // All nine cofactors are read from m before the division writes back into it.
  float a[3][3];
  a[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  a[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  a[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  a[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  a[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  a[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  a[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  a[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  a[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j] / d;
}

void Matrix4::SetInverseRotation(const Matrix4& o) {
  *this = o;
  InvertRotation();
}

Matrix4 Matrix4::InverseRotation(const Matrix4& m) {
  Matrix4 r = m;
  r.InvertRotation();
  return r;
}

void Matrix4::TransposeRotation() {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      float t = m[i][j];
      m[i][j] = m[j][i];
      m[j][i] = t;
    }
}

Matrix4 Matrix4::TransposedRotation(const Matrix4& m) {
  Matrix4 r = m;
  r.TransposeRotation();
  return r;
}

// Looking from the origin to (0, 0, 1) with hint (0, -1, 0) gives right (1, 0, 0) and up (0, 1,
// 0), so the up row points against the hint. Row 3 is not set.
void LookAtBasis(Matrix4* target, const Vec3& eye, const Vec3& point, const Vec3& upHint) {
  Vec3 f = point.Subtract(eye);
  if (Vec3::LengthSquared(f) == 0.0f) f = Vec3(1, 0, 0);
  f.Normalize();
  Vec3 r = Vec3::Cross(f, upHint);
  // Looking straight along the hint leaves no sideways direction, so x is used.
  if (Vec3::LengthSquared(r) == 0.0f) r = Vec3(1, 0, 0);
  r.Normalize();
  Vec3 u = Vec3::Cross(f, r);
  u.Normalize();
  target->SetRow(0, r);
  target->SetRow(1, u);
  target->SetRow(2, f);
}
