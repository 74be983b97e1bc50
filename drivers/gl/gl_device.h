// The OpenGL render device of the plug-in.
//
// The 640 by 480 picture is drawn into an off-screen framebuffer of that size
// and, at the end of a frame, scaled into the window with its aspect kept
// and centred (scale = min(w / 640, h / 480)); the grab reads the off-screen
// picture, so it is always the game's own size whatever the window.
//
// Meanings this device gives the game's values:
// - render-state bit 2 on: vertices are object coordinates, transformed by
//   the world, view and projection matrices; meshes are lit. Off: vertices
//   are screen pixels (x right, y down) with a depth, drawn without depth
//   test in the order they come. Meshes and sprites ignore the bit (meshes
//   are always 3D, sprites always screen rectangles).
// - bit 8: depth test (less or equal) and depth write for 3D drawing.
// - blend codes 0 zero, 1 one, 2 dest colour, 3 one minus dest colour,
//   4 source alpha, 5 one minus source alpha, 6 source colour, 7 one minus
//   source colour. A material blends when its blended flag (flags bit 0) is
//   set; the default pair (1, 0) with that flag blends as (4, 5).
// - transparency 0 opaque, 1 blended, 2 blended without depth write.
// - the material's three floats after the opacity: specular colour.
// - a second map is drawn where texture2 is set and the material has flags
//   bit 4 (multiplied in) or the reserved word 2 (added: chrome, clouds), with
//   the second texture-coordinate pairs.
// - fog: linear in view depth from start x far to end x far (0.5 and 1.0:
//   from half the far distance to the far plane); additive materials fade to
//   black instead of the fog colour.
// - lights: at most 8; colour x intensity; a point light is full up to
//   innerRange and fades linearly to nothing at range; a directional light
//   shines along its world z axis.
// - textures repeat; they are filtered linearly, trilinearly with a mip chain;
//   every pixel format of the engine is taken as it is (GetPreferredFormat
//   answers the texture's own format); the texture flags' bit 0 changes
//   nothing here.
// - SetFramePhase 0 begins a frame, 1 draws what is pending (an open
//   primitive), 2 also presents the frame.
#pragma once
#include <SDL.h>
#include <SDL_opengl.h>

#include <vector>

#include "drivers/gl/gl_textures.h"
#include "engine/render_device.h"

class GlRenderDevice : public RenderDevice {
 public:
  GlRenderDevice();
  ~GlRenderDevice() override;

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

  bool IsOpen() const { return open_; }
  static constexpr int kMaxLights = 8;

 private:
  struct MaterialState {
    int shadeMode = 2;
    int transparency = 0;
    int srcBlend = 1;
    int dstBlend = 0;
    int flags = 0;
    float color[3] = {0.5f, 0.5f, 0.6f};
    float opacity = 1.0f;
    float specular[3] = {0, 0, 0};
    int texture = 0;   // texture-store handles, 0 for none
    int texture2 = 0;
    int secondMode = 0;  // 0 none, 1 multiplied, 2 added
  };
  struct GpuVertex {
    float pos[3];
    float litPos[3];  // where the vertex is lit (a flat polygon: its first corner)
    float normal[3];
    float color[4];
    float uv0[2];
    float uv1[2];
  };
  struct LightState {
    float vec[4];  // position (w 1) or the direction towards the light (w 0)
    float color[3];
    float range[2];  // inner, outer
  };
  enum DrawKind { kScreen, kWorldUnlit, kMeshLit, kMeshUnlit };

  MaterialState Snapshot(const Material* material) const;
  bool CreateFramebuffer(int width, int height);
  void DestroyGl();
  void Present();
  void FlushPrimitive();
  Matrix4 Projection() const;
  void Submit(GLenum mode, const std::vector<GpuVertex>& vertices, const MaterialState& m, DrawKind kind,
              bool cull);
  static GpuVertex FromRender(const RenderVertex& v, bool screen, bool lineOffset);

  bool open_ = false;
  bool videoInit_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;
  GLuint program_ = 0, vbo_ = 0, fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  struct {
    GLint mvp, world, worldView, lit, material, specular, ambient, eye, lightCount, lightVec, lightColor,
        lightRange, fog, fogRange, tex0, tex1, useTex0, secondMode, alphaTest, fogColor;
  } u_{};

  GlTextureManager textures_;
  float background_[3] = {0, 0, 0};
  Matrix4 world_, view_, cameraWorld_;
  bool perspective_ = true;
  float scale_ = 1.0f, aspect_ = 1.0f, near_ = 1.0f, far_ = 1200.0f;
  float left_ = -100, top_ = 100, right_ = 100, bottom_ = -100;
  MaterialState material_;
  LightState lights_[kMaxLights] = {};
  int lightCount_ = 0;
  int fogEnabled_ = 0;
  float fogColor_[3] = {0.5f, 0.5f, 0.5f};
  float fogStart_ = 0.5f, fogEnd_ = 1.0f;
  int primKind_ = 0;
  bool primOpen_ = false;
  std::vector<RenderVertex> prim_;
  std::vector<GpuVertex> batch_;
  Image* grabbed_ = nullptr;
};
