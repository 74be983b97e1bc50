/*
 * Forwards each device call to an inner device and keeps the public fields of both in step.
 * Callers write fields such as viewport straight into the wrapper, so Down copies them in before a
 * call and Up fetches back whatever the call changed. SetFramePhase adds the frame hooks around
 * the present in phase 2. The inner device is used from the constructor on, so it must not be null
 * and must outlive the wrapper.
 */
#include "tests/support/frame_paced_device.h"

FramePacedDevice::FramePacedDevice(RenderDevice* inner) : inner_(inner) { Up(); }

// The texture manager is left out: it only travels upwards, so one set on the wrapper is
// overwritten by the next Up.
void FramePacedDevice::Down() {
  for (int i = 0; i < 3; ++i) inner_->ambient[i] = ambient[i];
  inner_->viewport = viewport;
  inner_->renderState = renderState;
}

void FramePacedDevice::Up() {
  for (int i = 0; i < 3; ++i) ambient[i] = inner_->ambient[i];
  viewport = inner_->viewport;
  renderState = inner_->renderState;
  textureManager = inner_->textureManager;
}

// The do-while makes the three steps one statement. It yields no value, so a call that returns
// something has to be written out, as GrabFrameBuffer is.
#define KR_FORWARD(call) \
  do {                   \
    Down();              \
    inner_->call;        \
    Up();                \
  } while (0)

void FramePacedDevice::SetDisplayMode(int width, int height) { KR_FORWARD(SetDisplayMode(width, height)); }
void FramePacedDevice::Shutdown() { KR_FORWARD(Shutdown()); }
Image* FramePacedDevice::GrabFrameBuffer(int which) {
  Down();
  Image* image = inner_->GrabFrameBuffer(which);
  Up();
  return image;
}
void FramePacedDevice::ReleaseFrameBuffer() { KR_FORWARD(ReleaseFrameBuffer()); }
void FramePacedDevice::SetBackgroundColor(const float rgb[3]) { KR_FORWARD(SetBackgroundColor(rgb)); }
void FramePacedDevice::Clear(int mask) { KR_FORWARD(Clear(mask)); }
void FramePacedDevice::SetFramePhase(int phase) {
  // Runs before Down, so fields the hook changes still reach the inner device for this present. An
  // unset hook is skipped, as calling an empty std::function throws.
  if (phase == 2 && beforePresent) beforePresent();
  KR_FORWARD(SetFramePhase(phase));
  if (phase == 2) {
    // Counted before the hook runs, so onPresent sees a total that includes the frame just shown.
    ++presented;
    if (onPresent) onPresent();
  }
}
void FramePacedDevice::SetState(int bit, int on) { KR_FORWARD(SetState(bit, on)); }
void FramePacedDevice::SetFog(const FogSettings* fog) { KR_FORWARD(SetFog(fog)); }
void FramePacedDevice::SetMaterial(const Material* material) { KR_FORWARD(SetMaterial(material)); }
void FramePacedDevice::DrawMesh(const MeshData* mesh) { KR_FORWARD(DrawMesh(mesh)); }
void FramePacedDevice::SetWorldMatrix(const Matrix4* world) { KR_FORWARD(SetWorldMatrix(world)); }
void FramePacedDevice::SetViewMatrix(const Matrix4* cameraWorld) { KR_FORWARD(SetViewMatrix(cameraWorld)); }
void FramePacedDevice::SetPerspective(float scale, float aspect, float nearZ, float farZ) {
  KR_FORWARD(SetPerspective(scale, aspect, nearZ, farZ));
}
void FramePacedDevice::SetOrthographic(float left, float top, float right, float bottom, float nearZ, float farZ) {
  KR_FORWARD(SetOrthographic(left, top, right, bottom, nearZ, farZ));
}
void FramePacedDevice::ProjectPoint(Vec3* out, const Vec3* in) { KR_FORWARD(ProjectPoint(out, in)); }
void FramePacedDevice::ClearLights() { KR_FORWARD(ClearLights()); }
void FramePacedDevice::AddLight(const Light* light) { KR_FORWARD(AddLight(light)); }
void FramePacedDevice::DrawLines(const RenderVertex* vertices, int count) { KR_FORWARD(DrawLines(vertices, count)); }
void FramePacedDevice::DrawPolygon(const RenderVertex* vertices, int count) {
  KR_FORWARD(DrawPolygon(vertices, count));
}
void FramePacedDevice::BeginPrimitive(int kind) { KR_FORWARD(BeginPrimitive(kind)); }
void FramePacedDevice::AddVertex(const RenderVertex* vertex) { KR_FORWARD(AddVertex(vertex)); }
void FramePacedDevice::DrawSprite(const Sprite* sprite) { KR_FORWARD(DrawSprite(sprite)); }

#undef KR_FORWARD
