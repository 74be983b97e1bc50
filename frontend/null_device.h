// A device that draws nothing, for runs without a video driver.
#pragma once
#include "engine/render_device.h"

// Accepts every texture and remembers none. Upload reports 1, yet IsUploaded goes on answering 0,
// so a caller that asks first will upload again each time, at no cost here.
class NullTextureManager : public TextureManager {
 public:
  void ReleaseAll() override {}
  int GetPreferredFormat(Texture*) override { return 32; }
  int Upload(Texture*) override { return 1; }
  void Release(Texture*) override {}
  int IsUploaded(Texture*) override { return 0; }
};

// Keeps just what a caller can read back: the viewport, the state bits and the texture manager.
// GrabFrameBuffer gives null, so SaveScreenshot returns false on this device.
class NullRenderDevice : public RenderDevice {
 public:
  // The pointer leads into this object, so it must not be used after the device is gone.
  NullRenderDevice() { textureManager = &textures_; }
  void SetDisplayMode(int w, int h) override { viewport = {0, 0, w, h}; }
  void Shutdown() override {}
  Image* GrabFrameBuffer(int) override { return nullptr; }
  void ReleaseFrameBuffer() override {}
  void SetBackgroundColor(const float*) override {}
  void Clear(int) override {}
  void SetFramePhase(int) override {}
  // Bits are set or cleared by mask and the others stay: with state 5, turning bit 4 off leaves 1.
  void SetState(int bit, int on) override { renderState = on ? (renderState | bit) : (renderState & ~bit); }
  void SetFog(const FogSettings*) override {}
  void SetMaterial(const Material*) override {}
  void DrawMesh(const MeshData*) override {}
  void SetWorldMatrix(const Matrix4*) override {}
  void SetViewMatrix(const Matrix4*) override {}
  void SetPerspective(float, float, float, float) override {}
  void SetOrthographic(float, float, float, float, float, float) override {}
  // No projection takes place; the point comes back unchanged.
  void ProjectPoint(Vec3* out, const Vec3* in) override { *out = *in; }
  void ClearLights() override {}
  void AddLight(const Light*) override {}
  void DrawLines(const RenderVertex*, int) override {}
  void DrawPolygon(const RenderVertex*, int) override {}
  void BeginPrimitive(int) override {}
  void AddVertex(const RenderVertex*) override {}
  void DrawSprite(const Sprite*) override {}

 private:
  NullTextureManager textures_;
};
