// A device that stands in front of the plug-in's device for the GL tests of
// whole screens: every call goes on, the public fields are kept in step, and
// before a frame is presented the test may grab it. Each present moves the
// virtual clock on by one frame (20 ms).
#pragma once
#include <functional>
#include <memory>

#include "engine/render_device.h"
#include "media/image.h"
#include "tests/support/virtual_clock.h"

// Wraps a borrowed device, with each object holding its own copy of the public fields. Users write
// ambient, renderState and viewport on this object, so Down copies them inward before the calls
// that may need them, and Up copies them back after the calls that may change them.
// SetFramePhase(2) ends a frame: the optional grab comes first, then the forwarded phase, the
// frame count, the clock and last afterFrame.
class GrabbingDevice : public RenderDevice {
 public:
  // Up runs first so that a later Down hands the inner device its own values back instead of this
  // object's initial ones.
  explicit GrabbingDevice(RenderDevice* inner) : inner_(inner) { Up(); }

  std::function<bool(int frame)> wantGrab;  // grab this frame?
  std::function<void(int frame)> afterFrame;
  VirtualClock* clock = nullptr;
  int frame = 0;
  std::unique_ptr<Image> grabbed;

  void SetDisplayMode(int w, int h) override { inner_->SetDisplayMode(w, h), Up(); }
  // Stops here, so the borrowed device stays open and can serve another wrapper.
  void Shutdown() override {}
  Image* GrabFrameBuffer(int which) override { return Down(), inner_->GrabFrameBuffer(which); }
  void ReleaseFrameBuffer() override { inner_->ReleaseFrameBuffer(); }
  void SetBackgroundColor(const float rgb[3]) override { inner_->SetBackgroundColor(rgb); }
  void Clear(int mask) override { Down(), inner_->Clear(mask); }
  void SetFramePhase(int phase) override {
    Down();
    // frame counts the presents already done, so the very first one asks wantGrab(1) and ends with
    // afterFrame(1).
    if (phase == 2 && wantGrab && wantGrab(frame + 1)) {
      inner_->SetFramePhase(1);
      // The clone outlives ReleaseFrameBuffer and replaces the previous grab; if the device
      // returns no image, the previous one stays.
      if (Image* image = inner_->GrabFrameBuffer(1)) grabbed.reset(image->Clone());
      inner_->ReleaseFrameBuffer();
    }
    inner_->SetFramePhase(phase);
    Up();
    if (phase != 2) return;
    ++frame;
    if (clock) clock->AdvanceMs(20);
    if (afterFrame) afterFrame(frame);
  }
  void SetState(int bit, int on) override { Down(), inner_->SetState(bit, on), Up(); }
  void SetFog(const FogSettings* fog) override { inner_->SetFog(fog); }
  void SetMaterial(const Material* m) override { Down(), inner_->SetMaterial(m); }
  void DrawMesh(const MeshData* mesh) override { Down(), inner_->DrawMesh(mesh); }
  void SetWorldMatrix(const Matrix4* m) override { inner_->SetWorldMatrix(m); }
  void SetViewMatrix(const Matrix4* m) override { inner_->SetViewMatrix(m); }
  void SetPerspective(float s, float a, float n, float f) override { inner_->SetPerspective(s, a, n, f); }
  void SetOrthographic(float l, float t, float r, float b, float n, float f) override {
    inner_->SetOrthographic(l, t, r, b, n, f);
  }
  void ProjectPoint(Vec3* out, const Vec3* in) override { Down(), inner_->ProjectPoint(out, in); }
  void ClearLights() override { inner_->ClearLights(); }
  void AddLight(const Light* light) override { inner_->AddLight(light); }
  void DrawLines(const RenderVertex* v, int n) override { Down(), inner_->DrawLines(v, n); }
  void DrawPolygon(const RenderVertex* v, int n) override { Down(), inner_->DrawPolygon(v, n); }
  void BeginPrimitive(int kind) override { Down(), inner_->BeginPrimitive(kind); }
  void AddVertex(const RenderVertex* v) override { Down(), inner_->AddVertex(v); }
  void DrawSprite(const Sprite* s) override { Down(), inner_->DrawSprite(s); }

 private:
  void Down() {
    for (int i = 0; i < 3; ++i) inner_->ambient[i] = ambient[i];
    inner_->renderState = renderState;
    inner_->viewport = viewport;
  }
  void Up() {
    for (int i = 0; i < 3; ++i) ambient[i] = inner_->ambient[i];
    renderState = inner_->renderState;
    viewport = inner_->viewport;
    // textureManager is copied only in this direction, so assigning it on the wrapper never
    // reaches the inner device.
    textureManager = inner_->textureManager;
  }
  RenderDevice* inner_;
};
