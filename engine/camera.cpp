/*
 * Keeps a camera's projection settings in range, derives the bounding radius from them, and draws
 * the view volume for another camera to see. The setters all end in UpdateFrustum, so code that
 * writes the fields directly must call it itself. The faces of every camera share one static
 * material.
 */
#include "engine/camera.h"

#include <cmath>

#include "engine/draw_helpers.h"
#include "engine/material.h"
#include "engine/render_device.h"

namespace {
void ConfigureFrustumMaterial(Material* m) {
  m->SetShadeMode(0);
  m->SetTransparency(1);
  m->SetBlend(4, 5);
  m->flags |= kMaterialTwoSided;
  m->opacity = 0.2f;
}

// Built before the program starts, like the other static materials.
Material gFrustumMaterial;
const bool gFrustumMaterialReady = (ConfigureFrustumMaterial(&gFrustumMaterial), true);
}  // namespace

Material* FrustumMaterial() { return &gFrustumMaterial; }

Camera::Camera() {
  type = kNodeCamera;
  flags |= kNodeHidden;
  SetProjectionMode(kPerspective);
  // SetNear clamps to far, so far is set first.
  SetFar(1200.0f);
  SetNear(1.0f);
  SetLeft(-100.0f);
  SetRight(100.0f);
  SetTop(100.0f);
  SetBottom(-100.0f);
  SetFieldOfView(1.5707964f);
  UpdateFrustum();
  ConfigureFrustumMaterial(&gFrustumMaterial);
  (void)gFrustumMaterialReady;
}

Camera::~Camera() = default;

void Camera::SetProjectionMode(int mode) {
  projectionMode = mode;
  UpdateFrustum();
}

// The negated test also catches NaN, which becomes 0. The planes limit each other, so the order of
// calls matters: going from 1..1200 to 2000..3000 needs SetFar first, or near would stop at 1200.
void Camera::SetNear(float v) {
  if (!(v >= 0)) v = 0;
  if (v > far) v = far;
  near = v;
  UpdateFrustum();
}

void Camera::SetFar(float v) {
  if (!(v >= near)) v = near;
  far = v;
  UpdateFrustum();
}

void Camera::SetLeft(float v) {
  left = v;
  UpdateFrustum();
}

void Camera::SetRight(float v) {
  right = v;
  UpdateFrustum();
}

void Camera::SetTop(float v) {
  top = v;
  UpdateFrustum();
}

void Camera::SetBottom(float v) {
  bottom = v;
  UpdateFrustum();
}

void Camera::SetFieldOfView(float v) {
  if (!(v >= 0)) v = 0;
  fieldOfView = v;
  UpdateFrustum();
}

// In perspective the radius is the distance from the eye to a far corner, with half the width
// taken equal to half the height. The defaults give h = 1200 / 1.5707964 = 764 and a radius of
// about 1615. In orthographic mode the larger magnitude of each pair of sides counts, so an
// off-centre box is covered too.
void Camera::UpdateFrustum() {
  if (projectionMode == kPerspective) {
    const float h = far / fieldOfView;
    bounds.radius = std::sqrt(far * far + 2 * h * h);
  } else {
    const float v = std::fmax(std::fabs(top), std::fabs(bottom));
    const float w = std::fmax(std::fabs(left), std::fabs(right));
    bounds.radius = std::sqrt(far * far + v * v + w * w);
  }
}

int Camera::Render(RenderDevice* device, Camera* other) {
  if (!device || other == this) return 0;
  const Viewport vp = RenderDevice::GetViewport(device);
  const float aspect = vp.height ? float(vp.width) / float(vp.height) : 1.0f;
  // h and w are half the height and width at the far plane, n and m the same at the near plane.
  const float h = far / fieldOfView, w = h * aspect;
  const float n = near / fieldOfView, m = n * aspect;

  // The corners below are in the camera's own frame, with the eye at the origin.
  device->SetWorldMatrix(&world);
  Material lines;
  device->SetMaterial(&lines);
  const Vec3 eye(0, 0, 0);
  const Vec3 farCorners[4] = {Vec3(-w, -h, far), Vec3(w, -h, far), Vec3(-w, h, far), Vec3(w, h, far)};
  for (const Vec3& c : farCorners) {
    RenderVertex segment[2] = {MakeVertex(eye, 1, 1, 1), MakeVertex(c, 1, 1, 1)};
    device->DrawLines(segment, 2);
  }

  device->SetMaterial(&gFrustumMaterial);
  struct Face {
    Vec3 c[4];
    float r, g, b;
  };
  // The near face is grey, the two x sides red and the two y sides green; the far end stays open.
  // The windings are not consistent, which the two-sided material allows.
  const Face faces[5] = {
      {{Vec3(-m, n, near), Vec3(m, n, near), Vec3(m, -n, near), Vec3(-m, -n, near)}, 0.1f, 0.1f, 0.1f},
      {{Vec3(-m, n, near), Vec3(-w, h, far), Vec3(-w, -h, far), Vec3(-m, -n, near)}, 1.0f, 0.1f, 0.1f},
      {{Vec3(m, n, near), Vec3(w, h, far), Vec3(w, -h, far), Vec3(m, -n, near)}, 1.0f, 0.1f, 0.1f},
      {{Vec3(-m, n, near), Vec3(m, n, near), Vec3(w, h, far), Vec3(-w, h, far)}, 0.1f, 1.0f, 0.1f},
      {{Vec3(-m, -n, near), Vec3(m, -n, near), Vec3(w, -h, far), Vec3(-w, -h, far)}, 0.1f, 1.0f, 0.1f},
  };
  for (const Face& f : faces) {
    RenderVertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = MakeVertex(f.c[i], f.r, f.g, f.b);
    device->DrawPolygon(quad, 4);
  }
  return 1;
}
