// An in-process render device that draws nothing and logs every call, for
// tests that check what the game asks the device to do.
//
// Each call becomes one DeviceCall, in order: its name, its numbers, the
// vertices it received, the address of the record it was given and a copy of
// the fields of a material, fog or matrix (the records themselves may be gone
// by the time the test looks). State follows the real device: SetState
// changes renderState, SetDisplayMode the viewport, and ProjectPoint uses the
// same projection as the OpenGL plug-in, so culling and screen-box tests see
// realistic numbers.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/render_device.h"
#include "engine/scene.h"

struct RecordedMaterial {
  const Material* address = nullptr;
  int shadeMode = 0, transparency = 0, srcBlend = 0, dstBlend = 0, flags = 0, reserved = 0;
  Texture* texture = nullptr;
  Texture* texture2 = nullptr;
  float r = 0, g = 0, b = 0, opacity = 0;
  float extra[3] = {0, 0, 0};
};

struct DeviceCall {
  std::string op;                     // "SetState", "DrawPolygon", ...
  std::vector<float> args;            // the call's numbers, in order
  std::vector<RenderVertex> vertices;  // DrawLines, DrawPolygon, AddVertex, sprite corners
  const void* object = nullptr;       // the record passed (material, mesh, light, fog, sprite, matrix)
  Matrix4 matrix{};                   // SetWorldMatrix, SetViewMatrix
  RecordedMaterial material;          // SetMaterial, DrawSprite (the sprite's material)
  FogSettings fog;                    // SetFog
  Vec3 result{0, 0, 0};               // ProjectPoint
};

// Keeps uploads by texture address and a serial number kept in the texture's
// reserved word, like the real store: a texture made at the address of a
// freed one is not taken for uploaded, and ReleaseAll reads no texture.
class RecordingTextureManager : public TextureManager {
 public:
  void ReleaseAll() override;
  int GetPreferredFormat(Texture* texture) override;
  int Upload(Texture* texture) override;
  void Release(Texture* texture) override;
  int IsUploaded(Texture* texture) override;

  std::vector<std::string> log;  // "ReleaseAll", "Upload <name>", ...
  int uploadResult = 1;          // what Upload answers
  int preferredFormat = 0;       // 0: the texture's own format
  int releaseAllCount = 0;
  size_t UploadedCount() const { return uploaded_.size(); }

 private:
  std::map<const Texture*, int> uploaded_;
  int serial_ = 0;
};

class RecordingDevice : public RenderDevice {
 public:
  RecordingDevice();
  ~RecordingDevice() override;

  void SetDisplayMode(int width, int height) override;
  void Shutdown() override;
  // A picture of the viewport's size filled with the background colour.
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

  // Every call so far.
  std::vector<DeviceCall> calls;
  // When false, ProjectPoint is not logged (culling makes many of them).
  bool logProjectPoint = true;
  // When false, nothing is logged (a whole heist nobody looks back at); the
  // device state still follows every call.
  bool logCalls = true;

  // One line per call: the name and the numbers ("SetState 2 0").
  std::string Text() const;
  // The names only, in order.
  std::vector<std::string> Ops() const;
  int Count(const std::string& op) const;
  const DeviceCall* Last(const std::string& op) const;
  std::vector<const DeviceCall*> All(const std::string& op) const;
  void ClearLog() { calls.clear(); }

  RecordingTextureManager textures;
  float background[3] = {0, 0, 0};
  int shutdownCount = 0;

  // Projection state, as the real device keeps it.
  Matrix4 world, view, cameraWorld;
  bool perspective = true;
  float scale = 1.0f, aspect = 1.0f, nearZ = 1.0f, farZ = 1200.0f;
  float left = -100, top = 100, right = 100, bottom = -100;

 private:
  DeviceCall& Log(const char* op, std::initializer_list<float> args = {});
  Image* grabbed_ = nullptr;
  DeviceCall scratch_;  // what an unlogged call writes into
  // world x view as last computed for ProjectPoint, and the two it came from.
  Matrix4 worldView_, worldViewOf_[2];
  bool worldViewKnown_ = false;
};
