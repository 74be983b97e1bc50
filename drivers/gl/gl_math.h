// Matrix helpers of the plug-in, in the engine's convention: row-major
// matrices applied to row vectors (p' = p x M), translation in row 3. The
// plug-in keeps its own copies so that it needs nothing from the program.
#pragma once
#include <cmath>

#include "engine/math3d.h"

namespace gldev {

inline Matrix4 Identity() {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = i == j ? 1.0f : 0.0f;
  return r;
}

// a x b: a applied first.
inline Matrix4 Mul(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Inverse of an affine matrix (column 3 taken as (0, 0, 0, 1)). A singular
// rotation part gives the identity rotation with the translation undone.
inline Matrix4 InverseAffine(const Matrix4& a) {
  const float(*m)[4] = a.m;
  float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  Matrix4 r = Identity();
  if (std::fabs(det) > 1e-20f && std::isfinite(det)) {
    float inv = 1.0f / det;
    r.m[0][0] = c00 * inv;
    r.m[1][0] = c01 * inv;
    r.m[2][0] = c02 * inv;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  }
  // Translation: -t x R^-1.
  for (int j = 0; j < 3; ++j)
    r.m[3][j] = -(m[3][0] * r.m[0][j] + m[3][1] * r.m[1][j] + m[3][2] * r.m[2][j]);
  return r;
}

// Where a picture of w by h lands in a drawable of dw by dh: as large as it
// fits with its aspect kept, centred; the rest stays black.
struct FitRect {
  int x, y, width, height;
};

inline FitRect FitPicture(int dw, int dh, int w, int h) {
  if (dw <= 0 || dh <= 0 || w <= 0 || h <= 0) return {0, 0, w, h};
  float scale = std::fmin(float(dw) / float(w), float(dh) / float(h));
  int ow = int(std::lround(float(w) * scale)), oh = int(std::lround(float(h) * scale));
  return {(dw - ow) / 2, (dh - oh) / 2, ow, oh};
}

struct Vec4f {
  float x, y, z, w;
};

inline Vec4f Transform(const Vec3& p, const Matrix4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
          p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// What ProjectPoint returns for a point v already in view space: pixels of
// the viewport and the signed view depth. A point in the eye's plane is
// pushed a hair in front of (or behind) it, so the result stays finite.
struct Projection {
  bool perspective;
  float scale, aspect;              // perspective
  float left, top, right, bottom;   // orthographic
};
inline Vec3 ProjectToViewport(const Vec4f& v, const Projection& p, int vx, int vy, int vw, int vh) {
  float nx, ny;
  if (p.perspective) {
    float z = v.z;
    if (std::fabs(z) < 1e-6f) z = std::signbit(z) ? -1e-6f : 1e-6f;
    float vpAspect = vh > 0 ? float(vw) / float(vh) : 1.0f;
    nx = v.x * p.scale / (p.aspect * vpAspect) / z;
    ny = v.y * p.scale / z;
  } else {
    float w = p.right - p.left, h = p.top - p.bottom;
    nx = w != 0 ? (2.0f * v.x - (p.right + p.left)) / w : 0.0f;
    ny = h != 0 ? (2.0f * v.y - (p.top + p.bottom)) / h : 0.0f;
  }
  return Vec3(float(vx) + (nx + 1.0f) * 0.5f * float(vw), float(vy) + (1.0f - ny) * 0.5f * float(vh), v.z);
}

}  // namespace gldev
