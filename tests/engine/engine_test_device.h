// A render device for the engine's tests: it logs every call with its
// arguments and projects points like a perspective camera would.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "engine/render_device.h"

namespace enginetest {

// One logged call. Only the fields its method fills mean anything, the rest stay zero or empty.
// The object is a bare address, so a test that follows it sees the contents as they are then, not
// as they were at the call.
struct Call {
  std::string name;
  const void* object = nullptr;  // material, mesh, light, fog, sprite
  Matrix4 matrix{};              // world or view matrix
  float values[6] = {0, 0, 0, 0, 0, 0};
  int ints[2] = {0, 0};
  std::vector<RenderVertex> vertices;
};

// Besides logging, the device keeps the last world matrix, view matrix and perspective scale,
// because ProjectPoint works from them.
class TestDevice : public RenderDevice {
 public:
  TestDevice() {
    world_ = Matrix4::Identity();
    view_ = Matrix4::Identity();
  }

  void SetDisplayMode(int w, int h) override {
    Call& c = Log("SetDisplayMode");
    c.ints[0] = w;
    c.ints[1] = h;
  }
  void Shutdown() override { Log("Shutdown"); }
  // Grabbing, releasing and projecting leave no entry, so expected call lists must not name them.
  Image* GrabFrameBuffer(int) override { return nullptr; }
  void ReleaseFrameBuffer() override {}
  void SetBackgroundColor(const float*) override { Log("SetBackgroundColor"); }
  void Clear(int mask) override { Log("Clear").ints[0] = mask; }
  void SetFramePhase(int phase) override { Log("SetFramePhase").ints[0] = phase; }
  void SetState(int bit, int on) override {
    Call& c = Log("SetState");
    c.ints[0] = bit;
    c.ints[1] = on;
    if (on)
      renderState |= bit;
    else
      renderState &= ~bit;
  }
  void SetFog(const FogSettings* fog) override { Log("SetFog").object = fog; }
  void SetMaterial(const Material* m) override { Log("SetMaterial").object = m; }
  void DrawMesh(const MeshData* mesh) override { Log("DrawMesh").object = mesh; }
  void SetWorldMatrix(const Matrix4* m) override {
    Log("SetWorldMatrix").matrix = *m;
    world_ = *m;
  }
  void SetViewMatrix(const Matrix4* m) override {
    Log("SetViewMatrix").matrix = *m;
    view_ = *m;
  }
  void SetPerspective(float scale, float aspect, float nearZ, float farZ) override {
    Call& c = Log("SetPerspective");
    c.values[0] = scale;
    c.values[1] = aspect;
    c.values[2] = nearZ;
    c.values[3] = farZ;
    // ProjectPoint needs just the scale: it takes the aspect from the viewport, and near and far
    // clip nothing there.
    scale_ = scale;
  }
  void SetOrthographic(float l, float t, float r, float b, float n, float f) override {
    Call& c = Log("SetOrthographic");
    float v[6] = {l, t, r, b, n, f};
    for (int i = 0; i < 6; ++i) c.values[i] = v[i];
  }
  // Screen x, y in pixels and the view depth, through the last view matrix
  // (a camera world matrix with orthonormal rows) and perspective scale.
  void ProjectPoint(Vec3* out, const Vec3* in) override {
    // The override receives the point as passed in, before the world matrix is applied.
    if (projectOverride) {
      *out = projectOverride(*in);
      return;
    }
    Vec3 w = in->Transformed(world_);
    Vec3 d = w.Subtract(view_.Row(3));
    // Because the rows are orthonormal, dotting with them undoes the camera's rotation without a
    // matrix inverse.
    float x = Vec3::Dot(d, view_.Row(0)), y = Vec3::Dot(d, view_.Row(1)), z = Vec3::Dot(d, view_.Row(2));
    const float hw = viewport.width * 0.5f, hh = viewport.height * 0.5f;
    const float aspect = float(viewport.width) / float(viewport.height);
    // Keeps the divisions below finite at depth 0, while out->z still reports the true depth.
    const float safeZ = z == 0 ? 1e-6f : z;
    // With identity matrices, scale 1 and a 640 x 480 viewport at 0, 0, the point (10, 5, 100)
    // lands at 320 + 24 = 344 across and 240 - 12 = 228 down.
    out->x = viewport.x + hw + x * scale_ / (safeZ * aspect) * hw;
    out->y = viewport.y + hh - y * scale_ / safeZ * hh;
    out->z = z;
  }
  void ClearLights() override { Log("ClearLights"); }
  void AddLight(const Light* light) override { Log("AddLight").object = light; }
  void DrawLines(const RenderVertex* v, int n) override { Log("DrawLines").vertices.assign(v, v + n); }
  void DrawPolygon(const RenderVertex* v, int n) override { Log("DrawPolygon").vertices.assign(v, v + n); }
  void BeginPrimitive(int kind) override {
    Log("BeginPrimitive").ints[0] = kind;
    // An index rather than a pointer, since calls may reallocate as entries are added.
    open_ = int(calls.size()) - 1;
  }
  void AddVertex(const RenderVertex* v) override {
    // Vertices join their BeginPrimitive entry even if other calls were logged since. A null
    // vertex closes the primitive, and vertices after it are dropped until the next
    // BeginPrimitive.
    if (open_ >= 0 && v) calls[size_t(open_)].vertices.push_back(*v);
    if (!v) {
      Log("EndPrimitive");
      open_ = -1;
    }
  }
  void DrawSprite(const Sprite* s) override { Log("DrawSprite").object = s; }

  // The names of the calls, in order, optionally only those in the filter.
  std::vector<std::string> Names(const std::vector<std::string>& only = {}) const {
    std::vector<std::string> out;
    for (const Call& c : calls) {
      if (!only.empty()) {
        bool keep = false;
        for (const auto& o : only) keep = keep || o == c.name;
        if (!keep) continue;
      }
      out.push_back(c.name);
    }
    return out;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
  }
  // The pointers lead into calls and may dangle once another call is logged.
  std::vector<const Call*> Find(const std::string& name) const {
    std::vector<const Call*> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(&c);
    return out;
  }

  std::vector<Call> calls;
  Vec3 (*projectOverride)(const Vec3&) = nullptr;

 private:
  // The reference holds only until the next Log, so callers fill the entry in at once.
  Call& Log(const char* name) {
    calls.push_back(Call{});
    calls.back().name = name;
    return calls.back();
  }
  Matrix4 world_, view_;
  float scale_ = 1.0f;
  int open_ = -1;
};

}  // namespace enginetest
