// A render device that stands in front of another one and marks the end of
// every presented frame: the heist runner moves its virtual clock there,
// feeds the scripted input due by then and answers the message panel. Every
// call goes on to the device behind it, whose public fields (viewport,
// render state, texture manager, ambient) are kept in step both ways.
#pragma once
#include <functional>

#include "engine/render_device.h"

class FramePacedDevice : public RenderDevice {
 public:
  explicit FramePacedDevice(RenderDevice* inner);

  // Runs after the inner device has presented (SetFramePhase 2).
  std::function<void()> onPresent;
  // Runs just before it presents, while the frame is still in the back buffer.
  std::function<void()> beforePresent;
  RenderDevice* inner() const { return inner_; }
  long presented = 0;

  void SetDisplayMode(int width, int height) override;
  void Shutdown() override;
  Image* GrabFrameBuffer(int which) override;
  void ReleaseFrameBuffer() override;
  void SetBackgroundColor(const float rgb[3]) override;
  void Clear(int mask) override;
  void SetFramePhase(int phase) override;
  void SetState(int bit, int on) override;
  void SetFog(const FogSettings* fog) override;
  void SetMaterial(const Material* material) override;
  void DrawMesh(const MeshData* mesh) override;
  void SetWorldMatrix(const Matrix4* world) override;
  void SetViewMatrix(const Matrix4* cameraWorld) override;
  void SetPerspective(float scale, float aspect, float nearZ, float farZ) override;
  void SetOrthographic(float left, float top, float right, float bottom, float nearZ, float farZ) override;
  void ProjectPoint(Vec3* out, const Vec3* in) override;
  void ClearLights() override;
  void AddLight(const Light* light) override;
  void DrawLines(const RenderVertex* vertices, int count) override;
  void DrawPolygon(const RenderVertex* vertices, int count) override;
  void BeginPrimitive(int kind) override;
  void AddVertex(const RenderVertex* vertex) override;
  void DrawSprite(const Sprite* sprite) override;

 private:
  void Down();  // our fields to the inner device
  void Up();    // the inner device's fields to ours
  RenderDevice* inner_;
};
