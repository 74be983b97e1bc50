// The scene node a scene is drawn through.
#pragma once
#include "engine/scene_node.h"

struct Material;

enum ProjectionMode : int {
  kOrthographic = 0,
  kPerspective = 1,
};

// fieldOfView is a projection scale, 1 / tan(half the vertical viewing
// angle): at depth z the view reaches z / fieldOfView above and below the axis.
class Camera : public SceneNode {
 public:
  // Hidden, so the scenes it looks at never draw it.
  Camera();
  ~Camera() override;

  // Draws this camera's view volume through another camera.
  int Render(RenderDevice* device, Camera* camera) override;

  void SetProjectionMode(int mode);
  void SetNear(float v);
  void SetFar(float v);
  void SetLeft(float v);
  void SetRight(float v);
  void SetTop(float v);
  void SetBottom(float v);
  void SetFieldOfView(float v);
  // Recomputes the bounds radius, the sphere the cull tests against.
  void UpdateFrustum();

  float near = 1.0f;
  float far = 1200.0f;
  int projectionMode = kPerspective;
  float left = -100.0f, right = 100.0f, top = 100.0f, bottom = -100.0f;
  float fieldOfView = 1.5707964f;
};

// The one material every camera draws its view volume's faces with.
Material* FrustumMaterial();
