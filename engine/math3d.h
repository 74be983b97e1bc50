// The engine's value types: vectors, matrices and the render vertex.
//
// Matrices are row-major and applied to row vectors (p' = p x M); the
// translation sits in row 3, and A x B applied to a point applies A first.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include <cstddef>

struct Vec2 {
  float x, y;
  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  void Assign(const Vec2& o) { x = o.x; y = o.y; }
  Vec2 Scaled(float s) const { return Vec2(x * s, y * s); }
};

struct Matrix4;

struct Vec3 {
  float x, y, z;
  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  void Set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
  void Assign(const Vec3& o) { x = o.x; y = o.y; z = o.z; }
  void CopyConstruct(const Vec3& o) { Assign(o); }

  Vec3 Negated() const { return Vec3(-x, -y, -z); }
  Vec3 Add(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
  Vec3 Subtract(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
  Vec3 Scale(float s) const { return Vec3(x * s, y * s, z * s); }
  void AddInPlace(const Vec3& o) { x += o.x; y += o.y; z += o.z; }
  void SubtractInPlace(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; }
  void ScaleInPlace(float s) { x *= s; y *= s; z *= s; }

  static float LengthSquared(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
  // Unit copy; only a zero (or NaN) length gives the zero vector.
  static Vec3 Normalized(const Vec3& v);
  // In place; a zero length, or a result whose length is not in (0, 2],
  // gives the zero vector.
  void Normalize();
  static Vec3 Cross(const Vec3& a, const Vec3& b);
  void SetCross(const Vec3& a, const Vec3& b) { *this = Cross(a, b); }
  static float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

  // This as a point times M (no division by a fourth component).
  Vec3 Transformed(const Matrix4& m) const;
  void TransformInPlace(const Matrix4& m) { *this = Transformed(m); }
};

struct Matrix4 {
  float m[4][4];

  static Matrix4 Identity();
  static Matrix4 Scaling(float x, float y, float z);
  void SetScale(float x, float y, float z) { *this = Scaling(x, y, z); }
  static Matrix4 TranslationXyz(float x, float y, float z);
  static Matrix4 Translation(const Vec3& v) { return TranslationXyz(v.x, v.y, v.z); }
  // Rx(ax) x Ry(ay) x Rz(az): turned about x first, then y, then z.
  static Matrix4 EulerRotation(float ax, float ay, float az);
  void SetEulerRotation(float ax, float ay, float az) { *this = EulerRotation(ax, ay, az); }
  // Turns row vectors by -angle about the (not normalised) axis.
  static Matrix4 AxisAngleRotation(const Vec3& axis, float angle);

  void Assign(const Matrix4& o) { *this = o; }
  void CopyConstruct(const Matrix4& o) { *this = o; }
  Matrix4 Multiply(const Matrix4& o) const;
  // Upper 3x3 := this(3x3) x other(3x3); row 3 and column 3 unchanged.
  void MultiplyRotationPart(const Matrix4& o);
  void Orthonormalize();
  float RotationDeterminant() const;
  // The upper 3x3 becomes its inverse (adjugate / determinant, unchecked);
  // row 3 and column 3 stay.
  void InvertRotation();
  void SetInverseRotation(const Matrix4& o);
  static Matrix4 InverseRotation(const Matrix4& m);
  void TransposeRotation();
  static Matrix4 TransposedRotation(const Matrix4& m);

  Vec3 Row(int r) const { return Vec3(m[r][0], m[r][1], m[r][2]); }
  void SetRow(int r, const Vec3& v) { m[r][0] = v.x; m[r][1] = v.y; m[r][2] = v.z; }
};

// Small enough to be worked out where they are used (the transform update
// makes a few of them for every node of a scene every frame).
inline Matrix4 Matrix4::Identity() {
  Matrix4 r;
  r.m[0][0] = 1.0f, r.m[0][1] = 0.0f, r.m[0][2] = 0.0f, r.m[0][3] = 0.0f;
  r.m[1][0] = 0.0f, r.m[1][1] = 1.0f, r.m[1][2] = 0.0f, r.m[1][3] = 0.0f;
  r.m[2][0] = 0.0f, r.m[2][1] = 0.0f, r.m[2][2] = 1.0f, r.m[2][3] = 0.0f;
  r.m[3][0] = 0.0f, r.m[3][1] = 0.0f, r.m[3][2] = 0.0f, r.m[3][3] = 1.0f;
  return r;
}

inline Matrix4 Matrix4::TranslationXyz(float x, float y, float z) {
  Matrix4 r = Identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// Every element is ((((0 + a[i][0] b[0][j]) + a[i][1] b[1][j]) + a[i][2] b[2][j])
// + a[i][3] b[3][j]): row i of the result sums the rows of o weighted by row
// i of this one, the four columns side by side.
inline Matrix4 Matrix4::Multiply(const Matrix4& o) const {
  Matrix4 r;
#if defined(__SSE__)
  const __m128 o0 = _mm_loadu_ps(o.m[0]), o1 = _mm_loadu_ps(o.m[1]);
  const __m128 o2 = _mm_loadu_ps(o.m[2]), o3 = _mm_loadu_ps(o.m[3]);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    __m128 s = _mm_setzero_ps();
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(m[i][0]), o0));
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(m[i][1]), o1));
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(m[i][2]), o2));
    s = _mm_add_ps(s, _mm_mul_ps(_mm_set1_ps(m[i][3]), o3));
    _mm_storeu_ps(r.m[i], s);
  }
#else
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      s += m[i][0] * o.m[0][j];
      s += m[i][1] * o.m[1][j];
      s += m[i][2] * o.m[2][j];
      s += m[i][3] * o.m[3][j];
      r.m[i][j] = s;
    }
#endif
  return r;
}

// Rows 0..2 of target become right, up and forward of a look from eye to
// point with the up hint (the engine passes (0, -1, 0)).
void LookAtBasis(Matrix4* target, const Vec3& eye, const Vec3& point, const Vec3& upHint);

struct RenderVertex {
  Vec3 position;  // object space, or screen x, y and depth
  Vec3 normal;
  float r, g, b;  // 0..1
  float alpha;
  Vec2 uv0;
  Vec2 uv1;
};

static_assert(sizeof(Vec2) == 8, "Vec2 layout");
static_assert(sizeof(Vec3) == 12, "Vec3 layout");
static_assert(sizeof(Matrix4) == 64, "Matrix4 layout");
static_assert(sizeof(RenderVertex) == 56, "RenderVertex layout");
static_assert(offsetof(RenderVertex, alpha) == 36 && offsetof(RenderVertex, uv1) == 48, "RenderVertex layout");
